// The command keywords of terminal scripts: a script line's command is literal text to send or
// one of eighteen keywords that the values of the connection, the modem settings and the
// pre-extractions fill in (dial string, login names, release-dependent overlay words, shelves,
// units, cabinets, customer number).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

struct TerminalState;

namespace keywords {

// The counters a run passes from line to line.
struct Counters {
    int32_t idcs = 0;      // next entry of gaTermIpeShelves
    int32_t idc = 0;       // next unit of gaTermUnconfigUnits (first index 1)
    int32_t idcipe = 1;    // where the next IPE slot search starts in gaTermIpeSlots
    int16_t cabinet = 1;   // cabinet of IDLE, DISABLED, BUSY
};

// Values the terminal window keeps from the first pre-extraction of Data Extraction.
struct SystemValues {
    QString msPbxRelease;       // "RR.II"
    QString msMachineType;      // the VERSION number without its last two digits
    QString msGenericSuffix;    // its last two digits
    QString msTermLoopFlagged;  // "True" or "False"; empty before any Data Extraction
};

// The text that line `line` of the loaded script sends, before its line end. Advances the
// counters its keyword uses. Raises the runtime's subscript error for a counter past its list
// and the type mismatch for LISTSET before msTermLoopFlagged is known.
QString Expand(const TerminalState &state, const SystemValues &values, int line, Counters &counters);

// A marker line of alternative prompts ("or" with "end" or "..." in the command as written):
// never sent, never awaited.
bool IsMarkerLine(const QString &command);

// A line that speaks to the modem: a modem keyword, or a text beginning with "AT".
bool IsModemCommand(const QString &command);

// A connection value without its control characters, so that it cannot end or split a command.
QString WithoutControls(const QString &value);

// Position `index` of a script list; the runtime's subscript error outside it.
const QString &At(const QStringList &list, qsizetype index);

// The cabinet rule of IDLE, DISABLED and BUSY.
bool CabinetAllowed(int cabinet, const SystemValues &values);

}  // namespace keywords
