// The raw LD 22 readers: release and issue, generic, site id, the package answer of the
// pre-extraction capture and the type text of suffix-21 systems; each on small files named by
// what they hold, on the generated raw captures, and failing with its own number and a closed file.
#include "ld22/RawReaders.h"

#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "refdata/readers/ReaderFixture.h"
#include "support/Fixtures.h"

#include <QDir>

#include <functional>
#include <vector>

using namespace readertest;

namespace {

using testsupport::OpenDescriptors;

using platform::ComponentError;
namespace comperr = platform::comperr;

const QString kInvalidCall = platform::VbError::standardText(platform::vberr::kInvalidProcedureCall);

class RawReadersTest : public ReaderTest {
protected:
    // A file of the text, "\n" written as CR LF.
    QString file(const char *text) {
        const QString path = dir_.filePath(QStringLiteral("capture.log"));
        testsupport::WriteBytes(path, QByteArray(text).replace("\n", "\r\n"));
        return path;
    }

    // Runs a reader and checks its outcome: no failure when description is empty, else its own
    // error with that description; the file it opened is closed either way.
    void expectOutcome(const std::function<void()> &call, int code, const QString &description) {
        const int before = OpenDescriptors();
        QString text;
        const int number = FailureOf(call, &text);
        if (description.isEmpty()) {
            EXPECT_EQ(number, 0) << text.toStdString();
        } else {
            EXPECT_EQ(number, ComponentError::numberOf(code));
            EXPECT_EQ(text, description);
        }
        EXPECT_EQ(OpenDescriptors(), before);
    }
};

// ---- ReadSoftwareRelease ----

TEST_F(RawReadersTest, softwareRelease) {
    const QString notFound = QStringLiteral("S\\W Release not found");
    const QString noIssue = QStringLiteral("S\\W Issue not found");
    const QString badForm = QStringLiteral("ERROR: S\\W Release format not recognized");
    struct Case {
        const char *text;
        int mode;
        const char *suffix;
        const char *release;  // the result, or what the argument holds after the failure
        QString error;
    };
    const std::vector<Case> cases = {
        {"RELEASE   25\nISSUE     40 +\n", 1, "", "25.40", {}},
        {"RELEASE 25\nISSUE 4\n", 1, "", "25.04", {}},
        {"RELEASE 25\nISSUE 40 C\n", 1, "", "25.40C", {}},
        {"RELEASE 25\nISSUE 4 C +\n", 1, "", "25.04C", {}},
        {"RELEASE 25\nISSUE 40\n", 1, "", "25.40", {}},            // the issue ends the line: all digits
        {"RELEASE 25\nISSUE 40", 1, "", "25.40", {}},              // the last line without its line end
        {"RELEASE 25\nIssue 40 c\n", 1, "", "25.40", {}},          // ISSUE in any case; a small letter is no suffix
        {"RELEASE 25\nISSUE 40 CD\n", 1, "", "25.40", {}},         // a letter must end the line or stand alone
        {"RELEASE 25\nISSUE 40 ISR-62\n", 1, "", "25.40", {}},
        {"HEADER\nRELEASE 25\nVERSION 2111\nISSUE 40 +\n", 1, "", "25.40", {}},
        {"ISSUE 25.40\n", 1, "", "25.40", {}},                     // no RELEASE line: both on the ISSUE line
        {"ISSUE 25.4B\n", 1, "", "25.04", {}},                     // ... without the letter
        {"ISSUE 2540\n", 1, "", "", notFound},
        {"RELEASE 2\nISSUE 40 +\n", 1, "21", "25.40", {}},         // suffix 21 renumbers releases 1 to 5
        {"RELEASE 5\nISSUE 10 +\n", 1, "21", "28.10", {}},
        {"RELEASE 6\nISSUE 10 +\n", 1, "21", "", badForm},          // 6.10: no renumbering from 6 on
        {"RELEASE 2\nISSUE 40 +\n", 1, "", "", badForm},            // the LD22 route passes no suffix
        {"RELEASE 9\nISSUE 10 +\n", 1, "", "", badForm},            // a one-digit release
        {"RELEASE 25\nISSUE 123\n", 1, "", "25.123", {}},         // RR.IIx takes any character sixth
        {"RELEASE 25\nISSUE 1234\n", 1, "", "", badForm},
        {"ISSUE 40\nRELEASE 25\n", 1, "", "", noIssue},             // the ISSUE line must follow
        {"RELEASE 25\n", 1, "", "", noIssue},
        {"release 25\nRELEASE25\nISSUE 40\n", 1, "", "", notFound},// "RELEASE " as written; ISSUE without "."
        {"RELEASE 22.46\nVERSION 2111\n", 0, "", "22.46", {}},      // mode 0: the release as written
        {"RELEASE   25\nISSUE 40\n", 0, "", "25", {}},
        {"RELEASE 2\n", 0, "21", "25", {}},
        {"VERSION 2111\nISSUE 25.40\n", 0, "", "", notFound},
        {"", 1, "", "", noIssue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " mode " << c.mode << " suffix " << c.suffix);
        const QString path = file(c.text);
        QString release = QStringLiteral("stale");
        expectOutcome([&] { ModNonFBP::ReadSoftwareRelease(path, release, c.mode, QString::fromLatin1(c.suffix)); },
                      comperr::kSoftwareRelease, c.error);
        EXPECT_EQ(release, QString::fromLatin1(c.release));
    }
}

// ---- ReadSystemVersion ----

TEST_F(RawReadersTest, systemVersion) {
    struct Case {
        const char *text;
        const char *machineType;  // after the call, also after a failure ("-": unchanged)
        const char *suffix;
        QString error;
    };
    const QString notRecognized = QStringLiteral("Generic Number not recognized");
    const std::vector<Case> cases = {
        {"VERSION   2111\n", "21", "11", {}},
        {"REQ ISS\n  version   3021  \nVERSION 1911\n", "30", "21", {}},
        {"VERSION 102508\n", "1025", "08", {}},
        {"VERSION 11\n", "", "11", notRecognized},
        {"VERSION 2A11\n", "2A", "11", notRecognized},
        {"VERSION 1\n", "-", "-", kInvalidCall},  // one character after the word
        {"VERSION\n", "-", "-", kInvalidCall},
        {"REQ ISS\nRELEASE 25\n", "-", "-", QStringLiteral("System VERSION not found")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString path = file(c.text);
        QString machineType = QStringLiteral("-"), suffix = QStringLiteral("-");
        expectOutcome([&] { ModNonFBP::ReadSystemVersion(path, machineType, suffix); }, comperr::kSystemVersion, c.error);
        EXPECT_EQ(machineType, QString::fromLatin1(c.machineType));
        EXPECT_EQ(suffix, QString::fromLatin1(c.suffix));
    }
}

// ---- ReadSiteIdRaw ----

TEST_F(RawReadersTest, siteIdOfSmallSystems) {
    const QString bad = QStringLiteral("Incorrect Site ID Format");
    const QString notFound = QStringLiteral("Site ID not found");
    struct Case {
        const char *text;
        const char *siteId;
        QString error;
    };
    const std::vector<Case> cases = {
        {"SITE 12345678\n", "12345678", {}},
        {"SYS ID: AB12\n", "AB12", {}},
        {"SECURITY ID = 55\n", "55", {}},                                   // after the first blank of the rest
        {"CART ID: C2\nSYS ID: AB1\n", "C2", {}},                          // the first line that gives one
        {"CART ID C2\nSYS ID: AB1\n", "AB1", {}},                          // CART without ":" gives nothing
        {"~~~~~~~~~Site Location: France\nSYS ID: 4711\n", "4711", {}},    // the header's site line is no id
        {"REQ  TID\nLOADED FROM DISK: 9876\n", "9876", {}},
        {"  LOADED: AB-1\n", "AB-1", {}},                                   // LOADED gives its token unchecked
        {"      LOADED 1234\nSYS ID: 5\n", "5", {}},                        // LOADED from column 7: not taken
        {"SYS ID: AB-12\nSYS ID: 12\n", "N/A", bad},
        {"SITE: 12.34\n", "N/A", bad},
        {"SYS ID:\n", "", notFound},                                         // nothing after the ID
        {"REQ  TID\n", "", notFound},
        {"", "", notFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString path = file(c.text);
        QString siteId;
        expectOutcome([&] { ModNonFBP::ReadSiteIdRaw(path, QStringLiteral("Vanta 34C"), siteId); }, comperr::kSiteIdRaw,
                      c.error);
        EXPECT_EQ(siteId, QString::fromLatin1(c.siteId));
    }
}

TEST_F(RawReadersTest, siteIdOfLargeSystems) {
    const QString bad = QStringLiteral("Incorrect Site ID Format");
    struct Case {
        const char *text;
        const char *siteId;
        QString error;
    };
    const std::vector<Case> cases = {
        {"SITE ID: 123456\n", "123456", {}},
        {"~~~~~~~~~Site Location: France\nREQ  TID\nSITE ID: 77\n", "77", {}},
        {"SYS ID 4711\n", "4711", {}},
        {"DISK/TAPE ID: AB1\n", "AB1", {}},
        {"  LOADED 99\n", "99", {}},                       // trimmed first
        {"SYS 4711\nSITE 5\n", "5", {}},                   // SYS needs ID on its line
        {"SITE: 12-34\n", "N/A", bad},
        {"SITE ID:\nSITE ID: 99\n", "N/A", bad},            // the first SITE line decides
        {"REQ  TID\n", "N/A", bad},
        {"XSITE 5\n", "5", {}},                            // SITE from column 2
        {"XXXXSITE 5\n", "N/A", bad},                      // ... but not from column 5
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString path = file(c.text);
        QString siteId;
        expectOutcome([&] { ModNonFBP::ReadSiteIdRaw(path, QStringLiteral("Vanta 89"), siteId); }, comperr::kSiteIdRaw,
                      c.error);
        EXPECT_EQ(siteId, QString::fromLatin1(c.siteId));
    }
}

// ---- IsPackageUnrestricted ----

TEST_F(RawReadersTest, packageUnrestricted) {
    struct Case {
        const char *text;
        bool unrestricted;
        QString error;
    };
    const std::vector<Case> cases = {
        {">LD 22\nREQ  PRT\nTYPE PKG 370\nPACKAGE 370\nMSMN   370\nREQ  ****\n", true, {}},
        {"TYPE PKG 370\nPACKAGE 370\n370 IS RESTRICTED\nMSMN 370\n", false, {}},
        {"TYPE PKG 370\nPACKAGE 370\nMSMN 370 IS RESTRICTED\n", false, {}},
        {"TYPE PKG 370\nMSMN 370\nREQ  ****\n", false, {}},           // the line after the query is skipped
        {"TYPE PKG 370\nPACKAGE 370\nREQ  ****\n", false, {}},
        {"type pkg 370\npackage\nmsmn   370", true, {}},              // upper-cased; the last line counts
        {"TYPE PKG 371\nPACKAGE 371\nMSMN 370\n", false,
         QStringLiteral("Command for Feature 370 (MSMN) can not be found")},
        {"TYPE PKG 370\n", false, platform::VbError::standardText(platform::vberr::kInputPastEndOfFile)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString path = file(c.text);
        bool result = !c.unrestricted;
        expectOutcome([&] { result = ModNonFBP::IsPackageUnrestricted(path, QStringLiteral("370"), QStringLiteral("MSMN")); },
                      comperr::kPackageUnrestricted, c.error);
        if (c.error.isEmpty()) {
            EXPECT_EQ(result, c.unrestricted);
        }
    }
}

// ---- The generated raw captures ----

// Both raw captures give the identity their descriptions hold.
TEST_F(RawReadersTest, generatedCapturesGiveTheirDescribedIdentity) {
    for (const loggen::SystemDescription &system : {loggen::SmallSystem(), loggen::LargeSystem()}) {
        SCOPED_TRACE(system.typeName.toStdString());
        const QString path = dir_.filePath(QStringLiteral("raw.log"));
        testsupport::WriteBytes(path, loggen::RawBytes(loggen::BuildCapture(system)));

        QString machineType, suffix, release, releaseOnly, siteId;
        ModNonFBP::ReadSystemVersion(path, machineType, suffix);
        EXPECT_EQ(machineType, system.machineType);
        EXPECT_EQ(suffix, system.genericSuffix);
        ModNonFBP::ReadSoftwareRelease(path, release, 1, suffix);
        EXPECT_EQ(release, system.release + u'.' + system.issue);
        ModNonFBP::ReadSoftwareRelease(path, releaseOnly, 0, suffix);
        EXPECT_EQ(releaseOnly, system.release);
        ModNonFBP::ReadSiteIdRaw(path, system.typeName, siteId);
        EXPECT_EQ(siteId, system.small ? system.sysId : system.siteId);
    }
}

// ---- SetSystemType2 ----

class SystemType2Test : public RawReadersTest {
protected:
    void SetUp() override {
        RawReadersTest::SetUp();
        mainDb_ = schemaWith(QStringLiteral("TLMain61"),
                             QStringLiteral("INSERT INTO VERSION (VERSION, SYSTEM, SW3, SW4) VALUES "
                                            "(21, 'Vanta 34C', 'QX 8500 Rls 3', 'QX 8500 Rls 4'), "
                                            "(19, 'Vanta 89', NULL, 'QX 8500 Rls 4'), "
                                            "(1, 'Any', 'ONE', 'ONE');"));
    }
    QString mainDb_;
};

TEST_F(SystemType2Test, typeTextFromTheReleaseColumn) {
    const QString unsupported = QStringLiteral("\rThe current system type may not be supported by Trelvane");
    struct Case {
        const char *machineType;
        const char *suffix;
        const char *release;
        bool withDatabase;  // false: the path names no file, so nothing may be read
        const char *typeText;
        QString error;
    };
    const std::vector<Case> cases = {
        {"21", "21", "25", false, "Vanta 34C", {}},
        {"21", "11", "26", false, "Vanta 34C", {}},
        {"21", "21", "26", true, "Vanta 34C / QX 8500 Rls 3", {}},
        {"21", "21", "27", true, "Vanta 34C / QX 8500 Rls 4", {}},
        {"021", "21", "26", true, "Vanta 34C / QX 8500 Rls 3", {}},  // compared as numbers
        {"19", "21", "26", true, "Vanta 34C", {}},                    // a Null column keeps the type
        {"99", "21", "26", true, "-",
         QStringLiteral("No information found in the database for VERSION = 99") + unsupported},
        // A generic from the LOG is a bound value: a quote or an SQL condition in it finds no row.
        {"2'1", "21", "26", true, "-",
         QStringLiteral("No information found in the database for VERSION = 2'1") + unsupported},
        {"0 OR 1=1", "21", "27", true, "-",
         QStringLiteral("No information found in the database for VERSION = 0 OR 1=1") + unsupported},
        {"21", "21", "28", true, "-", QStringLiteral("No information found in the database for release 28") + unsupported},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.machineType << " suffix " << c.suffix << " release " << c.release);
        state_.env.gsMainDbPath = c.withDatabase ? mainDb_ : dir_.filePath(QStringLiteral("missing.mdb"));
        QString typeText = QStringLiteral("-");
        expectOutcome(
            [&] {
                ModNonFBP::SetSystemType2(state_.env, QString::fromLatin1(c.machineType), typeText,
                                          QStringLiteral("Vanta 34C"), QString::fromLatin1(c.suffix),
                                          QString::fromLatin1(c.release));
            },
            comperr::kSystemType2, c.error);
        EXPECT_EQ(typeText, QString::fromLatin1(c.typeText));
        expectClosed();
    }
}

TEST_F(SystemType2Test, aDatabaseFailureIsError301AndClosesTheDatabase) {
    state_.env.gsMainDbPath = schemaWith(QStringLiteral("TLMain61"), QStringLiteral("DROP TABLE VERSION;"));
    QString typeText, description;
    EXPECT_EQ(FailureOf(
                  [&] {
                      ModNonFBP::SetSystemType2(state_.env, QStringLiteral("21"), typeText, QStringLiteral("Vanta 34C"),
                                                QStringLiteral("21"), QStringLiteral("26"));
                  },
                  &description),
              ComponentError::numberOf(comperr::kSystemType2));
    EXPECT_TRUE(description.contains(QStringLiteral("VERSION"))) << description.toStdString();
    expectClosed();

    state_.env.gsMainDbPath = dir_.filePath(QStringLiteral("missing.mdb"));
    EXPECT_EQ(FailureOf([&] {
                  ModNonFBP::SetSystemType2(state_.env, QStringLiteral("21"), typeText, QStringLiteral("Vanta 34C"),
                                            QStringLiteral("21"), QStringLiteral("27"));
              }),
              ComponentError::numberOf(comperr::kSystemType2));
    expectClosed();
}

// A file that cannot be opened is each reader's own error.
TEST_F(RawReadersTest, aMissingFileIsEachReadersError) {
    const QString path = dir_.filePath(QStringLiteral("missing.log"));
    QString text;
    const std::vector<std::pair<int, std::function<void()>>> calls = {
        {comperr::kSoftwareRelease, [&] { ModNonFBP::ReadSoftwareRelease(path, text, 1); }},
        {comperr::kSystemVersion, [&] { ModNonFBP::ReadSystemVersion(path, text, text); }},
        {comperr::kSiteIdRaw, [&] { ModNonFBP::ReadSiteIdRaw(path, QStringLiteral("Vanta 89"), text); }},
        {comperr::kPackageUnrestricted, [&] { ModNonFBP::IsPackageUnrestricted(path, QStringLiteral("370"), QStringLiteral("MSMN")); }},
    };
    for (const auto &[code, call] : calls) {
        SCOPED_TRACE(code);
        QString description;
        EXPECT_EQ(FailureOf(call, &description), ComponentError::numberOf(code));
        EXPECT_TRUE(description.startsWith(platform::VbError::standardText(platform::vberr::kFileNotFound)))
            << description.toStdString();
    }
}

}  // namespace
