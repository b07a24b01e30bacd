// The error reporter: one table over the codes, with the box the user sees, the record in the
// load's error list and whether the driver resumes.
#include "shell/ErrorReporting.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "state/LoadState.h"
#include "support/ScriptedPrompter.h"

using platform::Answer;
using shell::ErrObject;

namespace {

const QString kShape = QStringLiteral("Process stoped - Please, ensure the shape of the LOG file is correct");

int32_t Own(int code) { return platform::ComponentError::numberOf(code); }

}  // namespace

TEST(ProcessError, treatsEachCodeAsTheTableSays) {
    struct Case {
        const char *name;
        ErrObject error;
        std::optional<QString> boxText;  // nullopt: no box at all
        bool helpButton;
        std::optional<QString> recorded; // nullopt: nothing appended
        bool resume;
    };
    const QString siteMissing = QStringLiteral("Site ID not found");
    const std::vector<Case> cases = {
        {"cancel", {Own(1), QStringLiteral("cancelled"), {}, 0}, std::nullopt, false, std::nullopt, false},
        {"LD22 site id resumes", {Own(261), siteMissing, {}, 0}, QStringLiteral("Error #261\rSite ID not found"), false,
         QStringLiteral("ERROR: Site ID not found"), true},
        {"LD22 SLT matrix resumes", {Own(265), QStringLiteral("Unable to read SLT Matrix"), {}, 0},
         QStringLiteral("Error #265\rUnable to read SLT Matrix"), false,
         QStringLiteral("ERROR: Unable to read SLT Matrix"), true},
        {"LD22 SLT matrix resumes (266)", {Own(266), QStringLiteral("x"), {}, 0}, QStringLiteral("Error #266\rx"),
         false, QStringLiteral("ERROR: x"), true},
        {"empty description", {Own(212), QString(), {}, 0},
         QStringLiteral("Error #212\rFatal Error - Process will stop"), false, QStringLiteral("ERROR: "), false},
        {"set list with help topic", {Own(223), QStringLiteral("Unrecognized data\rPlease, check Sets List in LD 83"),
                                      QStringLiteral("Trelvane.hlp"), 36},
         QStringLiteral("Error #223\rUnrecognized data\rPlease, check Sets List in LD 83"), true,
         QStringLiteral("ERROR: Unrecognized data\rPlease, check Sets List in LD 83"), false},
        {"223 without help context", {Own(223), QStringLiteral("d"), QStringLiteral("Trelvane.hlp"), 0},
         QStringLiteral("Error #223\rd"), false, QStringLiteral("ERROR: d"), false},
        {"223 with another help context", {Own(223), QStringLiteral("d"), QStringLiteral("Trelvane.hlp"), 35},
         QStringLiteral("Error #223\rd"), false, QStringLiteral("ERROR: d"), false},
        {"LD22 driver follow-up", {Own(270), QStringLiteral("why"), {}, 0}, kShape, false, QStringLiteral("ERROR: why"), false},
        {"route error", {Own(271), QStringLiteral("why"), {}, 0}, kShape, false, QStringLiteral("ERROR: why"), false},
        {"272", {Own(272), QStringLiteral("why"), {}, 0}, kShape, false, QStringLiteral("ERROR: why"), false},
        {"errors file", {Own(273), QStringLiteral("disk full"), {}, 0}, kShape, false,
         QStringLiteral("ERROR: disk full"), false},
        {"LD22 reset", {Own(274), QStringLiteral("why"), {}, 0}, kShape, false, QStringLiteral("ERROR: why"), false},
        {"LOG-data reset", {Own(275), QStringLiteral("why"), {}, 0}, kShape, false, QStringLiteral("ERROR: why"), false},
        {"FBP driver follow-up", {Own(300), QStringLiteral("why"), {}, 0}, kShape, false, QStringLiteral("ERROR: why"), false},
        {"site list", {Own(276), QStringLiteral("no such table"), {}, 0}, QStringLiteral("Unable to access the database."),
         false, QStringLiteral("ERROR: no such table"), false},
        {"just below the shape range", {Own(269), QStringLiteral("d"), {}, 0}, QStringLiteral("Error #269\rd"), false,
         QStringLiteral("ERROR: d"), false},
        {"just above it", {Own(301), QStringLiteral("d"), {}, 0}, QStringLiteral("Error #301\rd"), false,
         QStringLiteral("ERROR: d"), false},
        {"code 0", {Own(0), QStringLiteral("Error in CreateScript()"), {}, 0},
         QStringLiteral("Error #0\rError in CreateScript()"), false, QStringLiteral("ERROR: Error in CreateScript()"), false},
        {"output code", {Own(2005), QStringLiteral("d"), {}, 0}, QStringLiteral("Error #2005\rd"), false,
         QStringLiteral("ERROR: d"), false},
        {"run-time error 5", {5, QStringLiteral("Invalid procedure call or argument"), {}, 0},
         QStringLiteral("Error #2147221509\rInvalid procedure call or argument"), false,
         QStringLiteral("ERROR: Invalid procedure call or argument"), false},
        {"outside number with the top bit set", {static_cast<int32_t>(0x80004005u), QStringLiteral("Unspecified"), {}, 0},
         QStringLiteral("Error #-245755\rUnspecified"), false, QStringLiteral("ERROR: Unspecified"), false},
        {"largest outside number does not wrap", {2147483647, QStringLiteral("big"), {}, 0},
         QStringLiteral("Error #4294705151\rbig"), false, QStringLiteral("ERROR: big"), false},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadState state;
        state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        state.errors.gcolLoadErrors = QStringList{QStringLiteral("WARNING: earlier")};
        testsupport::ScriptedPrompter prompter;
        if (c.boxText)
            prompter.answer(Answer::OK);

        const ErrObject before = c.error;
        EXPECT_EQ(modTools::ProcessError(state, c.error), c.resume);

        if (c.boxText) {
            ASSERT_EQ(prompter.asked().size(), 1u);
            const auto &q = prompter.asked()[0];
            EXPECT_EQ(q.message.text, *c.boxText);
            EXPECT_EQ(q.message.title, QStringLiteral("Trelvane 6.1"));
            EXPECT_EQ(q.message.buttons, platform::Buttons::OK);
            EXPECT_EQ(q.message.icon, platform::Icon::Exclamation);
            EXPECT_EQ(q.help.has_value(), c.helpButton);
            if (c.helpButton) {
                EXPECT_EQ(q.help->file, c.error.HelpFile);
                EXPECT_EQ(q.help->context, 36);
            }
        } else {
            EXPECT_TRUE(prompter.asked().empty());
        }
        QStringList expected{QStringLiteral("WARNING: earlier")};
        if (c.recorded)
            expected << *c.recorded;
        EXPECT_EQ(*state.errors.gcolLoadErrors, expected);
        EXPECT_EQ(c.error.Number, before.Number);
        EXPECT_EQ(c.error.Description, before.Description);
    }
}

TEST(ProcessError, beforeAnyLoadShowsTheBoxAndRecordsNothing) {
    LoadState state;  // the error list does not exist yet
    state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, QStringLiteral("Error #283\rline dead"));
    EXPECT_FALSE(modTools::ProcessError(state, ErrObject{Own(283), QStringLiteral("line dead"), {}, 0}));
    EXPECT_FALSE(state.errors.gcolLoadErrors.has_value());
}

TEST(ProcessError, takesCaughtExceptionsWithTheirFields) {
    struct Case {
        const char *name;
        std::function<void()> raise;
        int32_t number;
        QString description, helpFile;
        int32_t helpContext;
    };
    const std::vector<Case> cases = {
        {"own error", [] { throw platform::ComponentError(213, QStringLiteral("no TID")); }, Own(213),
         QStringLiteral("no TID"), {}, 0},
        {"run-time error", [] { throw platform::VbError(53); }, 53, QStringLiteral("File not found"), {}, 0},
        {"own error with a help topic",
         [] { throw shell::HelpError(223, QStringLiteral("bad list"), QStringLiteral("Trelvane.hlp"), 36); }, Own(223),
         QStringLiteral("bad list"), QStringLiteral("Trelvane.hlp"), 36},
        {"out of memory", [] { throw std::bad_alloc(); }, 7, QStringLiteral("Out of memory"), {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
            FAIL();
        } catch (...) {
            const ErrObject err = shell::ErrFrom(std::current_exception());
            EXPECT_EQ(err.Number, c.number);
            EXPECT_EQ(err.Description, c.description);
            EXPECT_EQ(err.HelpFile, c.helpFile);
            EXPECT_EQ(err.HelpContext, c.helpContext);
        }
    }

    // The exception overload reports through the same table.
    LoadState state;
    state.errors.gcolLoadErrors = QStringList();
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, QStringLiteral("Error #2147221557\rFile not found"));
    EXPECT_FALSE(modTools::ProcessError(state, platform::VbError(53)));
    EXPECT_EQ(*state.errors.gcolLoadErrors, QStringList{QStringLiteral("ERROR: File not found")});
}
