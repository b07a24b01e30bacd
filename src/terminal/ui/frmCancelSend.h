// The cancel box: the small topmost tool window over the terminal while a script runs. It says
// what the run waits for (Label1), the last warning (Label2), the run's progress and task number,
// and offers Send <CR> (the default button, Enter), Cancel (Esc) and Help.
//
// The terminal window creates it at its own load without showing it and unloads it at its own
// unload, which saves its left and top (section "CancelSend") without asking. Hiding it keeps it.
//
// Children by objectName: Label1, Label2, Progress, lbTaskNo, cmdSendCR, Command1, cmdHelp.
#pragma once

#include <QDialog>

#include "shell/WindowLayout.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TerminalLink;
struct LoadState;

class frmCancelSend : public QDialog {
    Q_OBJECT
public:
    frmCancelSend(LoadState &state, TerminalLink &link, QWidget *parent = nullptr);

    // The box's default placement, for the terminal's "Default Windows Size".
    const clsWindowPosition &mDfltCancelSendPos() const { return dfltPos_; }

    QLabel *Label1() const { return label1_; }
    QLabel *Label2() const { return label2_; }
    QProgressBar *Progress() const { return progress_; }
    QLabel *lbTaskNo() const { return taskNo_; }

    // Saves the placement without asking and closes the box for good.
    void Form_Unload();

    void Command1_Click();
    void cmdSendCR_Click();
    void cmdHelp_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Form_Load();
    void Form_Activate();

    LoadState &state_;
    TerminalLink &link_;
    clsWindowPosition dfltPos_;
    QLabel *label1_;
    QLabel *label2_;
    QProgressBar *progress_;
    QLabel *taskNo_;
    QPushButton *cmdSendCR_;
    QPushButton *command1_;
    QPushButton *cmdHelp_;
    bool unloaded_ = false;
};
