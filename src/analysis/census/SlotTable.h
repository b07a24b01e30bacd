// The cabinet and slot table of a small system (slots 0 to 50: the main cabinet 0 to 10, cabinet
// c the slots 10c+1 to 10c+10): which cabinets exist (LD 22 ISS, the fourth LD 32), which slots
// are free (LD 20 LUC), which carry a loop of the common-equipment table or the card of an I/O
// device, and the list of the slots still open to a card, which the terminal asks one by one.
//
//   IP EXP CAB 1            ISS: an IP cabinet; the next line's last word is a number when it
//      LINK STATE  1             is in communication
//   .LIDL 1                 CAB: a cabinet command; the first line after it that is not blank
//   CARD 11  IDLE                holds CARD when the cabinet exists
//   05   UNUSED             LUC: a free slot (the first three characters are its number)
//
// The same block parsers read the LOG working copy (from the section markers) and the terminal's
// raw pre-extraction capture (from the command words): the two differ only in where a block starts,
// what ends it and a few rules given as parameters.
#pragma once

#include "state/Census.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class LoadContext;
class clsISM;

namespace vb {
class TextReader;
}

namespace analysis {
class SectionIndex;
}

namespace census {

inline constexpr int kLastSlot = 50;

// What sets a cabinet/slot block's twins apart.
struct SlotBlockRules {
    int code = 0;                 // the reader's error
    QString section;              // the block's name in failure texts: "ISS", "CAB", "LUC"
    // The line ends the block (ISS examines it first, LUC does not); the end of the file ends it too.
    std::function<bool(const QString &line)> endsAfter;
};

// ISS: expansion-cabinet lines (holding EXP and CAB, any case) give the cabinet number at the end
// of the trimmed line; when the next line's last word is a number the cabinet is in communication
// and its slots become "IPE" (10c+1 to 10c+9 also present). The next line is only tested for the
// end of the block. A number that is not one, or above 4, fails.
void ReadIssBlock(vb::TextReader &file, const SlotBlockRules &rules, std::vector<tSmallSlot> &slotTable);

// CAB: from the file's position, the cabinet numbers answered with CARD; returns the cabinet list
// (0, then each cabinet found once, in order) and marks the slots of each cabinet "IPE".
//  - commandLine: the upper-case line is a cabinet command (".L", and for the LOG also ". L");
//  - endsBefore: the upper-case line ends the block, unexamined ("****", and in the LOG a marker).
// The cabinet is the command's last character; the first line after it that is not blank decides:
// NPR506, LOOP DSBL or LOOP UNEQ drop it; ".L" or "****" drop it and are examined next; CARD
// accepts it; anything else drops it; the end of the file accepts it. An accepted cabinet that is
// not a digit, or is 5 to 9, fails naming the value and the line.
struct CabinetBlockRules {
    int code = 0;
    std::function<bool(const QString &upper)> commandLine;
    std::function<bool(const QString &upper)> endsBefore;
};
std::vector<int16_t> ReadCabBlock(vb::TextReader &file, const CabinetBlockRules &rules, std::vector<tSmallSlot> &slotTable);

// LUC: each line whose trimmed text's first three characters are a number names a free slot: a
// slot of an existing cabinet becomes "FREE", 0 slots used, "UNEQUIPPED"; a slot of a missing
// cabinet or above 50 is passed over; a negative number fails naming it and the line.
void ReadLucBlock(vb::TextReader &file, const SlotBlockRules &rules, std::vector<tSmallSlot> &slotTable);

}  // namespace census

namespace modFBPRls {

// The 51 slots (error 243): "NOCAB", 1 slot used, not present, "Not Available" card code and name;
// slots 0 to 10 "IPE" with 0 used; slots 1 to 9 present.
void InitCabinetSlots(std::vector<tSmallSlot> &slotTable);

// The IP cabinets of the ISS section (error 279; every text ends ": Unable to identify IP
// Cabinets"). Afterwards, when the USED figure of the SURVIVABILITY limit (index 14 of isms) is a
// number above the IP cabinets in communication, the warning "WARNING: Trelvane has detected no IP
// cabinet in communication ..." or "... only <n> IP cabinet(s) ..." goes to the load's errors.
void GetIPCabinets(const analysis::SectionIndex &index, std::vector<tSmallSlot> &slotTable,
                   const std::vector<std::shared_ptr<clsISM>> &isms, LoadContext &context);

// The cabinets of the CAB section (error 242): the count is 1 plus the cabinets found; 0 without
// reading for a system type without "34".
void GetCabinets(const analysis::SectionIndex &index, std::vector<tSmallSlot> &slotTable, int16_t &cabinetCount,
                 const QString &sysType);

// The free slots of the LUC section (error 244); nothing for a system type without "34".
void GetUnusedCardSlots(const analysis::SectionIndex &index, const QString &sysType, std::vector<tSmallSlot> &slotTable);

// Writes the digital-trunk loops (PRI2 DDCS DTI2 MISP PRI JDMI DTI) and the TDS and XCT loops
// other than 0 onto the slot of their number: type and card name the loop type, 1 slot used; "TRK"
// becomes "DTI" in the loop table first. Nothing with noCequ. A loop on a missing cabinet fails
// (245) "Unrecognized Loop configuration detected"; a number outside the table fails naming it.
void MapLoopsToSlots(std::vector<tSmallSlot> &slotTable, std::vector<tLoop> &loops, bool noCequ);

// The card slot of every I/O device (other than 9999 and 0) gets 1 slot used and "SDI/DCH" (error
// 246); a card outside the table fails naming it and the device.
void MapSDIDCHToSlots(const std::vector<tIODevice> &devices, std::vector<tSmallSlot> &slotTable);

// The "IPE" slots as texts, ascending ("0", "1", ...), replacing the list's one empty element
// (error 256). Without any "IPE" slot the list keeps that empty element.
void ListIPESlots(const std::vector<tSmallSlot> &slotTable, QStringList &list);

// The raw twins on the terminal's pre-extraction capture (no markers: the blocks start after
// their command words):
//  - ReadIPCabinetsLD22 (278): an empty capture fails "Extracted file is empty"; from "LD|22" then
//    "REQ|ISS" to the line holding REQ; no SURVIVABILITY warning.
//  - ReadCabinetsLD32 (251): from "LD|32" to a line holding "****"; only ".L" is a command. The
//    count is at least 1.
//  - ReadUnusedCardSlotsLD20 (252): an empty capture fails "Extracted file is empty"; from "LD|20"
//    then "REQ|LUC" to a line holding REQ or TYPE.
void ReadIPCabinetsLD22(const QString &capture, std::vector<tSmallSlot> &slotTable);
void ReadCabinetsLD32(const QString &capture, std::vector<tSmallSlot> &slotTable, int16_t &cabinetCount,
                      const QString &sysType);
void ReadUnusedCardSlotsLD20(const QString &capture, const QString &sysType, std::vector<tSmallSlot> &slotTable);

}  // namespace modFBPRls
