// The description of one PBX from which the LOG generator writes a capture: identity, software
// limits, packages, set counts and hardware, each printout's data in one place. Figures that two
// printouts share (a card's code, a unit's TN, a limit's LEFT figure, a count row's total) are held
// once and derived where they are printed, so every capture written from a description agrees
// with itself. SmallSystem() and LargeSystem() describe two such PBXs.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

namespace loggen {

// One row of the LD 22 SLT matrix. LEFT is printed as TOTAL - USED unless a fault overrides it.
struct SltLimit {
    QString name;
    int total = 0;
    int used = 0;
    std::optional<int> leftOverride;      // a LEFT figure that does not add up (checksum fault)
    std::optional<QString> totalOverride; // a TOTAL field that is not a number (corrupted row)
    QString printedName;                  // the name as the row prints it, when it differs:
                                          // "TMDI D-CHANNELS" for TMDI, "DECT USER" for DECT USERS
};

// One package line of LD 22 TYPE PKG: mnemonic and number.
struct Package {
    QString mnemonic;
    int number = 0;
};

// The type columns of the LD 81 set-count matrix, after TOTAL, in printed order.
inline constexpr int kCntTypeColumns = 9;  // ZT4 500 2500 8400 5270 7400 6500 DCS ISET

// One row of the set-count matrix; TOTAL is printed as the sum of the type columns.
struct CntRow {
    QString key;
    int customer = 0;
    std::array<int, kCntTypeColumns> counts{};
    std::optional<int> totalOverride;  // a TOTAL that differs from the sum (checksum fault)
};

// Marks a figure a printout leaves out: the ADAN line ends with the type, the card or BPS line
// holds its word alone.
inline constexpr int kNoFigure = -1;

// One I/O device (ADAN block) of LD 22 TYPE CFN: the ADAN line, the DES lines, then the card,
// USER and BPS lines.
struct IoDevice {
    QString type;              // one word, or two ("PRT HS")
    int number = 0;            // kNoFigure: none
    int cardSlot = 0;          // kNoFigure: the card word alone
    QString user;              // one or more words; empty: the USER word alone
    int bps = 9600;            // kNoFigure: the BPS word alone
    QString cardWord = QStringLiteral("CDNO");  // or CARD
    QString cardSuffix;        // letters printed right after the card number ("07AB")
    QString bpsText;           // a value that is not a number, printed in place of bps
    QStringList descriptions;  // DES lines
};

// A loop number in a common-equipment line with its one-character flag: P, N or C phantom,
// V virtual, * a conference or tone loop without a spare partner; a null flag for none.
struct LoopRef {
    int loop = 0;
    QChar flag;
    bool joined = false;  // the flag printed right before the number ("N012"), else with a blank
};

// One keyword line of the CEQU block. The keyword "DLOP" stands for the heading line that opens
// the trunk list (TRK, PRI, LINK lines follow it); tail is printed after the loop numbers.
struct CequLine {
    QString keyword;
    QVector<LoopRef> loops;
    QString tail;
    int perLine = 0;  // above 0: this many numbers per line, the rest on continuation lines
};

// A card with unused units, as LD 20 LUVU prints it: the card TN ("016 0 02" on a large system,
// "003 0 00" on a small one, where the first field is the slot) and the unit.
struct Unit {
    QString tn;
    int unit = 0;
};

// One superloop line of LD 97 TYPE SUPL (large systems).
struct Superloop {
    int loop = 0;
    QString type;   // empty for a standard superloop, else FIB, FIBR or CARR
    QString side;   // LEFT or RGHT
    int controller1 = 0;
    int firstSegment1 = 0;
    int lastSegment1 = 3;
    int controller2 = -1;  // -1: no second controller
    int firstSegment2 = 0;
    int lastSegment2 = 0;
};

// One IPE controller line of LD 97 TYPE XPE (large systems); a segment of -1 is printed blank.
struct XpeController {
    int number = 0;
    std::array<int, 4> segments{-1, -1, -1, -1};
    QString type;
    bool disabled = false;
};

// The cards of one IPE shelf as LD 32 IDCS lists them: slot (0-15) to card code.
struct ShelfCards {
    int controller = 0;
    QMap<int, QString> cards;
};

// State of a network shelf as LD 32 STAT PER reports it.
// Responding: "DSBL  RESPONDING", a disabled shelf that answers (present).
enum class ShelfState { Enabled, NotResponding, Unequipped, Responding };

// One configured set of the LD 83 set list.
struct SetEntry {
    QString designation;  // one word, or "NO DES"
    QString date;         // "12 DEC 2006", or "NO DATE"
    int customer = 0;
    QString tn;           // "016 0 00" (loop, shelf half, card)
    int unit = 0;
    QString type;         // "2616", "500", ...
};

struct SystemDescription {
    // Identity.
    bool small = false;         // small system: the type name holds "34"
    QString typeName;           // the system type name the reference data gives the machine type
    QString machineType;        // the VERSION figure without its last two digits
    QString genericSuffix;      // the last two digits of the VERSION figure
    QString release;            // "25"
    QString issue;              // "40"
    QString siteLocation;       // the site line of the capture header
    QString siteId;             // large systems: SITE ID
    QString sysId;              // small systems: SYS ID
    QString auxId;              // small systems: AUX ID
    QString programVersion;     // of the capturing program, in the header banner
    QDateTime captureStart;     // header date, time and reference
    QDateTime systemDate;       // the LD 2 TTAD answer
    int extractionSeconds = 0;  // trailer duration
    int bauds = 9600;           // trailer line

    // How the identity printouts are written; the defaults give ".TTAD" with the answer
    // "TUE 05 12 2006 14 30 22" on the next line, "ISSUE     40 +", "SYS ID: 4711" and "AUX ID: 4712".
    bool ttadOnOneLine = false;  // the answer on the command's line: ".TTAD TUE 05 12 2006 14 30 22"
    bool ttadWeekday = true;     // the weekday before the date
    QString issueLetter;         // a capital letter after the issue: "ISSUE     3 B +"
    int patchMarks = 1;          // "+" marks after the issue; 0 ends the line with the issue
    QString issueNotes;          // text at the end of the ISSUE line, such as "ISR-62"
    QString cartId;              // small systems: a CART ID line after the SYS ID line
    QString swId;                // small systems: an S/W ID line after the AUX ID line

    // LD 22.
    QVector<SltLimit> limits;
    QVector<Package> packages;
    QVector<IoDevice> ioDevices;
    // An MPED line in place of the CEQU line, with these devices' ADAN blocks after it; the block
    // then ends at the MCFN or MTYP line.
    bool mped = false;
    QVector<IoDevice> mpedDevices;
    QVector<CequLine> commonEquipment;
    QStringList memoryLines;     // MCFN, MTYP and OVLY lines that close the CEQU block
    QStringList cardInventory;   // small systems: the TYPE CINV listing

    // Small-system hardware: cabinets 1-4 besides the main cabinet (slots 10c+1 to 10c+10), the
    // IP cabinets in communication among them, and the IPE card of each slot (an empty code for
    // an empty slot). Slots of existing cabinets that hold no card and no loop are free (LUC).
    QVector<int> cabinets;
    QVector<int> ipCabinets;
    QMap<int, QString> ipeSlots;
    // How the fourth LD 32 answers the commands for a cabinet that is not there, one answer per
    // command (LIDL, LDIS, LBSY) taken in turn.
    QStringList absentCabinetAnswers{QStringLiteral("LOOP UNEQ")};
    // IDC2 card answers printed without "=>" (the code alone after the blanks).
    QVector<int> answersWithoutArrow;
    // IP cabinets that the ISS printout lists but whose link is down.
    QVector<int> ipCabinetsDown;

    // Large-system hardware.
    QVector<Superloop> superloops;
    QVector<XpeController> controllers;
    // The XPE listing in the shape some releases print: the heading " S0  S1  S2  S3  LOC     DIS
    // RGTP" and a blank line, each line indented by one blank, no type, the value under DIS two
    // columns before the usual one and an RGTP column after it.
    bool xpeRgtpLayout = false;
    QVector<ShelfCards> shelves;
    std::array<ShelfState, 16> networkShelves{};

    // LD 20.
    QVector<Unit> unused500;
    QVector<Unit> unused2000;
    QVector<Unit> phantomUnits500;  // units on phantom TNs, listed as PHANTOM after the 500 units
    QStringList attendantTns;  // full TNs with the unit: "016 0 00 15"
    QStringList tns6730;
    QStringList tns7730;
    QStringList powerTns;
    QString tnLabel = QStringLiteral("TN");  // the label of the console and power TN lines ("SETN")

    // Lines the SLT listing prints before the limit of that index in limits (a system message, a
    // blank line), as a real listing holds them; none by default.
    QMap<int, QStringList> sltInterruptions;

    // LD 81: the rows in printed order, one block of fourteen per customer.
    QVector<CntRow> counts;
    // When above 0, every row line is wrapped onto two lines after this many type columns (the
    // second line carries the rest of the row, so the two joined give the row back).
    int cntWrapAfter = 0;

    // LD 83; printed only when a TERM, TERD, TERQ or SUPL loop carries a phantom flag.
    QVector<SetEntry> sets;
    // How the set list is written; the defaults give one column heading after the page line.
    bool setListDataHeading = false;  // "DATA NOT UPDATED SINCE 01 DEC 2006   CUST 0" before it
    int setListHeadingEvery = 0;      // the column heading again after every this many sets

    // The slots of a small system's existing cabinets, main cabinet first (slot 0 excluded).
    QVector<int> existingSlots() const;
    // The slots a small system's CEQU loops occupy (PRI, PRI2, DTI, DTI2, DDCS, MISP, JDMI, and
    // TDS or XCT other than 0).
    QVector<int> loopSlots() const;
    // The free slots LD 20 REQ LUC lists: existing slots without a card and without a loop.
    QVector<int> freeSlots() const;
    // Whether a TERM, TERD, TERQ or SUPL loop carries a phantom flag, so LD 83 prints the set list.
    bool hasPhantomLoops() const;
    // The card code of a card TN as IDC2 (small) or IDCS (large) reports it; empty when unknown.
    QString cardCode(const QString &cardTn) const;
};

// The presets: a small system (type name holding "34C", main cabinet, an IP cabinet in
// communication and an expansion cabinet, a PRI loop) and a large system (four network shelves,
// five IPE modules, phantom loops and so a set list).
SystemDescription SmallSystem();
SystemDescription LargeSystem();
// The large system with a class-33 machine type (25, "Vanta 67C"): the same hardware and
// printouts, extracted with the class-33 main script.
SystemDescription Class33System();
// A preset by name: "small", "large" or "class33"; false for another name.
bool SystemByName(const QString &name, SystemDescription *system);

// The SLT listing in the layout of a real PBX: rows of limits that are not among the ISMs (data,
// phantom and converged-desktop ports), the three-word names BASIC IP USERS and ANALOGUE TELEPHONES
// TOTAL, TMDI printed with a qualifying word, DECT USERS printed in its singular, a blank line and a
// system message in the middle of the listing. The ISM rows keep their figures.
void UseListedSltLayout(SystemDescription &system);

// A second customer (number 1) after the first one's block, with the given counts per row key
// (rows not given are 0), so the matrix holds two blocks of fourteen rows.
void AddCustomer(SystemDescription &system, int customer,
                 const QMap<QString, std::array<int, kCntTypeColumns>> &counts);

// Adds what the card lists can hold beyond the presets: consoles in all three console sections, a
// second power-data TN, both set-list headings with the column heading repeated, and sets of both
// types and date forms, on phantom loops and on a unit above 15. A system without a flagged
// terminal loop gets the phantom TERM loop 61, so that its set list is printed.
void AddCardListVariety(SystemDescription &system);

// The MPED form of the CFN printout: an MPED line in place of the CEQU line, one ADAN block
// after it (an SDI device without a number), and the CEQU block ending at its MCFN or MTYP line.
void UseMped(SystemDescription &system);

// The number of the small system's phantom superloop (one without PHANTOM_REF rows gives the
// phantom-loop step's failure). Does nothing for a system without a phantom SUPL loop.
void SetPhantomSuperloop(SystemDescription &system, int loop);

// Faults of the CFN printout, on the first device of the given type (TTY or AML; AML is added
// when the system has none): the type without a number, the card word alone, the BPS word alone,
// the USER word alone (a warning, not a failure).
enum class CfnFault { NoNumber, CardAlone, BpsAlone, EmptyUser };
void AddCfnFault(SystemDescription &system, CfnFault fault, const QString &type = QStringLiteral("TTY"));

// What the small-system slot steps meet beyond the preset: a TRK loop on slot 25, the absent
// cabinets answering NPR506, LOOP DSBL and LOOP UNEQ, KXJF44AA in slot 29, a Tal Vox server
// answered "***UUU" in slot 26 with the free slot 27 after it, and slot 22 answered without "=>".
void AddSlotVariety(SystemDescription &system);

// The mini chassis: CINV CPU KXPM50, the 48-port KXPM72AA in slot 4 with slots 5 and 6 free, and
// slots 7 to 10 empty (the devices' cards move to slot 1, the PRI loop to slot 14).
void UseMiniChassis(SystemDescription &system);

// What makes the IPE card reader and the applications step ask: an ELAN device, an empty slot 16
// before the free slot 17, the empty tenth slot 30, a KXUY82AA in slot 23 and a KXRB57BA in slot
// 24, a TTY of user HSL and an AML at 19200 baud (one ZOR and one LINK/CCR application), with
// free slots 17 to 19 and 25 to 29 as room for them.
void AddQuestionVariety(SystemDescription &system);

// The large system's shelf-card questions: an ELAN device, a blank slot with the next card two
// slots later (shelf 1, slots 5 and 7), a blank slot as the last one of shelf 2 (slot 13), a
// KXUY82 card (shelf 3, slot 4) and a KXRB57BA card (shelf 4, slot 4).
void AddShelfQuestions(SystemDescription &system);

// What the census sequences carry onto the cards; both presets call it. Large: a card of each IP
// trunk row (KXTV16AA and KXTW24BA on shelf 4), a blank slot with unused units (shelf 1, slot 5),
// a blank slot with ZT4 sets only (shelf 1, slot 6) and a card with sets, a console and two power
// TNs (shelf 1, slot 3), and a fourth XCT loop (62) so that the XCT cards meet the guideline. Small: sets on the blank slot 9, and unused units on the slot-10 card.
void AddCensusCards(SystemDescription &system);

// What makes the census sequences ask, on top of the IPE card or shelf-card questions: a KXRB47BA
// card (small: slot 22); large: a remote module whose slots 10 to 15 are empty (shelf 8), a TTY of user HSL and an
// AML at 19200 baud, and an XCT shortage (no XCT loops); small: slot 9 free, so the voice-mail
// processor question comes. Both have DECT cards and no package 240 (the DECT notice comes in the
// regions NA and CALA).
void AddSequenceQuestions(SystemDescription &system);

// Adds sets on the phantom superloop until the set list holds about the given number of bytes
// (for large captures in benchmarks). Does nothing for a small system or one without a phantom SUPL
// loop.
void PadSetList(SystemDescription &system, qint64 bytes);
// Grows the set list of a large system by about this many bytes with sets on the TNs of its IPE
// cards (each superloop's shelf halves and the cards of their controllers' shelves, units 0 to
// 15; every IPE shelf first gets a digital line card in each slot it leaves out), spread evenly
// so that no card's count of sets comes near the 16-bit limit of the counts and
// the whole load reads such a capture to its end. A small system is left as it is.
void GrowSetListOnCards(SystemDescription &system, qint64 bytes);

}  // namespace loggen
