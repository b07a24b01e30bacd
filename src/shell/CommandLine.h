// The program's command line: split into words, checked, and applied at the end of the start-up.
//
// Two uses are accepted:
//   /l FILE                                   load FILE as soon as the main window shows
//   /x COMPORT [RATE [DATABIT PARITY STOPBIT]] store the serial settings (section "Properties")
//                                             and open the PBX connection window at start-up
//   /dvpt                                     accepted, no effect
// The switches are matched exactly, case as written. On Linux a path starts with "/" too, so a
// word that starts with "/" is a switch only when it is one of these three; blanks and TABs
// separate words, except after /l, where they belong to the file name up to a separator that is
// followed by one of the switches ("/l /home/me/site one.log /x 2" gives the file
// "/home/me/site one.log").
//
// The word list keeps the runtime's layout: element 0 is empty and the words are 1 to n; an empty
// command line gives the single element 0 holding the marker "NOARGUMENT".
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

struct LoadState;

namespace modTools {

// The program's name as it is started (its file name), "trelvane" when it cannot be known.
QString ProgramName();
// The two valid forms, each followed by lineEnd: "trelvane [/l Filename]" and
// "trelvane [/x COMPORT] [RATE] [DATABIT PARITY STOPBIT]".
QString UsageLines(QChar lineEnd);
// The arguments ask for the usage only: "--help", "-h" or "/?" alone.
bool AsksForUsage(const QStringList &arguments);

// At most this many words are taken from a command line.
inline constexpr int kMaxCommandLineWords = 20;
// Element 0 of a word list that holds nothing to apply.
QString NoArgumentMarker();

// The command line text of the program: its arguments (without the program name) joined with
// single blanks.
QString CommandLineText(const QStringList &arguments);

// True for "/l", "/x" and "/dvpt", exactly.
bool IsCommandLineSwitch(QStringView word);

// Splits the command line text into the word list: each pair of blanks becomes one blank (one
// pass, pairs not overlapping), the text is trimmed of blanks, and words are cut as described
// above. Words after the maxWords-th are ignored.
QStringList SplitCommandLine(const QString &commandLine, int maxWords = kMaxCommandLineWords);

// Checks the word list. True when it is valid or holds the marker. On the first fault it shows the
// "Command Line Error:" box (critical icon, title gsAppTitle) with the fault and the valid forms,
// puts the marker into element 0 and returns false. A PARITY word is lower-cased in the list. The
// file after /l must name an existing file, taken literally (no wildcard matching).
bool ValidateCommandLine(const LoadState &state, QStringList &words);

// The file a command line names after /l (the last one when there are several), as an absolute
// path from the current folder; empty when it names none. Nothing is checked or shown: a second
// start hands this to the running program, which says what it does with it.
QString CommandLineFile(const QStringList &arguments);

// Applies a validated word list: gStartupAction 0, then for each /x its port settings are stored
// (CommPort; Bauds; Parity, Databits and Stopbit with five parameters) and the action becomes 2,
// for each /l gCmdLineFile takes the file (as an absolute path from the current folder) and the
// action becomes 1; the last switch wins. A list
// holding the marker only sets the action to 0. A setting that cannot be stored throws
// platform::VbError (75) from the settings store.
void ApplyCommandLine(LoadState &state, const QStringList &words);

}  // namespace modTools
