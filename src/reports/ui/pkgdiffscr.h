// "Feature Differences Between Releases": the package lists of the loaded system's release and of
// a release the user picks, compared (extra and dropped features) and printed.
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
struct LoadState;

class pkgdiffscr : public QDialog {
    Q_OBJECT

public:
    explicit pkgdiffscr(LoadState &state, QWidget *parent = nullptr);

    // The current release (set by the caller) and the release list (filled by the caller).
    QLabel *currentRelease() const { return current_release_; }
    QComboBox *requiredRelease() const { return required_release_; }

    void cmd_compare_Click();
    void cmd_print_Click();
    void cmd_ok_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    void message(const QString &text, bool failure);

    LoadState &state_;
    QLabel *current_release_ = nullptr;
    QComboBox *required_release_ = nullptr;
    QLabel *panel3d2_ = nullptr;
    QGroupBox *fraAdded_ = nullptr;
    QListWidget *lstAdded_ = nullptr;
    QGroupBox *fraDropped_ = nullptr;
    QListWidget *lstDropped_ = nullptr;
    QPushButton *cmd_compare_ = nullptr;
    QPushButton *cmd_print_ = nullptr;
    QPushButton *cmd_ok_ = nullptr;
};
