// The user's details and the e-mail rule.
#include "shell/User.h"

#include "platform/Prompter.h"
#include "platform/vb/Strings.h"

namespace {

// One input prompt preset with the current text. Cancel keeps the current text: a user who only
// looks at a detail must not lose it.
QString Ask(const QString &prompt, const QString &title, const QString &current) {
    platform::InputRequest request;
    request.prompt = prompt;
    request.title = title;
    request.defaultText = current;
    return platform::Prompter::instance().input(request).value_or(current);
}

}  // namespace

QString clsUser::ExampleEmailAddress() { return QStringLiteral("firstname.lastname@company.com"); }

bool clsUser::UpdateDetails() {
    sName = Ask(QStringLiteral("Enter your Name"), QStringLiteral("User Details - Name"), sName);
    sCompanyName = Ask(QStringLiteral("Enter your Company Name"), QStringLiteral("User Details - Company"), sCompanyName);

    const QString prompt = QStringLiteral("Enter your Email Address (") + ExampleEmailAddress() + u')';
    const QString again = prompt + QStringLiteral("\r\n\r\nYou must enter a valid email address\r"
                                                  "This information will be used to contact you if necessary.");
    for (int attempt = 1; attempt <= kEmailAttempts; ++attempt) {
        sEmailAddress = Ask(attempt == 1 ? prompt : again, QStringLiteral("User Details - Email"), sEmailAddress);
        if (IsEmailValid())
            break;
    }
    return IsEmailValid();
}

bool clsUser::IsValidEmailAddress(QStringView address) {
    const int at = vb::InStr(address, u"@");      // first "@", 1-based; 0 when none
    const int dot = vb::InStrRev(address, u".");  // last "."
    const int length = vb::Len(address);
    if (at == 0 || dot == 0 || dot < at || at == 1 || dot == at + 1)
        return false;
    const int afterDot = length - dot;
    return afterDot >= 2 && afterDot <= 3;
}
