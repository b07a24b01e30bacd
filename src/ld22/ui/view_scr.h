// The list viewer of the LD22 screen: a fixed-pitch list of text lines with the selected line
// repeated below it. Its caller sets the caption that chooses what it lists (ld22/ListViewer.h):
// the load's errors, the generic systems of the VERSION table, or a file the user picks (first
// with chooseFile, then with cmd_view). F1 opens the mode's help topic. An empty list of errors
// says so in a line that cannot be picked, drawn in the list's text colour.
//
// Children by objectName: "List1", "txtLine", "cmd_view", "cmd_ok".
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
struct LoadState;

class view_scr : public QDialog {
    Q_OBJECT

public:
    view_scr(LoadState &state, const QString &caption, QWidget *parent = nullptr);

    // Fills the list by the caption (the first showing runs it).
    void Form_Activate();
    // Asks for a file and lists its lines, each trimmed. False when nothing was listed (the
    // chooser cancelled, a network path, a file that could not be read).
    bool ViewTextFile();
    // The file mode before the window is shown: asks for the file at once, so that a cancelled
    // chooser leaves nothing to show. False when nothing was listed.
    bool chooseFile();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    LoadState &state_;
    QListWidget *List1_;
    QLineEdit *txtLine_;
    QPushButton *cmd_view_;
    QPushButton *cmd_ok_;
    int helpContext_ = 0;
    bool activated_ = false;
};
