// Selecting and deselecting features by number, shared by the Add Features dialog and the capacity
// check: the check of the number typed in, the log of changes ("+ NNN" selected, "- NNN"
// deselected, one line a feature, sorted; a change that reverses a logged one deletes that line),
// the messages, and the Add Features dialog's own rows (14 characters, the mark in column 14).
#pragma once

#include "platform/Prompter.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ld22 {

class PackageGrid;

// What the entry box holds, checked against the release's mnemonics.
struct FeatureEntry {
    enum Kind { Invalid, NotOnRelease, Valid } kind = Invalid;
    int number = 0;
    QString digits;   // the number formatted "000"
};
// Empty or not numeric: Invalid; a number whose mnemonic is empty: NotOnRelease. A number outside
// the mnemonic table raises subscript out of range (9), which the dialogs report as a failure.
FeatureEntry CheckFeatureEntry(const QString &text, const QStringList &mnemonics);

// The change log, kept in ascending text order.
void LogSelected(QStringList &changes, const QString &digits);
void LogDeselected(QStringList &changes, const QString &digits);
void SortChanges(QStringList &changes);
// The non-blank lines, trimmed, in their order.
QStringList TrimmedChanges(const QStringList &lines);

// A message for the user: text, icon; Failure marks the dialogs' failure messages.
struct SelectionMessage {
    QString text;
    platform::Icon icon = platform::Icon::None;
    bool failure = false;
    bool shown() const { return !text.isEmpty(); }
};
SelectionMessage InvalidEntryMessage();
SelectionMessage NotOnReleaseMessage(const QString &release);
SelectionMessage AlreadySelectedMessage();
SelectionMessage NotSelectedMessage();

// The index of the first row that begins with the digits, or -1.
int RowOf(const QStringList &rows, const QString &digits);

// A selection or deselection by number, as both dialogs run it: the entry checked, rewritten as
// "000" and emptied at the end whatever happens; the row of the number found; a row already in the
// asked state gives its message; otherwise act(row, entry) makes the change. Any failure gives
// the failure message of the dialog (failureText after the common first line).
SelectionMessage RunSelection(QString &entry, const QStringList &mnemonics, const QString &release,
                              const QStringList &rows, bool (*isSelected)(const QString &), bool selecting,
                              const std::function<void(int, const FeatureEntry &)> &act, const QString &failureText);

// The Add Features dialog: rows from the grid and the change log, and each selection made at once
// in the grid.
class AddFeatures {
public:
    // Builds the rows of every feature with a mnemonic (the grid hidden meanwhile) and takes the
    // LD22 screen's change list, trimmed.
    AddFeatures(PackageGrid &grid, const QStringList &mnemonics, const QStringList &ld22Changes, QString release);

    const QStringList &rows() const { return rows_; }
    const QStringList &changes() const { return changes_; }
    // The index of the first row that begins with the digits, or -1.
    int rowOf(const QString &digits) const { return RowOf(rows_, digits); }
    static bool isSelectedRow(const QString &row) { return row.size() >= 14 && row.at(13) == u'Y'; }

    // Select or deselect the feature typed in. entry becomes the number's "000" form while the
    // operation runs and is emptied afterwards (also after a failure).
    SelectionMessage select(QString &entry);
    SelectionMessage deselect(QString &entry);
    // A double-click on row i: the entry takes the row's number, then the row toggles.
    SelectionMessage toggleRow(int i, QString &entry);

    // What the LD22 screen's change list becomes when the dialog closes.
    QStringList closingChanges() const { return TrimmedChanges(changes_); }

private:
    SelectionMessage change(QString &entry, bool selecting);

    PackageGrid &grid_;
    QStringList mnemonics_;
    QString release_;
    QStringList rows_;
    QStringList changes_;
};

// The 14-character row of a feature: number, three blanks, five characters of the mnemonic, two
// blanks and the mark.
QString AddFeaturesRow(int number, const QString &mnemonic, bool selected);

}  // namespace ld22
