// The small procedures of the FBP load that belong to no reader: the package the 298/299
// question rejected or missed, the serial number of the site, and the CLASS-sets question.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class LoadContext;
struct LoadState;

namespace analysis {
class SectionIndex;
}

namespace load {
class LoadView;
}

namespace modTools {

// The 298/299 outcome applied to the package list (element 0 is the list's placeholder):
//  - an empty mode or feature: nothing;
//  - the first element equal to the feature's value is removed, the elements after it move down;
//  - not found: a box with OK only, "Error: Feature <f> cannot be Added" in mode "A" (both
//    packages were missing), "... cannot be deleted" in any other mode, and the list unchanged.
// Any other failure is ComponentError 210 with its description.
void RemoveFeature(const QString &feature, const QString &mode, std::vector<int16_t> &packages, const QString &appTitle);

// The serial number: the aux id on a small system (type holding "34") of release 22 or later,
// else the site id, with "0" put in front up to 6 characters; the placeholder "N/A" (no id could
// be read) becomes "000N/A". The region is not read.
void SelectCustomerId(QString &serialNo, const QString &auxId, const QString &siteId, const QString &sysType,
                      const QString &release, const QString &region);

}  // namespace modTools

namespace TLMAIN {

// The CLASS-sets question, on an "Upgrade to" operation outside "EUROPE" and "U.K. - BT" whose LOG
// lists package 333 CNAME or 332 CNUMB, when the CLASS ISM counts used sets and either the system
// is small, or it is large and the CNUA and CNAA totals are both above 0 or no CNAA row was read.
// Cancelling the window is ComponentError 305 "Number of CLASS Sets must be specified"; any other
// failure is 305 with its description. With the load's section index the packages are looked up in
// the bytes the index holds.
void CheckClassSets(const QString &workFile, LoadState &state, LoadContext &context, load::LoadView &view,
                    const analysis::SectionIndex *index = nullptr);

// Whether the CLASS-sets question is asked (the test above, without the package test).
bool ClassSetsQuestionDue(const LoadState &state);

}  // namespace TLMAIN
