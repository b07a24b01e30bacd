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
    // Only a cancelled prompt falls back to the current text; OK on an emptied box is an answer
    // and returns the empty text.
    return platform::Prompter::instance().input(request).value_or(current);
}

}  // namespace

QString clsUser::ExampleEmailAddress() { return QStringLiteral("firstname.lastname@company.com"); }

bool clsUser::UpdateDetails() {
    // Name and company are taken as answered; only the address below is checked.
    sName = Ask(QStringLiteral("Enter your Name"), QStringLiteral("User Details - Name"), sName);
    sCompanyName = Ask(QStringLiteral("Enter your Company Name"), QStringLiteral("User Details - Company"), sCompanyName);

    const QString prompt = QStringLiteral("Enter your Email Address (") + ExampleEmailAddress() + u')';
    // The repeat text is built before each prompt from the address held at that moment, so it
    // names the fault of the previous answer. Cancelling keeps a refused address and uses up an
    // attempt.
    for (int attempt = 1; attempt <= kEmailAttempts; ++attempt) {
        // A prompt after a refused answer says what a valid address is and what was wrong.
        const QString again = prompt + QStringLiteral("\r\n\r\nYou must enter a valid email address\r") + EmailRule() +
                              u'\r' + EmailFault(sEmailAddress) +
                              QStringLiteral("\rThis information will be used to contact you if necessary.");
        sEmailAddress = Ask(attempt == 1 ? prompt : again, QStringLiteral("User Details - Email"), sEmailAddress);
        if (IsEmailValid())
            break;
    }
    // After the last attempt a refused address stays in the object, and False is what tells the
    // caller.
    return IsEmailValid();
}

bool clsUser::IsValidEmailAddress(QStringView address) { return EmailFault(address).isEmpty(); }

// The first failing test decides the text, and an empty result means valid, which
// IsValidEmailAddress relies on. Later tests build on earlier ones: past the fourth, both marks
// exist and the point follows the "@".
QString clsUser::EmailFault(QStringView address) {
    const int at = vb::InStr(address, u"@");      // first "@", 1-based; 0 when none
    const int dot = vb::InStrRev(address, u".");  // last "."
    const int length = vb::Len(address);
    if (length == 0)
        return QStringLiteral("No address was entered.");
    if (at == 0)
        return QStringLiteral("The address has no \"@\".");
    if (dot == 0)
        return QStringLiteral("The address has no point.");
    if (dot < at)
        return QStringLiteral("The address has no point after the \"@\".");
    if (at == 1)
        return QStringLiteral("The address has no name before the \"@\".");
    if (dot == at + 1)
        return QStringLiteral("A point follows the \"@\" directly.");
    const int afterDot = length - dot;
    if (afterDot == 0)
        return QStringLiteral("The address ends in a point.");
    if (afterDot > 3 || afterDot < 2)
        return QStringLiteral("After its last point the address has %1 character%2 (\"%3\").")
            .arg(afterDot)
            .arg(afterDot == 1 ? QString() : QStringLiteral("s"))
            .arg(address.right(afterDot));
    return QString();
}

QString clsUser::EmailRule() {
    return QStringLiteral("A valid address has a name, \"@\", a domain and, after its last point, 2 or 3 characters (") +
           ExampleEmailAddress() + QStringLiteral(").");
}
