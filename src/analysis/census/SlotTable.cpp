// The cabinet and slot table of a small system.
#include "analysis/census/SlotTable.h"

#include "analysis/SectionReader.h"
#include "analysis/census/LineFailure.h"
#include "analysis/logfile/LogSections.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/logfile/SectionTags.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/TextFile.h"
#include "rules/clsISM.h"
#include "state/LoadContext.h"

#include <algorithm>
#include <optional>

namespace census {
namespace {

// Builds the slot table of a small system in steps, cabinet c owning slots 10c + 1 to 10c + 10.
// InitCabinetSlots sizes and resets the table and has to come first. The cabinet readers then turn
// NOCAB slots into IPE ones; this must precede the unused-slot and loop steps, which skip or
// refuse NOCAB slots and whose results a later marking would overwrite. The block readers in
// census parse both the indexed LOG sections and the raw captures, with the differences held in
// the rules passed to them. ListIPESlots reports the slots that are still IPE.
const QString kIpCabinetsPurpose = QStringLiteral(": Unable to identify IP Cabinets");
const QString kEmptyCapture = QStringLiteral("Extracted file is empty");

using vb::IsDigit;

// The slots of cabinet c (1 to 4) become slots of an existing cabinet.
void MarkCabinet(std::vector<tSmallSlot> &slotTable, int cabinet, bool present) {
    // Cabinet 2 covers slots 21 to 30, of which 21 to 29 get CabinetPresent; the tenth does not,
    // just as InitCabinetSlots() leaves slot 10 without it. Type and SlotsUsed are overwritten
    // whatever they held, while present = false leaves an earlier CabinetPresent standing.
    for (int s = 10 * cabinet + 1; s <= 10 * cabinet + 10; ++s) {
        slotTable.at(s).SlotType = QStringLiteral("IPE");
        slotTable.at(s).SlotsUsed = 0;
        if (present && s < 10 * cabinet + 10)
            slotTable.at(s).CabinetPresent = true;
    }
}

// The cabinet number at the end of an expansion-cabinet line: the digits back from the last
// character, which is always taken.
int IssCabinetNumber(const QString &raw, int code) {
    const QString line = raw.trimmed();
    qsizetype stop = 0;  // 1-based position of the character that stopped the scan
    // Starts at the character before the last. "EXP CAB 2" stops at once on the blank with stop =
    // 8, and mid(8) gives "2"; "EXP CAB 12" also stops at 8 and gives "12", which is refused below
    // for its length.
    for (qsizetype p = line.size() - 1; p >= 1; --p) {
        if (!IsDigit(line[p - 1])) {
            stop = p;
            break;
        }
    }
    // 0 means that no character other than a digit was met before the last one, 1 that only the
    // first character is none.
    if (stop <= 1)
        throw ReaderFailure(code, QStringLiteral("IP Cabinet number can not be read from the ISS command - unable to identify IP Cabinets"));
    const QString number = line.mid(stop);
    if (!std::all_of(number.begin(), number.end(), IsDigit))
        throw LineFailure(code, u"ISS", raw, QStringLiteral("Cabinet number \"%1\" is not a number").arg(number));
    // stop lies before the last character, so number holds at least one character and number[0] is
    // valid. A 0 passes and is left unmarked by the caller.
    if (number.size() > 1 || number[0] > u'4')
        throw ReaderFailure(code, QStringLiteral("IP cabinet number incorrect - unable to identify IP Cabinets"));
    return number[0].digitValue();
}

// The last word of a trimmed line: after its last blank, the whole line without one.
QString LastWord(const QString &raw) {
    const QString line = raw.trimmed();
    // Without a blank lastIndexOf() gives -1, and mid(0) returns the whole line.
    return line.mid(line.lastIndexOf(u' ') + 1);
}

bool IsBlank(const QString &line) { return line.trimmed().isEmpty(); }

}  // namespace

// A line with EXP and CAB only names a cabinet; the line after it decides. A numeric last word
// there marks the cabinet as present, any other word leaves its slots as they were.
void ReadIssBlock(vb::TextReader &file, const SlotBlockRules &rules, std::vector<tSmallSlot> &slotTable) {
    while (!file.atEnd()) {
        QString line = file.readLine();
        const QString upper = line.toUpper();
        if (upper.contains(u"EXP") && upper.contains(u"CAB")) {
            const int cabinet = IssCabinetNumber(line, rules.code);
            if (file.atEnd())
                break;  // no line tells whether the cabinet is in communication
            line = file.readLine();
            // Cabinet 0 is the main one, whose slots InitCabinetSlots() has already set up.
            if (vb::IsNumeric(LastWord(line)) && cabinet > 0)
                MarkCabinet(slotTable, cabinet, true);
        }
        // After a cabinet, line holds its status line, so the end test applies to that one and not
        // to the line that named the cabinet.
        if (rules.endsAfter(line))
            break;
    }
}

std::vector<int16_t> ReadCabBlock(vb::TextReader &file, const CabinetBlockRules &rules, std::vector<tSmallSlot> &slotTable) {
    // The main cabinet is entered as 0 from the start, so the size of the list counts it too and
    // is at least 1.
    std::vector<int16_t> cabinets{0};
    auto readNext = [&file]() { return file.atEnd() ? QString() : file.readLine(); };
    QString line = readNext();
    // A line fetched as the last of the file is not examined, since atEnd() already holds by then.
    while (!file.atEnd() && !rules.endsBefore(line.toUpper())) {
        if (!rules.commandLine(line.toUpper())) {
            line = readNext();
            continue;
        }
        const QString command = line;
        const QString trimmed = command.trimmed();
        // The cabinet number is the single last character of the command; it is checked only once
        // the answer has confirmed the cabinet, so a refused command with an odd ending raises no
        // failure.
        const QChar candidate = trimmed.isEmpty() ? QChar() : trimmed.back();
        bool accepted = false;
        QString answer;
        for (;;) {
            if (file.atEnd()) {
                // Nothing but blank lines up to the end of the file counts as a confirmed cabinet.
                // Clearing line keeps the command from being taken for a further one.
                accepted = true;
                line.clear();
                break;
            }
            answer = file.readLine();
            if (!IsBlank(answer))
                break;
        }
        if (!accepted) {
            const QString upper = answer.toUpper();
            // These answers mean that the cabinet does not count, and reading goes on with the
            // line after them.
            if (upper.contains(u"NPR506") || upper.contains(u"LOOP DSBL") || upper.contains(u"LOOP UNEQ")) {
                line = readNext();
            } else if (upper.contains(u".L") || upper.contains(u"****")) {
                // The answer is itself the next command or the end of the block. It is kept as the
                // current line so that the outer loop examines it; reading on here would lose it.
                line = answer;
            } else {
                // Only an answer holding CARD confirms the cabinet. The card lines that follow are
                // no commands, so the outer loop passes over them.
                accepted = upper.contains(u"CARD");
                line = readNext();
            }
        }
        if (!accepted)
            continue;
        if (!IsDigit(candidate))
            throw LineFailure(rules.code, u"CAB", command, QStringLiteral("Cabinet number \"%1\" is not a digit").arg(candidate));
        const int16_t cabinet = static_cast<int16_t>(candidate.digitValue());
        // A digit can be as high as 9, but MarkCabinet() for cabinet 5 would need slots 51 to 60,
        // beyond the table.
        if (cabinet > 4)
            throw LineFailure(rules.code, u"CAB", command,
                              QStringLiteral("Cabinet number %1 is outside the slot table (cabinets 1 to 4)").arg(cabinet));
        // A cabinet listed twice is counted once, and 0 is in the list already. The slots are
        // marked without CabinetPresent, which in this code comes from the ISS lines and the
        // initial setup.
        if (cabinet > 0 && std::find(cabinets.begin(), cabinets.end(), cabinet) == cabinets.end()) {
            cabinets.push_back(cabinet);
            MarkCabinet(slotTable, cabinet, false);
        }
    }
    return cabinets;
}

void ReadLucBlock(vb::TextReader &file, const SlotBlockRules &rules, std::vector<tSmallSlot> &slotTable) {
    while (!file.atEnd()) {
        const QString line = file.readLine();
        // Tested before the line is used, so the ending line itself frees no slot.
        if (rules.endsAfter(line))
            break;
        const QString trimmed = line.trimmed();
        // Only the first three characters are read as the slot number, so the rest of the line has
        // no influence.
        const QString field = trimmed.size() < 3 ? QStringLiteral("N/A") : trimmed.left(3);
        const std::optional<double> value = vb::ParseNumber(field);
        // Text that is no number and numbers above the last slot are passed over quietly, whereas
        // a negative slot below is a failure.
        if (!value || *value > kLastSlot)
            continue;
        const double slot = vb::RoundHalfEven(*value);
        if (slot < 0)
            throw LineFailure(rules.code, rules.section, line,
                              QStringLiteral("Slot %1 is outside the slot table (slots 0 to 50)").arg(field.trimmed()));
        tSmallSlot &entry = slotTable.at(static_cast<size_t>(slot));
        // A slot outside the known cabinets stays as it is, which is why the cabinets have to be
        // marked before this block is read.
        if (entry.SlotType == u"NOCAB")
            continue;
        // Replacing IPE by FREE also takes the slot out of what ListIPESlots() returns.
        entry.SlotType = QStringLiteral("FREE");
        entry.SlotsUsed = 0;
        entry.CardName = QStringLiteral("UNEQUIPPED");
    }
}

}  // namespace census

namespace modFBPRls {

using namespace platform::comperr;

namespace {

// Decides whether the CAB and LUC readers, indexed or raw, do their work. The ISS readers, the
// setup and the mapping steps do not ask, so their callers must choose when to run them.
bool IsSmallSystemType(const QString &sysType) { return sysType.contains(u"34"); }

// The LOG's ISS section ends after a marker line (exact case).
bool EndsAfterMarker(const QString &line) { return line.contains(analysis::EndMarkerLine()); }

// The raw capture opened after its command words, or the failure for the first one missing.
vb::TextReader OpenRawBlock(const QString &capture, int code, bool emptyFails,
                            const std::vector<std::pair<QString, QString>> &searches) {
    vb::TextReader file(capture);
    // With emptyFails false an empty capture is left to the searches, and the failure then carries
    // the text of the missing command.
    if (emptyFails && file.size() == 0)
        throw census::ReaderFailure(code, census::kEmptyCapture);
    // The searches share one reader and run in list order, so a later command such as REQ|ISS must
    // be listed after its LD line. The first miss decides the failure text.
    for (const auto &[pattern, missing] : searches)
        if (!modTools::GotoSection(file, {pattern}))
            throw census::ReaderFailure(code, missing);
    return file;
}

}  // namespace

void InitCabinetSlots(std::vector<tSmallSlot> &slotTable) {
    analysis::Reading(kInitCabinetSlots, [&] {
        // Drops whatever the table held and gives it one entry for each slot from 0 to kLastSlot,
        // which the at() calls of the later steps rely on.
        slotTable.assign(census::kLastSlot + 1, tSmallSlot{});
        for (int s = 0; s <= census::kLastSlot; ++s) {
            tSmallSlot &slot = slotTable[s];
            // Slots 0 to 10 belong to the main cabinet and start as unused IPE slots. The rest
            // start as NOCAB with SlotsUsed 1, so they do not look available until MarkCabinet()
            // resets them.
            slot.SlotType = s <= 10 ? QStringLiteral("IPE") : QStringLiteral("NOCAB");
            slot.SlotsUsed = s <= 10 ? 0 : 1;
            slot.CabinetPresent = s >= 1 && s <= 9;
            slot.CardCode = QStringLiteral("Not Available");
            slot.CardName = QStringLiteral("Not Available");
        }
    });
}

void GetIPCabinets(const analysis::SectionIndex &index, std::vector<tSmallSlot> &slotTable,
                   const std::vector<std::shared_ptr<clsISM>> &isms, LoadContext &context) {
    census::ReadingWithSuffix(kIPCabinets, census::kIpCabinetsPurpose, [&] {
        if (index.fileSize() == 0)
            throw platform::ComponentError(kIPCabinets, census::kEmptyCapture);
        std::optional<vb::TextReader> file = index.open(analysis::SectionTag::Iss);
        if (!file)
            throw platform::ComponentError(kIPCabinets, QStringLiteral("LD 22 not found - unable to identify IP Cabinets"));
        census::ReadIssBlock(*file, {kIPCabinets, QStringLiteral("ISS"), EndsAfterMarker}, slotTable);

        // Looks at the first slot of each cabinet: 1, 11, 21, 31 and 41.
        int present = 0;
        for (int c = 0; c <= 4; ++c)
            present += slotTable.at(10 * c + 1).CabinetPresent ? 1 : 0;
        // Slot 1 is present from InitCabinetSlots(), so the main cabinet is taken off again: with
        // cabinets 1 and 3 marked, present is 3 and found is 2.
        const int found = present - 1;
        // The size and the pointer are tested before entry 14 is used; without it the text is
        // empty.
        const QString used = isms.size() > 14 && isms[14] ? isms[14]->sUsed.trimmed() : QString();
        const std::optional<double> limit = vb::ParseNumber(used);
        // A limit of 4 with 2 cabinets found gives the "only 2" wording, a limit equal to found
        // gives nothing. The warning is added to the load's errors and the marked slots stay.
        if (limit && *limit > found) {
            const QString tail = QStringLiteral(
                " in communication with the main Cabinet - All IP connectivity must be operational before extracting the LOG file");
            context.addError(found == 0 ? QStringLiteral("WARNING: Trelvane has detected no IP cabinet") + tail
                                        : QStringLiteral("WARNING: Trelvane has detected only %1 IP cabinet(s)").arg(found) + tail);
        }
    });
}

void GetCabinets(const analysis::SectionIndex &index, std::vector<tSmallSlot> &slotTable, int16_t &cabinetCount,
                 const QString &sysType) {
    analysis::Reading(kCabinets, [&] {
        if (!IsSmallSystemType(sysType)) {
            // Other systems get a count of 0, and neither the section nor the table is touched.
            cabinetCount = 0;
            return;
        }
        std::optional<vb::TextReader> file = index.open(analysis::SectionTag::Cab);
        if (!file)
            throw platform::ComponentError(kCabinets, analysis::MarkerLine(analysis::SectionTag::Cab) +
                                                          QStringLiteral(" not found - unable to determine number no Cabinet"));
        // The section's end is recognised by the marker without its first character, so a line
        // that lacks that character ends the block as well.
        const census::CabinetBlockRules rules{
            kCabinets, [](const QString &upper) { return upper.contains(u".L") || upper.contains(u". L"); },
            [](const QString &upper) { return upper.contains(u"****") || upper.contains(QStringView(analysis::EndMarkerLine()).mid(1)); }};
        // With cabinets 1 and 2 confirmed the list is 0, 1, 2 and the count 3. The count is
        // assigned only after the whole block was read, so a failure leaves the caller's value.
        cabinetCount = static_cast<int16_t>(census::ReadCabBlock(*file, rules, slotTable).size());
    });
}

void GetUnusedCardSlots(const analysis::SectionIndex &index, const QString &sysType, std::vector<tSmallSlot> &slotTable) {
    analysis::Reading(kUnusedCardSlots, [&] {
        if (!IsSmallSystemType(sysType))
            return;
        std::optional<vb::TextReader> file = index.open(analysis::SectionTag::Luc);
        if (!file)
            throw platform::ComponentError(kUnusedCardSlots, analysis::MarkerLine(analysis::SectionTag::Luc) +
                                                                 QStringLiteral(" not found - unable to identify unused card slots"));
        census::ReadLucBlock(*file,
                             {kUnusedCardSlots, QStringLiteral("LUC"),
                              [](const QString &line) { return line.toUpper().contains(analysis::EndMarkerLine()); }},
                             slotTable);
    });
}

void MapLoopsToSlots(std::vector<tSmallSlot> &slotTable, std::vector<tLoop> &loops, bool noCequ) {
    analysis::Reading(kMapLoopsToSlots, [&] {
        if (noCequ)
            return;
        static const QStringList kTrunkTypes{QStringLiteral("PRI2"), QStringLiteral("DDCS"), QStringLiteral("DTI2"),
                                             QStringLiteral("MISP"), QStringLiteral("PRI"),  QStringLiteral("JDMI"),
                                             QStringLiteral("DTI")};
        for (tLoop &loop : loops) {
            // Changes the caller's loop list as well as the local test, and comes first so that a
            // TRK loop is then mapped like any DTI loop.
            if (loop.LoopType == u"TRK")
                loop.LoopType = QStringLiteral("DTI");
            // The trunk types are mapped whatever their number, while TDS and XCT loops need one
            // other than 0; a TDS loop with LoopNo 0 takes no slot.
            const bool mapped = kTrunkTypes.contains(loop.LoopType) ||
                                ((loop.LoopType == u"TDS" || loop.LoopType == u"XCT") && vb::Val(loop.LoopNo) != 0);
            if (!mapped)
                continue;
            const std::optional<double> number = vb::ParseNumber(loop.LoopNo);
            // A LoopNo that is no number becomes -1 and so fails in the range test below together
            // with numbers beyond the table.
            const double slot = number ? vb::RoundHalfEven(*number) : -1;
            if (slot < 0 || slot > census::kLastSlot)
                throw platform::ComponentError(
                    kMapLoopsToSlots, QStringLiteral("Loop %1 %2 of the CEQU section is outside the slot table (slots 0 to 50)")
                                          .arg(loop.LoopType, loop.LoopNo));
            tSmallSlot &entry = slotTable.at(static_cast<size_t>(slot));
            // A loop in a cabinet nobody has marked ends the mapping; the loops handled before it
            // keep their slots.
            if (entry.SlotType == u"NOCAB")
                throw platform::ComponentError(kMapLoopsToSlots, QStringLiteral("Unrecognized Loop configuration detected"));
            // The type replaces IPE or FREE, so the slot no longer appears in the list of
            // ListIPESlots().
            entry.SlotType = loop.LoopType;
            entry.CardName = loop.LoopType;
            entry.SlotsUsed = 1;
        }
    });
}

void MapSDIDCHToSlots(const std::vector<tIODevice> &devices, std::vector<tSmallSlot> &slotTable) {
    analysis::Reading(kMapSdiDchToSlots, [&] {
        for (const tIODevice &device : devices) {
            // Devices with card number 9999 or 0 are left out before the range test, which would
            // otherwise refuse 9999.
            if (device.CardNo == 9999 || device.CardNo == 0)
                continue;
            // The message leaves out a DeviceNo of 9999, and the replace() at its end closes the
            // double blank this leaves.
            if (device.CardNo < 0 || device.CardNo > census::kLastSlot)
                throw platform::ComponentError(
                    kMapSdiDchToSlots,
                    QStringLiteral("Card %1 of device %2 %3 of the CFN section is outside the slot table (slots 0 to 50)")
                        .arg(device.CardNo)
                        .arg(device.DeviceType, device.DeviceNo == 9999 ? QString() : QString::number(device.DeviceNo))
                        .replace(QStringLiteral("  "), QStringLiteral(" ")));
            tSmallSlot &entry = slotTable.at(static_cast<size_t>(device.CardNo));
            // SlotType stays unchanged, unlike in MapLoopsToSlots(), so an IPE slot taken by a
            // device is still listed by ListIPESlots(); its use shows only in SlotsUsed and
            // CardName.
            entry.SlotsUsed = 1;
            entry.CardName = QStringLiteral("SDI/DCH");
        }
    });
}

void ListIPESlots(const std::vector<tSmallSlot> &slotTable, QStringList &list) {
    analysis::Reading(kListIpeSlots, [&] {
        // Built aside and assigned at the end, so the caller's list is replaced, not extended.
        // Straight after InitCabinetSlots() it holds "0" to "10", slot 0 included.
        QStringList numbers;
        for (size_t s = 0; s < slotTable.size(); ++s)
            if (slotTable[s].SlotType == u"IPE")
                numbers << QString::number(s);
        // One empty text stands for no slots, so the list handed back has at least one entry.
        if (numbers.isEmpty())
            numbers << QString();
        list = numbers;
    });
}

void ReadIPCabinetsLD22(const QString &capture, std::vector<tSmallSlot> &slotTable) {
    census::ReadingWithSuffix(kRawIPCabinets, census::kIpCabinetsPurpose, [&] {
        vb::TextReader file =
            OpenRawBlock(capture, kRawIPCabinets, true,
                         {{QStringLiteral("LD|22"), QStringLiteral("LD 22 not found - unable to identify IP Cabinets")},
                          {QStringLiteral("REQ|ISS"), QStringLiteral("REQ ISS (LD 22) not found - unable to identify IP Cabinets")}});
        // The reader already stands behind the REQ ISS command, so the next line with REQ marks
        // the following request and ends the block. Unlike GetIPCabinets(), this path does not
        // compare the cabinets found with a limit.
        census::ReadIssBlock(file, {kRawIPCabinets, QStringLiteral("ISS"), [](const QString &line) { return line.contains(u"REQ"); }},
                             slotTable);
    });
}

void ReadCabinetsLD32(const QString &capture, std::vector<tSmallSlot> &slotTable, int16_t &cabinetCount, const QString &sysType) {
    analysis::Reading(kRawCabinets, [&] {
        if (!IsSmallSystemType(sysType)) {
            cabinetCount = 0;
            return;
        }
        // Set before the capture is opened, so a failure below leaves a count of 1 for the main
        // cabinet, where GetCabinets() would leave the old value.
        cabinetCount = 1;
        vb::TextReader file = OpenRawBlock(
            capture, kRawCabinets, false, {{QStringLiteral("LD|32"), QStringLiteral("LD 32 missing: Unable to identify number of cabinets")}});
        // A raw capture has no end marker of the LOG, so the block ends at a line of asterisks or
        // with the file.
        const census::CabinetBlockRules rules{kRawCabinets, [](const QString &upper) { return upper.contains(u".L"); },
                                              [](const QString &upper) { return upper.contains(u"****"); }};
        cabinetCount = static_cast<int16_t>(std::max<size_t>(1, census::ReadCabBlock(file, rules, slotTable).size()));
    });
}

void ReadUnusedCardSlotsLD20(const QString &capture, const QString &sysType, std::vector<tSmallSlot> &slotTable) {
    analysis::Reading(kRawUnusedCardSlots, [&] {
        if (!IsSmallSystemType(sysType))
            return;
        vb::TextReader file = OpenRawBlock(
            capture, kRawUnusedCardSlots, true,
            {{QStringLiteral("LD|20"), QStringLiteral("LD 20 not found - unable to identify unused card slots")},
             {QStringLiteral("REQ|LUC"), QStringLiteral("REQ LUC (LD 20) not found - unable to identify unused card slots")}});
        census::ReadLucBlock(file,
                             {kRawUnusedCardSlots, QStringLiteral("LUC"),
                              [](const QString &line) {
                                  // Either the next request or a new TYPE prompt ends the slot
                                  // list, in upper or lower case.
                                  const QString upper = line.toUpper();
                                  return upper.contains(u"REQ") || upper.contains(u"TYPE");
                              }},
                             slotTable);
    });
}

}  // namespace modFBPRls
