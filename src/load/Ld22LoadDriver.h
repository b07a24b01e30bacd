// The LD22 load driver: the load of a system whose release predates feature-based packaging, from
// the request to the closing of the LD22 screen. The load request runs it for a new system chosen
// by release (kind 2), a short file the FBP route does not take, and a LOG file the route rules
// send to the LD22 route.
//
//   reset the LD22 screen, reset the LOG data, "Upgrade/Expansion for non FBP Release"
//   new system                      release from the request
//   file                            release, generic, system type of the working copy (raw form)
//   release above 23 outside U.K. - BT
//                                   the feature sets of <major>.00 (class VNT34 or LARGE)
//   otherwise                       release check (frmReleaseList when the release table lacks it),
//                                   the release's package list
//   package grid
//   file only                       package list, site id, SLT limits (plain reader for an LD22
//                                   file), base packages, the 298/299 package, the file's name
//   count, errors file (not for a new system: there is no file to put it beside)
//   the LD22 screen, modal          the main window disabled; enabled again when it closes, and
//                                   after a LOG file the details panel shown
//
// A new system above 23 outside U.K. - BT takes the class the load dialog chose (in
// gLoadRequest.FileName; LARGE when none) and machine type 0: the feature sets then hold no
// system-specific packages.
//
// Every step runs through state::RunLoadSteps with the error reporter (modTools::ProcessError)
// deciding on each failure: the site id and SLT readers (261, 265, 266) are reported, recorded and
// passed over; any other failure ends the load with ComponentError 270 and the failure's text,
// before the screen opens.
#pragma once

#include "ld22/Ld22Screen.h"
#include "ld22/PackageGrid.h"

#include <QString>

struct LoadState;

namespace load {
class LoadView;
}

namespace TLMAIN {

// Clears the LD22 screen and the LD22 load state: name, feature and count boxes and the change
// list emptied; the ISM menu shown for U.K. - BT only; every non-grey cell unmarked (a grid
// without rows or columns gets one of each first); the saved-output kind, the sum, the LD22 path,
// the highest feature number, the twelve limit texts ("0"), the found flags, the errors file name
// and the mnemonic table (a single empty element) reset. The release and gbLD22Saved stay. A
// failure raises ComponentError 274 with its text.
void ResetLd22Screen(LoadState &state, ld22::PackageGrid &grid, ld22::ScreenFields &fields);

// The load (see above); returns when the LD22 screen has closed.
void LoadNonFbpSystem(LoadState &state, load::LoadView &view, ld22::PackageGrid &grid, ld22::ScreenFields &fields);

}  // namespace TLMAIN

namespace load {

// The four values of the main window's details panel.
struct DetailsPanelValues {
    QString generic;
    QString release;  // gsReleaseText when not empty, else gsReleaseIssue
    QString siteId;   // the serial number in regions CALA and NA, else the site id
    QString system;
};
DetailsPanelValues DetailsOf(const LoadState &state);

}  // namespace load
