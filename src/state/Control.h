// What the user asked to load and how the load goes: the request, the start-up action, the route
// chosen, the answers given during the load.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// What the user asked to load.
struct tLoadRequest {
    // 0 nothing (dialog cancelled or closed), 1 clear the details panel only, 2 a new system
    // chosen by release (LD22 route without a LOG file), 3 a LOG file, 4 build an order file by hand.
    int32_t Kind = 0;
    // Kind 3: full path of the LOG file; kind 2: the system token "VNT34" (small) or "LARGE",
    // empty when the dialog offered no choice of system; otherwise empty.
    QString FileName;
    // Kind 2: the release chosen in the load dialog; otherwise empty.
    QString Release;
    // The working copy of the LOG file in the work folder; every reader after the copy reads
    // this file, never FileName.
    QString WorkFile;
};

// Load kinds of tLoadRequest::Kind.
namespace loadkind {
constexpr int32_t kNothing = 0;
constexpr int32_t kClearDetails = 1;
constexpr int32_t kNewSystem = 2;
constexpr int32_t kLogFile = 3;
constexpr int32_t kBuildOrder = 4;
}  // namespace loadkind

struct LoadControl {
    // The LOG-data reset: the answers, the CNAA finding and the CLASS quantity cancel; the request
    // and the route results stay.
    void resetLogData();

    tLoadRequest gLoadRequest;
    QString gCmdLineFile;               // the file named after "/l"; emptied when a load request starts
    int16_t gStartupAction = 0;         // 0 none, 1 load gCmdLineFile, 2 open the connection window
    bool gbReloadLog = false;           // press the load button again at the next activation
    bool gbCancelLoad = false;          // the user pressed ESC during a load
    int32_t glLogFileKind = 0;          // 0 short "BASIC" file (LD22), 1 other short file, 2 full LOG
    QString gsOperationDescription;     // the load's operation text; caption and errors-file header
    QString gsTargetRelease;            // target release chosen by the route script
    bool gbGotoFbp = false;             // the route script chose the FBP route
    int16_t giUserChoice = 0;           // answer of the single-choice dialog, -1 cancelled
    int32_t glUserChoiceMode = 0;       // which question the single-choice dialog asks
    QStringList gaAnswers;              // questions asked during the load and their answers
    bool gbCnaaFound = false;           // a CNT row matched CNAA: ask the CLASS-sets question
    bool gbClassQtyCancelled = false;   // the CLASS quantity dialog was cancelled
};
