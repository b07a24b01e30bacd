// The I/O devices of the LD 22 TYPE CFN printout (one ADAN block each) and the two kinds of IPE
// applications counted among them.
//
//   ADAN     TTY 0
//     CDNO     7
//     USER     MTC
//     BPS      9600
//   ADAN     PRT HS 4
//     DES      LOBBY
//     CARD     07AB
#pragma once

#include "state/Census.h"

#include <cstdint>
#include <vector>

class LoadContext;

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// Reads the CFN section into devices (error 224, comperr::kIODevices), one entry per ADAN block:
//  - Every line is read without its trailing blanks. The ADAN line's second word is the type; a
//    third word that does not begin with a digit joins it after one blank ("PRT HS"). The first
//    word after the type is the device number, a whole number from 0 to 32767; anything else there
//    fails naming the line. Without a word after the type, TTY and AML fail ("Corruption detected
//    in CFN section: Device type 'TTY' should have a device number") and other types get 9999.
//  - The block's lines run to the next line holding ADAN or a marker; with mped the CEQU marker ends
//    the block but not the section. First rule that fits: a line holding DES is skipped; a line
//    holding CDNO or CARD gives CardNo, the digits at the start of its next word; a line beginning
//    with USER gives User, the rest of the line ("NO USER" and the warning "WARNING: No USER has
//    been identified for <type> <number>" when empty); a line beginning with BPS gives Baud, the
//    rest of the line when it is a number, else 9999. A CDNO, CARD or BPS word alone fails.
//  - Without a device the table is one entry: empty type, number 0, card 9999, user "N/A", baud 9999.
//  - A run-time failure on a line (a number out of range, the file ending inside a device's lines)
//    fails with a text naming the CFN section and the line. The entries read so far stay.
void GetIODevices(const analysis::SectionIndex &index, std::vector<tIODevice> &devices, bool mped, LoadContext &context);

// Counts the ZOR applications (TTY devices of user "HSL") and the LINK/CCR applications (before
// release 18 TTY devices of user "CMS", from 18 on AML devices, each above 9600 baud). Error 225
// (comperr::kCountIODevices); the counters keep what was counted.
void CountIODevices(const std::vector<tIODevice> &devices, int16_t release, int16_t &zorApps, int16_t &linkCcrApps);

}  // namespace modFBPRls
