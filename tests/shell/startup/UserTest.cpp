// The user's details: the e-mail rule and the three prompts of UpdateDetails.
#include "shell/User.h"

#include <gtest/gtest.h>

#include "platform/Prompter.h"
#include "support/ScriptedPrompter.h"

namespace {

// Checks clsUser from two sides. A table sends addresses through IsValidEmailAddress, EmailFault
// and IsEmailValid, which have to agree: an address is valid exactly when its fault text is empty.
// The other tests queue answers in a ScriptedPrompter, call UpdateDetails, and then compare the
// fields of the user with the prompts that asked() recorded. Answers are used up in the order
// name, company, e-mail, so each script is complete before UpdateDetails runs.
struct EmailCase {
    const char16_t *address;
    const char16_t *fault;   // empty: valid
};

TEST(clsUser, emailRuleLooksAtTheFirstAtSignAndTheLastPointAndSaysWhatIsWrong) {
    // The faulty rows also fix which fault is told when several apply: the empty string has
    // neither an at sign nor a point, yet only the missing entry is reported. In a.b@cd the last
    // point is at index 1 and the at sign at index 3, so a point exists but on the wrong side,
    // which has its own text. Endings are counted after the last point: c gives 1 and info gives
    // 4, both refused, while cd and com pass.
    const std::vector<EmailCase> cases{
        {u"a@b.cd", u""},
        {u"john.smith@company.com", u""},
        {u"x@mail.company.co.uk", u""},     // only the last point counts
        {u"a@@b.cd", u""},                  // a second at sign is not checked
        {u"john smith@company.com", u""},   // nor a blank
        {u"FirstName.LastName@MyCompany.com", u""},
        {u"", u"No address was entered."},
        {u"a.b.cd", u"The address has no \"@\"."},
        {u"a@bcd", u"The address has no point."},
        {u"a.b@cd", u"The address has no point after the \"@\"."},
        {u"@b.cd", u"The address has no name before the \"@\"."},
        {u"a@.cd", u"A point follows the \"@\" directly."},
        {u"a@b.c", u"After its last point the address has 1 character (\"c\")."},
        {u"a@b.info", u"After its last point the address has 4 characters (\"info\")."},
        {u"ada.fieldeng@upgrades.example", u"After its last point the address has 7 characters (\"example\")."},
        {u"a@b.", u"The address ends in a point."},
    };
    for (const EmailCase &c : cases) {
        const QString address = QString::fromUtf16(c.address);
        const QString fault = QString::fromUtf16(c.fault);
        // The expected validity is derived from the expected text, so a row cannot contradict
        // itself.
        EXPECT_EQ(clsUser::IsValidEmailAddress(address), fault.isEmpty()) << address.toStdString();
        EXPECT_EQ(clsUser::EmailFault(address).toStdString(), fault.toStdString()) << address.toStdString();
        clsUser user;
        user.sEmailAddress = address;
        EXPECT_EQ(user.IsEmailValid(), fault.isEmpty()) << address.toStdString();
    }
}

TEST(clsUser, validAddressAtTheFirstPromptEndsAfterThreePrompts) {
    clsUser user;
    user.sName = QStringLiteral("Old Name");
    user.sCompanyName = QStringLiteral("Old Company");
    user.sEmailAddress = QStringLiteral("old@address.com");
    testsupport::ScriptedPrompter prompter;
    // The second argument is text the prompt has to carry. For the e-mail it is only the
    // beginning, since that prompt goes on with an example address in brackets.
    prompter.answerInput(QStringLiteral("Ann Example"), QStringLiteral("Enter your Name"))
        .answerInput(QStringLiteral("Example Ltd"), QStringLiteral("Enter your Company Name"))
        .answerInput(QStringLiteral("ann@example.com"), QStringLiteral("Enter your Email Address"));
    EXPECT_TRUE(user.UpdateDetails());
    EXPECT_EQ(user.sName, QStringLiteral("Ann Example"));
    EXPECT_EQ(user.sCompanyName, QStringLiteral("Example Ltd"));
    EXPECT_EQ(user.sEmailAddress, QStringLiteral("ann@example.com"));

    const auto &asked = prompter.asked();
    // ASSERT ends the test here on a wrong count; the lines below index the first three entries.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].input.title, QStringLiteral("User Details - Name"));
    EXPECT_EQ(asked[0].input.defaultText, QStringLiteral("Old Name"));
    EXPECT_EQ(asked[1].input.title, QStringLiteral("User Details - Company"));
    EXPECT_EQ(asked[1].input.defaultText, QStringLiteral("Old Company"));
    EXPECT_EQ(asked[2].input.title, QStringLiteral("User Details - Email"));
    // The first e-mail prompt is compared as a whole, which shows that it carries no reminder yet.
    EXPECT_EQ(asked[2].input.prompt,
              QStringLiteral("Enter your Email Address (") + clsUser::ExampleEmailAddress() + u')');
    EXPECT_EQ(asked[2].input.defaultText, QStringLiteral("old@address.com"));
    EXPECT_FALSE(asked[2].input.masked);
}

// Two prompts for name and company, two refused addresses and one accepted make 5. The limit is
// not reached here; cancelledPromptsKeepTheDetails runs into it.
TEST(clsUser, emailIsAskedAgainUpToSixTimesWithTheReminder) {
    clsUser user;
    testsupport::ScriptedPrompter prompter;
    prompter.answerInput(QStringLiteral("Ann")).answerInput(QStringLiteral("Co"));
    prompter.answerInput(QStringLiteral("ann"));
    prompter.answerInput(QStringLiteral("ann@example"));
    prompter.answerInput(QStringLiteral("ann@example.org"));
    EXPECT_TRUE(user.UpdateDetails());
    EXPECT_EQ(user.sEmailAddress, QStringLiteral("ann@example.org"));
    const auto &asked = prompter.asked();
    ASSERT_EQ(asked.size(), 5u);
    // Each repeat is preset with the last answer and carries the reminder: the rule, and what was
    // wrong with that answer.
    const QString rule = QStringLiteral(
        "A valid address has a name, \"@\", a domain and, after its last point, 2 or 3 characters "
        "(firstname.lastname@company.com).");
    EXPECT_EQ(asked[3].input.defaultText, QStringLiteral("ann"));
    EXPECT_EQ(asked[3].input.prompt, asked[2].input.prompt +
                                         QStringLiteral("\r\n\r\nYou must enter a valid email address\r") + rule +
                                         QStringLiteral("\rThe address has no \"@\".\r"
                                                        "This information will be used to contact you if necessary."));
    // Built on asked[2] again and not on asked[3]: each reminder is put behind the first wording,
    // so reminders do not pile up from one repeat to the next.
    EXPECT_EQ(asked[4].input.prompt, asked[2].input.prompt +
                                         QStringLiteral("\r\n\r\nYou must enter a valid email address\r") + rule +
                                         QStringLiteral("\rThe address has no point.\r"
                                                        "This information will be used to contact you if necessary."));
}

// An address whose ending is longer than the rule allows is refused with the rule and the ending.
TEST(clsUser, aRefusedAddressIsToldWhy) {
    clsUser user;
    testsupport::ScriptedPrompter prompter;
    prompter.answerInput(QStringLiteral("Ada")).answerInput(QStringLiteral("Field Engineering"));
    prompter.answerInput(QStringLiteral("ada.fieldeng@upgrades.example"));
    // The expected text ties this answer to the repeated prompt, because the first e-mail prompt
    // does not state the rule.
    prompter.answerInput(QStringLiteral("ada.fieldeng@upgrades.com"), QStringLiteral("2 or 3 characters"));
    EXPECT_TRUE(user.UpdateDetails());
    // The last recorded prompt is the fourth one, shown after the refusal; the accepted address
    // brings no further prompt.
    const QString again = prompter.asked().back().input.prompt;
    EXPECT_TRUE(again.contains(QStringLiteral("You must enter a valid email address\r"))) << again.toStdString();
    EXPECT_TRUE(again.contains(QStringLiteral("After its last point the address has 7 characters (\"example\")")))
        << again.toStdString();
}

// An answer of nullopt is a cancelled prompt. It leaves the field as it was, and after the e-mail
// prompt the kept address is judged by the same rule as a typed one.
TEST(clsUser, cancelledPromptsKeepTheDetails) {
    struct Case {
        const char *name;
        const char16_t *emailBefore;
        int cancelledEmailPrompts;   // every prompt is cancelled
        bool valid;
        std::size_t prompts;
    };
    const std::vector<Case> cases{
        // A valid address stays and ends the asking at once.
        {"valid address", u"ann@example.org", 1, true, 3},
        // The placeholder passes the rule; the start-up refuses it on its own.
        {"placeholder", u"FirstName.LastName@MyCompany.com", 1, true, 3},
        // Nothing valid to keep: asked six times, then False.
        {"no address", u"", clsUser::kEmailAttempts, false, 8},
        {"invalid address", u"ann@example", clsUser::kEmailAttempts, false, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsUser user;
        user.sName = QStringLiteral("Ann");
        user.sCompanyName = QStringLiteral("Co");
        user.sEmailAddress = QString::fromUtf16(c.emailBefore);
        testsupport::ScriptedPrompter prompter;
        prompter.answerInput(std::nullopt).answerInput(std::nullopt);
        // The script holds as many e-mail answers as the case expects prompts: 2 + 1 = 3 with a
        // valid address, 2 + 6 = 8 otherwise.
        for (int i = 0; i < c.cancelledEmailPrompts; ++i)
            prompter.answerInput(std::nullopt);
        EXPECT_EQ(user.UpdateDetails(), c.valid);
        EXPECT_EQ(user.sName, QStringLiteral("Ann"));
        EXPECT_EQ(user.sCompanyName, QStringLiteral("Co"));
        // An invalid address is kept too: running out of attempts neither clears nor changes it.
        EXPECT_EQ(user.sEmailAddress, QString::fromUtf16(c.emailBefore));
        EXPECT_EQ(prompter.asked().size(), c.prompts);
    }
}

}  // namespace
