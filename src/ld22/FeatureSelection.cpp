// Selecting features by number: the entry check, the change log and the Add Features rows.
#include "ld22/FeatureSelection.h"

#include "ld22/PackageGrid.h"
#include "platform/Errors.h"
#include "platform/Version.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <algorithm>

namespace ld22 {

namespace {

// Removes the lines of the feature that begin with sign; true when one was removed.
bool removeLines(QStringList &changes, const QString &digits, QChar sign) {
    // The sizes before and after are compared because erase does not tell whether anything went,
    // and logChange needs that answer to choose between cancelling and appending.
    const qsizetype before = changes.size();
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                                 [&](const QString &line) { return line.startsWith(sign) && line.contains(digits); }),
                  changes.end());
    return changes.size() != before;
}

// A change that reverses a logged one deletes that line instead of adding its own. With "- 005" in
// the log, selecting 005 leaves no line for it; with no such line, "+ 005" is appended. Lines of
// the same sign are not looked for here: RunSelection turns away a row already in the asked state
// before the log is reached.
void logChange(QStringList &changes, const QString &digits, QChar sign, QChar opposite) {
    if (!removeLines(changes, digits, opposite))
        changes.append(QString(sign) + u' ' + digits);
    // Plain text order is enough: "+" sorts before "-", and the zero-padded digits put 005 before
    // 010 within each sign.
    SortChanges(changes);
}

// Gives exactly width characters whatever the length of the text, so that the mark appended after
// it lands in a fixed column.
QString padOrCut(const QString &text, int width) { return text.size() >= width ? text.left(width) : text.leftJustified(width); }

}  // namespace

FeatureEntry CheckFeatureEntry(const QString &text, const QStringList &mnemonics) {
    FeatureEntry entry;
    if (text.isEmpty() || !vb::IsNumeric(text))
        return entry;
    entry.number = vb::CInt(text);
    // The bound is checked before mnemonics.at(), which must not be called with an index outside
    // the list. The throw ends in RunSelection's catch and becomes the dialog's failure message.
    if (entry.number < 0 || entry.number >= mnemonics.size())
        throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
    entry.digits = vb::Format(entry.number, u"000");
    entry.kind = mnemonics.at(entry.number).isEmpty() ? FeatureEntry::NotOnRelease : FeatureEntry::Valid;
    return entry;
}

void LogSelected(QStringList &changes, const QString &digits) { logChange(changes, digits, u'+', u'-'); }
void LogDeselected(QStringList &changes, const QString &digits) { logChange(changes, digits, u'-', u'+'); }

void SortChanges(QStringList &changes) { std::sort(changes.begin(), changes.end()); }

QStringList TrimmedChanges(const QStringList &lines) {
    QStringList result;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            result.append(line.trimmed());
    return result;
}

// An empty digits text would match the first row, so callers pass the three-digit form.
int RowOf(const QStringList &rows, const QString &digits) {
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).startsWith(digits))
            return i;
    return -1;
}

// All the checks come before act, so a refused entry changes neither rows nor log. The messages
// are returned, not shown, which leaves the display to the caller.
SelectionMessage RunSelection(QString &entry, const QStringList &mnemonics, const QString &release,
                              const QStringList &rows, bool (*isSelected)(const QString &), bool selecting,
                              const std::function<void(int, const FeatureEntry &)> &act, const QString &failureText) {
    // The destructor empties the caller's entry on every way out, including an exception that the
    // catch below does not take.
    struct Emptied {
        QString &entry;
        ~Emptied() { entry.clear(); }
    } emptied{entry};
    try {
        const FeatureEntry checked = CheckFeatureEntry(entry, mnemonics);
        if (checked.kind == FeatureEntry::Invalid)
            return InvalidEntryMessage();
        if (checked.kind == FeatureEntry::NotOnRelease)
            return NotOnReleaseMessage(release);
        entry = checked.digits;
        const int i = RowOf(rows, checked.digits);
        // The mnemonic exists but the rows hold no line for it, so the lists disagree; this is
        // reported as a failure, not as a wrong entry.
        if (i < 0)
            throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
        // One comparison serves both directions: a marked row when selecting, or an unmarked row
        // when deselecting, has nothing to change.
        if (isSelected(rows.at(i)) == selecting)
            return selecting ? AlreadySelectedMessage() : NotSelectedMessage();
        act(i, checked);
        // The empty text makes shown() false, so a successful change gives no message.
        return {};
    } catch (const platform::Error &) {
        return {platform::AppName() + QStringLiteral(" has encountered a problem while\r") + failureText,
                platform::Icon::Exclamation, true};
    }
}

SelectionMessage InvalidEntryMessage() {
    return {QStringLiteral("The value entered for the\rFeature number is invalid.\r\rA valid Feature number : 005"),
            platform::Icon::Exclamation};
}
SelectionMessage NotOnReleaseMessage(const QString &release) {
    return {QStringLiteral("The value entered for the Feature number\ris invalid - not available on release ") + release,
            platform::Icon::Exclamation};
}
SelectionMessage AlreadySelectedMessage() {
    return {QStringLiteral("This Feature is already selected in the list."), platform::Icon::Information};
}
SelectionMessage NotSelectedMessage() {
    return {QStringLiteral("This Feature was not selected in the list."), platform::Icon::Information};
}

// The first part is fixed at 11 characters (3 digits, 3 blanks, 5 of the mnemonic) and both
// endings are 3 long, so the mark is at index 13, where isSelectedRow reads it. Feature 5 with
// "ABCDEFG", selected, gives "005   ABCDE  Y".
QString AddFeaturesRow(int number, const QString &mnemonic, bool selected) {
    return padOrCut(vb::Format(number, u"000") + QStringLiteral("   ") + mnemonic, 11) +
           (selected ? QStringLiteral("  Y") : QStringLiteral("   "));
}

// The grid is kept by reference and must outlive this object; the mnemonics are copied.
AddFeatures::AddFeatures(PackageGrid &grid, const QStringList &mnemonics, const QStringList &ld22Changes, QString release)
    : grid_(grid), mnemonics_(mnemonics), release_(std::move(release)) {
    // Hidden while the rows are read, and shown again whatever happens.
    struct Hidden {
        PackageGrid &grid;
        explicit Hidden(PackageGrid &g) : grid(g) { grid.setVisible(false); }
        ~Hidden() { grid.setVisible(true); }
    } hidden(grid_);
    // n is both the mnemonic's index and the grid's cell number. Features without a mnemonic get
    // no row, so a row's index is not its feature number and has to be found through RowOf.
    for (int n = 0; n < mnemonics_.size(); ++n)
        if (!mnemonics_.at(n).isEmpty())
            rows_.append(AddFeaturesRow(n, mnemonics_.at(n), grid_.isMarked(n)));
    changes_ = TrimmedChanges(ld22Changes);
}

SelectionMessage AddFeatures::select(QString &entry) { return change(entry, true); }
SelectionMessage AddFeatures::deselect(QString &entry) { return change(entry, false); }

// A row index outside the list does nothing and leaves the entry as it was.
SelectionMessage AddFeatures::toggleRow(int i, QString &entry) {
    if (i < 0 || i >= rows_.size())
        return {};
    // The row's number goes through the same path as a typed one, so change finds the row again by
    // its digits.
    entry = rows_.at(i).left(3);
    return change(entry, !isSelectedRow(rows_.at(i)));
}

// Grid cell, row text and change log are altered together in act; a new effect of a selection
// belongs there so the three stay in step.
SelectionMessage AddFeatures::change(QString &entry, bool selecting) {
    const auto act = [&](int i, const FeatureEntry &checked) {
        grid_.setState(checked.number, selecting ? CellState::Marked : CellState::Available);
        // Only the character at index 13 is replaced; the first 13 are kept, padded if the row is
        // shorter.
        rows_[i] = rows_.at(i).left(13).leftJustified(13) + (selecting ? u'Y' : u' ');
        if (selecting)
            LogSelected(changes_, checked.digits);
        else
            LogDeselected(changes_, checked.digits);
    };
    // act writes to rows_ while RunSelection holds it by reference; this works because
    // RunSelection does not read the rows after calling act.
    return RunSelection(entry, mnemonics_, release_, rows_, &AddFeatures::isSelectedRow, selecting, act,
                        selecting ? QStringLiteral("trying to add this Feature to the list.\r\rCheck to ensure Feature is valid.")
                                  : QStringLiteral("trying to remove this Feature to the list.\r\rCheck to ensure Features number is valid."));
}

}  // namespace ld22
