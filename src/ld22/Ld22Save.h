// The LD22 screen's Save: checks what the file needs, asks for what is missing (every question
// through platform::Prompter) and writes the LD22 file (ld22/Ld22File.h).
//
//   nothing loaded, or Save off after Clear    nothing at all
//   site id not valid or empty                 "Site ID" input; an empty answer aborts
//   generic 11 with type NT                    the system-type choice (Vanta 56 / Vanta 67)
//   TN total 0                                 "TN Value" input until a number other than 0
//   features 0 and 1                           marked, "... added automaticaly"
//   "There are <n> features selected."         OK / Cancel
//   "Save LD22 File"                           the save dialog; a local absolute path only
//   release 23, U.K. - BT, large system        the media choice; closed: no media line
//   written whole, then recorded               gsLD22FilePath, ReportSaveInfo, glSavedOutputKind 4,
//                                              gbLD22Saved
//
// Answers once given stay in the load state, also when a later step aborts.
#pragma once

#include "analysis/SystemType.h"
#include "ld22/Ld22Screen.h"
#include "ld22/PackageGrid.h"

#include <QDate>
#include <QString>

#include <functional>

struct LoadState;

namespace ld22 {

// What the save needs of the windows around it.
struct SaveHooks {
    std::function<QString()> customerName;               // the main window's customer-name box
    std::function<QDate()> today;                        // the listing's date; unset: today
    modFBPRls::ShowUserChoice userChoice;                // the choice window; unset: the prompter's list
    std::function<void(const QString &)> showSaveInfo;   // ReportSaveInfo: shown with this text
};

enum class SaveResult {
    Nothing,    // nothing loaded, or Save is off
    Aborted,    // a check stopped it (an empty answer, Cancel on the count question, a refused path)
    Cancelled,  // the save dialog was cancelled
    Failed,     // the file could not be written (the box was shown)
    Saved,
};

// The save (BuildLD22_scr.cmd_save_Click). The grid is visible afterwards.
SaveResult SaveLd22File(LoadState &state, PackageGrid &grid, ScreenFields &fields, const SaveHooks &hooks);

// The close step of the LD22 screen: with a release loaded, not saved since, and Save on (not
// after Clear), "Save current load22 file ?" (Yes / No); Yes saves as the Save button does.
// Returns false when the screen must stay open: the save the question started did not happen
// (cancelled at one of its questions or its file dialog, refused, or failed), so the selection is
// kept and a pending reload (gbReloadLog) is dropped. gbLD22Saved is false afterwards unless this
// step saved.
bool CloseStep(LoadState &state, PackageGrid &grid, ScreenFields &fields, const SaveHooks &hooks);

// The text of ReportSaveInfo after an LD22 save.
QString SavedInfoText(const QString &path);

}  // namespace ld22
