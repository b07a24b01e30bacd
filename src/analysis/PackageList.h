// The package list of the loaded system: the LD 22 TYPE PKG printout of the prepared working copy
// turned into the package numbers (gaPackages) that the repackaging, the reports and the order file
// work on.
//
// The FBP load calls it in its "Loading Features" step, once the release and the system type are
// known. From release 18 on every package line ends in its package number:
//
//   OPTF     1
//   CUST     2
//   SUPP   131
//   REQ  PRT
//
// Up to release 17 the lines hold mnemonics only, and each is turned into its number through the
// main reference database (modTools::GetPackageNumber); those it does not know are collected in
// gaUnknownMnemonics, shown to the user in one box and recorded as one warning.
#pragma once

#include <QString>

struct LoadState;
class LoadContext;

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// The help context of the box that lists the mnemonics not recognised.
inline constexpr int kUnknownFeaturesHelpContext = 501;

// Reads the PKG section into state.features.gaPackages: element 0 an empty placeholder, then the
// package numbers in the order of the LOG.
//  - The list starts at the section's first line (trimmed) holding "OPTF" and runs to a line
//    beginning "REQ", the next marker, or the file's last line, which is not taken.
//  - Release above 17 (value of state.identity.gsReleaseMajor): the run of digits at the end of
//    each line is a package number; a line without one adds nothing.
//  - Release 17 or below: each trimmed line is a mnemonic, looked up with the generic suffix read
//    from the raw LOG; an unknown one is appended to gaUnknownMnemonics (which this reader does not
//    empty). When that list holds any, one box (title "Repackaging", help kUnknownFeaturesHelpContext)
//    lists them joined by " ; " and "WARNING: Some Features Mnemonics were not recognized" goes
//    into the load's errors.
// The progress bar counts the lines in a window of 200 and is put back as it was afterwards; the
// message loop gets its turns and the cancel is seen. Opens the main reference database for the
// scan and closes it again. Every failure is error 209 (comperr::kFeatureList): no marker, no
// OPTF line in the section ("Package 1 (OPTF) not found - unable to get the list of Features"), a
// package number above 32767 (the run time's overflow), the database; the bar then keeps the
// scan's settings.
void GetFeatureList(const analysis::SectionIndex &index, LoadState &state, const QString &rawGenericSuffix,
                    LoadContext &context);

}  // namespace modFBPRls
