// The two readers of the terminal's second pre-extraction capture that feed the keywords of the
// extraction script: the IPE shelves of the LD 97 XPE listing (IDCS) and the CNT matrix of the
// LD 81 output (CUSTNO).
//
//   XPEC SEG SEG SEG SEG TYPE    DIS          FEAT CUST        TOTAL   ZT4   500 ...
//   01 016 016 016 016 STDXPEC NO             SETS     0      CNT   900     0   300 ...
//   02 020 020 024 024 STDXPEC YES   (left out) NACT
//   REQ  ****                                 REQ  ****
//
// Both open the file themselves, read it once from the top and close it on every path.
#pragma once

#include "state/Terminal.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ModNonFBP {

// The shelves listed after the first line whose upper-cased text holds "XPEC", up to the first line
// holding "REQ" (the XPEC line itself is tested first) or the end of the file. A row is a line whose
// first two non-blank characters read as a number; its shelf is those two characters as they stand
// ("1 " keeps its blank), left out when the column 27 characters to the right reads "YES". The
// caller passes the list as one empty entry; it holds the shelves at 0 to n-1 afterwards, or keeps
// its empty entry when none is listed. Never raises: an empty file, no XPEC line, the XPEC line last
// in the file or a failure while reading shows the critical box "Cannot identify list of IPE
// Shelves" (title appTitle) and leaves the list as empty entries 0 to old last + 1 with "0" at 1.
void ReadIpeShelves(const QString &path, QStringList &shelves, const QString &appTitle);

// The rows after the first line holding "FEAT" and "CUST" (upper-cased), up to the prompt that ends
// the LD 81 output (EndsPrintout) or the end of the file:
// each line holding "SETS" gives a row (the number after SETS; the number after CNT, or, in a row
// without CNT, the number that begins at its third character). The matrix is reset to one zero
// row first and keeps it when no row is found. Error 289 (comperr::kCntMatrix), rows read before
// it kept: no FEAT CUST line (or it is the last line), "FEAT CUST not found - CNT Matrix
// Corrupted."; a number missing, or a CNT number not followed by a blank and more text, "CNT
// Matrix Corrupted."; a number that is no number or above 32767, the run time's text.
void ReadCntMatrix(const QString &path, std::vector<tCntRow> &matrix);

}  // namespace ModNonFBP
