// The feature sets of a release: everything the repackaging needs about the packages of one
// release for one system class and the site in effect, read from TLMain61.mdb, and the package
// number of a package mnemonic.
//
// The FBP load calls LoadFeatureSets for the target release into the gaRls family, the LD22 load
// for the installed release, the upgrade screen for release 25.40 into the gaTgt family.
#pragma once

#include "state/Array2D.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct LoadState;

namespace modTools {

// The row key of the feature tables for the load: without DSN software the region (FEATURES_SETS)
// and the site location (PKG_OPTION_EXCEPTION); with it "DSN-NA" or "DSN-INTER" for both.
QString FeatureSetsCountryKey(const LoadState &state);
QString OptionExceptionSiteKey(const LoadState &state);

// Loads the feature sets of the release (form major.minor) for the system class ("VNT34" or
// "LARGE") and the machine type:
//  - retired, exceptions, options: the package numbers marked RETIRED in FEATURES_SETS, and those
//    of the exception and option lists of PKG_OPTION_EXCEPTION; element 0 holds 0, the numbers
//    follow from index 1;
//  - featureSets (level, row): 1 where the level column of the row starts with YES, else 0; level
//    0 is always 0; row i is package i;
//  - pkgNames (row): the mnemonic of the row's package when a level offers it, else empty;
//  - systemPkgs: the numbers of SYSTEM_FEATURES for the machine type and the load's target
//    release (state.control.gsTargetRelease, whatever release the call is for); 0, 0 when there is no row.
// Null level cells and lists are written back as the empty text, and a list without its final
// ";" gets it, in the same open. Any failure closes the database and raises error 253 with its
// text ("Reading data in D\B" for an empty selection, a cell that is neither YES nor NO, and rows
// whose PKG_NO do not run 0, 1, 2, ... without a gap); what was filled before stays.
void LoadFeatureSets(LoadState &state, const QString &release, const QString &systemClass, int16_t machineType,
                     std::vector<int16_t> &retired, std::vector<int16_t> &exceptions, std::vector<int16_t> &options,
                     state::Array2D<int16_t> &featureSets, QStringList &pkgNames, std::vector<int16_t> &systemPkgs);

// The numbers of a list text of items each followed by ";", appended to list. Items that are not
// numeric (empty, blanks, letters) are skipped.
void ParsePackageList(const QString &text, std::vector<int16_t> &list);

// The package number of a mnemonic, looked up in the database its caller holds open
// (state.env.goDatabase on TLMain61.mdb), which it neither opens nor closes. Release "08":
// MULTI_MNE_PKG_X08 only; otherwise FEATURES_SETS of the target release and region, then
// MULTI_MNE_PKG. True with the number text when found; False, number untouched, when not.
// An engine failure raises error 209 with the engine's text.
bool GetPackageNumber(LoadState &state, const QString &release, QString &number, const QString &mnemonic);

}  // namespace modTools
