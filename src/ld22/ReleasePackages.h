// The package list of a release that predates feature-based packaging, and the package grid laid
// out from it.
//
// The release database's table ALL_RELEASES has one column per release, RLS<major>_<minor>; row k
// (in stored order) holds the mnemonic of package k, " " or Null where the release has none, and
// the row "END" follows the last package:
//
//   RLS19_32:  BASIC  OPTF  CUST  (Null)  CDR ... END      ->  list BASIC, OPTF, CUST, "", CDR, ..., ""
//
// The list ends with the empty entry of the END row, so its size is the END row's position + 1.
// The grid holds 400 cells (16 columns of 25 rows), the END position included.
#pragma once

#include "ld22/PackageGrid.h"

#include <QString>
#include <QStringList>

struct Environment;
struct Ld22State;

namespace ModNonFBP {

// Replaces the list's contents with the package list of the release ("RR.II"), from the release
// database (env.gsReleaseDbPath), opened read-only: a Null cell is taken as " ", nothing is
// written. Position 190, when the list runs past it, becomes "UK" for a U.K. - BT site and empty
// otherwise. Error 259 (comperr::kReleasePackages), the database closed:
//  - no "." in the release: "Incorrect Release Format : <release>";
//  - a release that is not digits "." digits, or that has no column: "Release <release> is not in
//    the release table" (checked before any SQL is built; the column name is quoted);
//  - a column without rows: "Reading data in D\B";
//  - no END row within the grid's 400 positions: "Release <release> has no END row within the 400
//    packages of the package grid";
//  - a database that cannot be read: the engine's text.
void LoadReleasePackages(Environment &env, QStringList &list, const QString &release, bool siteUkBt);

// Lays the grid out from the release's package names (name i at cell i) and fills
// ld22.gaFeatureMne (the trimmed names) and ld22.giMaxFeatureNo (their number). More names than the
// grid holds: error 260 (comperr::kPackageGrid), "Release <release> lists <n> packages: the
// package grid holds 400", with grid and lists unchanged.
void BuildPackageGrid(ld22::PackageGrid &grid, const QStringList &pkgNames, Ld22State &ld22, const QString &release);

}  // namespace ModNonFBP
