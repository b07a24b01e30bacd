// The identity readers: system date, generic, release and issue, site ID and auxiliary ID, on
// small prepared files, on the generated captures of both sample systems, and when they fail.
#include "analysis/Identity.h"

#include "analysis/LogDataReset.h"
#include "analysis/logfile/SectionTags.h"
#include "analysis/prep/LogCleaning.h"
#include "analysis/prep/LogCommenting.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/Dates.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "support/Failures.h"
#include "support/Fixtures.h"
#include "support/PrintTexts.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

using testsupport::OpenDescriptors;
using testsupport::Texts;

using analysis::SectionIndex;
using analysis::SectionTag;
namespace comperr = platform::comperr;

// These three texts are compared with the whole error list of a load, so a changed letter in a
// reader's warning, or a second warning beside it, fails the tests that use them.
const QString kDateWarning = QStringLiteral("WARNING: System Date is not recognized - Current date will be used instead");
const QString kSiteWarning = QStringLiteral("WARNING: Site ID format not recognized");
const QString kAuxWarning = QStringLiteral("WARNING: Aux ID not recognized");

// Lines as a prepared file holds them, each ended by CR LF.
QByteArray Lines(const QStringList &lines) {
    // An empty list gives empty bytes. Each QString is turned into Latin-1, one byte for a
    // character, so the printouts have to stay within that character set.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// A prepared file written with LF line ends.
QByteArray Prepared(const char *text) { return QByteArray(text).replace("\n", "\r\n"); }

// A prepared file with one section: the lines before its marker, the marker, the section's lines,
// the end marker and the file's last line.
QByteArray OneSection(SectionTag tag, const QStringList &lines, const QStringList &before = {}) {
    // The copy of before lets the chain append to it while the caller's list stays as it was. With
    // before {header} and lines {"LD 2"} the file reads: header, section marker, LD 2, end marker,
    // duration line.
    return Lines(QStringList(before) << analysis::MarkerLine(tag) << lines << analysis::EndMarkerLine()
                                     << QStringLiteral("~~~~~~~~~Total extraction duration : 00:11:09"));
}

QDateTime At(int year, int month, int day, int hour, int minute, int second) {
    return vb::DateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// ---- system date ----

#define HEADER_WITHOUT_SECOND "~~~~~~~~~Trelvane v6.1.4~~~~~~~~~Tue 5 Dec 2006 at  14:29:58~~~~~Ref: 0512200614295"
// The macro exists because literals standing side by side are joined while compiling. With the
// last 8 the reference reads 05122006142958, that is 5 December 2006 14:29:58. The macro alone is
// one digit short, which gives the tests a header whose date can't be used.
constexpr const char *kHeader = HEADER_WITHOUT_SECOND "8";

// The rows fix the order of the sources: the TTAD answer, then the header's extraction date, then
// the current time. Of these the last alone adds a warning. A row whose answer is unusable appears
// with and without the header, so both steps of the fallback are covered.
TEST(GetSystemDate, readsTheTtadAnswerDayFirst) {
    struct Case {
        const char *name;
        Texts before;  // lines before the DATE marker (the LOG header)
        Texts lines;   // the DATE section
        std::optional<QDateTime> date;  // none: the current date, with the warning
    };
    // This is 24 seconds after the header's 14:29:58 on the same day, so a result shows whether it
    // came from the TTAD answer or from the header.
    const QDateTime fifthDecember = At(2006, 12, 5, 14, 30, 22);
    // Month 13 in "05 13 2006" shows that the reader does not swap day and month to rescue an
    // answer, and "03 04 2006" has to give 3 April, not 4 March. One row holds a well-formed date
    // line but no TTAD line, and still expects the header's date: the line counts as an answer
    // after TTAD alone.
    const std::vector<Case> cases = {
        {"the answer on its own line, after the weekday", {}, {"LD 2", ".TTAD", "TUE 05 12 2006 14 30 22", ".*****"}, fifthDecember},
        {"the answer on the TTAD line", {}, {"LD 2", "TTAD 5 12 2006 14 30 22", ".*****"}, fifthDecember},
        {"the answer on the prompted TTAD line after the weekday", {}, {">LD 2", ".TTAD TUE 05 12 2006 14 30 22"}, fifthDecember},
        {"blank lines before the answer", {}, {"ld 2", ".ttad", "   ", "05  12  2006  14  30  22"}, fifthDecember},
        {"a later TTAD answer replaces an earlier one", {}, {"LD 2", ".TTAD", "01 02 2003 04 05 06", ".TTAD", "05 12 2006 14 30 22"},
         fifthDecember},
        {"an answer that is no date day first: the header's date", {kHeader}, {"LD 2", ".TTAD", "TUE 05 13 2006 14 30 22"},
         At(2006, 12, 5, 14, 29, 58)},
        {"an answer that is no date day first and no header: now", {}, {"LD 2", ".TTAD", "TUE 12 25 2006 01 02 03"},
         std::nullopt},
        {"day first even where month first would read too", {kHeader}, {"LD 2", ".TTAD", "TUE 03 04 2006 01 02 03"},
         At(2006, 4, 3, 1, 2, 3)},
        {"no TTAD line: the header's extraction date", {kHeader}, {"LD 2", "05 12 2006 14 30 22", ".*****"},
         At(2006, 12, 5, 14, 29, 58)},
        {"a TTAD answer without digits: the header's date", {kHeader}, {"LD 2", "TTAD NOT AVAILABLE"}, At(2006, 12, 5, 14, 29, 58)},
        {"a TTAD answer without its time: the header's date", {kHeader}, {"LD 2", "TTAD 5 12 2006"}, At(2006, 12, 5, 14, 29, 58)},
        {"TTAD at the end of the section: the header's date", {kHeader}, {"LD 2", ".TTAD"}, At(2006, 12, 5, 14, 29, 58)},
        {"no TTAD line and no header: now", {}, {"LD 2", ".*****", ">LD 22"}, std::nullopt},
        {"no TTAD line and a header without its reference: now", {HEADER_WITHOUT_SECOND}, {"LD 2", ".*****"},
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SectionIndex index = SectionIndex::fromBytes(OneSection(SectionTag::Date, c.lines, c.before));
        SiteIdentity identity;
        LoadContext context;
        QDateTime now = vb::Now();
        // The reader gives the current date to the second, so the lower bound has to lose its
        // milliseconds too. With a bound of 10:00:00.700 a correct result of 10:00:00.000 would
        // seem to lie before the call.
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        modFBPRls::GetSystemDate(index, identity, context);
        if (c.date) {
            EXPECT_EQ(identity.gdtSystemDate, *c.date);
            EXPECT_TRUE(context.errors().isEmpty());
        } else {
            // The exact current time can't be known beforehand, so the result is held between a
            // time taken before the call and one taken after it.
            EXPECT_GE(identity.gdtSystemDate, now);
            EXPECT_LE(identity.gdtSystemDate, vb::Now());
            EXPECT_EQ(identity.gdtSystemDate.time().msec(), 0) << "to the second";
            EXPECT_EQ(context.errors(), QStringList{kDateWarning});
        }
    }
}

// Each of the six TTAD fields, negative or out of its range, makes the answer no date: the
// header's date is used. A minus sign before the first field is dropped with the weekday.
TEST(GetSystemDate, anAnswerWithANegativeOrOutOfRangeFieldFallsBackOnTheHeader) {
    // The order is day, month, year, hour, minute, second. The list outOfRange runs in the same
    // order, since the loop uses one index for both.
    const QStringList good = {QStringLiteral("05"), QStringLiteral("12"), QStringLiteral("2006"),
                              QStringLiteral("14"), QStringLiteral("30"), QStringLiteral("22")};
    // Each value is the first one above its field's range, for example hour 24 after 23 and year
    // 10000 after 9999, so a limit that is off by one is noticed.
    const QStringList outOfRange = {QStringLiteral("32"), QStringLiteral("13"), QStringLiteral("10000"),
                                    QStringLiteral("24"), QStringLiteral("60"), QStringLiteral("60")};
    const QDateTime header = At(2006, 12, 5, 14, 29, 58);
    // The file built here has the header in front of the section, so a rejected answer still finds
    // a date and no warning may appear, whatever the answer is.
    auto systemDate = [](const QString &answer) {
        // The Latin-1 bytes of the answer live until the end of this statement, which covers the
        // OneSection call that builds the file from them. Moving the constData pointer into a
        // variable of its own would leave it dangling.
        const QByteArray section = OneSection(SectionTag::Date, Texts{"LD 2", ".TTAD", answer.toLatin1().constData(), ".*****"},
                                              Texts{kHeader});
        SiteIdentity identity;
        LoadContext context;
        modFBPRls::GetSystemDate(SectionIndex::fromBytes(section), identity, context);
        EXPECT_TRUE(context.errors().isEmpty());
        return identity.gdtSystemDate;
    };
    // One field is spoiled at a time while the other five stay good, so a wrong result points to
    // that field. Six fields with five bad values each make 30 answers.
    for (qsizetype field = 0; field < good.size(); ++field) {
        for (const QString &bad : {u'-' + good[field], QStringLiteral("-1"), QStringLiteral("-0"), outOfRange[field],
                                   good[field] + QStringLiteral(".5")}) {
            QStringList fields = good;
            fields[field] = bad;
            const QString answer = QStringLiteral("TUE ") + fields.join(u' ');
            SCOPED_TRACE(answer.toStdString());
            // The exception is the day with a minus sign. "TUE -05 12 2006 14 30 22" loses the
            // sign together with TUE and reads as 5 December, and "-1" reads as 1 December. "-0"
            // leaves day 0, which is no date, so the header's date is expected there as for the
            // other fields.
            EXPECT_EQ(systemDate(answer), field == 0 && bad.startsWith(u'-') && bad != u"-0" ? At(2006, 12, bad.mid(1).toInt(), 14, 30, 22)
                                                                                              : header);
        }
    }
    // The unspoiled answer goes through the same lambda and gives its own date. Without this check
    // the loop could pass because the whole form of the answer was refused.
    EXPECT_EQ(systemDate(QStringLiteral("TUE 05 12 2006 14 30 22")), At(2006, 12, 5, 14, 30, 22));
}

// ---- generic ----

TEST(GetGenericNumber, splitsTheGenericIntoMachineTypeAndSuffix) {
    struct Case {
        const char *line;
        const char *generic;  // nullptr: error 208
        const char *suffix;
    };
    // The last two digits are the suffix and whatever stands before them is the generic: 12321
    // splits into 123 and 21, not 12 and 321. The neighbours 3311, accepted, and 3411, refused,
    // show that the machine type is checked and not just cut off.
    const std::vector<Case> cases = {
        {"VERSION 3021", "30", "21"},
        {"VERSION   2111", "21", "11"},
        {"  version 1011  ", "10", "11"},
        {"VERSION 3311", "33", "11"},
        {"VERSION 12321", "123", "21"},
        {"VERSION 0921", nullptr, nullptr},  // the first two digits give 9
        {"VERSION 3411", nullptr, nullptr},
        {"VERSION 2A11", nullptr, nullptr},
        {"VERSION 21", nullptr, nullptr},    // no machine type before the suffix
        {"VERSION 1", nullptr, nullptr},
        {"VERSION", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The version line stands between other lines of the printout, so a row also shows that
        // the reader passes over REQ ISS and does not fall back on the RELEASE line when the
        // version is unusable.
        const SectionIndex index = SectionIndex::fromBytes(OneSection(SectionTag::Iss, Texts{"REQ  ISS", c.line, "RELEASE   25"}));
        SiteIdentity identity;
        QString text;
        // FailureOf gives 0 when the reader returns normally. Otherwise it gives the error number,
        // with the message in text, so one call serves the good and the bad rows.
        const int failure = testsupport::FailureOf([&] { modFBPRls::GetGenericNumber(index, identity); }, &text);
        if (c.generic) {
            EXPECT_EQ(failure, 0) << text.toStdString();
            EXPECT_EQ(identity.gsGeneric, QLatin1String(c.generic));
            EXPECT_EQ(identity.gsGenericSuffix, QLatin1String(c.suffix));
        } else {
            // The constant is the component's own code, and numberOf turns it into the number that
            // callers see. Comparing with the bare constant would mix the two.
            EXPECT_EQ(failure, platform::ComponentError::numberOf(comperr::kGenericNumber));
            EXPECT_EQ(text, QStringLiteral("ERROR: Generic Number format not recognized"));
        }
    }
}

TEST(GetGenericNumber, searchesPastTheSectionForTheVersionLine) {
    // The ISS section holds no VERSION line and the next one stands under the TID marker. The
    // reader still has to take it, 1911 giving 19 and 11, because the marker does not end its
    // search.
    const SectionIndex index = SectionIndex::fromBytes(
        Prepared("***ISMEXTRACT##ISS***\nREQ  ISS\n***ISMEXTRACT##TID***\nVERSION   1911\n***ISMEXTRACT##\nlast\n"));
    SiteIdentity identity;
    modFBPRls::GetGenericNumber(index, identity);
    EXPECT_EQ(identity.gsGeneric, QStringLiteral("19"));
    EXPECT_EQ(identity.gsGenericSuffix, QStringLiteral("11"));
}

// ---- release and issue ----

TEST(GetSWRelease, readsReleaseAndIssue) {
    struct Case {
        const char *name;
        const char *suffix;  // the generic suffix read before
        Texts lines;         // the ISS section after REQ ISS
        const char *text;    // gsReleaseText; nullptr: error 207
        const char *major;
        const char *issue;
        const char *releaseIssue;
        bool inList;
    };
    // The two joined forms differ. Release 25 with issue 3 B is 25.3B as text but 25.03B as
    // release and issue, where the digits of the issue are padded to two and the letter follows
    // them. With suffix 21, release 4 becomes 27 in the major and the joined form, while the text
    // keeps 4.10. The ISR rows show that a mark counts for its own release and issue and in upper
    // case.
    const std::vector<Case> cases = {
        {"patch mark after the issue", "11", {"RELEASE 25", "ISSUE 30 +"}, "25.30", "25", "30", "25.30", false},
        {"as the PBX prints them", "11", {"VERSION   2111", "RELEASE   25", "ISSUE     40 +", "IP EXP CAB 1"}, "25.40", "25", "40",
         "25.40", false},
        {"a letter after a one-digit issue", "11", {"RELEASE 25", "ISSUE 3 B "}, "25.3B", "25", "3B", "25.03B", false},
        {"a letter at the line's end", "11", {"RELEASE 25", "ISSUE 3 B"}, "25.3B", "25", "3B", "25.03B", false},
        {"a letter right after the digits", "11", {"RELEASE 25", "ISSUE 40C"}, "25.40C", "25", "40C", "25.40C", false},
        {"a word after the issue is no letter", "11", {"RELEASE 25", "ISSUE 3 BC"}, "25.3", "25", "3", "25.03", false},
        {"a one-digit issue", "11", {"RELEASE 25", "ISSUE 4 +"}, "25.4", "25", "4", "25.04", false},
        // The issue's digits run to the line's end: "ISSUE 40" is issue 40, not 4.
        {"the issue ends the line", "11", {"RELEASE 25", "ISSUE 40"}, "25.40", "25", "40", "25.40", false},
        {"several patch marks", "11", {"RELEASE 25", "ISSUE 40 ++ +"}, "25.40", "25", "40", "25.40", false},
        {"lower-case words", "11", {"release 25", "issue 40 +"}, "25.40", "25", "40", "25.40", false},
        {"suffix 21 renumbers releases below 6", "21", {"RELEASE 4", "ISSUE 10 +"}, "4.10", "27", "10", "27.10", false},
        {"suffix 21 from release 6 on", "21", {"RELEASE 25", "ISSUE 40 +"}, "25.40", "25", "40", "25.40", false},
        {"22.46 with ISR-62", "11", {"RELEASE 22", "ISSUE 46 + ISR-62"}, "22.46", "22", "46", "22.46", true},
        {"22.46 with ISR-90", "11", {"RELEASE 22", "ISSUE 46 ISR-90 +"}, "22.46", "22", "46", "22.46", true},
        {"22.46 without a mark", "11", {"RELEASE 22", "ISSUE 46 +"}, "22.46", "22", "46", "22.46", false},
        {"22.46 with a lower-case mark", "11", {"RELEASE 22", "ISSUE 46 + isr-62"}, "22.46", "22", "46", "22.46", false},
        {"22.46 with another release's mark", "11", {"RELEASE 22", "ISSUE 46 + ISR-08"}, "22.46", "22", "46", "22.46", false},
        {"22.08 with ISR-08", "11", {"RELEASE 22", "ISSUE 8 + ISR-08"}, "22.8", "22", "8", "22.08", true},
        {"25.30 with ISR-11", "11", {"RELEASE 25", "ISSUE 30 + ISR-11"}, "25.30", "25", "30", "25.30", true},
        {"18.31 without a mark", "11", {"RELEASE 18", "ISSUE 31 +"}, "18.31", "18", "31", "18.31", true},
        {"18.77 with a letter", "11", {"RELEASE 18", "ISSUE 77 C +"}, "18.77C", "18", "77C", "18.77C", true},
        {"a one-digit release", "11", {"RELEASE 9", "ISSUE 10 +"}, nullptr, nullptr, nullptr, nullptr, false},
        {"suffix 11 does not renumber", "11", {"RELEASE 4", "ISSUE 10 +"}, nullptr, nullptr, nullptr, nullptr, false},
        {"no ISSUE line in the file", "11", {"RELEASE 25", "ISS 40 +"}, nullptr, nullptr, nullptr, nullptr, false},
        {"an issue without digits", "11", {"RELEASE 25", "ISSUE X"}, nullptr, nullptr, nullptr, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SectionIndex index = SectionIndex::fromBytes(OneSection(SectionTag::Iss, Texts{"REQ  ISS"} << c.lines));
        SiteIdentity identity;
        // In a load GetGenericNumber has filled the suffix before this reader runs. Here it is set
        // by hand, because the reader uses it to decide whether a low release is renumbered or
        // refused: release 4 passes with 21 and fails with 11.
        identity.gsGenericSuffix = QLatin1String(c.suffix);
        QString text;
        const int failure = testsupport::FailureOf([&] { modFBPRls::GetSWRelease(index, identity); }, &text);
        // A row without a text expects the failure, and its other strings are null as well, so the
        // field checks below must not be reached.
        if (!c.text) {
            EXPECT_EQ(failure, platform::ComponentError::numberOf(comperr::kSwRelease));
            EXPECT_EQ(text, QStringLiteral("ERROR: S\\W Release format not recognized"));
            continue;
        }
        // A failed read may leave the identity half filled, so the test stops here with the
        // reader's message and does not add mismatches that merely follow from it.
        ASSERT_EQ(failure, 0) << text.toStdString();
        EXPECT_EQ(identity.gsReleaseText, QLatin1String(c.text));
        EXPECT_EQ(identity.gsReleaseMajor, QLatin1String(c.major));
        EXPECT_EQ(identity.gsIssue, QLatin1String(c.issue));
        EXPECT_EQ(identity.gsReleaseIssue, QLatin1String(c.releaseIssue));
        // The rows that expect false rely on a new SiteIdentity for each case, since the reader
        // does not clear the flag itself.
        EXPECT_EQ(identity.gbIssueInList, c.inList);
    }
}

TEST(GetSWRelease, searchesPastTheSectionAndKeepsTheListFlag) {
    // RELEASE and ISSUE are searched on past the next marker; a release and issue outside the list
    // leave the flag as it was.
    const SectionIndex index = SectionIndex::fromBytes(Prepared(
        "***ISMEXTRACT##ISS***\nREQ  ISS\n***ISMEXTRACT##TID***\nRELEASE   25\nISSUE     40 +\n***ISMEXTRACT##\nlast\n"));
    SiteIdentity identity;
    // The flag is set beforehand so that a reader that wrote false for 25.40 would be caught. The
    // consequence for callers is that the flag has to be reset between two loads.
    identity.gbIssueInList = true;
    modFBPRls::GetSWRelease(index, identity);
    EXPECT_EQ(identity.gsReleaseIssue, QStringLiteral("25.40"));
    EXPECT_TRUE(identity.gbIssueInList);
}

// ---- site and auxiliary IDs ----

TEST(GetSiteID, readsTheIdByTheSystemType) {
    struct Case {
        const char *name;
        const char *type;
        Texts lines;  // the TID section after REQ TID
        const char *site;
    };
    // For the large types the first qualifying line settles the matter, so "SITE:" without an ID
    // gives N/A although a good SYS ID follows. For the small types the lines add up, a later part
    // going in front: SYS ID AB1 then CART ID C2 gives C2AB1. LOADED counts just while nothing has
    // been found, so LOADED 99 before SYS ID 12 gives 1299, and after it 12.
    const std::vector<Case> cases = {
        {"large: SITE", "Vanta 89", {"SITE: 123ABC"}, "123ABC"},
        {"large: SITE ID", "Vanta 89", {"SITE ID: 123456"}, "123456"},
        {"large: a site ID with a hyphen", "Vanta 89", {"SITE: 12-34"}, "N/A"},
        {"large: SYS and ID", "Vanta 67", {"SYS ID 4711"}, "4711"},
        {"large: LOADED", "Vanta 89", {"  LOADED FROM DISK 0815"}, "0815"},
        {"large: DISK/TAPE", "Vanta 89", {"DISK/TAPE ID: 77A"}, "77A"},
        {"large: the first qualifying line decides", "Vanta 89", {"SITE:", "SYS ID: 4711"}, "N/A"},
        {"large: SYS without ID does not qualify", "Vanta 89", {"SYSTEM 5", "SITE 9"}, "9"},
        {"large: SITE past column 4 does not qualify", "Vanta 89", {"THE SITE 5"}, "N/A"},
        {"large: no ID line", "Vanta 89", {"REQ  SLT"}, "N/A"},
        {"small: SYS ID", "Vanta 34C", {"SYS ID: 4711", "AUX ID: 4712"}, "4711"},
        {"small: SYS ID then CART ID", "Vanta 34C", {"SYS ID: AB1", "CART ID: C2"}, "C2AB1"},
        {"small: SECURITY and SITE ID lines", "Vanta 34E", {"SECURITY ID 12", "SITE ID 34"}, "3412"},
        {"small: lower case", "Vanta 34C", {"sys id: ab1"}, "ab1"},
        {"small: LOADED while the site ID is empty", "Vanta 34C", {"LOADED 99", "SYS ID: 12"}, "1299"},
        {"small: LOADED once there is a site ID", "Vanta 34C", {"SYS ID: 12", "LOADED 99"}, "12"},
        {"small: an ID after a separator only", "Vanta 34C", {"SYS ID:"}, "N/A"},
        {"small: no ID line", "Vanta 34C", {"AUX ID: 4712"}, "N/A"},
        {"small: a site ID with a hyphen", "Vanta 34C", {"SYS ID: 47-11"}, "N/A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SectionIndex index = SectionIndex::fromBytes(OneSection(SectionTag::Tid, Texts{"REQ  TID"} << c.lines));
        SiteIdentity identity;
        // The type decides which set of line rules the reader applies, so it has to be in the
        // identity before the call.
        identity.gsSysType = QLatin1String(c.type);
        LoadContext context;
        modFBPRls::GetSiteID(index, identity, context);
        EXPECT_EQ(identity.gsSiteID, QLatin1String(c.site));
        // The warning belongs to N/A and to nothing else. The expected list may be taken from the
        // reader's own result because the line above has already compared that result with the
        // table.
        EXPECT_EQ(context.errors(), identity.gsSiteID == u"N/A" ? QStringList{kSiteWarning} : QStringList());
    }
}

TEST(GetAuxID, readsTheAuxIdOfThe34CTypesOnly) {
    struct Case {
        const char *name;
        const char *type;
        Texts lines;  // the TID section after REQ TID; empty: no TID marker in the file
        const char *aux;
    };
    // The rows with no lines get a file without a TID marker. A reader that looked into it would
    // fail with its marker error, so a plain result proves that the file was not needed. In the
    // 34C rows a later S/W ID goes in front, 12 then 34 giving 3412.
    const std::vector<Case> cases = {
        {"large: no auxiliary ID, no file read", "Vanta 89", {}, "N/A"},
        {"small other than 34C: the site ID, no file read", "Vanta 34E", {}, "4711"},
        {"34C: AUX ID", "Vanta 34C", {"SYS ID: 4711", "AUX ID: 4712"}, "4712"},
        {"34C: AUX ID then S/W ID", "Vanta 34C", {"AUX ID: 12", "S/W ID: 34"}, "3412"},
        {"34C: no AUX line", "Vanta 34C", {"SYS ID: 4711"}, "N/A"},
        {"34C: an auxiliary ID with a hyphen", "Vanta 34C", {"AUX ID: 47-12"}, "N/A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SectionIndex index = SectionIndex::fromBytes(
            c.lines.isEmpty() ? Prepared("no markers here\nlast\n")
                              : OneSection(SectionTag::Tid, Texts{"REQ  TID"} << c.lines));
        SiteIdentity identity;
        identity.gsSysType = QLatin1String(c.type);
        // The site ID is there for every row. Type 34E has to hand it on as the auxiliary ID,
        // while the 34C row without an AUX line has to give N/A and not borrow it.
        identity.gsSiteID = QStringLiteral("4711");
        LoadContext context;
        modFBPRls::GetAuxID(index, identity, context);
        EXPECT_EQ(identity.gsAuxID, QLatin1String(c.aux));
        // N/A is the normal result for a large system and gives no warning. It is a failed reading
        // for the 34C types alone.
        const bool warned = identity.gsSysType.contains(u"34C") && identity.gsAuxID == u"N/A";
        EXPECT_EQ(context.errors(), warned ? QStringList{kAuxWarning} : QStringList());
    }
}

// ---- failures ----

using Reader = std::function<void(const SectionIndex &, SiteIdentity &, LoadContext &)>;

// One row is a reader, the file it is given and the way it has to fail. Code 0 stands for a reader
// that must not fail at all.
struct Failure {
    const char *name;
    Reader reader;
    int code;
    QByteArray file;
    QString text;  // empty: the run time's text, not checked here
};

// These wrappers give the readers one signature, so that a table can hold them and one loop can
// run them. The generic and release readers take no context: what they can't read they report as
// an error, not as a warning.
const Reader kDate = [](const SectionIndex &i, SiteIdentity &id, LoadContext &c) { modFBPRls::GetSystemDate(i, id, c); };
const Reader kGeneric = [](const SectionIndex &i, SiteIdentity &id, LoadContext &) { modFBPRls::GetGenericNumber(i, id); };
const Reader kRelease = [](const SectionIndex &i, SiteIdentity &id, LoadContext &) { modFBPRls::GetSWRelease(i, id); };
// The site reader needs a system type. The small and the large type follow different line rules,
// so each gets a wrapper and both are shown to miss the marker in the same way.
const Reader kSmallSite = [](const SectionIndex &i, SiteIdentity &id, LoadContext &c) {
    id.gsSysType = QStringLiteral("Vanta 34C");
    modFBPRls::GetSiteID(i, id, c);
};
const Reader kLargeSite = [](const SectionIndex &i, SiteIdentity &id, LoadContext &c) {
    id.gsSysType = QStringLiteral("Vanta 89");
    modFBPRls::GetSiteID(i, id, c);
};
// The type has to be a 34C one. With other types the auxiliary reader gives its result without the
// file, and none of the failures below could occur.
const Reader kAux = [](const SectionIndex &i, SiteIdentity &id, LoadContext &c) {
    id.gsSysType = QStringLiteral("Vanta 34C");
    modFBPRls::GetAuxID(i, id, c);
};

std::vector<Failure> Failures() {
    // A capture whose every marker stands on other printouts than the one looked for.
    const QByteArray noMarker = Prepared("LD 2\n.TTAD\nTUE 05 12 2006 14 30 22\n***ISMEXTRACT##SLT***\nREQ  ISS\n"
                                         "VERSION   2111\nSYS ID: 4711\n***ISMEXTRACT##\nlast\n");
    // No line here is an LD 2 command or a marker, and further rubbish follows the file's usual
    // last line, so the reader's search for the command has nothing to stop at.
    const QByteArray garbage = OneSection(SectionTag::Date, Texts{"@@@@", "#### ####"}) + Prepared("%%%\n");
    const QByteArray releaseGarbage = OneSection(SectionTag::Iss, Texts{"@@@@", "#### ####"});
    const QByteArray tidGarbage = OneSection(SectionTag::Tid, Texts{"@@@@", "#### ####"});
    const QString release = QStringLiteral("ERROR: S\\W Release format not recognized");
    const QString generic = QStringLiteral("ERROR: Generic Number format not recognized");
    // Two rows mark fine borders. The prompt in ">LD 2" is accepted elsewhere, but ".LD 2" is an
    // error. "SYS ID" with nothing behind it is an error too, whereas "SYS ID:" in the site table
    // gives N/A with a warning. The messages quote the line as it stands, lower case included.
    return {
        {"date: no DATE marker", kDate, comperr::kSystemDate, noMarker,
         QStringLiteral("***ISMEXTRACT##DATE*** not found - unable to determine System Date")},
        {"date: the section ends at its LD 2 line", kDate, comperr::kSystemDate,
         Prepared("***ISMEXTRACT##DATE***\nLD 2\n"), QStringLiteral("Error reading 'LD 2' command")},
        {"date: no LD 2 line", kDate, comperr::kSystemDate, garbage, QStringLiteral("Error reading 'LD 2' command")},
        {"date: another prompt before LD 2", kDate, comperr::kSystemDate,
         OneSection(SectionTag::Date, Texts{".LD 2", ".TTAD", "TUE 05 12 2006 14 30 22"}),
         QStringLiteral("Error reading 'LD 2' command")},
        {"generic: no ISS marker", kGeneric, comperr::kGenericNumber, noMarker,
         QStringLiteral("***ISMEXTRACT##ISS*** not found - unable to get Generic Number")},
        {"generic: the section ends before VERSION", kGeneric, comperr::kGenericNumber,
         Prepared("***ISMEXTRACT##ISS***\nREQ  ISS\nVERSION\n"), generic},
        {"generic: garbage lines", kGeneric, comperr::kGenericNumber, releaseGarbage, generic},
        {"release: no ISS marker", kRelease, comperr::kSwRelease, noMarker,
         QStringLiteral("***ISMEXTRACT##ISS*** not found - unable to get S\\W Release")},
        {"release: the file ends after RELEASE", kRelease, comperr::kSwRelease,
         Prepared("***ISMEXTRACT##ISS***\nREQ  ISS\nVERSION   2111\nRELEASE   25\n"), release},
        {"release: garbage lines", kRelease, comperr::kSwRelease, releaseGarbage, release},
        {"site: no TID marker", kSmallSite, comperr::kSiteId, noMarker,
         QStringLiteral("***ISMEXTRACT##TID*** not found - unable to get Site ID")},
        {"site: no TID marker, large", kLargeSite, comperr::kSiteId, noMarker,
         QStringLiteral("***ISMEXTRACT##TID*** not found - unable to get Site ID")},
        {"site: an ID line without its ID", kSmallSite, comperr::kSiteId,
         OneSection(SectionTag::Tid, Texts{"REQ  TID", "SYS ID", "AUX ID: 4712"}),
         QStringLiteral("ERROR: Site ID not found on line 'SYS ID'")},
        {"aux: no TID marker", kAux, comperr::kAuxId, noMarker,
         QStringLiteral("***ISMEXTRACT##TID*** not found - unable to determine Aux ID")},
        {"aux: an ID line without its ID", kAux, comperr::kAuxId,
         OneSection(SectionTag::Tid, Texts{"REQ  TID", "SYS ID: 4711", "aux id"}), QStringLiteral("ERROR: Aux ID not found on line 'aux id'")},
        {"aux: garbage lines give the warning, not an error", kAux, 0, tidGarbage, QString()},
    };
}

TEST(IdentityReaders, failWithTheirOwnNumberNamingWhatTheyLookedForAndCloseTheFile) {
    QTemporaryDir dir;
    for (const Failure &f : Failures()) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QStringLiteral("work.log"));
        testsupport::WriteBytes(path, f.file);
        // The index is built from the file on disk, so the file has to be written before this
        // line. The path stays the same and each row writes its own bytes to it.
        const SectionIndex index(path);
        SiteIdentity identity;
        LoadContext context;
        // The count is taken after the index is built, so a difference afterwards comes from the
        // reader alone, also when it leaves by an error.
        const int before = OpenDescriptors();
        QString text;
        const int failure = testsupport::FailureOf([&] { f.reader(index, identity, context); }, &text);
        // Code 0 is kept away from numberOf, since it means no failure and is not a component
        // code.
        EXPECT_EQ(failure, f.code ? platform::ComponentError::numberOf(f.code) : 0);
        // The row with code 0 expects an empty text, because nothing was raised that could fill
        // it.
        EXPECT_EQ(text, f.text);
        EXPECT_EQ(OpenDescriptors(), before) << "a file left open";
    }
}

TEST(IdentityReaders, aRunTimeFailureLeavesAsTheReadersOwnNumber) {
    // The working copy is gone when the reader opens it: the run time's "file not found" under the
    // reader's own number.
    const struct {
        const char *name;
        Reader reader;
        int code;
    } cases[] = {{"date", kDate, comperr::kSystemDate},   {"generic", kGeneric, comperr::kGenericNumber},
                 {"release", kRelease, comperr::kSwRelease}, {"site", kSmallSite, comperr::kSiteId},
                 {"aux", kAux, comperr::kAuxId}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    // All the markers the five readers look for are present. If one were missing, its reader would
    // stop with the "not found" message for the marker and never come to open the file.
    const QByteArray file = Prepared("***ISMEXTRACT##DATE***\nLD 2\n***ISMEXTRACT##ISS***\nVERSION   2111\n"
                                     "***ISMEXTRACT##TID***\nSYS ID: 1\n***ISMEXTRACT##\nlast\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The round before removed the file, so it has to be written again before the next index
        // can be built.
        testsupport::WriteBytes(path, file);
        const SectionIndex index(path);
        // The removal comes between building the index and calling the reader: the index already
        // knows the markers, so the failure falls on the opening. If the file could not be removed
        // the test would prove nothing, hence the assertion.
        ASSERT_TRUE(QFile::remove(path));
        SiteIdentity identity;
        LoadContext context;
        QString text;
        EXPECT_EQ(testsupport::FailureOf([&] { c.reader(index, identity, context); }, &text),
                  platform::ComponentError::numberOf(c.code));
        // The run time's text has to survive inside the message, which may carry more around it.
        // The number, by contrast, is the reader's own and no longer the run time's.
        EXPECT_TRUE(text.contains(platform::VbError::standardText(platform::vberr::kFileNotFound))) << text.toStdString();
    }
}

// ---- the generated captures ----

// The identity a system description holds, worked out from the description alone.
struct Expected {
    QDateTime date;
    QString generic, suffix, releaseText, major, releaseIssue, site, aux;
    // This does not follow from a description: ExpectedIdentity leaves it false and the variant
    // table sets it where the release and issue are in the list.
    bool inList = false;
    QStringList warnings;
};

// At least one character is needed, so an empty ID fails just as 12-34 or 47/12 does, and the
// expected value becomes N/A.
bool IsLettersAndDigits(const QString &id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]+$"));
    return pattern.match(id).hasMatch();
}

Expected ExpectedIdentity(const loggen::SystemDescription &d) {
    Expected e;
    e.date = vb::DateTime(d.systemDate.date(), d.systemDate.time());
    e.generic = d.machineType;
    e.suffix = d.genericSuffix;
    const QString issue = d.issue + d.issueLetter;
    e.releaseText = d.release + u'.' + issue;
    // The renumbering adds 23 to releases below 6, and for suffix 21 alone: release 4 becomes 27.
    // The text above keeps the 4, since it shows the release as printed.
    e.major = d.genericSuffix == u"21" && d.release.toInt() < 6 ? QString::number(d.release.toInt() + 23) : d.release;
    // The digits are padded before the letter is added, so issue 3 with letter B gives 03B.
    // Padding the joined string would leave 3B, which is already two characters long.
    e.releaseIssue = e.major + u'.' + d.issue.rightJustified(2, u'0') + d.issueLetter;
    // The cartridge part goes in front, matching the reader, which puts a later line's ID before
    // the one it already has.
    e.site = d.small ? d.cartId + d.sysId : d.siteId;
    if (!IsLettersAndDigits(e.site)) {
        e.site = QStringLiteral("N/A");
        e.warnings << kSiteWarning;
    }
    // The test for 34C has to come before the one for 34 in the other branch, because a 34C name
    // contains both.
    if (d.typeName.contains(u"34C")) {
        e.aux = d.swId + d.auxId;
        if (!IsLettersAndDigits(e.aux)) {
            e.aux = QStringLiteral("N/A");
            e.warnings << kAuxWarning;
        }
    } else {
        // The site ID has been replaced by N/A at this point if it was unusable, so such a 34E
        // system expects N/A twice but one warning, the one for the site.
        e.aux = d.typeName.contains(u"34") ? e.site : QStringLiteral("N/A");
    }
    return e;
}

// The identity readers in the load driver's order, the system type as the identification finds it.
void ReadIdentity(const SectionIndex &index, const QString &systemType, SiteIdentity &identity, LoadContext &context) {
    // The order matters in three places: the release reader uses the suffix from the generic
    // reader, both ID readers use the system type, and the auxiliary ID of a 34E system is copied
    // from the site ID read just before.
    modFBPRls::GetSystemDate(index, identity, context);
    modFBPRls::GetGenericNumber(index, identity);
    modFBPRls::GetSWRelease(index, identity);
    identity.gsSysType = systemType;
    modFBPRls::GetSiteID(index, identity, context);
    modFBPRls::GetAuxID(index, identity, context);
}

// The warnings come as a separate list because the callers hold them in different places, one in
// the context and the other in the load state. They are compared in order, site before auxiliary
// ID.
void ExpectIdentity(const SiteIdentity &identity, const QStringList &warnings, const Expected &e) {
    EXPECT_EQ(identity.gdtSystemDate, e.date);
    EXPECT_EQ(identity.gsGeneric, e.generic);
    EXPECT_EQ(identity.gsGenericSuffix, e.suffix);
    EXPECT_EQ(identity.gsReleaseText, e.releaseText);
    EXPECT_EQ(identity.gsReleaseMajor, e.major);
    EXPECT_EQ(identity.gsReleaseIssue, e.releaseIssue);
    EXPECT_EQ(identity.gbIssueInList, e.inList);
    EXPECT_EQ(identity.gsSiteID, e.site);
    EXPECT_EQ(identity.gsAuxID, e.aux);
    EXPECT_EQ(warnings, e.warnings);
}

TEST(IdentityReaders, readTheIdentityEachGeneratedCaptureDescribes) {
    using loggen::SystemDescription;
    // A variant is a basic system and a change made to a copy of it. An empty change leaves the
    // system as it is.
    struct Variant {
        const char *name;
        SystemDescription system;
        std::function<void(SystemDescription &)> change;
        bool inList = false;
    };
    const std::vector<Variant> variants = {
        {"small system", loggen::SmallSystem(), {}},
        {"large system", loggen::LargeSystem(), {}},
        {"small: answer on the TTAD line without weekday, issue 3 B ending the line, CART and S/W IDs",
         loggen::SmallSystem(),
         [](SystemDescription &d) {
             // With no patch marks the issue letter is the last thing on its line, so the capture
             // tests reading up to the line's end. The CART and S/W IDs make both IDs of two
             // parts.
             d.ttadOnOneLine = true;
             d.ttadWeekday = false;
             d.issue = QStringLiteral("3");
             d.issueLetter = QStringLiteral("B");
             d.patchMarks = 0;
             d.cartId = QStringLiteral("C2");
             d.swId = QStringLiteral("77");
         }},
        {"small 34E: the auxiliary ID is the site ID", loggen::SmallSystem(),
         [](SystemDescription &d) {
             d.typeName = QStringLiteral("Vanta 34E");
             d.machineType = QStringLiteral("22");
         }},
        {"small: suffix 21 with release 4", loggen::SmallSystem(),
         [](SystemDescription &d) {
             // The expected major is 27 and the joined form 27.10, while the text stays 4.10.
             d.genericSuffix = QStringLiteral("21");
             d.release = QStringLiteral("4");
             d.issue = QStringLiteral("10");
         }},
        {"small: an auxiliary ID that is not letters and digits", loggen::SmallSystem(),
         [](SystemDescription &d) { d.auxId = QStringLiteral("47/12"); }},
        {"large: the issue ends its line", loggen::LargeSystem(), [](SystemDescription &d) { d.patchMarks = 0; }},
        {"large: a site ID that is not letters and digits", loggen::LargeSystem(),
         [](SystemDescription &d) { d.siteId = QStringLiteral("12-34"); }},
        {"large: 22.46 with a patch mark of the list", loggen::LargeSystem(),
         [](SystemDescription &d) {
             // The note ISR-62 after the patch marks is what puts 22.46 in the list. Without it
             // the same release and issue would expect false.
             d.release = QStringLiteral("22");
             d.issue = QStringLiteral("46");
             d.patchMarks = 2;
             d.issueNotes = QStringLiteral("ISR-62");
         },
         true},
        {"large: 18.77 with a letter", loggen::LargeSystem(),
         [](SystemDescription &d) {
             d.release = QStringLiteral("18");
             d.issue = QStringLiteral("77");
             d.issueLetter = QStringLiteral("C");
         },
         true},
    };
    for (const Variant &v : variants) {
        SCOPED_TRACE(v.name);
        SystemDescription d = v.system;
        // Calling an empty std::function throws, and the two unchanged systems have one.
        if (v.change)
            v.change(d);
        const SectionIndex index = SectionIndex::fromBytes(loggen::PreparedBytes(loggen::BuildCapture(d)));
        SiteIdentity identity;
        LoadContext context;
        // The type name is taken from the changed description, since a variant may turn the system
        // into a 34E.
        ReadIdentity(index, d.typeName, identity, context);
        Expected e = ExpectedIdentity(d);
        e.inList = v.inList;
        ExpectIdentity(identity, context.errors(), e);
    }
}

TEST(IdentityReaders, fallBackOnTheHeaderDateThenOnNowInAGeneratedCapture) {
    // Without the TTAD command the answer line is not read: the header's extraction date; without
    // the header too, the current date with the warning.
    const loggen::SystemDescription d = loggen::LargeSystem();
    loggen::Capture capture = loggen::BuildCapture(d);
    // The capture is changed in place. The assertion makes sure that lines were really left out,
    // for otherwise the reader would find the answer and the test would check the wrong source.
    ASSERT_TRUE(loggen::OmitLines(capture, QStringLiteral("DATE"), QStringLiteral("TTAD")));
    SiteIdentity identity;
    LoadContext context;
    modFBPRls::GetSystemDate(SectionIndex::fromBytes(loggen::PreparedBytes(capture)), identity, context);
    // The header carries the start of the capture, not the system date of the TTAD answer, so the
    // expected value is taken from another field of the description.
    EXPECT_EQ(identity.gdtSystemDate, vb::DateTime(d.captureStart.date(), d.captureStart.time()));
    EXPECT_TRUE(context.errors().isEmpty());

    // The TTAD lines are still missing from this capture, so with the header gone neither source
    // is left.
    ASSERT_TRUE(loggen::OmitBlock(capture, QStringLiteral("HEADER")));
    // Midnight of the day, taken before the call, is a loose lower bound that needs no rounding
    // and still holds if the day changes during the test. The generated dates of the capture play
    // no part in it.
    const QDateTime before = vb::DateTime(vb::Today(), QTime(0, 0));
    modFBPRls::GetSystemDate(SectionIndex::fromBytes(loggen::PreparedBytes(capture)), identity, context);
    EXPECT_GE(identity.gdtSystemDate, before);
    // The context is the one from the first reading. That reading added nothing, so exactly one
    // warning may stand here.
    EXPECT_EQ(context.errors(), QStringList{kDateWarning});
}

// The shipped samples, prepared as the FBP driver prepares them, read one after the other into one
// state with the reset between: each gives the identity its description holds, nothing of the
// first survives into the second.
TEST(IdentityReaders, readTheShippedSamplesOneLoadAfterTheOther) {
    const struct {
        const char *file;
        loggen::SystemDescription system;
    } samples[] = {{"samples/large-system.log", loggen::LargeSystem()}, {"samples/small-system.log", loggen::SmallSystem()}};
    QTemporaryDir dir;
    LoadState state;
    // The value is planted so that the first reset has something to clear. The large sample then
    // leaves its real identity behind for the second reset.
    state.identity.gsSiteID = QStringLiteral("LEFTOVER");
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.file);
        // The reset comes before the context is given the error list, so the context writes to the
        // list that the state holds for this load.
        modFBPRls::ResetLogData(state);
        LoadContext context;
        context.setErrorList(*state.errors.gcolLoadErrors);
        const QString path = dir.filePath(QStringLiteral("work.log"));
        // The preparation works on the file at the path it is given, so the sample is copied into
        // the temporary directory and the shipped file stays unchanged.
        testsupport::WriteBytes(path, testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/") + QLatin1String(sample.file)));
        modLOGManip::CleanLogFile(path, 25, context);
        modLOGManip::CommentLogFile(path, sample.system.typeName, context);
        // The preparation and the readers share one error list. An error left by the preparation
        // would later be taken for a warning of the identity readers, so the list has to be empty
        // at this point.
        ASSERT_TRUE(context.errors().isEmpty()) << context.errors().join(u'|').toStdString();
        // The index has to be built after both preparation steps, because it describes the file as
        // it is when it is read.
        const SectionIndex index(path);
        ReadIdentity(index, sample.system.typeName, state.identity, context);
        // The warnings are taken from the state and not from the context, which also shows that
        // the context passes them on to the list it was given.
        ExpectIdentity(state.identity, *state.errors.gcolLoadErrors, ExpectedIdentity(sample.system));
    }
}

}  // namespace
