// The identity of the loaded PBX, read from the prepared LOG working copy: the system date (LD 2
// TTAD), the software generic, release and issue (LD 22 REQ ISS), the site ID and the auxiliary
// ID (LD 22 REQ TID). The FBP load driver calls them in this order: GetSystemDate,
// GetGenericNumber, GetSWRelease (it needs the generic suffix), then, once the system type is
// known, GetSiteID and GetAuxID (their line patterns depend on it).
//
//   ***ISMEXTRACT##DATE***          ***ISMEXTRACT##ISS***       ***ISMEXTRACT##TID***
//   LD 2                            REQ  ISS                    REQ  TID
//   .TTAD                           VERSION   2111              SYS ID: 4711        (small)
//   TUE 05 12 2006 14 30 22         RELEASE   25                AUX ID: 4712
//                                   ISSUE     40 +              SITE ID: 123456     (large)
//
// Each reader raises its own component error: a missing marker with the marker and what it reads
// ("***ISMEXTRACT##TID*** not found - unable to get Site ID"), a value it cannot accept with its
// own text, any other failure with the failure's text. Unusable site, auxiliary or date values
// are no failure: a warning goes to the load's error list and the value becomes "N/A" (the IDs)
// or the header's extraction date, else the current date and time.
#pragma once

#include "analysis/logfile/SectionIndex.h"

class LoadContext;
struct SiteIdentity;

namespace modFBPRls {

// gdtSystemDate from the last TTAD answer of section DATE, read day first (an answer that is no
// date that way, such as month 13, is none); else the LOG header's extraction date; else now,
// with a warning. Error 206 (kSystemDate) when the section has no
// "LD 2" command line with a line after it.
void GetSystemDate(const analysis::SectionIndex &index, SiteIdentity &identity, LoadContext &context);

// gsGeneric and gsGenericSuffix from the first VERSION line after the ISS marker (the search may
// run past the section). Error 208 (kGenericNumber) when the generic is not a number whose first
// two digits lie between 10 and 33.
void GetGenericNumber(const analysis::SectionIndex &index, SiteIdentity &identity);

// gsReleaseMajor, gsIssue, gsReleaseText, gsReleaseIssue (RR.II or RR.IIx) and gbIssueInList from
// the RELEASE line and the ISSUE line after it (the search may run past the section); reads
// gsGenericSuffix, which renumbers the releases 1 to 5 of suffix 21. Error 207 (kSwRelease) when
// the result is not of the form RR.II or RR.IIx.
void GetSWRelease(const analysis::SectionIndex &index, SiteIdentity &identity);

// gsSiteID from section TID by the rules of the system type gsSysType: tokens put in front of the
// site ID the reset left empty. "N/A" and a warning when it is empty or not letters and digits.
// Error 213 (kSiteId) for a small system's ID line without an ID after "ID".
void GetSiteID(const analysis::SectionIndex &index, SiteIdentity &identity, LoadContext &context);

// gsAuxID: "N/A" for a large system, the site ID for a small system other than a "34C" type; for a
// "34C" type the AUX and S/W ID lines of section TID, with "N/A" and a warning when that is not
// letters and digits. Error 238 (kAuxId) for an ID line without an ID after "ID".
void GetAuxID(const analysis::SectionIndex &index, SiteIdentity &identity, LoadContext &context);

}  // namespace modFBPRls
