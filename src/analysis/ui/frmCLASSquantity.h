// The CLASS sets question of a load: when the load cannot tell how many analogue sets have the
// CLASS display services, the user enters the number, from 0 to every analogue device of the
// system (the bound computed when the window opens). A valid entry is split over the CLASS rows of
// the set counts and recorded with the load's answers; Cancel sets gbClassQtyCancelled and leaves
// the counts as they were. There is no other way out: no close box, Escape does nothing.
//
// An entry below the sets already counted in CNUS is refused with a message giving the range,
// since it would leave negative counts.
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class LoadContext;
struct LoadState;

class frmCLASSquantity : public QDialog {
    Q_OBJECT

public:
    // The window is filled at once (question, bound, entry hint); the caller clears
    // state.control.gbClassQtyCancelled, shows it modally and tests the flag afterwards.
    frmCLASSquantity(LoadState &state, LoadContext &context, QWidget *parent = nullptr);
    ~frmCLASSquantity() override;

    // The upper bound of the entry (every analogue device); 0 after a failure box.
    int16_t calculateAnalogISM() const;
    // The bound in force.
    int32_t bound() const { return bound_; }

    // Closing restores the caller's mouse pointer, however the window closes.
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The question, a fresh bound and the hint in the entry box, selected so typing replaces it.
    void askAgain();
    void restorePointer();

    LoadState &state_;
    LoadContext &context_;
    QLabel *lbQuestion_ = nullptr;
    QLineEdit *txtClass_ = nullptr;
    QPushButton *cmdOK_ = nullptr;
    QPushButton *cmdCancel_ = nullptr;
    int32_t bound_ = 0;
    bool pointerPushed_ = false;
};
