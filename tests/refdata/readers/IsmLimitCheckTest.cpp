// The ISM limit check of the order output.
#include "refdata/IsmLimitCheck.h"

#include "platform/db/DbError.h"
#include "rules/clsISM.h"

#include "ReaderFixture.h"

using namespace readertest;
using testsupport::ScriptedPrompter;

namespace {

// What the check reads of one ISM object.
struct IsmLimitInput {
    // The name selects the limit row and comes back unchanged in the result, including a trailing
    // blank as in "TMDI ".
    QString sName;
    // An ISM that is not visible is passed over before its limit is read, so a missing or unusable
    // limit does no harm there.
    bool bVisibleInSummary = false;
    // Kept as text and compared as a number: " 51" counts as 51, and an empty text or "N/A" counts
    // as 0.
    QString sReported;
};

// The ISM objects of a load, as gaISMs holds them after a reset and the ISM reader: the
// placeholder element 0 holds no object.
std::vector<std::shared_ptr<clsISM>> IsmObjects(const std::vector<IsmLimitInput> &isms) {
    // The vector starts with one null pointer, so the first ISM lands at index 1. A loop over the
    // objects has to start there, as index 0 cannot be dereferenced.
    std::vector<std::shared_ptr<clsISM>> objects(1);
    for (const IsmLimitInput &in : isms) {
        auto ism = std::make_shared<clsISM>();
        ism->sName = in.sName;
        ism->bVisibleInSummary = in.bVisibleInSummary;
        ism->sReported = in.sReported;
        objects.push_back(ism);
    }
    return objects;
}

// SetUp fills ISM_DEFAULT, check hands the ISMs to GetExceededIsmLimits, and columns turns the
// resulting table into lists that can be compared.
class IsmLimitCheckTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        // The three TNS limits 1000, 2500 and 300 differ by system class, so the outcome tells
        // which row was used. The limits 'N/A' and NULL serve the failure tests.
        state_.env.gsScriptsDbPath = schemaWith(QStringLiteral("TLScripts61"), QStringLiteral(R"(
            INSERT INTO ISM_DEFAULT VALUES ('27.00', 'LARGE', 'TNS', 500, '1000');
            INSERT INTO ISM_DEFAULT VALUES ('27.00', 'LARGE', 'ACD AGENTS', 10, '50');
            INSERT INTO ISM_DEFAULT VALUES ('27.00', 'LARGE', 'TMDI ', 4, '20');
            INSERT INTO ISM_DEFAULT VALUES ('27.00', 'LARGE', 'AST', 20, 'N/A');
            INSERT INTO ISM_DEFAULT VALUES ('27.00', 'LARGE', 'BRAND', 1, NULL);
            INSERT INTO ISM_DEFAULT VALUES ('27.00', 'LARGE', 'O''NEIL LINES', 1, '5');
            INSERT INTO ISM_DEFAULT VALUES ('27.00', 'VANTA34C', 'TNS', 100, '2500');
            INSERT INTO ISM_DEFAULT VALUES ('27.00', 'VANTA34CMINI', 'TNS', 100, '300');
        )"));
    }
    bool check(const std::vector<IsmLimitInput> &isms, const char *systemType = "Vanta 89", bool mini = false) {
        // The result goes into a member instead of a local, so it can still be looked at after the
        // call has thrown.
        return TLMAIN::GetExceededIsmLimits(state_.env, result_, QString::fromLatin1(systemType),
                                            QStringLiteral("27.00"), IsmObjects(isms), mini);
    }
    // The result list, column by column: name, limit, reported.
    std::vector<QStringList> columns() const {
        std::vector<QStringList> out;
        // The second index runs over the exceeded ISMs and ubound gives the last valid index,
        // hence the test with <=. When nothing is exceeded there is still one column, with three
        // empty texts.
        for (int c = 0; c <= result_.ubound(2); ++c)
            out.push_back({result_(0, c), result_(1, c), result_(2, c)});
        return out;
    }
    state::Array2D<QString> result_;
};

TEST_F(IsmLimitCheckTest, exceededIsmsInIsmOrder) {
    struct Case {
        const char *name;
        std::vector<IsmLimitInput> isms;
        bool ok;
        std::vector<QStringList> columns;
    };
    const QString tns = QStringLiteral("TNS"), acd = QStringLiteral("ACD AGENTS"), tmdi = QStringLiteral("TMDI ");
    // Reaching the limit is allowed, so 1000 of 1000 passes and 1001 fails. The comparison is by
    // number: as text, "12" would come after "1000". The reported text is returned as it came,
    // blanks included, and hidden or fitting ISMs leave no empty column between the exceeded ones.
    const std::vector<Case> cases = {
        {"nothing visible: nothing read", {{tns, false, QStringLiteral("99999")}, {QStringLiteral("AST"), false, {}}},
         true, {{QString(), QString(), QString()}}},
        {"equal to the limit", {{tns, true, QStringLiteral("1000")}}, true, {{QString(), QString(), QString()}}},
        {"one above the limit", {{tns, true, QStringLiteral("1001")}}, false,
         {{tns, QStringLiteral("1000"), QStringLiteral("1001")}}},
        {"two exceeded, one not, one hidden",
         {{acd, true, QStringLiteral(" 51")}, {tns, true, QStringLiteral("12")}, {tmdi, true, QStringLiteral("21 ")},
          {QStringLiteral("AST"), false, QStringLiteral("1")}},
         false,
         {{acd, QStringLiteral("50"), QStringLiteral(" 51")}, {tmdi, QStringLiteral("20"), QStringLiteral("21 ")}}},
        {"empty reported value counts 0", {{tns, true, QString()}}, true, {{QString(), QString(), QString()}}},
        {"a text that is no number counts 0", {{tns, true, QStringLiteral("N/A")}}, true,
         {{QString(), QString(), QString()}}},
        {"an apostrophe in the name", {{QStringLiteral("O'NEIL LINES"), true, QStringLiteral("6")}}, false,
         {{QStringLiteral("O'NEIL LINES"), QStringLiteral("5"), QStringLiteral("6")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter prompter;   // no box
        EXPECT_EQ(check(c.isms), c.ok);
        EXPECT_EQ(columns(), c.columns);
        expectClosed();
    }
}

TEST_F(IsmLimitCheckTest, systemClassKeyChoosesTheRows) {
    struct Case {
        const char *type;
        bool mini;
        const char *key;
        bool ok;   // with TNS reported 400
    };
    // TNS is reported as 400. It fits the limits 1000 of LARGE and 2500 of VANTA34C but not the
    // 300 of VANTA34CMINI. The mini flag changes the key of the Vanta 34C and has no effect on the
    // Vanta 89.
    const std::vector<Case> cases = {
        {"Vanta 89", false, "LARGE", true},
        {"Vanta 89", true, "LARGE", true},
        {"Vanta 34C", false, "VANTA34C", true},
        {"Vanta 34C", true, "VANTA34CMINI", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(TLMAIN::IsmDefaultSystemKey(QString::fromLatin1(c.type), c.mini), QString::fromLatin1(c.key));
        ScriptedPrompter prompter;
        EXPECT_EQ(check({{QStringLiteral("TNS"), true, QStringLiteral("400")}}, c.type, c.mini), c.ok);
    }
}

// A failure is shown in one message box and then raised again with the same text, so the caller
// should not show it a second time.
TEST_F(IsmLimitCheckTest, failuresAreShownOnceThenPassedOn) {
    const QString support = QStringLiteral("\rPlease contact your local Trelvane support for assistance");
    struct Case {
        const char *name;
        std::vector<IsmLimitInput> isms;
        int number;
        QString text;
        std::vector<QStringList> columnsLeft;
    };
    // In the first case TNS is already noted when PCA fails, and an empty column follows it
    // because the list has not yet been cut to its final size. 'N/A' as a limit is an error,
    // although the same text as a reported value counts as 0. A Null limit has its own number and
    // names the column.
    const std::vector<Case> cases = {
        {"no row for a visible ISM",
         {{QStringLiteral("TNS"), true, QStringLiteral("2000")}, {QStringLiteral("PCA"), true, QStringLiteral("1")}},
         platform::ComponentError::numberOf(2003), QStringLiteral("Reading ISM Limits from the database") + support,
         {{QStringLiteral("TNS"), QStringLiteral("1000"), QStringLiteral("2000")}, {QString(), QString(), QString()}}},
        {"limit not set on a visible ISM", {{QStringLiteral("AST"), true, QStringLiteral("1")}},
         platform::ComponentError::numberOf(2003), QStringLiteral("ISM Limit for AST is not set in the database") + support,
         {{QString(), QString(), QString()}}},
        {"Null limit", {{QStringLiteral("BRAND"), true, QStringLiteral("1")}}, platform::vberr::kInvalidUseOfNull,
         QStringLiteral("Invalid use of Null: ISM_DEFAULT.MAX_LIMIT of BRAND is empty"), {{QString(), QString(), QString()}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK);
        QString text;
        EXPECT_EQ(FailureOf([&] { check(c.isms); }, &text), c.number);
        EXPECT_EQ(text, c.text);
        // Exactly one box is asserted before its parts are read, which also keeps the index 0
        // below valid.
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].text, c.text);
        EXPECT_EQ(prompter.messages()[0].icon, platform::Icon::Critical);
        EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Trelvane 6.1"));
        EXPECT_EQ(columns(), c.columnsLeft);
        expectClosed();
    }
}

TEST_F(IsmLimitCheckTest, missingDatabaseIsShownAndPassedOn) {
    state_.env.gsScriptsDbPath = dir_.filePath(QStringLiteral("none.mdb"));
    ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK, QStringLiteral("Could not find file"));
    // The engine's own number is passed on here, whereas LoadFeatureSets reports a missing file as
    // error 253.
    EXPECT_EQ(FailureOf([&] { check({{QStringLiteral("TNS"), true, QStringLiteral("1")}}); }),
              platform::db::dberr::kFileNotFound);
    expectClosed();
}

TEST_F(IsmLimitCheckTest, deliveredLimitsCoverEveryIsm) {
    state_.env.gsScriptsDbPath = delivered(refdata::ScriptsDbFile());
    // A missing row, a Null or an 'N/A' limit would raise an error for a visible ISM. The loop
    // below therefore checks that each of these names has a usable limit. The blank at the end of
    // "TMDI " belongs to the name.
    const QStringList names = {
        QStringLiteral("ACD AGENTS"), QStringLiteral("ANALOGUE TELEPHONES"), QStringLiteral("DIGITAL TELEPHONES"),
        QStringLiteral("WIRELESS TELEPHONES"), QStringLiteral("DECT USERS"), QStringLiteral("RAN CON"),
        QStringLiteral("MUS CON"), QStringLiteral("VTG ISDN TRUNKS"), QStringLiteral("INTERNET TELEPHONES"),
        QStringLiteral("IP USERS"), QStringLiteral("BRAND"), QStringLiteral("CLASS TELEPHONES"), QStringLiteral("LTID"),
        QStringLiteral("TMDI "), QStringLiteral("SURVIVABILITY"), QStringLiteral("AST"), QStringLiteral("TNS"),
        QStringLiteral("WIRELESS VISITORS"), QStringLiteral("DECT VISITOR USERS"), QStringLiteral("PCA"),
        QStringLiteral("IP PEER H.323 TRUNKS"), QStringLiteral("H.323 ACCESS PORTS"), QStringLiteral("SIP ACCESS PORTS"),
        QStringLiteral("BASIC IP USERS"), QStringLiteral("ANALOGUE TELEPHONES TOTAL"),
        QStringLiteral("DIGITAL TELEPHONES TOTAL"), QStringLiteral("CLASS TELEPHONES TOTAL")};
    std::vector<IsmLimitInput> isms;
    for (const QString &n : names)
        isms.push_back({n, true, QStringLiteral("1")});
    ScriptedPrompter prompter;
    // The four combinations cover three class keys, as the Vanta 89 uses LARGE with and without
    // the mini flag. The reported value 1 fits any limit of 1 or more.
    for (const char *type : {"Vanta 89", "Vanta 34C"})
        for (bool mini : {false, true})
            EXPECT_TRUE(check(isms, type, mini)) << type << (mini ? " mini" : "");
}

}  // namespace
