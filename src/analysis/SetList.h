// The equipment that occupies line-card units, read from the prepared LOG working copy so that the
// hardware census can count configured units per card: the LD 83 list of telephones equipped
// (section LST), the LD 20 attendant consoles (sections ATT, 6730, 7730) and the LD 20 power data
// (section PWR). Each entry names its card by its card TN, "lll s cc": loop, shelf and card of a
// unit's TN separated by single blanks, without the unit.
//
//   ***ISMEXTRACT##LST***
//   REQ  LST
//   TELEPHONES EQUIPPED LIST                      PAGE 001
//   DES       DATE          CUST  TN            TYPE   ACTIVE        (a heading: skipped)
//   DES00001  12 DEC 2006    0   016 0 00 00   2616   YES            card 016 0 00, unit 0, type 2616
//   NO DES    NO DATE        0   012 0 00 00   2616   YES
//   NACT
//
//   ***ISMEXTRACT##ATT***    (6730, 7730 and PWR alike)
//   TYPE ATT
//   TN   016 0 00 15                                                 card 016 0 00
//
// The FBP load driver calls GetAttendantConsoles and GetPowerData before the common-equipment
// census, and GetSetList once the loop table and the phantom loops are known.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class LoadContext;
struct HardwareCensus;
struct SetsIsm;

namespace analysis {
class SectionIndex;
}

namespace modFBPRls {

// The card TN of a console or power-data line, or nothing when the line is not a TN line. A TN
// line is longer than 5 characters and its first word (any case) is "TN" or "SETN"; the words
// after the label are taken while each is followed by a blank, up to three, so "TN   004 0 01 00"
// gives "004 0 01" and "TN 004 0 01" gives "004 0" (the last field, without a blank after it, is
// not taken). A line that merely holds the letters inside another word ("TYPE TNB") is no TN line.
std::optional<QString> ConsoleTn(const QString &line);

// Whether the telephone list is read: the generic suffix is not "21" and a TERD, TERM, TERQ or
// SUPL loop of gaLoops carries the flag "N", "C" or "P".
bool ReadsSetList(const QString &genericSuffix, const HardwareCensus &census);

// The list of telephones equipped into sets.gaSetList (replaced), with the telephones on phantom
// loops counted into giAnalogPhantomPorts and giDigitalPhantomPorts (added to; a set type
// beginning "500" is analog).
//  - Read only when ReadsSetList; otherwise the table is left as it is and the counts keep their
//    values.
//  - The list starts after the first line holding "PAGE" after the LST marker and runs to the line
//    holding "NACT" (the file's last line is not taken). Heading lines (holding "ACT" and "CUST",
//    or "DATA NOT UPDATED SINCE" and "CUST") are skipped; every other line must be 50 to 62
//    characters long once trimmed and read as: designation (one word, or "NO DES"), date (a day
//    number and two words, or "NO DATE"), one word, then loop (3 digits), shelf, card (2 digits),
//    unit and set type. A unit above 15 is not recorded.
//  - One entry per card in the order first met, with the number of its telephones and the set
//    type (four characters) of its first one; telephones on a loop of gcolPhantomLoops are not
//    entered but counted once per matching item. An empty table is one empty entry.
//  - Each telephone is counted as its line is read: a count past 32767 (on a card, or of the
//    phantom ports) is the runtime's overflow, raised at that line without reading further; the
//    table and the counts change only once the whole list is read.
// Every failure is error 223 (comperr::kSetList): the marker or its PAGE line missing ("***ISMEXTRACT##LST***
// not found - unable to identify List of telephones equipped"), a line that cannot be read
// (comperr::kSetListDataText, raised with help topic comperr::kSetListHelpContext), the run
// time's failures; the silent cancel passes.
void GetSetList(const analysis::SectionIndex &index, const QString &genericSuffix, const HardwareCensus &census,
                SetsIsm &sets, LoadContext &context);

// The attendant consoles of sections ATT, 6730 and 7730, in that order, into sets.gaConsoles
// (replaced): one entry per TN line with the section's kind "ATT", "6730" or "7730"; an empty
// table is one empty entry. Every section must be present: a missing marker is error 220
// (comperr::kAttendantConsoles) "***ISMEXTRACT##ATT*** not found - unable to identify Attendant
// Consoles" (R6730 Consoles, R7730 Consoles), and the entries of the sections before it stay.
void GetAttendantConsoles(const analysis::SectionIndex &index, SetsIsm &sets);

// The card TNs of the TN lines of section PWR into sets.gaPowerData (replaced); an empty table is
// one empty text. Error 297 (comperr::kPowerData), "***ISMEXTRACT##PWR*** not found - unable to
// identify Power Data" when the marker is missing.
void GetPowerData(const analysis::SectionIndex &index, SetsIsm &sets);

}  // namespace modFBPRls
