// Reading Data Extraction's two pre-extraction captures.
//
// The first tells the PBX's machine type, generic suffix and release; the second fills the
// terminal's pre-extraction tables that the command keywords read (package 370, the CNT matrix,
// the IPE shelves, the unconfigured units, the loops and, for class "34", the slots and cabinets).
// Both readings remove the patch messages first, one pass at a time with a turn of the message loop
// between passes. A reader's failure leaves with its error; what was read before it stays.
#pragma once

#include <QString>

#include <functional>

struct TerminalState;

namespace extraction {

struct SystemIdentity {
    QString machineType;   // the VERSION number without its last two digits
    QString suffix;        // its last two digits
    QString release;       // "RR" as the release reader gives it in its first mode
};

// Patch messages removed, then the version and the release.
SystemIdentity ReadPreExtraction1(const QString &path, const std::function<void()> &turn);

// The light clean, the patch messages removed, then the tables into the terminal state:
// gbMsmnUnrestricted, gaTermCntMatrix, gaTermIpeShelves (not for class "34": a small system has no
// shelf listing and its scripts use none), then the terminal census of the class. True when a
// TERM, TERD, TERQ or SUPL loop is flagged C, N or P.
bool ReadPreExtraction2(const QString &path, TerminalState &terminal, const QString &appTitle,
                        const std::function<void()> &turn);

// True when one of those loops is flagged C, N or P.
bool TermLoopFlagged(const TerminalState &terminal);

}  // namespace extraction
