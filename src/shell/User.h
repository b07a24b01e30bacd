// The user's details: name, company and e-mail address. Every order, report and upload carries
// them. The program holds one instance for the whole run (the load state's goUser), filled from
// the settings by System Defaults; the System Defaults window edits a copy of its own and hands
// the values over on OK. UpdateDetails asks for the three details through the prompter.
#pragma once

#include <QString>
#include <QStringView>

class clsUser {
public:
    QString sName;          // first and last name in one text, as typed
    QString sCompanyName;
    QString sEmailAddress;

    // Asks for the name, then the company (one prompt each), then the e-mail address up to six
    // times until a valid one is given. A cancelled prompt keeps the detail as it was, so an
    // address that was valid ends the asking at once. Returns IsEmailValid() after the last prompt.
    bool UpdateDetails();

    // The e-mail rule applied to sEmailAddress.
    bool IsEmailValid() const { return IsValidEmailAddress(sEmailAddress); }

    // The e-mail rule: an "@" that is not the first character, a last "." after it but not right
    // after it, and two or three characters after that last ".". Nothing else is checked.
    static bool IsValidEmailAddress(QStringView address);
    // What breaks the rule in address, in one sentence for the user; empty for a valid address.
    static QString EmailFault(QStringView address);
    // The rule in one sentence for the user.
    static QString EmailRule();

    // The example address shown in the e-mail prompt.
    static QString ExampleEmailAddress();
    // How many times the e-mail address is asked for at most.
    static constexpr int kEmailAttempts = 6;
};
