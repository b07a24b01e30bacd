// The single-choice window: asks which of two system models the PBX is, or on which medium the
// software is to be installed, when neither the LOG file nor the reference data can tell.
//
// The caller sets state.control.glUserChoiceMode (0 to 4), shows the window modally and then reads
// state.control.giUserChoice: the index of the chosen line (0 or 1), or -1 when the window was closed
// with its close box. Exactly the list's current line is checked after every key or mouse-button
// release in the list; OK takes the checked line, or asks for one. There is no cancel button and
// Escape does nothing. While the window is open the normal mouse pointer shows; the caller's
// pointer comes back when it closes.
#pragma once

#include "dialogs/UserChoice.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
struct LoadState;

class FrmUserChoice : public QDialog {
    Q_OBJECT

public:
    explicit FrmUserChoice(LoadState &state, QWidget *parent = nullptr);
    ~FrmUserChoice() override;

    // The caption, header and two lines of a question; empty texts for an unknown mode.
    using Question = dialogs::UserChoiceQuestion;
    static Question QuestionOf(int mode) { return dialogs::UserChoiceQuestionOf(mode); }
    // Shows the window modally with the question of state.control.glUserChoiceMode; the answer is
    // then in state.control.giUserChoice. The load passes it to the readers that ask for a choice.
    static void Ask(LoadState &state);

    // Closing restores the caller's mouse pointer, however the window closes.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cmdOk_Click();
    void restorePointer();

    LoadState &state_;
    QLabel *lbHeader_ = nullptr;
    QListWidget *lstChoice_ = nullptr;
    QPushButton *cmdOk_ = nullptr;
    bool pointerPushed_ = false;
};
