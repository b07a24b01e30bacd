// The release choice shown by the LD22 load when the release found on an older system has no
// packaging description: the user picks a listed release instead.
//
// The window lists an empty line and every release of the release packaging table, sorted,
// preselects the highest listed release not above the detected one (state.identity.gsReleaseIssue), and on
// OK writes the chosen line to gsReleaseIssue, gsReleaseMajor and gsIssue. It has no close box and
// no cancel: it cannot be left without choosing a line (the empty line included).
#pragma once

#include <QDialog>
#include <QStringList>

#include "dialogs/ui/ReleaseItems.h"

class QComboBox;
class QLabel;
class QPushButton;
struct LoadState;

class frmReleaseList : public QDialog {
    Q_OBJECT

public:
    // The items of the release list (see shell/ui/ReleaseItems.h).
    using ReleaseSource = dialogs::ui::ReleaseSource;

    // The releases come from the release packaging table (state.env.gsReleaseDbPath).
    explicit frmReleaseList(LoadState &state, QWidget *parent = nullptr);
    frmReleaseList(LoadState &state, const ReleaseSource &releases, QWidget *parent = nullptr);

    // The line to preselect for a detected release among sorted lines: the line before the first
    // whose value is above the release's (an empty text counts 0), or -1 when none is above.
    static int PreselectedLine(const QStringList &lines, const QString &detectedRelease);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cmd_ok_Click();

    LoadState &state_;
    QLabel *lbInfo1_ = nullptr;
    QComboBox *cbRelease_ = nullptr;
    QPushButton *cmd_ok_ = nullptr;
};
