// The upgrade-route run as the load request makes it: rules read from a real rules database,
// "ScriptRoutes" run in the real script host with scripted answers to its questions, the results
// read back, and the boxes of every kind of failure.
#include "rules/UpgradeRoute.h"

#include "loggen/SystemDescription.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/db/Password.h"
#include "rules/RulesTestSupport.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>

#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

using platform::Answer;
using testsupport::ScriptedPrompter;

namespace {

const QString kTitle = QStringLiteral("Trelvane 6.1");

// Rules of every kind: a subcondition row at the top of the order, a route that reads the site
// inputs, the LD22 route, a two-target route with double quotes in its question, a nested route of
// the same priority after it, and a single-target route whose GoToFBP is left empty.
const QString kRules = QStringLiteral(
    "INSERT INTO UPG_ROUTES (Priority, Condition, Question, GoToFBP1, GoToFBP2, Target1, Target2, Operation1, Operation2) VALUES "
    "(60, 'subcondition stay', 'Stay on Release 26.00 (Yes) or take the LD22 route (No)?', 'True', NULL, '26.00', 'LD22', "
    "     'Stay on Release 26.00', NULL),"
    "(50, 'fromPrj.FBPRelease_Ref = \"3\" And fromPrj.Sys_Generic = \"19\" And fromPrj.sSiteLocation = \"Mexico\" "
    "      And fromPrj.LOGFilename = \"/work/site.tmp\"', NULL, 'True', NULL, '26.00', NULL, 'Site route', NULL),"
    "(30, 'REL < 24', NULL, NULL, NULL, NULL, 'LD22', NULL, NULL),"
    "(20, 'REL >= 24 And REL < 25.4', 'Upgrade to Release 25.40 \"now\" (Yes) or to 27.00 (No)?', 'True', 'True', "
    "     '25.40', '27.00', 'Upgrade to Release 25.40', 'Upgrade to Release 27.00'),"
    "(20, 'SMALL And REL = 25.4', 'Upgrade to Release 27.00?', 'True', NULL, '27.00', 'subcondition stay', "
    "     'Upgrade to Release 27.00', NULL),"
    "(10, 'REL >= 25.4 And REL < 28', NULL, '', NULL, '27.00', NULL, 'Upgrade to Release 27.00', NULL);"
    "INSERT INTO ALIAS_UPGRADE_ROUTES (\"COLUMN\", OLD_WORD, NEW_WORD) VALUES "
    "('Condition', 'REL', 'fromPrj.Sys_Release'),"
    "('Condition', 'SMALL', 'InStr(fromPrj.Sys_Type, \"34\") > 0');");

rules::RouteInputs Inputs(const QString &db, const char *release, const char *systemType,
                          const QString &password = QString()) {
    rules::RouteInputs in;
    in.scriptsDbPath = db;
    in.databasePassword = password;
    in.fbpReleaseRef = 1;
    in.release = QString::fromLatin1(release);
    in.systemType = QString::fromLatin1(systemType);
    in.machineType = QStringLiteral("21");
    in.siteLocation = QStringLiteral("France");
    in.workFile = QStringLiteral("/work/site.tmp");
    in.appTitle = kTitle;
    return in;
}

// The failure a run raises, with the box ShowLoadFailure shows for it ("" when none).
struct Failure {
    int32_t number = 0;
    QString description;
    QString box;
};

Failure FailureOf(script::Host &host, const rules::RouteInputs &in) {
    Failure f;
    try {
        rules::RunUpgradeRoute(host, in);
        ADD_FAILURE() << "the run succeeded";
        return f;
    } catch (const platform::Error &e) {
        f.number = e.number();
        f.description = e.description();
        ScriptedPrompter boxes;
        if (e.number() != platform::ComponentError::numberOf(1))
            boxes.answer(Answer::OK);
        rules::ShowLoadFailure(host, e, kTitle);
        if (!boxes.messages().empty()) {
            const platform::MessageRequest box = boxes.messages().front();
            EXPECT_EQ(box.title, kTitle);
            EXPECT_EQ(box.icon, platform::Icon::Critical);
            EXPECT_EQ(box.buttons, platform::Buttons::OK);
            f.box = box.text;
        }
    }
    return f;
}

QString LoadBox(int code, const QString &description) {
    return QStringLiteral("Unable to LOAD the .LOG file - non standard format found.\rError #") + QString::number(code) +
           QStringLiteral(" - ") + description + QStringLiteral("\r\r.log file must be corrected to proceed");
}

QString ScriptBox(int number, const QString &description, int line) {
    return QStringLiteral("Error while Runing the Upgrade Routes script:\rError ") + QString::number(number) +
           QStringLiteral(" : ") + description + QStringLiteral(" at Line #") + QString::number(line) +
           QStringLiteral("\rTrelvane is unable to generate a summary report for this System.\r"
                          "Please, contact your Trelvane support desk for assistance");
}

}  // namespace

TEST(UpgradeRoute, theRulesDecideTargetRouteAndTitleWithTheUsersAnswers) {
    QTemporaryDir dir;
    const QString db = rulestest::RulesDatabase(dir, kRules);
    struct Case {
        const char *name;
        const char *release;
        const char *systemType;
        std::vector<Answer> answers;
        QStringList questions;
        const char *target;
        bool gotoFbp;
        const char *operation;
        bool ld22;
    };
    const QString twoTargets = QStringLiteral("Upgrade to Release 25.40 \"now\" (Yes) or to 27.00 (No)?");
    const QString nested = QStringLiteral("Upgrade to Release 27.00?");
    const QString stay = QStringLiteral("Stay on Release 26.00 (Yes) or take the LD22 route (No)?");
    const std::vector<Case> cases = {
        {"old release: LD22 route", "23.00", "Vanta 89", {}, {}, "", false, "", true},
        {"two targets, Yes", "24.00", "Vanta 89", {Answer::Yes}, {twoTargets}, "25.40", true, "Upgrade to Release 25.40", false},
        {"two targets, No", "25.30", "Vanta 34C", {Answer::No}, {twoTargets}, "27.00", true, "Upgrade to Release 27.00", false},
        {"nested, Yes", "25.40", "Vanta 34C", {Answer::Yes}, {nested}, "27.00", true, "Upgrade to Release 27.00", false},
        {"nested, No then Yes", "25.40", "Vanta 34C", {Answer::No, Answer::Yes}, {nested, stay}, "26.00", true,
         "Stay on Release 26.00", false},
        {"nested, No then No", "25.40", "Vanta 34C", {Answer::No, Answer::No}, {nested, stay}, "", false, "", true},
        {"single target with an empty GoToFBP", "25.4", "Vanta 89", {}, {}, "27.00", false, "Upgrade to Release 27.00", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter prompter;
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            prompter.answer(c.answers[i], c.questions[static_cast<qsizetype>(i)]);
        script::Host host;
        const rules::RouteResults r = rules::RunUpgradeRoute(host, Inputs(db, c.release, c.systemType));
        EXPECT_EQ(r.targetRelease, QString::fromUtf8(c.target));
        EXPECT_EQ(r.gotoFbp, c.gotoFbp);
        EXPECT_EQ(r.operationDescription, QString::fromUtf8(c.operation));
        EXPECT_EQ(r.proceedWithLD22, c.ld22);
        const auto asked = prompter.messages();
        ASSERT_EQ(asked.size(), static_cast<std::size_t>(c.questions.size()));
        for (std::size_t i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].text, c.questions[static_cast<qsizetype>(i)]);
            EXPECT_EQ(asked[i].title, kTitle);
            EXPECT_EQ(asked[i].buttons, platform::Buttons::YesNo);
            EXPECT_EQ(asked[i].icon, platform::Icon::Question);
        }
        EXPECT_EQ(host.error().number, 0);
    }
}

TEST(UpgradeRoute, theInputsReachTheScriptUnderTheirMemberNames) {
    QTemporaryDir dir;
    const QString db = rulestest::RulesDatabase(dir, kRules, QStringLiteral("rules.mdb"), rulestest::TestPassword());
    rules::RouteInputs in = Inputs(db, "99.99", "Vanta 89", rulestest::TestPassword());
    in.fbpReleaseRef = 3;
    in.machineType = QStringLiteral("19");
    in.siteLocation = QStringLiteral("Mexico");
    ScriptedPrompter prompter;
    script::Host host;
    const rules::RouteResults r = rules::RunUpgradeRoute(host, in);
    EXPECT_EQ(r.targetRelease, QStringLiteral("26.00"));
    EXPECT_EQ(r.operationDescription, QStringLiteral("Site route"));
}

TEST(UpgradeRoute, noMatchingRouteIsALoadFailureAfterTheScriptsOwnMessage) {
    QTemporaryDir dir;
    const QString db = rulestest::RulesDatabase(dir, kRules);
    ScriptedPrompter prompter;
    prompter.answer(Answer::OK, QStringLiteral("Upgrade route not supported"));
    script::Host host;
    const Failure f = FailureOf(host, Inputs(db, "30.00", "Vanta 89"));
    const QString text = QStringLiteral("Upgrade route not supported: no upgrade route applies to release 30.00 of system type Vanta 89");
    EXPECT_EQ(f.number, platform::ComponentError::numberOf(271));
    EXPECT_EQ(f.description, text);
    EXPECT_EQ(f.box, LoadBox(271, text));
}

TEST(UpgradeRoute, failuresBeforeTheScriptShowTheLoadFailureBox) {
    QTemporaryDir dir;
    const QString good = rulestest::RulesDatabase(dir, kRules, QStringLiteral("rules.mdb"), rulestest::TestPassword());
    const QString nullAlias = rulestest::RulesDatabase(
        dir, kRules + QStringLiteral("INSERT INTO ALIAS_UPGRADE_ROUTES VALUES ('Question', NULL, 'x');"), QStringLiteral("null.mdb"));
    const QString noSubcondition = rulestest::RulesDatabase(
        dir, QStringLiteral("INSERT INTO UPG_ROUTES (Priority, Condition, Question, Target1, Target2) VALUES "
                            "(1, 'True', 'q', '27.00', 'subcondition gone');"),
        QStringLiteral("nosub.mdb"));
    const QString lineBreak = rulestest::RulesDatabase(
        dir, QStringLiteral("INSERT INTO UPG_ROUTES (Priority, Condition, Target1, Operation1) VALUES "
                            "(1, 'True', '27.00', 'Upgrade' || char(13) || char(10) || 'End Sub');"),
        QStringLiteral("break.mdb"));
    struct Case {
        const char *name;
        QString db;
        QString password;
        int code;
        QString description;
    };
    const QString retrieving = QStringLiteral("Error while retrieving Upgrade Routes from the database");
    const std::vector<Case> cases = {
        {"missing database", dir.filePath(QStringLiteral("gone.mdb")), rulestest::TestPassword(), 271, retrieving},
        {"wrong password", good, QStringLiteral("guess"), 271, retrieving},
        {"Null alias word", nullAlias, QString(), 271,
         QStringLiteral("Error while formatting Upgrade Routes (ReplaceAlias() function)")},
        {"missing subcondition row", noSubcondition, QString(), 0,
         QStringLiteral("Error in CreateScript(): row 1 of the upgrade routes (highest priority first) names the "
                        "subcondition \"subcondition gone\", which no row holds")},
        {"line break in a rule value", lineBreak, QString(), 0,
         QStringLiteral("Error in CreateScript(): row 1 of the upgrade routes (highest priority first): its Operation1 "
                        "holds a line break")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter silent;  // no script runs, so nothing is asked
        script::Host host;
        rules::RouteInputs in = Inputs(c.db, "25.40", "Vanta 89");
        in.databasePassword = c.password;
        const Failure f = FailureOf(host, in);
        EXPECT_EQ(f.number, platform::ComponentError::numberOf(c.code));
        EXPECT_EQ(f.description, c.description);
        EXPECT_EQ(f.box, LoadBox(c.code, c.description));
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(f.box.contains(c.password));
        }
    }
}

TEST(UpgradeRoute, scriptErrorsShowTheScriptBoxWithTheirLine) {
    QTemporaryDir dir;
    const QString insert = QStringLiteral(
        "INSERT INTO UPG_ROUTES (Priority, Condition, GoToFBP1, Target1, Operation1) VALUES ");
    struct Case {
        const char *name;
        QString rows;
        int number;
        QString description;
        int line;
    };
    const std::vector<Case> cases = {
        {"empty condition (compile error)", insert + QStringLiteral("(1, '', 'True', '27.00', 'a');"), 1023,
         QStringLiteral("Expected expression"), 3},
        {"helper failing in the first condition", insert + QStringLiteral("(1, 'fromPrj.getRoundUp(\"5\", \"0\") = \"5\"', 'True', '27.00', 'a');"),
         11, QStringLiteral("Division by zero"), 3},
        {"wrong FBP expression in the second route",
         insert + QStringLiteral("(2, 'False', 'True', '27.00', 'a'), (1, 'True', 'fromPrj.Sys_Type', '26.00', 'b');"), 13,
         QStringLiteral("Type mismatch: 'fromPrj.b_GotoFbp'"), 11},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString db = rulestest::RulesDatabase(dir, c.rows, QStringLiteral("s%1.mdb").arg(++n));
        ScriptedPrompter silent;
        script::Host host;
        const Failure f = FailureOf(host, Inputs(db, "25.40", "Vanta 89"));
        EXPECT_EQ(host.error().number, c.number);
        EXPECT_EQ(host.error().description, c.description);
        EXPECT_EQ(host.error().line, c.line);
        EXPECT_EQ(f.box, ScriptBox(c.number, c.description, c.line));
    }
}

TEST(UpgradeRoute, anEarlierScriptErrorIsNotTakenForTheRoutesAndACancelShowsNothing) {
    QTemporaryDir dir;
    script::Host host;
    // An earlier script left its error in the host.
    try {
        host.addCode(QStringLiteral("Sub Broken(\r\n"));
    } catch (const script::ScriptError &) {
    }
    ASSERT_NE(host.error().number, 0);
    ScriptedPrompter prompter;
    const Failure f = FailureOf(host, Inputs(dir.filePath(QStringLiteral("gone.mdb")), "25.40", "Vanta 89"));
    EXPECT_EQ(f.box, LoadBox(271, QStringLiteral("Error while retrieving Upgrade Routes from the database")));

    // The user's cancel (the program's error 1) is never shown.
    ScriptedPrompter silent;
    rules::ShowLoadFailure(host, platform::ComponentError(1, QStringLiteral("Cancelled")), kTitle);
    EXPECT_TRUE(silent.asked().empty());
    // Other failures give their number less the base of the range.
    silent.answer(Answer::OK);
    rules::ShowLoadFailure(host, platform::VbError(53), kTitle);
    EXPECT_EQ(silent.messages().back().text, LoadBox(2147221557, QStringLiteral("File not found")));
}

// A failure that is not the program's own: out of memory is run-time error 7 with its text, any
// other is run-time error 51 with its own text (read as UTF-8).
TEST(UpgradeRoute, aFailureFromOutsideTheProgramShowsARuntimeNumber) {
    script::Host host;
    struct Case {
        const char *name;
        std::function<void()> raise;
        QString box;
    };
    const std::vector<Case> cases = {
        {"out of memory", [] { throw std::bad_alloc(); }, LoadBox(2147221511, QStringLiteral("Out of memory"))},
        {"library failure", [] { throw std::runtime_error("caf\xc3\xa9 closed"); },
         LoadBox(2147221555, QStringLiteral("caf\u00e9 closed"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter boxes;
        boxes.answer(Answer::OK);
        try {
            c.raise();
        } catch (const std::exception &e) {
            rules::ShowLoadFailure(host, e, kTitle);
        }
        ASSERT_EQ(boxes.messages().size(), 1u);
        EXPECT_EQ(boxes.messages().front().text, c.box);
    }
}

TEST(UpgradeRoute, eachSampleSystemTakesADefinedRouteWithTheDeliveredRules) {
    // The delivered rules database and the systems the LOG generator writes captures of.
    const loggen::SystemDescription small = loggen::SmallSystem();
    const loggen::SystemDescription large = loggen::LargeSystem();
    struct Case {
        const char *name;
        loggen::SystemDescription system;
        QString release;  // empty: the system's own
        std::vector<Answer> answers;
        int questions;
        const char *target;
        bool gotoFbp;
        const char *operation;
        bool ld22;
    };
    const std::vector<Case> cases = {
        {"large system on 25.40", large, {}, {}, 0, "27.00", true, "Upgrade to Release 27.00", false},
        {"small system on 25.40, upgraded", small, {}, {Answer::Yes}, 1, "27.00", true, "Upgrade to Release 27.00", false},
        {"small system on 25.40, adding capacity", small, {}, {Answer::No, Answer::Yes}, 2, "25.40", true,
         "Add capacity on Release 25.40", false},
        {"small system on 25.40, LD22 route", small, {}, {Answer::No, Answer::No}, 2, "", false, "", true},
        {"large system on 25.00", large, QStringLiteral("25.00"), {Answer::No}, 1, "27.00", true,
         "Upgrade to Release 27.00", false},
        {"large system on 23.00", large, QStringLiteral("23.00"), {}, 0, "", false, "", true},
        {"small system on 25.30, site survey", small, QStringLiteral("25.30"), {}, 0, "25.40", true,
         "QX 8500 Rls 4 Site Survey on Release 25.40", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rules::RouteInputs in;
        in.scriptsDbPath = platform::Paths::installFile(QStringLiteral("TLFiles/TLScripts61.mdb"));
        in.databasePassword = platform::db::DatabasePassword();
        in.release = c.release.isEmpty() ? c.system.release + u'.' + c.system.issue : c.release;
        in.systemType = c.system.typeName;
        in.machineType = c.system.machineType;
        in.siteLocation = c.system.siteLocation;
        in.workFile = QStringLiteral(TRELVANE_SOURCE_DIR "/samples/small-system.log");
        in.appTitle = kTitle;
        ScriptedPrompter prompter;
        for (Answer a : c.answers)
            prompter.answer(a);
        script::Host host;
        const rules::RouteResults r = rules::RunUpgradeRoute(host, in);
        EXPECT_EQ(r.targetRelease, QString::fromUtf8(c.target));
        EXPECT_EQ(r.gotoFbp, c.gotoFbp);
        EXPECT_EQ(r.operationDescription, QString::fromUtf8(c.operation));
        EXPECT_EQ(r.proceedWithLD22, c.ld22);
        EXPECT_EQ(prompter.messages().size(), static_cast<std::size_t>(c.questions));
    }
}
