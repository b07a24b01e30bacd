// Validation of a prepared LOG file: each step's hard miss (error 202 with its text) and soft miss
// (a flag, mostly with a warning), shown on generated captures run through the whole preparation
// or on prepared copies without a marker, and the size limits of the CEQU, SUP and XPE sections.
#include "PrepSupport.h"

#include "loggen/Capture.h"
#include "platform/Errors.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/prep/LogCommenting.h"
#include "analysis/prep/LogValidation.h"
#include "state/LoadContext.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace logprep2 {
namespace {

// The warnings of the soft misses, as the validation writes them.
const QString noCequ = QStringLiteral("WARNING: ***ISMEXTRACT##CEQU*** section not found");
// The SUP and XPE texts close with two asterisks where the CEQU text has three. The tests compare
// warnings as whole strings, so the two spellings must be kept apart.
const QString noSup = QStringLiteral("WARNING: ***ISMEXTRACT##SUP** section not found (LD97)");
const QString noXpe = QStringLiteral("WARNING: ***ISMEXTRACT##XPE** section not found (LD97)");

// Builds the expected text of a key word missing inside a section: Miss("TTAD", "DATE") gives
// "Validation: TTAD in ***ISMEXTRACT##DATE*** section not found". A trailing blank in the key word
// is part of the text, so Miss("IDCS ", "IDCS") has two blanks before "in".
QString Miss(const char *what, const char *tag) {
    return QStringLiteral("Validation: %1 in ***ISMEXTRACT##%2*** section not found")
        .arg(QString::fromLatin1(what), QString::fromLatin1(tag));
}

// Swaps the first lines of a block that hold the two texts.
Edit Swap(const char *block, const char *first, const char *second) {
    // The edit runs later, when a capture is built, and holds copies of the three pointers, not of
    // the texts. The arguments must therefore outlive it, as string literals do.
    return [=](loggen::Capture &c) {
        // -1 stands for "not found yet"; the tests on a < 0 and b < 0 below keep the first match
        // of each text and ignore later ones.
        qsizetype a = -1, b = -1;
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            if (c.lines[i].block != QLatin1String(block))
                continue;
            if (a < 0 && c.lines[i].text.contains(QLatin1String(first)))
                a = i;
            if (b < 0 && c.lines[i].text.contains(QLatin1String(second)))
                b = i;
        }
        // Inside the lambda this leaves only the lambda: the failure is recorded, the capture
        // stays unswapped, and the calling test goes on.
        ASSERT_TRUE(a >= 0 && b >= 0);
        // Only the texts change places. Marker and block stay with their position, so a marker in
        // front of either line does not move along with its text.
        std::swap(c.lines[a].text, c.lines[b].text);
    };
}

// Runs the validation alone on generated prepared files, twice per system: once with default
// flags, and once with all five raised beforehand to show that a run without findings does not
// lower them.
TEST(LogValidation, generatedCapturesPassAndLeaveTheFlagsAsTheyWere) {
    testsupport::ScriptedPrompter prompter;
    for (const bool small : {true, false}) {
        SCOPED_TRACE(small ? "small" : "large");
        const loggen::Capture capture = Build(small);
        Scratch scratch;
        const QString path = scratch.write(QStringLiteral("work.log"), loggen::PreparedBytes(capture));
        EXPECT_TRUE(Prepare(path, capture, Steps::Validate).clean());
        // The validation only ever sets its flags; the load's reset clears them.
        LoadState state = FreshState();
        // Starting from true is what makes the check work: from false, a validation that reset its
        // flags could not be told from one that leaves them alone.
        state.census.gbCinvNoCpu = state.census.gbNoCequ = state.census.gbNoXpe = state.census.gbNoSup = state.census.gbNoLd97 = true;
        const Outcome outcome = Prepare(path, capture, Steps::Validate, state);
        EXPECT_TRUE(outcome.clean()) << outcome.describe().toStdString();
        EXPECT_TRUE(outcome.cinvNoCpu && outcome.noCequ && outcome.noXpe && outcome.noSup && outcome.noLd97);
    }
}

// Raw captures with a key line missing, prepared as the FBP route does: the validation stops at
// the first section that lacks its key word.
TEST(LogValidation, missingKeyWordIsAHardMiss) {
    // Each row gives one edit of a generated capture and the full error text it must lead to. The
    // small flag picks a system whose validation covers the edited section.
    struct Case {
        const char *name;
        bool small;
        Edit edit;
        QString error;
    };
    // Most rows drop a single line. "ISSUE above RELEASE" keeps both lines and still expects ISSUE
    // to be missing, so the order of the two counts, not just their presence. The small row
    // without an ID line has to drop both SYS ID and AUX ID to get the Site ID error; dropping AUX
    // ID alone gives the AuxID error. Both STAT PER rows share one text, as 0 and 15 are each
    // required. The Primary text is written out because it closes with two asterisks, which Miss
    // cannot produce.
    const Case cases[] = {
        {"no TTAD", true, OmitLines("DATE", "TTAD"), Miss("TTAD", "DATE")},
        {"no overlay exit after TTAD", false, OmitLines("DATE", ".****"), Miss(".****", "DATE")},
        {"no VERSION", true, OmitLines("ISS", "VERSION"), Miss("VERSION", "ISS")},
        {"no RELEASE", false, OmitLines("ISS", "RELEASE"), Miss("RELEASE", "ISS")},
        {"no ISSUE", true, OmitLines("ISS", "ISSUE"), Miss("ISSUE", "ISS")},
        {"ISSUE above RELEASE", false, Swap("ISS", "RELEASE", "ISSUE"), Miss("ISSUE", "ISS")},
        {"no site ID, large", false, OmitLines("TID", "SITE ID"), Miss("Site ID", "TID")},
        {"no ID line, small", true, Then(OmitLines("TID", "SYS ID"), OmitLines("TID", "AUX ID")), Miss("Site ID", "TID")},
        {"no auxiliary ID", true, OmitLines("TID", "AUX ID"), Miss("AuxID", "TID")},
        {"no OVLY", false, OmitLines("CEQU", "OVLY"), Miss("OVLY", "CEQU")},
        {"MPED without MTYP or MCFN", true, Then(Replace("CEQU", "CEQU", "MPED"), OmitLines("CEQU", "MTYP")),
         Miss("MTYP", "CEQU")},
        {"no Program line", true, OmitLines("CINV", "Program"), Miss("Program", "CINV")},
        {"no Primary line", true, OmitLines("CINV", "Primary"),
         QStringLiteral("Validation: Primary in ***ISMEXTRACT##CINV** section not found")},
        {"no IDC 4", true, Replace("IDC3", ".IDC 4", ".IDC 5"), Miss("IDC 4", "IDC3")},
        {"no IDCS command", false, OmitLines("IDCS", ".IDCS"), Miss("IDCS ", "IDCS")},
        {"no STAT PER 15", false, OmitLines("PERS", "STAT PER 15"), Miss("STAT PER ", "PERS")},
        {"no STAT PER 0", false, OmitLines("PERS", "STAT PER 0"), Miss("STAT PER ", "PERS")},
        {"no ACD", true, OmitLines("CNT", "ACD"), Miss("ACD command", "CNT")},
        {"no SETS", false, OmitLines("CNT", "SETS"), Miss("SETS command", "CNT")},
        {"no DTA", true, OmitLines("CNT", "DTA"), Miss("DTA command", "CNT")},
        {"no DCFW", false, OmitLines("CNT", "DCFW"), Miss("DCFW command", "CNT")},
        {"no WRLS", true, OmitLines("CNT", "WRLS"), Miss("WRLS command", "CNT")},
        {"no VCE", false, OmitLines("CNT", "VCE"), Miss("VCE command", "CNT")},
        {"no FLXA", true, OmitLines("CNT", "FLXA"), Miss("FLXA command", "CNT")},
        {"no AGTA", false, OmitLines("CNT", "AGTA"), Miss("AGTA command", "CNT")},
        {"no VMA", true, OmitLines("CNT", "VMA"), Miss("VMA command", "CNT")},
        {"no CNUA", false, OmitLines("CNT", "CNUA"), Miss("CNUA command", "CNT")},
        {"no CNUS", true, OmitLines("CNT", "CNUS"), Miss("CNUS command", "CNT")},
        {"no matrix header", false, OmitLines("CNT", "FEAT CUST"), Miss("FEAT CUST", "CNT")},
        {"no SETS row", true, OmitLines("CNT", "SETS     0"), Miss("SETS count", "CNT")},
        {"no VCE row", false, OmitLines("CNT", "VCE      0"), Miss("VCE count", "CNT")},
        {"no NACT", false, OmitLines("CNT", "NACT"), Miss("NACT", "CNT")},
        {"no TN heading, 500 list", true, OmitLines("LUVU500", "STATUS"), Miss("TN", "LUVU500")},
        {"no TN heading, 2000 list", false, OmitLines("LUVU2000", "STATUS"), Miss("TN", "LUVU2000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const loggen::Capture capture = Build(c.small, c.edit);
        Scratch scratch;
        // The raw capture goes through all steps, so the commenting has to succeed first. A row
        // may not remove a command line the commenting insists on, or the run would end with 201
        // before the validation starts.
        const QString path = scratch.write(QStringLiteral("work.log"), loggen::RawBytes(capture));
        const Outcome outcome = Prepare(path, capture, Steps::All);
        EXPECT_EQ(outcome.errorCode, 202) << outcome.describe().toStdString();
        EXPECT_EQ(outcome.errorText, c.error);
    }
}

// A prepared copy without one of the markers the validation looks for.
TEST(LogValidation, missingMarkerIsAHardMiss) {
    // Each row leaves out one marker, on a system that uses that section: CINV and IDC3 are tried
    // on small captures, SUP, XPE, IDCS and PERS on large ones.
    struct Case {
        bool small;
        const char *tag;
        QString error;
    };
    // The text for an absent marker differs from that of Miss: it names the marker only, without a
    // key word or the word "section".
    auto notFound = [](const char *tag) {
        return QStringLiteral("Validation: ***ISMEXTRACT##%1*** not found").arg(QString::fromLatin1(tag));
    };
    // TID is the exception among these rows: without its marker the error is the same as for a TID
    // section that lacks its site ID, not "not found" for the marker.
    const Case cases[] = {
        {true, "DATE", notFound("DATE")},         {false, "ISS", notFound("ISS")},
        {true, "TID", Miss("Site ID", "TID")},    {false, "CEQU", notFound("CEQU")},
        {true, "CINV", notFound("CINV")},         {false, "SUP", notFound("SUP")},
        {false, "XPE", notFound("XPE")},          {true, "IDC3", notFound("IDC3")},
        {false, "IDCS", notFound("IDCS")},        {false, "PERS", notFound("PERS")},
        {true, "CNT", notFound("CNT")},           {false, "LUVU500", notFound("LUVU500")},
        {true, "LUVU2000", notFound("LUVU2000")}, {false, "LST", notFound("LST")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        const loggen::Capture capture = Build(c.small);
        Scratch scratch;
        // The second argument lists the markers to leave out. The sections' own lines are still in
        // the file, so the error comes from the absent marker and not from lost content.
        const QString path =
            scratch.write(QStringLiteral("work.log"), loggen::PreparedBytes(capture, {QString::fromLatin1(c.tag)}));
        // Only the validation may run here: the commenting would write the marker into the file
        // again.
        const Outcome outcome = Prepare(path, capture, Steps::Validate);
        EXPECT_EQ(outcome.errorCode, 202) << outcome.describe().toStdString();
        EXPECT_EQ(outcome.errorText, c.error);
    }
}

// Soft misses let the load go on: a flag, and for CEQU and the LD 97 sections a warning.
TEST(LogValidation, softMissesSetFlagsAndWarn) {
    // The five flags are filled by position in the rows, in the order cinvNoCpu, noCequ, noSup,
    // noXpe, noLd97, so a new flag must be added in the same place in every row.
    struct Case {
        const char *name;
        bool small;
        Edit edit;
        // Compared as a list, so the order counts: the SUP warning comes before the XPE one.
        QStringList warnings;
        bool cinvNoCpu, noCequ, noSup, noXpe, noLd97;
    };
    // The missing CPU line raises its flag without a warning. The last row shows that noLd97 does
    // not need both sections gone: with only SUP missed, noXpe stays false and noLd97 is still
    // set.
    const Case cases[] = {
        {"small system without CEQU", true, OmitLines("CEQU", "CEQU"), {noCequ}, false, true, false, false, false},
        {"large system without CEQU", false, OmitLines("CEQU", "CEQU"), {noCequ}, false, true, false, false, false},
        {"no CPU line", true, OmitLines("CINV", "CPU"), {}, true, false, false, false, false},
        {"no LD 97", false, OmitBlocks({"LD97", "SUP", "XPE"}), {noSup, noXpe}, false, false, true, true, true},
        {"LD 97 without TYPE SUPL", false, OmitLines("SUP", "TYPE SUPL"), {noSup}, false, false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const loggen::Capture capture = Build(c.small, c.edit);
        Scratch scratch;
        const QString path = scratch.write(QStringLiteral("work.log"), loggen::RawBytes(capture));
        // The commenting has to run for these cases. For a printout that is absent it still writes
        // the marker, but just before the file's last line, and the few bytes after it are what
        // the validation takes as a soft miss. A prepared file without the marker would be a hard
        // miss instead.
        const Outcome outcome = Prepare(path, capture, Steps::All);
        EXPECT_FALSE(outcome.errorCode) << outcome.describe().toStdString();
        EXPECT_EQ(outcome.warnings, c.warnings);
        EXPECT_EQ(outcome.cinvNoCpu, c.cinvNoCpu);
        EXPECT_EQ(outcome.noCequ, c.noCequ);
        EXPECT_EQ(outcome.noSup, c.noSup);
        EXPECT_EQ(outcome.noXpe, c.noXpe);
        EXPECT_EQ(outcome.noLd97, c.noLd97);
    }
}

// What depends on the system and its generic rather than on the capture.
TEST(LogValidation, systemTypeAndGenericDecideTheChecks) {
    struct Case {
        const char *name;
        bool small;
        Edit edit;
        QString typeName;
        QString suffix;
        // Empty means the run must come out clean; a value is the exact text of error 202.
        std::optional<QString> error;
    };
    // The first two rows make the same edit and differ only in the suffix: without RELEASE, 08
    // passes and 11 fails. The 34E rows show that the type lifts the auxiliary ID check but not
    // the CINV check. In the MPED rows either MTYP or MCFN is enough, so dropping MTYP passes on
    // the large capture, while the small one in missingKeyWordIsAHardMiss fails.
    const Case cases[] = {
        {"X08 prints no RELEASE", false, OmitLines("ISS", "RELEASE"), QStringLiteral("Vanta 89"), QStringLiteral("08"), {}},
        {"X11 must", false, OmitLines("ISS", "RELEASE"), QStringLiteral("Vanta 89"), QStringLiteral("11"),
         Miss("RELEASE", "ISS")},
        {"34E has no auxiliary ID", true, OmitLines("TID", "AUX ID"), QStringLiteral("Vanta 34E"), QStringLiteral("11"), {}},
        {"34E still needs the CINV section", true, OmitLines("CINV", "Program"), QStringLiteral("Vanta 34E"),
         QStringLiteral("11"), Miss("Program", "CINV")},
        {"S/W ID stands for the auxiliary ID", true, Replace("TID", "AUX ID", "S/W ID: 4712"), QStringLiteral("Vanta 34C"),
         QStringLiteral("11"), {}},
        {"MPED with MTYP", true, Replace("CEQU", "CEQU", "MPED"), QStringLiteral("Vanta 34C"), QStringLiteral("11"), {}},
        {"MPED with MCFN only", false, Then(Replace("CEQU", "CEQU", "MPED"), OmitLines("CEQU", "MTYP")),
         QStringLiteral("Vanta 89"), QStringLiteral("11"), {}},
        {"MPED takes no OVLY", false, Then(Replace("CEQU", "CEQU", "MPED"), OmitLines("CEQU", "OVLY")),
         QStringLiteral("Vanta 89"), QStringLiteral("11"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loggen::Capture capture = Build(c.small, c.edit);
        // Type and suffix are set after the edit has run and before the bytes are made and the
        // capture is handed to Prepare, so both work with the row's values.
        capture.typeName = c.typeName;
        capture.genericSuffix = c.suffix;
        Scratch scratch;
        const QString path = scratch.write(QStringLiteral("work.log"), loggen::RawBytes(capture));
        const Outcome outcome = Prepare(path, capture, Steps::All);
        if (c.error) {
            EXPECT_EQ(outcome.errorCode, 202) << outcome.describe().toStdString();
            EXPECT_EQ(outcome.errorText, *c.error);
        } else {
            EXPECT_TRUE(outcome.clean()) << outcome.describe().toStdString();
        }
    }
}

// A hand-made prepared file whose sections end exactly where a test wants them to.
class PreparedFile {
public:
    // Returns the object itself so that calls can be chained; the order of the calls is the order
    // of the lines in the file.
    PreparedFile &line(const QString &text) {
        bytes_ += text.toLatin1() + "\r\n";
        return *this;
    }
    // Writes the marker form with three closing asterisks for every tag, SUP and XPE included; the
    // two-asterisk form occurs only in message texts.
    PreparedFile &marker(const char *tag) { return line(QStringLiteral("***ISMEXTRACT##%1***").arg(QString::fromLatin1(tag))); }
    // The line given (when there is one), then lines of filler: exactly n bytes with their line ends.
    PreparedFile &bytes(qsizetype n, const QString &first = QString()) {
        // The first line counts towards n, so n must be at least its length plus 2. For n = 2000
        // and "OVLY" the block starts with 6 bytes.
        QByteArray block = first.isEmpty() ? QByteArray() : first.toLatin1() + "\r\n";
        // The strict comparison leaves 1 to 50 bytes for the last piece instead of none. From 6
        // bytes, 39 filler lines of 50 bytes give 1956, and the loop stops because 1956 + 50 is
        // not below 2000.
        while (block.size() + 50 < n)
            block += QByteArray(48, 'X') + "\r\n";
        // In that example 44 bytes remain: 42 letters and CR LF, 2000 in all.
        const qsizetype rest = n - block.size();
        // With fewer than 3 bytes left there is no room for a letter and a line end, so bare
        // letters are written. For n = 2001 without a first line the filler reaches 2000 and a
        // single X follows. Such a block has to end the file, because a marker added after it
        // would stand on the same line as the X. The 2500-byte blocks end with CR LF and can be
        // followed by a marker.
        block += rest >= 3 ? QByteArray(rest - 2, 'X') + "\r\n" : QByteArray(rest, 'X');
        bytes_ += block;
        return *this;
    }
    // The sections that come before CEQU in the validation, all valid.
    PreparedFile &identity() {
        // Enough for a large system with suffix 11: RELEASE is present and stands above ISSUE, and
        // the TID section has a site ID but no auxiliary ID, which a small system such as a 34C
        // would need.
        marker("DATE").line(QStringLiteral("LD 2")).line(QStringLiteral(".TTAD"));
        line(QStringLiteral("TUE 05 12 2006 14 30 22")).line(QStringLiteral(".*****"));
        marker("ISS").line(QStringLiteral("REQ  ISS")).line(QStringLiteral("VERSION   1911"));
        line(QStringLiteral("RELEASE   25")).line(QStringLiteral("ISSUE     40 +"));
        return marker("TID").line(QStringLiteral("REQ  TID")).line(QStringLiteral("SITE ID: 123456"));
    }
    // A reference into the builder. When the builder is a temporary, the bytes must be copied
    // within the same expression; the lambdas in sectionSizeLimits do so, as their deduced return
    // type is a plain QByteArray.
    const QByteArray &data() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The capture has no lines and carries only the type and the suffix; the content to validate comes
// from the bytes alone. The scratch folder is local, so the file is needed only until Prepare
// returns.
Outcome ValidateLarge(const QByteArray &bytes) {
    Scratch scratch;
    loggen::Capture capture;
    capture.typeName = QStringLiteral("Vanta 89");
    capture.genericSuffix = QStringLiteral("11");
    return Prepare(scratch.write(QStringLiteral("work.log"), bytes), capture, Steps::Validate);
}

// At most 2000 bytes after the CEQU marker line (to the end of the file) is a soft miss; from 2001
// on the section's key word is checked. The same with 400 for SUP and XPE.
TEST(LogValidation, sectionSizeLimits) {
    // The hand-made files break off early, so every row ends in error 202. Which error it is shows
    // how far the validation came: the SUP text means CEQU was passed, the IDCS text means SUP and
    // XPE were passed as well.
    const QString supNotFound = QStringLiteral("Validation: ***ISMEXTRACT##SUP*** not found");
    const QString idcsNotFound = QStringLiteral("Validation: ***ISMEXTRACT##IDCS*** not found");
    struct Case {
        const char *name;
        QByteArray file;
        QStringList warnings;
        QString error;
    };
    // CEQU is the last marker the builder writes, so the n bytes are exactly what follows its
    // marker line up to the end of the file.
    auto cequ = [](qsizetype n, const QString &first) { return PreparedFile().identity().marker("CEQU").bytes(n, first).data(); };
    // CEQU and XPE early with plenty after them, SUP last with n bytes after its marker line.
    auto sup = [](qsizetype n) {
        // CEQU holds just the 6 bytes of its OVLY line and still gets no warning, because the
        // count runs past the following markers to the end of the file. XPE stands before SUP here
        // and is still found, so the sections need not be in the order in which they are checked.
        return PreparedFile().identity().marker("CEQU").line(QStringLiteral("OVLY")).marker("XPE").bytes(2500).marker("SUP").bytes(n).data();
    };
    auto xpe = [](qsizetype n) {
        return PreparedFile().identity().marker("CEQU").line(QStringLiteral("OVLY")).marker("SUP").bytes(2500).marker("XPE").bytes(n).data();
    };
    // The pairs differ by one byte: 2000 and 2001 for CEQU, 400 and 401 for SUP and XPE. At 2000
    // bytes the warning comes although OVLY is there, so the size is decided before the key word
    // is looked at; at 2001 the key word decides between passing on to SUP and a hard miss.
    const Case cases[] = {
        {"CEQU with 2000 bytes", cequ(2000, QStringLiteral("OVLY")), {noCequ}, supNotFound},
        {"CEQU with 2001 bytes and OVLY", cequ(2001, QStringLiteral("OVLY")), {}, supNotFound},
        {"CEQU with 2001 bytes, no OVLY", cequ(2001, {}), {}, Miss("OVLY", "CEQU")},
        // A key word on the next marker line is not in the section.
        {"OVLY only on the next marker line", cequ(2001, QStringLiteral("***ISMEXTRACT##OVLY***")), {}, Miss("OVLY", "CEQU")},
        {"SUP with 400 bytes", sup(400), {noSup}, idcsNotFound},
        {"SUP with 401 bytes", sup(401), {}, idcsNotFound},
        {"XPE with 400 bytes", xpe(400), {noXpe}, idcsNotFound},
        {"XPE with 401 bytes", xpe(401), {}, idcsNotFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = ValidateLarge(c.file);
        EXPECT_EQ(outcome.errorCode, 202);
        EXPECT_EQ(outcome.errorText, c.error);
        EXPECT_EQ(outcome.warnings, c.warnings);
        // The flags are derived from the expected warnings, so a warning without its flag fails,
        // and so does a flag without its warning.
        EXPECT_EQ(outcome.noCequ, c.warnings.contains(noCequ));
        EXPECT_EQ(outcome.noSup, c.warnings.contains(noSup));
        EXPECT_EQ(outcome.noXpe, c.warnings.contains(noXpe));
        // One short section is enough to raise noLd97, as in the rows where only SUP or only XPE
        // is at 400 bytes.
        EXPECT_EQ(outcome.noLd97, outcome.noSup || outcome.noXpe);
    }
}

// The commenting's MPED finding is what the validation is given: with it, a CEQU section that
// starts at the MPED line needs MTYP or MCFN and no OVLY; without it, OVLY is required.
TEST(LogValidation, commentingsMpedFindingFeedsTheValidation) {
    struct Case {
        const char *name;
        Edit edit;
        bool mped;
    };
    // The empty edit leaves the generated capture as it is, with its CEQU line and its OVLY.
    const Case cases[] = {
        {"MPED line, no OVLY", Then(Replace("CEQU", "CEQU", "MPED"), OmitLines("CEQU", "OVLY")), true},
        {"CEQU line", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const loggen::Capture capture = Build(false, c.edit);
        Scratch scratch;
        const QString path = scratch.write(QStringLiteral("work.log"), loggen::CleanedBytes(capture));
        LoadContext context;
        // Writes the markers into the file and returns the finding that is passed on below.
        const modLOGManip::CommentResult commented = modLOGManip::CommentLogFile(path, capture.typeName, context);
        EXPECT_EQ(commented.mpedFound, c.mped);

        // The load's one index serves the validation and the checksum test.
        const analysis::SectionIndex index(path);
        modLOGManip::ValidationFlags flags;
        EXPECT_NO_THROW(modLOGManip::ValidateLogFile(index, capture.typeName, QString(), capture.genericSuffix,
                                                     commented.mpedFound, context, flags));
        EXPECT_NO_THROW(modLOGManip::CheckLogChecksums(index, context));
        EXPECT_TRUE(context.errors().isEmpty()) << context.errors().join(QLatin1Char('|')).toStdString();
        // With a CEQU line the finding is already false, so a second run with false would only
        // repeat the first.
        if (!c.mped)
            continue;
        try {
            // Same index, same file, only the finding changed to false: the OVLY error can then
            // come from nothing but that argument.
            modLOGManip::ValidateLogFile(index, capture.typeName, QString(), capture.genericSuffix, false, context, flags);
            ADD_FAILURE() << "no error without the MPED finding";
        } catch (const platform::ComponentError &e) {
            EXPECT_EQ(e.code(), 202);
            EXPECT_EQ(e.description(), Miss("OVLY", "CEQU"));
        }
    }
}

// A cancel requested before the validation, or pressed during its message-loop turn, ends it with
// the silent error 1: no warning, no flag, the file as it was.
TEST(LogValidation, cancelStopsTheValidation) {
    // Without LD 97 printouts the validation would warn twice and set three flags.
    const loggen::Capture capture = Build(false, OmitBlocks({"LD97", "SUP", "XPE"}));
    // The file is written once for both rounds and the run after them; this works because a
    // cancelled validation leaves it unchanged, which each round checks at its end.
    Scratch scratch;
    const QByteArray prepared = loggen::PreparedBytes(capture);
    const QString path = scratch.write(QStringLiteral("work.log"), prepared);
    for (const bool throughTheMessageLoop : {false, true}) {
        SCOPED_TRACE(throughTheMessageLoop ? "pressed during a message-loop turn" : "requested before");
        // A new context and new flags in each round, so that the first round's cancel request and
        // findings cannot reach the second.
        LoadContext context;
        // A zero timer fires only when events are processed, so the request arrives while the
        // validation is running and not before it. If the validation did not process events, the
        // call would return and "no cancel" would be reported. The lambda refers to this round's
        // context, which is still alive during the call.
        if (throughTheMessageLoop)
            QTimer::singleShot(0, [&] { context.requestCancel(); });
        else
            context.requestCancel();
        modLOGManip::ValidationFlags flags;
        try {
            modLOGManip::ValidateLogFile(path, capture.typeName, QString(), capture.genericSuffix, false, context, flags);
            ADD_FAILURE() << "no cancel";
        } catch (const platform::ComponentError &e) {
            EXPECT_EQ(e.code(), 1);
            EXPECT_TRUE(e.description().isEmpty()) << e.description().toStdString();
        }
        EXPECT_TRUE(context.errors().isEmpty());
        EXPECT_FALSE(flags.noLd97 || flags.noSup || flags.noXpe || flags.noCequ || flags.cinvNoCpu);
        EXPECT_EQ(testsupport::ReadBytes(path), prepared);
    }
    // Without the cancel the same file has its findings.
    LoadContext context;
    // This run gives the checks above their weight: two warnings and three raised flags show that
    // the empty results came from the cancel and not from a file without findings.
    modLOGManip::ValidationFlags flags;
    modLOGManip::ValidateLogFile(path, capture.typeName, QString(), capture.genericSuffix, false, context, flags);
    EXPECT_EQ(context.errors().size(), 2);
    EXPECT_TRUE(flags.noLd97 && flags.noSup && flags.noXpe);
}

// The validation reports a file it cannot read with its own code 202, where the commenting uses
// 201. Only the file name is looked for in the text, because the folder in front of it is a
// scratch path.
TEST(LogValidation, unreadableFileIsError202) {
    Scratch scratch;
    LoadContext context;
    modLOGManip::ValidationFlags flags;
    try {
        modLOGManip::ValidateLogFile(scratch.path(QStringLiteral("missing.log")), QStringLiteral("Vanta 89"), QString(),
                                     QStringLiteral("11"), false, context, flags);
        // Leaves the whole test at once, which loses nothing here as no check follows the try
        // block.
        FAIL() << "no error";
    } catch (const platform::ComponentError &e) {
        EXPECT_EQ(e.code(), 202);
        EXPECT_TRUE(e.description().contains(QLatin1String("missing.log"))) << e.description().toStdString();
    }
}

}  // namespace
}  // namespace logprep2
