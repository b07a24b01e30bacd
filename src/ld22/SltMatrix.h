// The four software limits of the LD22 route (TNS, ACD agents, and for U.K. - BT sites from
// release 23 on RAN CON and MUS CON), read from a raw LD 22 capture or from an LD22 file:
//
//   raw capture (REQ SLT printout)                        LD22 file
//   REQ  SLT                                              TNS AVAIL: 00100    USED: 00900    TOT: 01000
//   TNS                     2500    LEFT  2352    USED   148
//   ACD AGENTS              2500    LEFT  2496    USED     4
//   RAN CON                 2500    LEFT  2500    USED     0
//   REQ  PRT
//
// A raw line gives total, left, used; an LD22 file line left, used, total. A line is parsed as: the
// text from its first digit; the first number up to a blank; the label skipped; the second number
// up to a blank; the label skipped; the rest. A line with a single number gives "", "" and it.
// The texts go to the ld22 family's twelve SLT strings; a limit not found keeps its texts and adds
// "WARNING: ISM Limits - <name> Not found" to the load's errors.
#pragma once

#include <QString>

class LoadContext;
struct Ld22State;

namespace ModNonFBP {

// Reads the REQ SLT printout of a raw capture: every line after the first one whose upper-cased
// text holds "REQ" and "SLT", up to the prompt that ends the printout (EndsPrintout: the next REQ,
// ">" or "." prompt, an overlay load) or the end of the file; later printouts of a full LOG hold
// lines with TNS of their own (LD 20's "UNUSED TNS"). A line belongs to a limit when its
// upper-cased text holds the limit's words anywhere ("TNS"; "ACD AGENT" or "AGNT"; "RAN" and
// "CON"; "MUS" and "CON"); a later line wins. RAN CON and MUS CON are read only for release 23 on
// and a U.K. - BT site, and skipped silently otherwise. Error 266 (comperr::kSltMatrix), "Unable to read SLT Matrix": no
// header (or the header on the file's last line), a limit row that does not begin with a number,
// a file that cannot be read. Limits read before a failure keep their new texts.
void ReadSltMatrix(const QString &path, const QString &releaseIssue, bool siteUkBt, Ld22State &ld22,
                   LoadContext &context);

// Reads the limit lines of an LD22 file, the whole file, the last line of each limit winning:
// "RAN" and "CON", "MUS" and "CON", "TNS", "AGENT" (case-sensitive). Error 265
// (comperr::kSltMatrixPlain) with the failure's text ("Unable to read SLT Matrix" for a limit line
// that does not begin with a number).
void ReadSltMatrixPlain(const QString &path, const QString &releaseIssue, bool siteUkBt, Ld22State &ld22,
                        LoadContext &context);

}  // namespace ModNonFBP
