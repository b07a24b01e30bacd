// "Modem Commands": the modem strings and guard time gModemSettings that the scripts' modem
// keywords send. Shown modal, without a control box.
//
// OK checks the guard time (a number, at most 10000 ms), stores the strings in upper case and the
// guard time rounded half to even, and saves the six keys. Default puts the delivered values
// into gModemSettings without saving. Cancel brings back the values the dialog showed when it
// opened (a Default then Cancel changes nothing).
//
// Children by objectName: dial_pre, dial_suf, hangup_pre, hangup_suf, originate, GuardTime,
// cmdOK, cmdCancel, cmdDefault.
#pragma once

#include <QDialog>

#include "state/Terminal.h"

class QLineEdit;
class QPushButton;
struct LoadState;

class Modem_scr : public QDialog {
    Q_OBJECT
public:
    explicit Modem_scr(LoadState &state, QWidget *parent = nullptr);

    void cmdOK_Click();
    void cmdDefault_Click();
    void cmdCancel_Click();

protected:
    void reject() override;

private:
    void Form_Load();
    void display(const tModemSettings &modem);

    LoadState &state_;
    tModemSettings opened_;   // gModemSettings when the dialog opened
    QLineEdit *dial_pre_;
    QLineEdit *dial_suf_;
    QLineEdit *hangup_pre_;
    QLineEdit *hangup_suf_;
    QLineEdit *originate_;
    QLineEdit *GuardTime_;
};
