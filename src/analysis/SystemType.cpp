// System type identification, loop table size, daughter board and CPU card.
#include "analysis/SystemType.h"

#include "analysis/SectionReader.h"
#include "analysis/logfile/LogSections.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/logfile/SectionTags.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/db/Statement.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"
#include "refdata/RefDatabases.h"
#include "rules/clsSharedData.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <array>
#include <optional>

namespace modFBPRls {
namespace {

namespace comperr = platform::comperr;
using platform::ComponentError;

// The generic is appended to this text. The type identification and the loop table size both raise
// it, each under its own error number.
const QString kNoVersionText = QStringLiteral("No information found in the database for VERSION = ");

// The TNS limit that tells a Canadian DSN site from a US one.
constexpr int16_t kCanadianTns = 32676;

// The VERSION row of a generic: the key is a number, so a generic that is a number is looked up as
// one; any other text is bound as it is and finds no row.
std::optional<std::vector<platform::db::Value>> VersionRow(LoadState &state, const QString &generic,
                                                           QStringView columns) {
    refdata::RefDbSession session(state.env, state.env.gsMainDbPath, platform::db::Access::ReadOnly);
    // Column names cannot be bound as parameters, so they are spliced into the statement, while
    // the generic is bound. Pass column lists as literals from the code, not text read from a log.
    // Only one step is taken, so if several rows match, the lowest rowid wins.
    platform::db::Statement st(session.database(),
                               QStringLiteral("SELECT ") + columns.toString() + QStringLiteral(" FROM VERSION WHERE VERSION = ? ORDER BY rowid"));
    const std::optional<double> number = vb::ParseNumber(generic);
    st.bindAll({number ? platform::db::Value(*number) : platform::db::Value(generic)});
    // A missing row is not an error here: each caller raises its own, with its own number and
    // text.
    if (!st.step())
        return std::nullopt;
    // Values keep the order of the requested columns, so callers index by position in their own
    // list: for "SYSTEM, CPU", element 0 is SYSTEM and element 1 is CPU.
    std::vector<platform::db::Value> row;
    for (int i = 0; i < st.columnCount(); ++i)
        row.push_back(st.column(i));
    return row;
}

// The packages the identification looks for in the package list.
enum Mark { P298, P299, P365, Slst, Atvn, Acdr, Slp, Supp, Cnumb, Cname, kMarks };

struct MarkText {
    const char16_t *number;    // " 298": a blank and the number anywhere in the line
    const char16_t *mnemonic;  // "SLST ": the mnemonic and a blank, or none
};

// Rows must stand in the order of Mark, because TestLine uses one index for both this table and
// the found flags. A mark added to the enum without a row here still compiles and leaves a null
// number text.
constexpr std::array<MarkText, kMarks> kMarkTexts{{{u" 298", nullptr},
                                                   {u" 299", nullptr},
                                                   {u" 365", nullptr},
                                                   {u" 96", u"SLST "},
                                                   {u" 68", u"ATVN "},
                                                   {u" 69", u"ACDR "},
                                                   {u" 106", u"SLP "},
                                                   {u" 131", u"SUPP "},
                                                   {u" 332", u"CNUMB "},
                                                   {u" 333", u"CNAME "}}};

using Marks = std::array<bool, kMarks>;

// Tests one upper-cased line for the marks not found yet.
void TestLine(const QString &upper, Marks &found) {
    // Flags are only ever set, so calling this line after line gathers the marks of the whole
    // list.
    for (int m = 0; m < kMarks; ++m) {
        if (found[m])
            continue;
        const MarkText &text = kMarkTexts[m];
        // The search is case-sensitive, hence the upper-cased line. Number and mnemonic back each
        // other up: "SLP 106" matches by " 106", while a line starting with "106 SLP " has no
        // blank before the number and matches by "SLP ".
        found[m] = upper.contains(QStringView(text.number)) ||
                   (text.mnemonic != nullptr && upper.contains(QStringView(text.mnemonic)));
    }
}

// Positions the file on the package list and scans it: at least one line, up to and including the
// line that ends the list or the line that holds package 365.
Marks ScanPackages(const QString &path, const analysis::SectionIndex *index, LogForm form, int32_t logFileKind) {
    vb::TextReader file = analysis::OpenPrepared(path, index);
    QString listEnd;
    if (form == LogForm::WorkingCopy) {
        const QString marker = analysis::MarkerLine(analysis::SectionTag::Pkg);
        if (!modTools::GotoSection(file, {marker}))
            throw ComponentError(comperr::kSystemType, marker + QStringLiteral(" not found - unable to get the list of Features"));
        listEnd = analysis::EndMarkerLine();
    } else {
        // A log of kind 0 is scanned from its first line. For other kinds, the lines up to and
        // including the first one with "PKG" or "BASIC" are consumed here, so the scan starts on
        // the line after it.
        if (logFileKind != 0) {
            while (!file.atEnd()) {
                const QString upper = vb::UCase(file.readLine());
                if (upper.contains(u"PKG") || upper.contains(u"BASIC"))
                    break;
            }
        }
        // Catches a heading that was not found, a heading on the last line and an empty file
        // alike, so the scan below has a line to read.
        if (file.atEnd())
            throw ComponentError(comperr::kSystemType, QStringLiteral("Package 0 (BASIC) not found"));
        listEnd = QStringLiteral("REQ");
    }
    Marks found{};
    // Each line is tested before the end of the list is checked, so marks on the closing line
    // still count. Stopping at package 365 loses nothing in an ascending list, as the other
    // packages looked for have lower numbers.
    do {
        const QString upper = vb::UCase(file.readLine());
        TestLine(upper, found);
        if (found[P365] || upper.contains(listEnd))
            break;
    } while (!file.atEnd());
    return found;
}

// A Yes/No question of the identification, titled with the application's title.
platform::MessageRequest Question(const QString &text, const LoadState &state) {
    platform::MessageRequest box;
    box.text = text;
    box.title = state.env.gsAppTitle;
    box.buttons = platform::Buttons::YesNo;
    box.icon = platform::Icon::Question;
    return box;
}

// The 298/299 question, with the Help button on its topic: true for Yes.
bool AskVanta89C(const QString &warning, const LoadState &state) {
    // The carriage return puts the question on a line below the warning. An answer other than Yes
    // counts as No.
    const platform::MessageRequest box = Question(warning + QStringLiteral("\rIs this system an Vanta 89C"), state);
    return platform::Prompter::instance().messageWithHelp(box, platform::HelpTopic{QString(), kPackages298299HelpContext}) ==
           platform::Answer::Yes;
}

// Packages 298 and 299 on an "89" type from release 21 on.
void TestPackages298299(const Marks &found, SystemTypeFindings &out, const LoadState &state) {
    // Package 299 alone means a C system, and 298 alone changes nothing. Only when both or neither
    // are present is the user asked.
    const bool has298 = found[P298];
    const bool has299 = found[P299];
    if (has298 && has299) {
        // With both present, cpPackage names the one at odds with the answer: 298 for a C system,
        // otherwise 299. With both missing it is the reverse, naming the one the answer calls for.
        if (AskVanta89C(QStringLiteral("Warning : Packages 298 and 299 conflict"), state)) {
            out.sysType += u'C';
            out.cpPackage = QStringLiteral("298");
        } else {
            out.cpPackage = QStringLiteral("299");
        }
        out.cpType = QStringLiteral("D");
    } else if (has299) {
        // cpType and cpPackage keep the values they came with, since there is no conflict to
        // record.
        out.sysType += u'C';
    } else if (!has298) {
        if (AskVanta89C(QStringLiteral("Warning : Packages 298 and 299 missing"), state)) {
            out.sysType += u'C';
            out.cpPackage = QStringLiteral("299");
        } else {
            out.cpPackage = QStringLiteral("298");
        }
        out.cpType = QStringLiteral("A");
    }
}

// The region "NA" and its release reference.
void MoveToNorthAmerica(RegionState &region) {
    region.gsRegion = QStringLiteral("NA");
    region.glFbpReleaseRef = 3;
}

// Sets type and text to the chosen line, or refuses with the text.
void TakeChoice(LoadState &state, int32_t mode, const ShowUserChoice &showChoice, const QString &first,
                const QString &second, const QString &refusal) {
    // The mode is set before the call because the callback receives nothing but the state; it is
    // expected to leave its answer in giUserChoice. The identity is written only after a valid
    // answer, so a refusal leaves the previous type in place.
    state.control.glUserChoiceMode = mode;
    showChoice(state);
    QString chosen;
    switch (state.control.giUserChoice) {
    case 0: chosen = first; break;
    case 1: chosen = second; break;
    default: throw ComponentError(comperr::kMaxLoops, refusal);
    }
    state.identity.gsSysType = chosen;
    state.identity.gsSysTypeText = chosen;
}

}  // namespace

// Starts from the type and CPU of the VERSION row, then lets the packages, generic and release
// refine them. The order matters: the SUPP flag is settled before the CALA test reads it, the DSN
// flag before the site location is derived from it, and the final type before the 298/299 test
// looks for "89" in it. Region and identity changes go straight into the state, so an error
// partway leaves those already made.
void IdentifySystemType(const QString &generic, SystemTypeFindings found, const QString &release, LogForm form,
                        bool askDsn, const QString &path, LoadState &state, const analysis::SectionIndex *index) {
    analysis::Reading(comperr::kSystemType, [&] {
        const std::optional<std::vector<platform::db::Value>> row = VersionRow(state, generic, u"SYSTEM, CPU");
        if (!row)
            throw ComponentError(comperr::kSystemType,
                                 kNoVersionText + generic + QStringLiteral("\rThe current system type may not be supported by Trelvane"));
        found.sysType = (*row)[0].toText();
        found.cpu = (*row)[1].toText();

        const Marks marks = ScanPackages(path, index, form, state.control.glLogFileKind);
        SiteIdentity &identity = state.identity;
        RegionState &region = state.region;

        // Set but not cleared here: a flag already true survives a list without the package.
        if (marks[Supp])
            identity.gbSUPP = true;
        if (region.gsRegion == u"CALA" && !identity.gbSUPP) {
            MoveToNorthAmerica(region);
            region.gsSiteLocation = QStringLiteral("US");
        }
        if (marks[P365] && found.sysType.contains(u"89"))
            found.pkg365 = true;

        // All three packages settle the matter without a question, one or two make the user
        // decide, and none leaves the flag as it was.
        if (askDsn) {
            const int dsnMarks = int(marks[Atvn]) + int(marks[Acdr]) + int(marks[Slp]);
            if (dsnMarks == 3) {
                identity.gbDSN = true;
            } else if (dsnMarks > 0) {
                const platform::MessageRequest box = Question(
                    QStringLiteral("Is this system running approved Defence Switched Network (DSN) equipped sofware"), state);
                if (platform::Prompter::instance().message(box) == platform::Answer::Yes)
                    identity.gbDSN = true;
            }
        }
        // Also reached when the flag was set before this call, even with askDsn false. Sites
        // already placed in Canada or the US keep their region and release reference.
        if (identity.gbDSN && region.gsSiteLocation != u"Canada" && region.gsSiteLocation != u"US") {
            MoveToNorthAmerica(region);
            // The TNS limit of the file's SLT matrix: Canadian DSN sites stand at their own value.
            clsSharedData shared;
            const int16_t tns = shared.ism_extractSLTEnabledNC(QStringLiteral("TNS"), path);
            region.gsSiteLocation = tns == kCanadianTns ? QStringLiteral("Canada") : QStringLiteral("US");
        }

        // These rules override the database type. For generic 14, release 18 gives "Vanta 34" and
        // 19 gives "Vanta 34E"; for generic 10 with SLST, 17 gives "ZT-4 ST" and 18 "ZT-4 STE".
        // Other generics keep the type of the VERSION row.
        const double genericValue = vb::Val(generic);
        const double releaseValue = vb::Val(release);
        if (genericValue == 14)
            found.sysType = releaseValue <= 18 ? QStringLiteral("Vanta 34") : QStringLiteral("Vanta 34E");
        else if (genericValue == 10 && marks[Slst])
            found.sysType = releaseValue <= 17 ? QStringLiteral("ZT-4 ST") : QStringLiteral("ZT-4 STE");
        else if (genericValue == 10)
            found.sysType = QStringLiteral("Vanta 43/43A");

        // The names set just above do not contain "89", so generics 10 and 14 never reach this
        // question. A cpType of "N/A" also rules it out.
        if (releaseValue >= 21 && found.cpType != u"N/A" && found.sysType.contains(u"89"))
            TestPackages298299(marks, found, state);

        if (marks[Cnumb] || marks[Cname])
            identity.gbCallerName = true;
    });
}

void IdentifySystemType(LoadState &state, LogForm form, const QString &path, const analysis::SectionIndex *index) {
    SiteIdentity &id = state.identity;
    // Passes askDsn as false, so the user is not asked about DSN and the packages do not set the
    // flag; a flag already set still steers the region.
    IdentifySystemType(id.gsGeneric, {id.gsSysType, id.gsCPU, id.gbPkg365, id.gsCPType, id.gsCPPackage},
                       id.gsReleaseMajor, form, false, path, state, index);
}

// Stores the loop limit first, then settles the system type for generics 11, 12 and 13, which each
// cover two systems. Generic 11 reads the limit just stored, so the two steps cannot be swapped.
// The limit stays stored even if the user's choice is then refused.
void GetMaxLoops(LoadState &state, int16_t generic, const ShowUserChoice &showChoice) {
    analysis::Reading(comperr::kMaxLoops, [&] {
        const QString key = vb::CStr(generic);
        {
            const std::optional<std::vector<platform::db::Value>> row = VersionRow(state, key, u"MAXLOOPS");
            if (!row)
                throw ComponentError(comperr::kMaxLoops, kNoVersionText + key);
            const platform::db::Value &maxLoops = (*row)[0];
            // Null is refused before the text comparison, as the runtime would do, rather than
            // being taken for a number.
            if (maxLoops.isNull())
                throw platform::VbError(platform::vberr::kInvalidUseOfNull);
            // "X" in the column leaves the current limit untouched.
            if (maxLoops.toText() != u"X")
                state.census.giMaxLoops = vb::CInt(maxLoops.toDouble());
        }
        const QString notSaved = QStringLiteral("Trelvane can not save this file unless \ra System Type is selected");
        switch (generic) {
        case 12:
            TakeChoice(state, 3, showChoice, QStringLiteral("Vanta 78"), QStringLiteral("ZT-4 XT"),
                       QStringLiteral("The current system type must be selected before the file can be saved"));
            break;
        case 13: TakeChoice(state, 4, showChoice, QStringLiteral("Vanta 56"), QStringLiteral("ZT-4 RT"), notSaved); break;
        case 11:
            // A limit of 16 loops identifies the system without asking; any other value brings up
            // the choice.
            if (state.census.giMaxLoops == 16) {
                state.identity.gsSysType = QStringLiteral("Vanta 56");
                state.identity.gsSysTypeText = QStringLiteral("Vanta 56");
            } else {
                TakeChoice(state, 2, showChoice, QStringLiteral("Vanta 67"), QStringLiteral("ZT-4 NT"), notSaved);
            }
            break;
        default: break;
        }
    });
}

// The first matching test wins, and release and memory are alternatives within a test. Release 22
// with 32/8 memory gives KXPM97AA, while release 23 with the same memory gives KXPM37AA. Releases
// from 25 on stop at KXHM76AA at the latest, so the 64/16 and 48/16 tests only matter for lower
// releases. With cinvNoCpu an unknown configuration adds a warning and leaves daughterBoard as it
// was; otherwise it is an error.
void GetDaughterBoard(const tMemCfg &memCfg, QString &daughterBoard, const QString &release, const QString &sysType,
                      bool cinvNoCpu, LoadContext &context) {
    analysis::Reading(comperr::kDaughterBoard, [&] {
        const double r = vb::Val(release);
        const int main = memCfg.MemSize;
        const int flash = memCfg.MemSize2;
        if (!sysType.contains(u"34C"))
            daughterBoard = QStringLiteral("N/A");
        else if (r == 22 || (main == 24 && flash == 8))
            daughterBoard = QStringLiteral("KXPM97AA");
        else if (r == 24 || (main == 32 && flash == 8))
            daughterBoard = QStringLiteral("KXPM37AA");
        else if (r >= 25 || (main == 32 && flash == 16))
            daughterBoard = QStringLiteral("KXHM76AA");
        else if (main == 64 && flash == 16)
            daughterBoard = QStringLiteral("KXHM98BA");
        else if (main == 48 && flash == 16)
            daughterBoard = QStringLiteral("KXHM98CA");
        else if (cinvNoCpu)
            context.addError(QStringLiteral("WARNING: Daughter board can not be determined"));
        else
            throw ComponentError(comperr::kDaughterBoard,
                                 QStringLiteral("Unrecognized Memory configuration - Unable to identify Daughter Board"));
    });
}

// Derives the CPU type from the card code, but only while the type is still "N/A"; a known type
// leaves miniSystem untouched as well. An unrecognized code raises an error with nothing changed.
void CheckCPUCode(tMemCfg &memCfg, bool &miniSystem, const std::vector<tSmallSlot> &smallSlots) {
    analysis::Reading(comperr::kCpuCode, [&] {
        if (memCfg.CpuType != u"N/A")
            return;
        if (memCfg.CpuCode == u"KXPM50") {
            miniSystem = true;
            memCfg.CpuType = QStringLiteral("MSC");
        } else if (memCfg.CpuCode == u"KXPM94") {
            memCfg.CpuType = QStringLiteral("SSC");
            // Indexing a vector does not check its bounds, so a list of fewer than five slots is
            // turned into the runtime's subscript error here. CpuType is already "SSC" by then.
            if (smallSlots.size() <= 4)
                throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
            // Only the first six characters count, so a code with a suffix after "KXPM72" matches
            // too. Any other card in this slot sets miniSystem to false.
            miniSystem = smallSlots[4].CardCode.left(6) == u"KXPM72";
        } else {
            throw ComponentError(comperr::kCpuCode, QStringLiteral("CPU Code detected is not recognized"));
        }
    });
}

}  // namespace modFBPRls
