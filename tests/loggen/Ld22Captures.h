// The captures of the LD22 route, written from a system description: the short raw LD 22 capture
// of an older release, the full capture of a release below 24, the terminal's two pre-extraction
// captures, and the LD22 file the program saves, each with the faulty variants the reader tests
// need.
//
// Short LD 22 capture (a few kilobytes):      LD22 file:
//   <the capture header>                        BASIC  0
//   >LD 22                                      OPTF   1
//   REQ  ISS                                    CUST   2
//   VERSION   1911                              ...
//   RELEASE   19                                ZZZZZ<sum of the numbers>
//   ISSUE     32 +                              RELEASE 19.32
//   SITE ID: 123456                             VERSION 1911
//   REQ  PRT                                    SITE 123456
//   TYPE PKG                                    ...
//   OPTF                                        TNS AVAIL: 02352    USED: 00148    TOT: 02500
//   CUST          (a trailing blank each)       ACD AGENTS AVAIL: ...
//   ...
//   REQ  PRT
//   REQ  SLT
//   TNS                     2500    LEFT  2352    USED   148
//   ...
//   REQ  ****
#pragma once

#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace loggen {

// The number of package positions of an older release's list in the delivered release database
// (the END row's position): 15.30 220, 19.32 300, 20.00 320, 21.00 340, 22.46 360, 23.00 380,
// 24.00 390, 25.00 395, 25.40 399; 0 for a release the database does not hold.
int ReleasePackageCount(const QString &releaseIssue);

// The description moved to an older release ("19.32"): release and issue set, and only the
// packages the release's list holds kept.
SystemDescription AtRelease(const SystemDescription &system, const QString &releaseIssue);

// The SLT limits of a description by name ("TNS", "ACD AGENTS", "RAN CON", "MUS CON"); nullptr
// when it has none.
const SltLimit *FindLimit(const SystemDescription &system, const QString &name);

// The site id the capture prints: SYS ID on small systems, SITE ID on large ones.
QString SiteIdOf(const SystemDescription &system);

enum class Ld22Fault {
    None,
    // Package list.
    ListWithoutReq,        // the capture ends inside the package list
    UnknownMnemonic,       // a mnemonic the release does not have, among the others
    OutOfOrder,            // CUST again after the last package
    PageHeaderAndMark,     // a page header inside the list, and a mnemonic followed by "."
    // SLT printout.
    NoReqSlt,              // the printout without its REQ SLT line
    NoTnsRow,              // the TNS row left out
    TwoTnsRows,            // an earlier TNS row with other figures before the real one
    TnsInLaterPrintout,    // a later printout holding a TNS row with other figures
    // Identity.
    HyphenatedSiteId,      // the site id with a "-" in it
};

// The dialogue of the LD22 Extraction script's session (LD 22: ISS, TID, PRT PKG, SLT) whose
// capture is the short LD 22 capture, in the older shape: without the TID request line and with a
// PRT request after the package list and after the SLT printout.
Dialogue ShortLd22Dialogue(const SystemDescription &system, Ld22Fault fault = Ld22Fault::None);
// The short raw LD 22 capture of the description (its release as the description gives it).
QByteArray ShortLd22Capture(const SystemDescription &system, Ld22Fault fault = Ld22Fault::None);

// The full raw capture of the description at an older release (below 24), as BuildCapture writes
// it.
QByteArray FullCaptureAt(const SystemDescription &system, const QString &releaseIssue);

// The first pre-extraction: VERSION, RELEASE and ISSUE of LD 22, as a dialogue and as a capture.
Dialogue PreExtraction1Dialogue(const SystemDescription &system);
QByteArray PreExtraction1(const SystemDescription &system);

enum class Pe2Fault {
    None,
    Empty,                 // an empty file
    XpecOnLastLine,        // the capture ends with the XPE heading
    YesRow,                // the first IPE shelf's DIS column reads YES
    OneDigitShelf,         // the first shelf printed as one digit, its blank kept
    Sets40000,             // the SETS row's customer number 40000
    CntRowEndsAtNumber,    // the SETS row ends right after its CNT number
    NoFeatCust,            // the matrix heading left out
    SetsAfterMatrix,       // a SETS line in a later printout
    PackageRestricted,     // the package query answered IS RESTRICTED
};

// The second pre-extraction capture: the MSMN query of LD 22, LD 81 FEAT SETS, the XPE listing of
// LD 97 (large systems), the LD 20 unused-unit lists and the CEQU block of LD 22; as a dialogue
// and as the capture it gives (an Empty fault: no exchange, an empty file).
Dialogue PreExtraction2Dialogue(const SystemDescription &system, Pe2Fault fault = Pe2Fault::None);
QByteArray PreExtraction2(const SystemDescription &system, Pe2Fault fault = Pe2Fault::None);

// The IPE shelves the second pre-extraction lists (large systems: the controllers not disabled),
// as two-character texts.
QStringList IpeShelvesOf(const SystemDescription &system);

// The LD22 file the program saves for the description: the packages of its release, the sum of
// their numbers, the identity lines and the limit lines (RAN CON and MUS CON for ukBt).
QByteArray Ld22File(const SystemDescription &system, const QString &releaseIssue, bool ukBt);

}  // namespace loggen
