// The errors file beside each loaded LOG file, and the two writers that hand the load's error and
// warning texts (gcolLoadErrors) on to it.
//
// The file is ANSI text with CR LF line ends, only ever appended to. It holds blocks: a header line
//     dd/mm/yyyy hh:mm<TAB>*** <operation> ***
// (with the user's regional date and time separators) followed by one line per text, unchanged.
// Its name is the LOG file's path with the extension of the file name replaced by ".err", or with
// ".err" added when the file name has no extension: /logs/site1.log -> /logs/site1.err,
// /logs/site1 -> /logs/site1.err.
//
// modTools::ErrorsSummary serves the FBP load: it appends, sets the two error flags, empties the
// list and asks whether to proceed (or stops on a critical error). ModNonFBP::WriteErrorsFile
// serves the LD22 load and the upgrade screen: it appends a new block after at most two warning
// boxes and leaves the list as it is. All boxes go through platform::Prompter.
#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

struct LoadState;

namespace analysis {

// Answers of modTools::ErrorsSummary (the message-box answer numbers).
inline constexpr int16_t kErrorsProceed = 6;   // Yes, or nothing to report
inline constexpr int16_t kErrorsStop = 7;      // the user answered No
inline constexpr int16_t kErrorsCritical = 2;  // an "ERROR" text was found
// The help topic of the critical errors box.
inline constexpr int kErrorsSummaryHelpContext = 100;

// The errors file of a LOG file (see above); empty when the path names no file (empty, or a folder).
QString ErrorsFilePath(const QString &logPath);

// The header line of a block, without its line end. The separators default to the user's regional
// ones (RegionalDateSeparator / RegionalTimeSeparator).
QString ErrorsFileHeader(const QDateTime &when, QStringView operation);
QString ErrorsFileHeader(const QDateTime &when, QStringView operation, QChar dateSeparator, QChar timeSeparator);
QChar RegionalDateSeparator();
QChar RegionalTimeSeparator();

// Sets state.errors.gsErrFileName from the LOG path when it is still empty (the first writer of a load
// names the file). Throws platform::VbError when the path names no file.
void KeepErrorsFilePath(LoadState &state, const QString &logPath);

// Appends the header (when not empty) and the lines to the errors file, creating it when missing,
// as ANSI text with CR LF line ends. The block goes out in one write and is flushed; a failure
// throws platform::VbError (75, "Path/File access error" family) naming the file and the cause.
void AppendToErrorsFile(const QString &errPath, const QString &header, const QStringList &lines);

}  // namespace analysis

namespace modTools {

// The FBP load's errors summary: returns kErrorsProceed at once for an empty list (both flags
// cleared); otherwise appends the texts to the errors file (a header only when neither flag is set
// on entry, so a second call continues the block), sets the critical flag at the first text that
// holds "ERROR" in any case and the warning flag when a "WARNING" text comes before it, empties the
// list, and either shows the critical box (kErrorsCritical) or asks whether to proceed
// (kErrorsProceed / kErrorsStop). The errors file's path is kept in state.errors.gsErrFileName for the rest
// of the load. Any failure throws ComponentError 211 with the cause's description; the flags and
// the list are then as they were on entry.
int16_t ErrorsSummary(LoadState &state, const QString &logPath, bool &warningFlag, bool &criticalFlag,
                      QStringList &texts);
// The text of the Errors Summary box: every text of the list, then the critical box's lines (for
// the version) or the question whether to proceed.
QString ErrorsSummaryText(const QStringList &texts, bool critical, const QString &version);

}  // namespace modTools

namespace ModNonFBP {

// The LD22 load's and the upgrade screen's errors file: for a non-empty list, shows the "features
// not recognized" and "ISM information is missing" warnings when a text calls for them, then
// appends a new block (header and texts). The list is left unchanged. Any failure throws
// ComponentError 273 with the cause's description.
void WriteErrorsFile(LoadState &state, const QString &logPath, const QStringList &texts);

}  // namespace ModNonFBP
