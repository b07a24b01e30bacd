// The I/O devices: ADAN blocks and their lines, the MPED marker inside the printout, the failures
// with their texts, and the two application counts by release.
#include "analysis/census/IoDevices.h"

#include "CensusFixtures.h"
#include "analysis/logfile/SectionIndex.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "state/LoadContext.h"
#include "support/Failures.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using analysis::SectionIndex;
using censustest::DeviceTexts;
using censustest::Prepared;
using testsupport::FailureOf;
using testsupport::Texts;

// One number covers all failures of the device reader, so the tests below tell them apart by the
// message text.
const int kError224 = platform::ComponentError::numberOf(platform::comperr::kIODevices);

// A working copy whose CFN section holds the lines after TYPE CFN, followed by the CEQU marker and
// block; with end false the file ends with the last line given.
QByteArray WithCfn(const QStringList &lines, bool end = true) {
    // A PKG section comes first, so the device reader must look for the CFN marker instead of
    // reading from the top.
    QStringList all{QStringLiteral("***ISMEXTRACT##PKG***"), QStringLiteral("TYPE PKG"), QStringLiteral("***ISMEXTRACT##CFN***"),
                    QStringLiteral("TYPE CFN")};
    all += lines;
    // Leaving the tail out makes the caller's last line the last line of the file, which is how
    // the end-of-file failure is provoked. With the tail, the CEQU marker closes the device
    // section when MPED is off.
    if (end)
        all << QStringLiteral("***ISMEXTRACT##CEQU***") << QStringLiteral("CEQU") << QStringLiteral("  TERM     000")
            << QStringLiteral("OVLY") << QStringLiteral("***ISMEXTRACT##") << QStringLiteral("~~~trailer");
    return Prepared(all);
}

// Devices and warnings travel together because one call fills both, the devices through its
// argument and the warnings through the context's error list.
struct Read {
    std::vector<tIODevice> devices;
    QStringList warnings;
};

Read ReadDevices(const QByteArray &bytes, bool mped = false) {
    Read read;
    // Three default entries go in, so entries left over from before the call would show up as
    // extra devices in the comparison.
    read.devices.resize(3);
    LoadContext context;
    // The list must be attached before the call, since the warnings about empty USER lines are
    // collected in it while the blocks are read.
    context.setErrorList(read.warnings);
    modFBPRls::GetIODevices(SectionIndex::fromBytes(bytes), read.devices, mped, context);
    return read;
}

struct Case {
    const char *name;
    Texts lines;
    Texts devices;   // "TYPE|number|card|user|baud"
    Texts warnings;
};

TEST(IoDevices, blocksGiveTheirDevices) {
    testsupport::ScriptedPrompter prompter;  // nothing is asked
    // In the expected texts 9999 stands for a number, card or baud rate that was not given, and
    // N/A for a user that was not given. The untouched single element of the first case differs:
    // its number is 0, whereas a device read without a number, such as SDI, gets 9999. An empty
    // USER line is told apart from a missing one: it gives NO USER and a warning. The card reads
    // like a leading number: 12AB gives 12 and X12 gives 0.
    const Case cases[] = {
        {"no ADAN line", {"  USER     MTC"}, {"|0|9999|N/A|9999"}, {}},
        {"a whole block",
         {"ADAN     TTY 0", "  CDNO     7", "  USER     MTC", "  BPS      9600"},
         {"TTY|0|7|MTC|9600"},
         {}},
        {"lines before the first ADAN are ignored",
         {"  CDNO     5", "  USER     HSL", "ADAN     TTY 1", "  BPS      1200"},
         {"TTY|1|9999|N/A|1200"},
         {}},
        {"a two-word type with a number", {"ADAN     PRT HS 4"}, {"PRT HS|4|9999|N/A|9999"}, {}},
        {"a type without a number", {"ADAN     SDI"}, {"SDI|9999|9999|N/A|9999"}, {}},
        {"a two-word type without a number", {"ADAN     PRT HS"}, {"PRT HS|9999|9999|N/A|9999"}, {}},
        {"the first word after the type is the number", {"ADAN     TTY 4 SPARE 7"}, {"TTY|4|9999|N/A|9999"}, {}},
        {"the largest number", {"ADAN     AML 32767"}, {"AML|32767|9999|N/A|9999"}, {}},
        {"a card with letters after its digits", {"ADAN     TTY 0", "  CARD     12AB"}, {"TTY|0|12|N/A|9999"}, {}},
        {"a card word that begins with a letter", {"ADAN     TTY 0", "  CDNO     X12"}, {"TTY|0|0|N/A|9999"}, {}},
        {"a card of 0", {"ADAN     TTY 0", "  CDNO     0"}, {"TTY|0|0|N/A|9999"}, {}},
        {"a two-word user", {"ADAN     TTY 0", "  USER     MTC SCH"}, {"TTY|0|9999|MTC SCH|9999"}, {}},
        {"a user with further words does not read as HSL", {"ADAN     TTY 0", "  USER     HSL  X"}, {"TTY|0|9999|HSL  X|9999"}, {}},
        {"an empty USER line",
         {"ADAN     TTY 3", "  USER     "},
         {"TTY|3|9999|NO USER|9999"},
         {"WARNING: No USER has been identified for TTY 3"}},
        {"an empty USER line of a device without a number",
         {"ADAN     SDI", "  USER"},
         {"SDI|9999|9999|NO USER|9999"},
         {"WARNING: No USER has been identified for SDI "}},
        {"a BPS value that is not a number", {"ADAN     TTY 0", "  BPS      AUTO"}, {"TTY|0|9999|N/A|9999"}, {}},
        {"DES on the baud line keeps 9999", {"ADAN     TTY 0", "  BPS      1200 DES"}, {"TTY|0|9999|N/A|9999"}, {}},
        {"DES lines are skipped",
         {"ADAN     PRT 2", "  DES      USER CARD 5", "  CDNO     6"},
         {"PRT|2|6|N/A|9999"},
         {}},
        {"several blocks",
         {"ADAN     TTY 0", "  CDNO     7", "ADAN     AML 2", "  BPS      19200", "ADAN     ELAN 16", "  USER     APL"},
         {"TTY|0|7|N/A|9999", "AML|2|9999|N/A|19200", "ELAN|16|9999|APL|9999"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadDevices(WithCfn(c.lines));
        EXPECT_EQ(DeviceTexts(read.devices), c.devices);
        // The warnings are compared for every case, so one raised where the row lists none fails
        // the test as well.
        EXPECT_EQ(read.warnings, c.warnings);
    }
}

// With MPED the CEQU marker stands inside the printout: it ends the lines of the block before it
// but not the section; without MPED it ends the section.
TEST(IoDevices, cequMarkerEndsTheSectionOnlyWithoutMped) {
    // The BPS line after the CEQU marker belongs to no device: the marker has closed the TTY 0
    // block and no new ADAN has come yet. TTY 2 stands behind the CINV marker, which ends the
    // section in both modes.
    const QByteArray bytes = Prepared({QStringLiteral("***ISMEXTRACT##CFN***"), QStringLiteral("TYPE CFN"),
                                       QStringLiteral("ADAN     TTY 0"), QStringLiteral("  CDNO     7"),
                                       QStringLiteral("***ISMEXTRACT##CEQU***"), QStringLiteral("MPED"),
                                       QStringLiteral("  BPS      4800"), QStringLiteral("ADAN     TTY 1"),
                                       QStringLiteral("  USER     MTC"), QStringLiteral("  TERM     000"), QStringLiteral("MTYP     48M"),
                                       QStringLiteral("***ISMEXTRACT##CINV***"), QStringLiteral("ADAN     TTY 2"),
                                       QStringLiteral("***ISMEXTRACT##"), QStringLiteral("~~~trailer")});
    // With MPED, TTY 0 keeps its baud of 9999 because the 4800 behind the marker is not credited
    // to it, and TTY 1 is still found. The TERM and MTYP lines that follow TTY 1 leave it
    // unchanged.
    EXPECT_EQ(DeviceTexts(ReadDevices(bytes, true).devices),
              (QStringList{QStringLiteral("TTY|0|7|N/A|9999"), QStringLiteral("TTY|1|9999|MTC|9999")}));
    // Without MPED reading stops at the CEQU marker, so TTY 1 is lost although an ADAN line for it
    // follows.
    EXPECT_EQ(DeviceTexts(ReadDevices(bytes, false).devices), QStringList{QStringLiteral("TTY|0|7|N/A|9999")});
}

// Each row pairs a faulty printout with the exact message and the table size afterwards. The size
// counts the entry in which the fault was met: a bare ADAN after TTY 0 leaves 2, and its message
// names it as number 2. A missing marker leaves the one empty element. Messages that quote a line
// show what was read last: for the cut-off file that is the BPS line, without its leading blanks.
TEST(IoDevices, faultsFailWithTextsNamingWhatIsWrong) {
    const struct {
        const char *name;
        QByteArray bytes;
        const char *text;
        qsizetype kept;  // entries in the table after the failure
    } cases[] = {
        {"no CFN marker", Prepared({QStringLiteral("TYPE CFN"), QStringLiteral("ADAN     TTY 0")}),
         "***ISMEXTRACT##CFN*** not found - unable to read I/O devices data", 1},
        {"ADAN alone", WithCfn({QStringLiteral("ADAN     TTY 0"), QStringLiteral("ADAN")}),
         "Corruption detected in CFN section: ADAN (x 2) must have a device type", 2},
        {"TTY without a number", WithCfn({QStringLiteral("ADAN     TTY")}),
         "Corruption detected in CFN section: Device type 'TTY' should have a device number", 1},
        {"AML without a number", WithCfn({QStringLiteral("ADAN     AML  ")}),
         "Corruption detected in CFN section: Device type 'AML' should have a device number", 1},
        {"CDNO alone", WithCfn({QStringLiteral("ADAN     TTY 0"), QStringLiteral("  CDNO")}),
         "Corruption detected in CFN section: Card in TTY 0 section should have a number", 1},
        {"CARD alone of a device without a number", WithCfn({QStringLiteral("ADAN     SDI"), QStringLiteral("  CARD   ")}),
         "Corruption detected in CFN section: Card in SDI  section should have a number", 1},
        {"BPS alone", WithCfn({QStringLiteral("ADAN     AML 2"), QStringLiteral("  BPS")}),
         "Corruption detected in CFN section: Baud rate in AML 2 section should have a value", 1},
        {"a device number above 32767", WithCfn({QStringLiteral("ADAN     TTY 40000")}),
         "Corruption detected in CFN section: device number not valid in line \"ADAN     TTY 40000\"", 1},
        {"a device number with letters", WithCfn({QStringLiteral("ADAN     TTY 4X")}),
         "Corruption detected in CFN section: device number not valid in line \"ADAN     TTY 4X\"", 1},
        {"a card number above 32767", WithCfn({QStringLiteral("ADAN     TTY 0"), QStringLiteral("  CDNO     99999")}),
         "Overflow - CFN section, line \"CDNO     99999\"", 1},
        {"a baud rate above the 32-bit range", WithCfn({QStringLiteral("ADAN     TTY 0"), QStringLiteral("  BPS      99999999999")}),
         "Overflow - CFN section, line \"BPS      99999999999\"", 1},
        {"the file ends inside a device's lines",
         WithCfn({QStringLiteral("ADAN     TTY 0"), QStringLiteral("  BPS      9600")}, false),
         "Input past end of file - CFN section, line \"BPS      9600\"", 1},
    };
    // The bytes are written to disk because the descriptor check needs a file that is really
    // opened; the directory and its content vanish with this object.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteBytes(path, c.bytes);
        // The index is built before the descriptors are counted, so the baseline holds whatever it
        // keeps open and a difference can only come from the reader.
        const SectionIndex index(path);
        std::vector<tIODevice> devices;
        QStringList warnings;
        LoadContext context;
        context.setErrorList(warnings);
        const int before = testsupport::OpenDescriptors();
        QString text;
        // MPED is off in all rows. The lambda wraps just the call under test, so a failure while
        // the file or the index is prepared is not mistaken for the expected one.
        EXPECT_EQ(FailureOf([&] { modFBPRls::GetIODevices(index, devices, false, context); }, &text), kError224);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        // The reader must close its file on the way out of a failure too; otherwise the count
        // would be one higher here.
        EXPECT_EQ(testsupport::OpenDescriptors(), before);
        // The size is cast to the signed type of the expected value, which avoids a comparison
        // between signed and unsigned numbers.
        EXPECT_EQ(static_cast<qsizetype>(devices.size()), c.kept);
    }
}

// The entries read before a failure stay, the one being read included.
TEST(IoDevices, entriesReadBeforeAFailureStay) {
    std::vector<tIODevice> devices;
    LoadContext context;
    QStringList warnings;
    context.setErrorList(warnings);
    // The first block is whole and the second breaks at its third line, so the table holds both a
    // finished device and one that was interrupted.
    const SectionIndex index = SectionIndex::fromBytes(
        WithCfn({QStringLiteral("ADAN     TTY 0"), QStringLiteral("  CDNO     7"), QStringLiteral("ADAN     AML 2"),
                 QStringLiteral("  CDNO     3"), QStringLiteral("  BPS")}));
    EXPECT_EQ(FailureOf([&] { modFBPRls::GetIODevices(index, devices, false, context); }), kError224);
    // The second device keeps the card 3 it had already received. Its baud is 0 and not the usual
    // 9999, because the bare BPS line had already changed the field when the failure was raised.
    EXPECT_EQ(DeviceTexts(devices), (QStringList{QStringLiteral("TTY|0|7|N/A|9999"), QStringLiteral("AML|2|3|N/A|0")}));
}

// Type, user and baud are the fields the counting cases vary; the number and the card keep their
// default values.
tIODevice Device(const char *type, const char *user, int32_t baud) {
    tIODevice device;
    device.DeviceType = QString::fromLatin1(type);
    device.User = QString::fromLatin1(user);
    device.Baud = baud;
    return device;
}

TEST(IoDevices, applicationsCountByRelease) {
    // The list mixes hits with near misses. For the first count just the TTY with the user HSL
    // scores: "HSL X" and the ELAN with HSL do not. For the second, "CMS X" at 19200 is no partner
    // for a CMS teletype, and the AML at exactly 9600 is not above the limit.
    const std::vector<tIODevice> devices{Device("TTY", "CMS", 9600),  Device("TTY", "CMS", 19200), Device("AML", "N/A", 19200),
                                         Device("AML", "N/A", 9600),  Device("AML", "APL", 38400), Device("TTY", "HSL", 9600),
                                         Device("TTY", "HSL X", 9600), Device("TTY", "CMS X", 19200), Device("ELAN", "HSL", 9600)};
    // The second count changes its rule between release 17 and 18. Up to 17 the CMS pair at 9600
    // and 19200 gives 1; from 18 on the AML links at 19200 and 38400 give 2. The first count stays
    // at 1 throughout.
    const struct {
        int16_t release;
        int16_t zor;
        int16_t link;
    } cases[] = {{17, 1, 1}, {18, 1, 2}, {25, 1, 2}, {5, 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.release);
        // Both counters start at 7, so a function that added to them instead of setting them would
        // be caught.
        int16_t zor = 7;
        int16_t link = 7;
        modFBPRls::CountIODevices(devices, c.release, zor, link);
        EXPECT_EQ(zor, c.zor);
        EXPECT_EQ(link, c.link);
    }
    // Release 17: two CMS teletypes at 9600 and 19200 baud make one LINK/CCR application;
    // release 25: only AML links above 9600 count.
    int16_t zor = 0;
    int16_t link = 0;
    // The pair alone is enough for release 17; no AML link is needed.
    modFBPRls::CountIODevices({Device("TTY", "CMS", 9600), Device("TTY", "CMS", 19200)}, 17, zor, link);
    EXPECT_EQ(link, 1);
    // The counter still holds 1 from the call before, so the expected 1 also shows that it starts
    // again from zero. 9601 is the lowest baud rate above the limit, and the lone CMS teletype
    // adds nothing at release 25.
    modFBPRls::CountIODevices({Device("TTY", "CMS", 19200), Device("AML", "", 9601)}, 25, zor, link);
    EXPECT_EQ(link, 1);
}

}  // namespace
