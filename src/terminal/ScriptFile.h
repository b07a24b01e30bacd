// The extraction script file: named sections of script lines (command, prompt, command end and a
// free fourth field, cut at the first three TABs), read into the terminal's script lists.
//
// A section starts at the first line that equals its name (blanks at both ends and letter case
// ignored) and ends before the next line holding "{end}" (from its second body line on). Lines
// end at CR or CR LF; a lone LF is part of the line. The last line of the file never counts as a
// body line, so a section must be closed by "{end}".
#pragma once

#include <QString>

struct TerminalState;

namespace scriptfile {

// The file read: TL_SCRIPTNOLF61.TXT while "Ignore Line Feed" is ticked, else TL_SCRIPT61.TXT,
// both in the install data folder's Config/.
QString ScriptFilePath(bool ignoreLineFeed);

// Loads the section `name` of the file into gCommands, gPrompts, gCommandEnds (and the fourth
// field into gCommandColumn4), position 0 holding "". True when the section loaded; otherwise
// `message` holds what the user is told ("Error reading commands", a CR and the failure's text,
// or "Error sending commands" for an empty file) and the lists keep what was stored up to the
// failure.
bool ReadSection(const QString &path, const QString &name, TerminalState &state, QString &message);

}  // namespace scriptfile
