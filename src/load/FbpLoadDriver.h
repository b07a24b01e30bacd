// The FBP load driver: the load of a full LOG file whose release is packaged by features, from the
// raw working copy to the filled load state.
//
//   wait panel up, window disabled        "Trelvane <version> is loading an <operation>", the file
//   reset of the LOG data
//   preparation                           "Cleaning LOG file", "Commenting LOG file" (they drive the
//                                         bar themselves), then the bar 0 of 58: "Validating LOG
//                                         file", "Repairing LOG file" (CNT matrix, checksums)
//   first errors summary                  "Collecting Errors": 2 or 7 skips every data step
//   identification (table A)              "Loading data"
//   packages, feature sets, limits (B)    "Loading Features", then "Loading data"
//   hardware warning box                  no hardware section, or a generic without one
//   sets, consoles and equipment (C)
//   hardware census                       small systems (type holding "34") or large systems
//   ISM defaults, CLASS-sets question
//   final errors summary                  "Collecting Errors": 2 or 7 ends with loaded false
//
// Every step runs through one step runner (state::RunLoadSteps): a failing step goes to the error
// reporter (modTools::ProcessError), which shows it, records "ERROR: ..." and says whether the
// load may go on with the next step; when it may not, the load ends with the silent cancel
// (ComponentError 1) when the user pressed ESC, else with ComponentError 300 and the failing
// error's description. ESC is also honoured at every step boundary: the load then ends with the
// silent cancel before the next step. The wait panel stays up and the window disabled at the end;
// the load request restores both.
#pragma once

#include <QString>

#include <functional>

class LoadContext;
struct LoadState;

namespace load {
class LoadView;
}

namespace TLMAIN {

// What the load request hands the driver from the raw file.
struct FbpLoadInputs {
    QString releaseMajor;   // the first two characters of the release
    QString systemType;     // the system type identified from the raw file
    QString generic;        // the machine type of the VERSION line
    QString genericSuffix;  // the last two digits of the VERSION line
    // The working copy's content as the request read it, when it holds it: the clean takes it and
    // the preparation then reads the copy no more (it writes it once, with its markers). Without
    // it the preparation reads the copy.
    QByteArray *content = nullptr;
};

// Called after each step with its name and the nanoseconds it took (the benchmark's per-step times).
using StepTimer = std::function<void(const char *step, qint64 nanoseconds)>;

// Runs the load on state.control.gLoadRequest.WorkFile. loaded is set to true at once and to false
// when an errors summary stops the load. Raises ComponentError 1 or 300 as above.
void LoadFbpLogFile(LoadState &state, load::LoadView &view, const FbpLoadInputs &inputs, bool &loaded,
                    const StepTimer &timer = {});

// The file as the wait panel shows it: whole up to 39 characters, else "..." and its last 30.
QString WaitPanelFileText(const QString &fileName);

}  // namespace TLMAIN
