// What the list viewer lists.
#include "ld22/ListViewer.h"

#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"

namespace ld22 {

// Turns a caption into a view mode, a mode into its help number, and a version table or a text
// file into display lines. The functions keep no state between calls, so a caller picks the mode
// first and then asks for the lines that suit it.
ViewMode ViewModeOf(const QString &caption) {
    if (caption.contains(QStringLiteral("Error Listing")))
        return ViewMode::ErrorListing;
    if (caption == u"Generic Systems")
        return ViewMode::GenericSystems;
    if (caption.isEmpty())
        return ViewMode::File;
    return ViewMode::None;
}

int HelpContextOf(ViewMode mode) {
    switch (mode) {
    case ViewMode::File: return 541;
    case ViewMode::GenericSystems: return 542;
    case ViewMode::ErrorListing: return 543;
    case ViewMode::None: break;
    }
    return 0;
}

QStringList GenericSystemLines(const state::Array2D<QVariant> &versionTable) {
    QStringList lines;
    // An empty table returns here, before its bounds are asked for.
    if (versionTable.isEmpty())
        return lines;
    const int last = versionTable.ubound(1);
    // Column 3 may be missing; the row is then still listed, with both separators and nothing
    // after the second.
    const bool hasCpu = versionTable.ubound(2) >= 3;
    for (int row = 0; row <= last; ++row) {
        const QString cpu = hasCpu ? versionTable(row, 3).toString() : QString();
        lines << versionTable(row, 0).toString().leftJustified(5) + QStringLiteral("|   ") +
                     versionTable(row, 1).toString().leftJustified(15) + QStringLiteral("|   ") + cpu;
    }
    return lines;
}

QStringList ListedFileLines(const QString &path) {
    vb::TextReader reader(path);
    QStringList lines;
    while (!reader.atEnd())
        lines << vb::Trim(reader.readLine());
    return lines;
}

QString FileCaption(const QString &path) { return QStringLiteral("View ") + path; }

}  // namespace ld22
