// The package list of the loaded file on the LD22 route, read into the package grid, and the
// marking routines of the grid.
//
// The list begins at the first line whose trimmed text begins with "OPTF" and ends at the first
// line holding "REQ" or "ZZZZZ". The OPTF line chooses the form of all its lines:
//
//   raw LD 22 capture (mnemonic lines)       LD22 file (number lines: "OPTF" ends in 1)
//   TYPE PKG                                 OPTF   1
//   OPTF                                     CUST   2
//   CUST                                     CDR    4
//   CDR                                      ZZZZZ7
//   REQ  PRT
//
// A mnemonic line is looked up, case-sensitively, among the release's mnemonics
// (ld22.gaFeatureMne); a number line gives its trailing number, whatever its mnemonic. Each accepted
// package is marked in the grid and appended to features.gaPackages. Packages must come in
// ascending order; the order check restarts at 0 after a skipped line (a page header among them).
#pragma once

#include "ld22/PackageGrid.h"

#include <QString>

#include <cstdint>

class LoadContext;
struct LoadState;

namespace ModNonFBP {

// Reads the package list of the file: features.gaPackages becomes 0 followed by the packages
// accepted, in file order; ld22.gsLD22FilePath becomes the path. Lines that are not accepted never
// stop the reading (see the two line readers). Error 263 (comperr::kPackageList): a list that runs
// into the end of the file, or no OPTF line, "Invalid line at the end of the list"; a file that
// cannot be read, the run time's text. What was read before stays.
void LoadPackageList(const QString &path, LoadState &state, ld22::PackageGrid &grid, LoadContext &context);

// Marks packages 0 and 1 when the grid has rows and columns. Error 267 (comperr::kMarkBasePackages).
void MarkBasePackages(ld22::PackageGrid &grid);

// When the grid has rows and columns and the action is not empty: "A" marks the package's cell,
// "D" returns it to a package the system does not have; other actions change nothing. The number
// is a text ("298"). Error 268 (comperr::kMarkPackage): a number that is not one, or outside the
// grid, with the run time's text.
void MarkPackage(ld22::PackageGrid &grid, const QString &number, const QString &action);

// Marks package 0, then counts the marked cells and adds their cell numbers to the sum. Hides the
// grid; the caller shows it again when the screen is ready. The grid signals once. Error 269
// (comperr::kCountMarkedPackages).
void CountMarkedPackages(ld22::PackageGrid &grid, int32_t &sum, int16_t &count);

}  // namespace ModNonFBP

namespace TLMAIN {

// One mnemonic line (trimmed) of a raw package list, with the number of the last package accepted.
// Characters other than letters, digits, blanks and "_" become blanks first. Returns:
//  - 0 (the order check restarts) for an empty line, a line holding "ZZZZZ" or "REQ", a page
//    header ("PAGE" not followed by "N"), and the lines "UMG", "UST", "COM DT", "COMDT", "RVQ";
//  - the package number of the mnemonic when it is not below last: the cell marked, the number
//    appended to features.gaPackages;
//  - last otherwise: a package below last shows "Feature Order appears incorrect - Check LD22
//    file" first; then the line is added to the load's errors and the box "There is a problem with
//    this 'Load22' file. " LF "Check to ensure releases are compatible." LF LF "Line : '<line>' is
//    not recognised" (errors.gsMsgText) is shown, one box per line.
int16_t LoadLd22Features(const QString &line, int16_t last, LoadState &state, ld22::PackageGrid &grid,
                         LoadContext &context);

// One number line (trimmed) of an LD22 file. Returns 0 for the lines LoadLd22Features skips; the
// line's trailing number n ("COM DT" is read as 122) when it is not below last and the release has
// a mnemonic for it (cell marked, number appended); 0 when n is within the release's numbers and
// listed in features.gaRlsExceptPkgs or gaRlsOptionPkgs (accepted, not marked); otherwise last,
// with "WARNING: Feature not recognized <line>" in the load's errors.
int16_t LoadLd22FeatureList(const QString &line, int16_t last, LoadState &state, ld22::PackageGrid &grid,
                            LoadContext &context);

}  // namespace TLMAIN
