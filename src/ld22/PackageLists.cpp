// The package list readers of the LD22 route and the marking routines of the package grid.
#include "ld22/PackageLists.h"

#include "analysis/Repackaging.h"
#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/TextFile.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

namespace {

using platform::ComponentError;
namespace comperr = platform::comperr;

using vb::IsDigit;

// The digits at the end of a trimmed line, read backwards while they are digits and not the
// line's first character; 0 when there are none. Above 32767, overflow (6).
int16_t TrailingNumber(const QString &line) {
    // Stopping at index 1 means "122" gives 22 while "OPTF   1" gives 1; an empty line skips the
    // loop and gives 0.
    qsizetype from = line.size();
    while (from > 1 && IsDigit(line[from - 1]))
        --from;
    const QString digits = line.mid(from);
    return digits.isEmpty() ? int16_t{0} : vb::CInt(digits);
}

// The lines both line readers pass over, restarting the order check.
bool IsSkipped(const QString &trimmed) {
    if (trimmed.isEmpty() || trimmed.contains(u"ZZZZZ") || trimmed.contains(u"REQ"))
        return true;
    // "PAGE" and "PAGE 2" are skipped, but a name going on with N, such as "PAGEN", is kept; the
    // size test guards the read of index 4.
    return trimmed.startsWith(u"PAGE") && (trimmed.size() < 5 || trimmed[4] != u'N');
}

void ShowWarning(const LoadState &state, const QString &text) {
    platform::Prompter::instance().message(text, platform::Buttons::OK, platform::Icon::Exclamation,
                                           state.env.gsAppTitle);
}

// Marking comes first, so a number outside the grid raises before it can enter gaPackages. A
// repeated number leaves the cell as it is but is appended again.
void Accept(int16_t number, LoadState &state, ld22::PackageGrid &grid) {
    grid.mark(number);
    state.features.gaPackages.push_back(number);
}

// Whether a number list of the release names n, when it has any number beyond its element 0: at
// positions 0 to last - 1, the membership test of the repackaging.
bool Lists(const std::vector<int16_t> &list, int16_t n) {
    return list.size() > 1 && modRePackaging::IsListed(list, n);
}

}  // namespace

namespace TLMAIN {

// Matches a line to a mnemonic, whose index in the table is the package number. The result is the
// next call's last: the accepted number, 0 after a skipped line so that the order starts afresh,
// or last unchanged after a reported line.
int16_t LoadLd22Features(const QString &line, int16_t last, LoadState &state, ld22::PackageGrid &grid,
                         LoadContext &context) {
    QString cleaned = line;
    // Other characters become spaces rather than vanish, so "*PK25," trims to "PK25" but "PK-25"
    // turns into "PK 25" and must match in that form.
    for (QChar &c : cleaned)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || IsDigit(c) || c == u' ' || c == u'_'))
            c = u' ';
    const QString trimmed = cleaned.trimmed();
    if (IsSkipped(trimmed) || trimmed == u"UMG" || trimmed == u"UST" || trimmed == u"COM DT" ||
        trimmed == u"COMDT" || trimmed == u"RVQ")
        return 0;

    try {
        const QStringList &mnemonics = state.ld22.gaFeatureMne;
        const qsizetype found = mnemonics.indexOf(trimmed);
        if (found >= 0) {
            const auto number = static_cast<int16_t>(found);
            // Equal numbers pass. With last at 30, a name found at 26 gets the order warning and
            // then falls through to the report below as well, leaving last at 30.
            if (number >= last) {
                Accept(number, state, grid);
                return number;
            }
            ShowWarning(state, QStringLiteral("Feature Order appears incorrect - Check LD22 file"));
        }
    } catch (const platform::Error &) {
        // reported below, as a line that is not recognised
    }
    context.addError(trimmed);
    state.errors.gsMsgText = QStringLiteral("There is a problem with this 'Load22' file. \n"
                                            "Check to ensure releases are compatible.\n\nLine : '") +
                             trimmed + QStringLiteral("' is not recognised");
    ShowWarning(state, state.errors.gsMsgText);
    return last;
}

// Goes by the number at the end of the line and never compares the name before it with the table.
// Returns the next last in the same way as LoadLd22Features.
int16_t LoadLd22FeatureList(const QString &line, int16_t last, LoadState &state, ld22::PackageGrid &grid,
                            LoadContext &context) {
    const QString trimmed = line.trimmed();
    if (IsSkipped(trimmed))
        return 0;
    try {
        // "COM DT" carries no number of its own, so a text ending in 122 stands in for it.
        const int16_t n = TrailingNumber(trimmed == u"COM DT" ? QStringLiteral("COMDT  122") : trimmed);
        const QStringList &mnemonics = state.ld22.gaFeatureMne;
        if (n >= last) {
            // The range test must come before mnemonics is indexed, since the number is taken
            // straight from the file.
            const bool inRange = n >= 0 && n < mnemonics.size();
            if (inRange && !mnemonics[n].isEmpty()) {
                Accept(n, state, grid);
                return n;
            }
            // A number without a mnemonic that the release names as an exception or option is
            // passed over silently: not marked, not reported, and the order check restarts.
            if (inRange && (Lists(state.features.gaRlsExceptPkgs, n) || Lists(state.features.gaRlsOptionPkgs, n)))
                return 0;
        }
    } catch (const platform::Error &) {
        // reported below
    }
    // Numbers below last end up here too. Unlike the mnemonic reader, this one records the line
    // without showing a box.
    context.addError(QStringLiteral("WARNING: Feature not recognized ") + trimmed);
    return last;
}

}  // namespace TLMAIN

namespace ModNonFBP {

// Needs gaFeatureMne filled and the grid laid out beforehand, as the readers look names up in the
// one and mark cells in the other. Marks already on the grid are not cleared here.
void LoadPackageList(const QString &path, LoadState &state, ld22::PackageGrid &grid, LoadContext &context) {
    platform::RaisingAs(comperr::kPackageList, {}, [&] {
        vb::TextReader file(path);
        // Drops the numbers of an earlier load and leaves a single 0 as element 0, so accepted
        // packages start at index 1.
        state.features.gaPackages.assign(1, 0);
        state.ld22.gsLD22FilePath = path;
        const QString invalidEnd = QStringLiteral("Invalid line at the end of the list");

        QString line;
        bool found = false;
        while (!found && !file.atEnd()) {
            line = file.readLine().trimmed();
            found = line.startsWith(u"OPTF");
        }
        if (!found)
            throw ComponentError(comperr::kPackageList, invalidEnd);

        // "OPTF   1" (an LD22 file) announces number lines; "OPTF" alone mnemonic lines.
        const bool numbered = TrailingNumber(line) == 1;
        int16_t last = 0;
        const auto ends = [](const QString &l) { return l.contains(u"REQ") || l.contains(u"ZZZZZ"); };
        // The OPTF line is still in line, so it is the first one handed to the chosen reader; in a
        // numbered list "OPTF   1" is thereby read as package 1.
        while (!file.atEnd() && !ends(line)) {
            last = numbered ? TLMAIN::LoadLd22FeatureList(line, last, state, grid, context)
                            : TLMAIN::LoadLd22Features(line, last, state, grid, context);
            line = file.readLine().trimmed();
        }
        // The last line read leaves the loop without reaching a reader, so it has to be an end
        // marker. A list cut off after "PK25" raises here, with the packages accepted so far still
        // marked and stored.
        if (!ends(line))
            throw ComponentError(comperr::kPackageList, invalidEnd);
    });
}

// Marking does not require the Available state, so cells 0 and 1 become marked even when the
// release has no name for them.
void MarkBasePackages(ld22::PackageGrid &grid) {
    platform::RaisingAs(comperr::kMarkBasePackages, {}, [&] {
        if (grid.rows() > 0 && grid.cols() > 0) {
            grid.mark(0);
            grid.mark(1);
        }
    });
}

void MarkPackage(ld22::PackageGrid &grid, const QString &number, const QString &action) {
    platform::RaisingAs(comperr::kMarkPackage, {}, [&] {
        // An empty action returns before the number is converted, so the number is not checked in
        // that case; an action other than A or D has its number checked but changes nothing.
        if (grid.rows() == 0 || grid.cols() == 0 || action.isEmpty())
            return;
        const int16_t n = vb::CInt(number);
        grid.text(n);  // the current cell: outside the grid, subscript out of range
        if (action == u"A")
            grid.mark(n);
        else if (action == u"D")
            grid.setState(n, ld22::CellState::Available);
    });
}

// Only count is reset; the cell numbers are added to whatever sum holds on entry. With sum at 0
// and cells 0, 1 and 26 marked, the results are count 3 and sum 27.
void CountMarkedPackages(ld22::PackageGrid &grid, int32_t &sum, int16_t &count) {
    platform::RaisingAs(comperr::kCountMarkedPackages, {}, [&] {
        const ld22::PackageGrid::Batch batch(grid);
        count = 0;
        // The grid stays hidden on return, so showing it again is left to the caller.
        grid.setVisible(false);
        // Package 0 is marked before the walk and so is always counted; a grid without cells
        // raises subscript out of range here.
        grid.mark(0);
        for (int16_t row = 0; row < grid.rows(); ++row)
            for (int16_t column = 0; column < grid.cols(); ++column) {
                const int16_t n = TLMAIN::GridCellIndex(column, row, grid);
                if (grid.isMarked(n)) {
                    ++count;
                    sum += n;
                }
            }
    });
}

}  // namespace ModNonFBP
