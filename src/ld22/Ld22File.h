// The LD22 file: the selection of the LD22 screen with the system's identity and limits, as the
// LD22 route's readers take it back (a short file whose first line holds "BASIC" is an LD22 file).
// ANSI text, every line ending in CR LF:
//
//   BASIC  0                  one line per marked cell, ascending: the mnemonic cut or padded to
//   OPTF   1                  five, two blanks, the number
//   CUST   2
//   ZZZZZ3                    the sum of the numbers above
//   RELEASE 22.46             the release, without a trailing " +"
//   VERSION 2111              the generic followed by 11, or 0000 when it is not a number
//   SITE 123456
//   CLIENT  BT-               "CLIENT    -" outside U.K. - BT
//   MODEL VNT71
//   Date Of Listing 20261214
//   <customer name>           may be empty
//   TNS AVAIL: 00100    USED: 00900    TOT: 01000
//   ACD AGENTS AVAIL: 00020    USED: 00005    TOT: 00025     (the file ends here outside U.K. - BT)
//   RAN CON AVAIL: ...
//   MUS CON AVAIL: ...
//   Media Type: Floppy Disk   N/A (types holding "34"), Floppy Disk (below 23), CD ROM (above 23),
//                             the user's choice on 23 (no line when the question is closed)
#pragma once

#include "ld22/PackageGrid.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>

struct LoadState;

namespace ld22 {

// The media line's text the system decides; empty on release 23 of a large U.K. - BT system,
// where the user chooses; empty outside U.K. - BT too (no media line).
QString MediaTypeOf(const LoadState &state);
// True when the media is the user's choice.
bool AsksMediaType(const LoadState &state);

// The release as the RELEASE line writes it: trimmed, and without its last two characters when it
// holds " +".
QString ReleaseLineText(const QString &releaseIssue);

// A capacity value as the file writes it: a number with at least five digits ("12" gives
// "00012"); any other text as it stands.
QString CapacityText(const QString &value);

// The file's text, as bytes: the marked cells of the grid walked column by column, then the sum
// and trailer lines, the media line when media is not empty. sum gets the sum of the numbers. A
// marked cell beyond the mnemonic table is subscript out of range (9), nothing produced.
QByteArray Ld22FileBytes(const PackageGrid &grid, const LoadState &state, const QString &customer,
                         const QDate &today, const QString &media, int32_t &sum);

// Writes the bytes to the path through a temporary file beside it that replaces the target only
// when complete: a failure leaves an existing file unchanged and no partial file behind. Throws
// platform::VbError 75 naming the file and the cause.
void WriteFileWhole(const QString &path, const QByteArray &bytes);

}  // namespace ld22
