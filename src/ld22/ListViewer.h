// What the list viewer of the LD22 screen lists, by the caption its caller gives it:
//
//   caption                          mode             help   lines
//   "<file name>  Error Listing"     ErrorListing     543    the load's errors and warnings
//   "Generic Systems"                GenericSystems   542    the VERSION table: "21   |   VNT71          |   CP4"
//   "" (empty)                       File             541    a file the user picks, each line trimmed
//   anything else                    None             0      nothing added
#pragma once

#include "state/Array2D.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace ld22 {

enum class ViewMode { None, ErrorListing, GenericSystems, File };

ViewMode ViewModeOf(const QString &caption);
int HelpContextOf(ViewMode mode);

// One line per row of the VERSION table: VERSION padded to 5, "|   ", SYSTEM padded to 15,
// "|   ", CPU (columns 0, 1 and 3); a value at or beyond its width is not padded.
QStringList GenericSystemLines(const state::Array2D<QVariant> &versionTable);

// The lines of a file, each trimmed. Throws the reader's VbError when it cannot be read.
QStringList ListedFileLines(const QString &path);

// The caption after a file was shown: "View " and the path as it is.
QString FileCaption(const QString &path);

}  // namespace ld22
