// The PBX terminal: connection, port and modem settings, the loaded script, the pre-extraction tables.
#pragma once

#include "state/Array2D.h"
#include "state/Census.h"
#include "state/Connection.h"
#include "state/ZeroDate.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// One row of the CNT matrix of the terminal's pre-extraction.
struct tCntRow {
    int16_t Sets = 0;
    int16_t Cnt = 0;
};

// Serial line settings (settings section Properties).
struct tPortSettings {
    int16_t CommPort = 0;
    int32_t Bauds = 0;
    int16_t DataBits = 0;
    QString Parity;          // "n", "o", "e", "m" or "s"
    double StopBits = 0;     // 1, 1.5 or 2
    int32_t Handshaking = 0; // 0 none, 1 Xon/Xoff, 2 RTS, 3 Xon/RTS
    int32_t Echo = 0;
};

// Modem command strings and guard time (settings section Properties).
struct tModemSettings {
    QString DialPrefix;
    QString DialSuffix;
    QString HangupPrefix;
    QString HangupSuffix;
    QString InitString;
    int32_t GuardTime = 0;   // milliseconds
};

struct TerminalState {
    // The LOG-data reset: the capture state (the pre-extraction tables are the terminal's own).
    void resetLogData();

    QString gsSystemClass;              // "33", "22", "34"; "00" before it is known
    QString gsCaptureFileName;          // the LOG (capture) file the terminal writes
    QDateTime gdtExtractionTime = state::zeroDate(); // start of the extraction, then its duration
    int32_t glAddressBookMode = 0;      // 0 none, 1 connection details, 2 terminal, 3 Save As
    tModemSettings gModemSettings;
    tPortSettings gPortSettings;
    tConnection gConnection;            // the current PBX connection
    int16_t gCaptureFileNo = 0;         // open capture file, 0 when closed
    int16_t gTempFileNo = 0;            // open pre-extraction file
    int32_t gAsciiDelay = 0;            // setting AsciiDelay
    QStringList gCommands;              // command column of the loaded script
    QStringList gCommandEnds;           // command-end column ("vbcr" or "[none]")
    QStringList gPrompts;               // prompt column
    QStringList gCommandColumn4;        // fourth column of the script file's lines
    int16_t gTelnetErrorNo = 0;
    QString gTelnetErrorText;
    bool gScriptInterrupted = false;
    bool gbCancelSend = false;          // the cancel flag of a running terminal script
    int16_t gModemResultError = 0;
    bool gForce7Bit = false;            // strip bit 7 of received characters
    bool gTelnetMode = false;
    bool gbMsmnUnrestricted = false;    // package 370 (MSMN) present and unrestricted (gbTermMsmnPackage)
    QString gInputBoxTitle;             // title of the masked password box
    std::vector<tLoop> gaTermLoops;     // pre-extraction loop table
    std::vector<tSmallSlot> gaTermSlots;  // pre-extraction slot table (0 to 50)
    state::Array2D<QString> gaTermUnconfigUnits;  // unconfigured-unit lists (columns 0 to 2, rows)
    QStringList gaTermIpeSlots;
    QStringList gaTermIpeShelves;
    std::vector<tCntRow> gaTermCntMatrix;
    int16_t giTermCabinetCount = 0;
};
