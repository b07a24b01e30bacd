// The ISM defaults of the target release and the gate of the feature-based packaging output.
#include "analysis/IsmDefaults.h"

#include "analysis/IsmLimits.h"
#include "platform/ComponentErrors.h"
#include "refdata/readers/ReaderFixture.h"
#include "rules/clsISM.h"

#include <set>

namespace {

using readertest::FailureOf;

// The 27 ISM objects with their names, and every default at -1.
std::vector<std::shared_ptr<clsISM>> NamedIsms() {
    // The list follows the order of IsmTable(), and the tests rely on that: isms[0] is ACD AGENTS,
    // isms[1] ANALOGUE TELEPHONES, isms[2] DIGITAL TELEPHONES, so a position in this vector
    // doubles as the index in the table.
    std::vector<std::shared_ptr<clsISM>> isms;
    for (const auto &row : modFBPRls::IsmTable()) {
        auto ism = std::make_shared<clsISM>();
        ism->sName = row.name.toString();
        // No test stores -1 as a default, so an object that still shows -1 after a call was never
        // filled.
        ism->lgDefault = -1;
        isms.push_back(ism);
    }
    return isms;
}

class ReadIsmDefaults : public readertest::ReaderTest {};

// Every stored default is the base of its system key plus the index of its ISM, so a value read
// under the wrong key or the wrong name gives itself away. AST has index 15: 1015 for LARGE, 2015
// for VANTA34C, 3015 for VANTA34CMINI. The later LARGE row with 9 and the 25.40 row with 8 must
// not show up.
TEST_F(ReadIsmDefaults, readsEachIsmsRowBySystemKey) {
    state_.env.gsScriptsDbPath = schemaWith(QStringLiteral("TLScripts61"), QStringLiteral(R"(
        CREATE TEMP TABLE k (key TEXT, base INTEGER);
        INSERT INTO temp.k VALUES ('LARGE', 1000), ('VANTA34C', 2000), ('VANTA34CMINI', 3000);
        CREATE TEMP TABLE n (idx INTEGER, name TEXT);
        INSERT INTO temp.n VALUES (0,'ACD AGENTS'),(1,'ANALOGUE TELEPHONES'),(2,'DIGITAL TELEPHONES'),
          (3,'WIRELESS TELEPHONES'),(4,'DECT USERS'),(5,'RAN CON'),(6,'MUS CON'),(7,'VTG ISDN TRUNKS'),
          (8,'INTERNET TELEPHONES'),(9,'IP USERS'),(10,'BRAND'),(11,'CLASS TELEPHONES'),(12,'LTID'),
          (13,'TMDI '),(14,'SURVIVABILITY'),(15,'AST'),(16,'TNS'),(17,'WIRELESS VISITORS'),
          (18,'DECT VISITOR USERS'),(19,'PCA'),(20,'IP PEER H.323 TRUNKS'),(21,'H.323 ACCESS PORTS'),
          (22,'SIP ACCESS PORTS'),(23,'BASIC IP USERS'),(24,'ANALOGUE TELEPHONES TOTAL'),
          (25,'DIGITAL TELEPHONES TOTAL'),(26,'CLASS TELEPHONES TOTAL');
        INSERT INTO ISM_DEFAULT (TARGET_RELEASE, TARGET_SYSTEM_TYPE, ISM_NAME, DFLT_VALUE, MAX_LIMIT)
          SELECT '27.00', k.key, n.name, k.base + n.idx, 'N/A' FROM temp.k, temp.n;
        -- A second row of one key: the first row gives the value.
        INSERT INTO ISM_DEFAULT VALUES ('27.00', 'LARGE', 'AST', 9, 'N/A');
        -- Another release.
        INSERT INTO ISM_DEFAULT VALUES ('25.40', 'LARGE', 'AST', 8, 'N/A');
    )"));
    struct Case {
        const char *sysType;
        bool mini;
        int base;
    };
    // The mini flag counts for the Vanta 34C alone: there it moves the key from VANTA34C (2000) to
    // VANTA34CMINI (3000), while the Vanta 89C reads LARGE (1000) with either flag.
    const Case cases[] = {{"Vanta 89C", false, 1000}, {"Vanta 89C", true, 1000}, {"Vanta 34C", true, 3000},
                          {"Vanta 34C", false, 2000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sysType);
        // New objects for each case, so that a value left by the case before cannot pass for one
        // read now.
        auto isms = NamedIsms();
        ModNonFBP::ReadIsmDefaults(state_.env, QStringLiteral("27.00"), QString::fromLatin1(c.sysType), isms, c.mini);
        for (size_t i = 0; i < isms.size(); ++i)
            EXPECT_EQ(isms[i]->lgDefault, c.base + static_cast<int>(i)) << isms[i]->sName.toStdString();
        expectClosed();
    }
}

// Objects are filled in list order. The first two have rows with 7; the third, DIGITAL TELEPHONES,
// has none, so the read stops there and leaves it at -1. The system type "X" is neither of the two
// known names and still finds the LARGE rows.
TEST_F(ReadIsmDefaults, aMissingRowStopsWith292AfterFillingTheEarlierIsms) {
    // TMDI is stored without its blank: the object's name "TMDI " finds no row.
    state_.env.gsScriptsDbPath = schemaWith(QStringLiteral("TLScripts61"), QStringLiteral(R"(
        INSERT INTO ISM_DEFAULT SELECT '27.00', 'LARGE', name, 7, 'N/A' FROM (
          SELECT 'ACD AGENTS' AS name UNION ALL SELECT 'ANALOGUE TELEPHONES' UNION ALL SELECT 'TMDI');
    )"));
    auto isms = NamedIsms();
    QString text;
    EXPECT_EQ(FailureOf([&] { ModNonFBP::ReadIsmDefaults(state_.env, QStringLiteral("27.00"), QStringLiteral("X"), isms, false); },
                        &text),
              platform::ComponentError::numberOf(platform::comperr::kIsmDefaults));
    EXPECT_EQ(text, QStringLiteral("Reading ISM defaults from the database"));
    EXPECT_EQ(isms[0]->lgDefault, 7);
    EXPECT_EQ(isms[1]->lgDefault, 7);
    EXPECT_EQ(isms[2]->lgDefault, -1);
    expectClosed();
}

// The error number is the same for each way of failing, so callers can tell the causes apart by
// the text alone. ACD AGENTS is the first ISM, so each case fails before anything has been filled.
TEST_F(ReadIsmDefaults, otherFailuresKeepTheirOwnTextUnder292) {
    struct Case {
        const char *name;
        const char *rows;  // nullptr: no database file
        const char *text;
    };
    // 3000000000 is above 2147483647, the largest value of a 32-bit signed Long, hence the
    // overflow. For the absent database the test fixes no wording, just that there is some.
    const Case cases[] = {
        {"no database", nullptr, nullptr},
        {"a Null default", "INSERT INTO ISM_DEFAULT VALUES ('27.00', 'LARGE', 'ACD AGENTS', NULL, 'N/A');",
         "Invalid use of Null"},
        {"a default beyond a Long", "INSERT INTO ISM_DEFAULT VALUES ('27.00', 'LARGE', 'ACD AGENTS', 3000000000, 'N/A');",
         "Overflow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state_.env.gsScriptsDbPath = c.rows ? schemaWith(QStringLiteral("TLScripts61"), QString::fromLatin1(c.rows))
                                            : dir_.filePath(QStringLiteral("none.mdb"));
        auto isms = NamedIsms();
        QString text;
        EXPECT_EQ(FailureOf([&] { ModNonFBP::ReadIsmDefaults(state_.env, QStringLiteral("27.00"), QStringLiteral("X"), isms, false); },
                            &text),
                  platform::ComponentError::numberOf(platform::comperr::kIsmDefaults));
        if (c.text)
            EXPECT_EQ(text, QString::fromLatin1(c.text));
        else
            EXPECT_FALSE(text.isEmpty());
        // The object keeps -1 for a Null and for an overflow too: a value that cannot be converted
        // is not stored in part.
        EXPECT_EQ(isms[0]->lgDefault, -1);
        expectClosed();
    }
}

TEST_F(ReadIsmDefaults, everyTargetOfTheDeliveredRoutesHasItsFullSetOfDefaults) {
    state_.env.gsScriptsDbPath = delivered(QStringLiteral("TLScripts61.mdb"));
    // The targets the route rows can choose: releases, not the LD22 route nor a subcondition label.
    std::set<QString> targets;
    {
        // This inner block ends the statement and then the connection before the loop below lets
        // ReadIsmDefaults open the same database file.
        platform::db::Database db(state_.env.gsScriptsDbPath, platform::db::Access::ReadOnly,
                                  platform::db::DefaultDatabasePassword());
        platform::db::Statement st(db, u"SELECT Target1 FROM UPG_ROUTES UNION SELECT Target2 FROM UPG_ROUTES");
        while (st.step()) {
            const QString t = st.column(0).toText();
            // UPG_ROUTES mixes releases with other entries in its two target columns; empty
            // fields, the LD22 route and the subcondition labels have no defaults to read and are
            // dropped here.
            if (!t.isEmpty() && t != u"LD22" && !t.startsWith(u"subcondition", Qt::CaseInsensitive))
                targets.insert(t);
        }
    }
    // Comparing the whole set keeps the loop below from passing on an empty list, and a new target
    // release in the delivered routes fails here until it is added on purpose.
    EXPECT_EQ(targets, (std::set<QString>{QStringLiteral("25.40"), QStringLiteral("27.00")}));
    for (const QString &target : targets) {
        // The three pairs lead to the three keys LARGE, VANTA34C and VANTA34CMINI, so each target
        // is checked against each set of rows.
        for (const auto &[type, mini] : {std::pair{"Vanta 89C", false}, {"Vanta 34C", false}, {"Vanta 34C", true}}) {
            SCOPED_TRACE(target.toStdString() + " " + type + (mini ? " mini" : ""));
            auto isms = NamedIsms();
            ModNonFBP::ReadIsmDefaults(state_.env, target, QString::fromLatin1(type), isms, mini);
            for (const auto &ism : isms)
                EXPECT_GE(ism->lgDefault, 0) << ism->sName.toStdString();
        }
    }
}

// The route is asked first: without gbGotoFbp the answer is false even for Europe. JAPAN and
// ASIA-PAC. then depend on the release: 24.10 passes for JAPAN, 24.20 fails for ASIA-PAC. and
// 25.40 fails for JAPAN. "N/A" does not count as a late release, and "japan" is not taken for
// JAPAN because case matters.
TEST(UseFbpPackaging, byRouteReleaseRegionAndTheSpecialCase) {
    struct Case {
        const char *name;
        bool gotoFbp;
        const char *release, *region;
        bool expected;
    };
    const Case cases[] = {
        {"the LD22 route", false, "25.40", "EUROPE", false},
        {"Europe on the FBP route", true, "25.40", "EUROPE", true},
        {"ASIA-PAC. at 24.20", true, "24.20", "ASIA-PAC.", false},
        {"JAPAN at 24.10", true, "24.10", "JAPAN", true},
        {"JAPAN at 25.40", true, "25.40", "JAPAN", false},
        {"japan in lower case", true, "25.40", "japan", true},
        {"U.K. - BT: the special case", true, "25.40", "U.K. - BT", false},
        {"a release without a number", true, "N/A", "ASIA-PAC.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The state starts anew for each case. Release and region stand both in the state and in
        // the arguments, with the same values, so the two sources cannot contradict each other
        // here.
        LoadState state;
        state.control.gbGotoFbp = c.gotoFbp;
        state.region.gsRegion = QString::fromLatin1(c.region);
        state.region.gsSiteLocation = QStringLiteral("France");
        state.identity.gsReleaseIssue = QString::fromLatin1(c.release);
        state.identity.gsSysType = QStringLiteral("Vanta 89C");
        for (const char *type : {"Vanta 89C", "Vanta 34C"})  // the type argument plays no part
            EXPECT_EQ(ModNonFBP::UseFbpPackaging(state, state.identity.gsReleaseIssue, state.region.gsRegion,
                                                 QString::fromLatin1(type)),
                      c.expected);
    }
}

}  // namespace
