// The two preset systems and the derived views of a system description.
#include "loggen/SystemDescription.h"

#include <algorithm>

namespace loggen {

namespace {

// Builds the preset systems as plain data, a small one made of cabinet slots and a large one made
// of superloops, controllers and shelves, and derives views such as free slots, phantom loops and
// card codes. The free functions after the presets change a finished description in place to add
// one more case. Sets, unused units, loops and cards refer to each other only by number and TN
// text, and nothing here checks that they agree, so a changed slot or loop has to be followed
// through the other lists. The changes build on one another's data, so the order in which they are
// applied can matter.
QVector<SltLimit> Limits(const QVector<std::pair<const char *, std::array<int, 2>>> &rows) {
    QVector<SltLimit> limits;
    for (const auto &[name, figures] : rows)
        limits.append(SltLimit{QString::fromLatin1(name), figures[0], figures[1], {}, {}, {}});
    return limits;
}

// OPTF, CUST and CDR, then the filler packages PK05 to PK95 (without 68 and 69, the numbers that
// mark ATVN and ACDR), then the named ones; ascending, as LD 22 prints them.
QVector<Package> Packages(const QVector<Package> &named) {
    QVector<Package> packages{{QStringLiteral("OPTF"), 1}, {QStringLiteral("CUST"), 2}, {QStringLiteral("CDR"), 4}};
    for (int n = 5; n <= 95; ++n) {
        // These two numbers stay out of the filler so that neither preset seems to have the
        // packages they mark.
        if (n == 68 || n == 69)
            continue;
        packages.append({QStringLiteral("PK%1").arg(n, 2, 10, QLatin1Char('0')), n});
    }
    // The named packages are appended without sorting, so callers must pass them in ascending
    // order and with numbers above 95.
    packages += named;
    return packages;
}

// The customer is set to 0, which AddCustomer overwrites for further customers. Empty braces for
// the counts give a row of zeros.
CntRow Row(const char *key, std::array<int, kCntTypeColumns> counts) {
    return CntRow{QString::fromLatin1(key), 0, counts, {}};
}

// Without a flag the character is a null QChar, which the tests against 'P', 'N' or 'C' never
// match. The false at the end is what sets this apart from J, whose flag is joined to its number.
LoopRef L(int loop, char flag = 0) {
    return LoopRef{loop, flag ? QChar(QLatin1Char(flag)) : QChar(), false};
}

// A flag printed right before its number: "N013".
LoopRef J(int loop, char flag) {
    return LoopRef{loop, QChar(QLatin1Char(flag)), true};
}

// Fields not named here keep the defaults of IoDevice. A caller passes kNoFigure for a number the
// device does not have, and the rate is 9600 unless given.
IoDevice Device(const char *type, int number, int cardSlot, const char *user, int bps = 9600) {
    IoDevice device;
    device.type = QString::fromLatin1(type);
    device.number = number;
    device.cardSlot = cardSlot;
    device.user = QString::fromLatin1(user);
    device.bps = bps;
    return device;
}

// The devices both presets list after their teletypes: a printer with a two-word type, a CARD line
// whose number has letters after it, a DES line, a two-word user and a BPS value that is not a
// number; a device without a number; an AML link at 9600 baud (no LINK/CCR application).
QVector<IoDevice> MoreDevices(int printerSlot) {
    IoDevice printer = Device("PRT HS", 4, printerSlot, "MTC SCH");
    printer.cardWord = QStringLiteral("CARD");
    printer.cardSuffix = QStringLiteral("AB");
    printer.descriptions = {QStringLiteral("LOBBY")};
    // The text is set beside the numeric rate, which still holds the 9600 that Device filled in.
    printer.bpsText = QStringLiteral("AUTO");
    return {printer, Device("SDI", kNoFigure, 0, "CTY"), Device("AML", 2, 0, "APL")};
}

}  // namespace

// Slots 1 to 10 come first, then ten for each cabinet: cabinet 1 has 11 to 20 and cabinet 2 has 21
// to 30. The small preset therefore gives 1 to 30.
QVector<int> SystemDescription::existingSlots() const {
    QVector<int> result;
    for (int s = 1; s <= 10; ++s)
        result.append(s);
    // Sorts a copy, since the method is const, so that the slots come out ascending whatever order
    // the cabinets were entered in.
    QVector<int> cabs = cabinets;
    std::sort(cabs.begin(), cabs.end());
    for (int c : cabs)
        for (int s = 10 * c + 1; s <= 10 * c + 10; ++s)
            result.append(s);
    return result;
}

// Treats the loop number of certain equipment lines as the card slot it occupies. Loop 0 is
// skipped because no slot has that number, so the TDS and XCT lines of the small preset add
// nothing and only PRI on 8 counts. Duplicates are kept, which does no harm to the membership test
// in freeSlots.
QVector<int> SystemDescription::loopSlots() const {
    static const QStringList slotKeywords{QStringLiteral("PRI"), QStringLiteral("PRI2"), QStringLiteral("TRK"),
                                          QStringLiteral("DTI2"), QStringLiteral("DDCS"), QStringLiteral("MISP"),
                                          QStringLiteral("JDMI"), QStringLiteral("TDS"), QStringLiteral("XCT")};
    QVector<int> result;
    for (const CequLine &line : commonEquipment) {
        if (!slotKeywords.contains(line.keyword))
            continue;
        for (const LoopRef &ref : line.loops)
            if (ref.loop != 0)
                result.append(ref.loop);
    }
    return result;
}

// A slot is free when it has no entry in ipeSlots and no loop card. An entry with an empty code
// still counts as taken, so slots 9 and 10 of the small preset are not free; its free slots are 5,
// 14 to 19 and 22 to 30.
QVector<int> SystemDescription::freeSlots() const {
    const QVector<int> loops = loopSlots();
    QVector<int> free;
    for (int s : existingSlots())
        if (!ipeSlots.contains(s) && !loops.contains(s))
            free.append(s);
    return free;
}

// Only the flags P, N and C count; a loop flagged V or "*" does not. One match is enough, and both
// presets have one in loop 100 of their SUPL line.
bool SystemDescription::hasPhantomLoops() const {
    static const QStringList keywords{QStringLiteral("TERM"), QStringLiteral("TERD"), QStringLiteral("TERQ"),
                                      QStringLiteral("SUPL")};
    for (const CequLine &line : commonEquipment) {
        if (!keywords.contains(line.keyword))
            continue;
        for (const LoopRef &ref : line.loops)
            if (ref.flag == QLatin1Char('P') || ref.flag == QLatin1Char('N') || ref.flag == QLatin1Char('C'))
                return true;
    }
    return false;
}

// Finds the card code behind a TN, or an empty text when nothing is listed there. Further fields
// are ignored, so a TN with its unit, such as "016 0 00 15", works as well as a card TN. The
// fields are read as decimal, so "016" is 16.
QString SystemDescription::cardCode(const QString &cardTn) const {
    const QStringList fields = cardTn.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.isEmpty())
        return {};
    // On a small system the first field is the slot itself: "002 0 00" gives the code of slot 2.
    if (small)
        return ipeSlots.value(fields[0].toInt());
    // A large system needs loop, shelf half and card, so anything shorter cannot be resolved.
    if (fields.size() < 3)
        return {};
    const int loop = fields[0].toInt();
    const int half = fields[1].toInt();
    const int card = fields[2].toInt();
    // The path goes from superloop to controller to shelf. "020 1 00" finds superloop 20, takes
    // its second controller, 3, and returns card 0 of shelf 3, KXDG16AA.
    for (const Superloop &s : superloops) {
        if (s.loop != loop)
            continue;
        // A second controller of -1 means there is none; no shelf has that number, so the search
        // ends with an empty text.
        const int controller = half == 0 ? s.controller1 : s.controller2;
        for (const ShelfCards &shelf : shelves)
            if (shelf.controller == controller)
                return shelf.cards.value(card);
    }
    return {};
}

// The entries are matched by hand: the units and sets below stand on slots whose cards suit them,
// and the slot of the PRI loop is kept out of ipeSlots. Changing a slot means checking the sets,
// units and devices that name it.
SystemDescription SmallSystem() {
    SystemDescription d;
    d.small = true;
    d.typeName = QStringLiteral("Vanta 34C");
    d.machineType = QStringLiteral("21");
    d.genericSuffix = QStringLiteral("11");
    d.release = QStringLiteral("25");
    d.issue = QStringLiteral("40");
    d.siteLocation = QStringLiteral("France");
    d.sysId = QStringLiteral("4711");
    d.auxId = QStringLiteral("4712");
    d.programVersion = QStringLiteral("6.1.4");
    d.captureStart = QDateTime(QDate(2006, 12, 5), QTime(14, 29, 58));
    d.systemDate = QDateTime(QDate(2006, 12, 5), QTime(14, 30, 22));
    d.extractionSeconds = 11 * 60 + 9;
    d.bauds = 9600;

    // Each pair is the total and then the used figure; what is left is worked out when a row is
    // written, here 2500 - 148 = 2352 for TNS.
    d.limits = Limits({{"TNS", {2500, 148}},
                       {"ACD AGENTS", {2500, 4}},
                       {"ANALOGUE TELEPHONES", {2500, 26}},
                       {"DIGITAL TELEPHONES", {2500, 28}},
                       {"WIRELESS TELEPHONES", {1024, 4}},
                       {"WIRELESS VISITORS", {1024, 0}},
                       {"CLASS TELEPHONES", {2500, 0}},
                       {"IP USERS", {2500, 0}},
                       {"TMDI", {2500, 0}},
                       {"RAN CON", {2500, 0}},
                       {"MUS CON", {2500, 0}},
                       {"BRAND", {2500, 0}},
                       {"LTID", {2500, 0}},
                       {"SURVIVABILITY", {2500, 1}},
                       {"AST", {2500, 0}},
                       {"PCA", {2500, 0}},
                       {"VTG ISDN TRUNKS", {2500, 0}},
                       {"H.323 ACCESS PORTS", {2500, 0}},
                       {"SIP ACCESS PORTS", {2500, 0}}});
    d.packages = Packages({{QStringLiteral("SUPP"), 131}, {QStringLiteral("MSMN"), 370}});
    d.ioDevices = {Device("TTY", 0, 7, "MTC")};
    d.ioDevices += MoreDevices(7);
    // Loop 100 with its P flag makes hasPhantomLoops true, and PRI on loop 8 takes card slot 8
    // through loopSlots.
    d.commonEquipment = {{QStringLiteral("TDS"), {L(0)}, {}},
                         {QStringLiteral("XCT"), {L(0)}, {}},
                         {QStringLiteral("SUPL"), {L(100, 'P')}, {}},
                         {QStringLiteral("DLOP"), {}, {}},
                         {QStringLiteral("PRI"), {L(8)}, QStringLiteral("24   ESF")}};
    d.memoryLines = {QStringLiteral("MTYP     48M"), QStringLiteral("OVLY     CACHE 32")};
    d.cardInventory = {QStringLiteral("CPU       KXPM94   SSC"), QStringLiteral("Program Store     48 Mbytes"),
                       QStringLiteral("Primary Flash     16 Mbytes"), QStringLiteral("Flash Boot        ROM 0C ")};

    // Two cabinets extend the slots to 30. Cabinet 1 is named again in ipCabinets, so it has to
    // stay in both lists.
    d.cabinets = {1, 2};
    d.ipCabinets = {1};
    // Slots 9 and 10 are listed without a code, which differs from being absent: they count as
    // occupied. Slot 8 is absent because the PRI card sits there, and slot 5 because it is free.
    d.ipeSlots = {{1, QStringLiteral("XDLC KXDG16AA")},
                  {2, QStringLiteral("KXDG16AA")},
                  {3, QStringLiteral("KXAN16AB")},
                  {4, QStringLiteral("KXDW20AA")},
                  {6, QStringLiteral("KXDE08AA")},
                  {7, QStringLiteral("KXSD02AA")},
                  {9, QString()},
                  {10, QString()},
                  {11, QStringLiteral("KXDG16AA")},
                  {12, QStringLiteral("KXDG16AA")},
                  {13, QStringLiteral("KXAN16AB")},
                  {20, QStringLiteral("KXAN16AB")},
                  {21, QStringLiteral("KXAN16AB")}};

    // One entry stands for one unit, so a card with two unused units appears twice. The 500
    // entries are on KXAN16AB cards (slots 3 and 13), the 2000 entries on KXDG16AA cards (slots 2
    // and 12).
    d.unused500 = {{QStringLiteral("003 0 00"), 5}, {QStringLiteral("003 0 00"), 6}, {QStringLiteral("013 0 00"), 2}};
    d.unused2000 = {{QStringLiteral("002 0 00"), 10}, {QStringLiteral("002 0 00"), 11}, {QStringLiteral("012 0 00"), 1}};
    d.phantomUnits500 = {{QStringLiteral("100 0 00"), 1}};
    // These TNs carry the unit as a fourth field. Units 15 and 14 of slot 2 keep clear of its
    // unused units 10 and 11 and of the set on unit 0.
    d.attendantTns = {QStringLiteral("002 0 00 15")};
    d.powerTns = {QStringLiteral("002 0 00 14")};

    // Rows without figures are entered as well, so customer 0 has the same fourteen keys, in the
    // same order, that AddCustomer writes for another customer.
    d.counts = {Row("ACD", {0, 0, 0, 4, 0, 0, 0, 0, 0}),   Row("SETS", {0, 20, 10, 20, 6, 4, 0, 0, 0}),
                Row("DTA", {0, 0, 0, 2, 0, 0, 0, 0, 0}),   Row("DCFW", {}),
                Row("WRLS", {0, 4, 0, 0, 0, 0, 0, 0, 0}),  Row("VCE", {0, 0, 0, 18, 6, 4, 0, 0, 0}),
                Row("FLXA", {}),                           Row("AGTA", {0, 0, 2, 0, 0, 0, 0, 0, 0}),
                Row("VMA", {0, 0, 0, 4, 0, 0, 0, 0, 0}),   Row("MMA", {}),
                Row("CNUA", {}),                           Row("CNUS", {}),
                Row("CNAA", {}),                           Row("VSIT", {})};

    // The phantom superloop switches the set list on; its sets stand on the superloop's equivalent
    // loops 101 and 102 (PHANTOM_REF).
    const QString dec06 = QStringLiteral("12 DEC 2006");
    d.sets = {{QStringLiteral("DES00001"), dec06, 0, QStringLiteral("002 0 00"), 0, QStringLiteral("2616")},
              {QStringLiteral("DES00002"), dec06, 0, QStringLiteral("003 0 00"), 1, QStringLiteral("500")},
              {QStringLiteral("DES00003"), dec06, 0, QStringLiteral("101 0 00"), 0, QStringLiteral("500")},
              {QStringLiteral("DES00004"), dec06, 0, QStringLiteral("102 0 00"), 0, QStringLiteral("2616")}};
    // Has to come after the assignments to sets and unused2000, because it appends to both and a
    // later assignment would wipe its entries.
    AddCensusCards(d);
    return d;
}

// The same facts stand in several lists here: a superloop appears as a SUPL loop, in superloops,
// in the segments of its controllers and in the TNs of sets and units. An edit to one of them has
// to be carried into the others.
SystemDescription LargeSystem() {
    SystemDescription d;
    d.small = false;
    d.typeName = QStringLiteral("Vanta 89");
    d.machineType = QStringLiteral("19");
    d.genericSuffix = QStringLiteral("11");
    d.release = QStringLiteral("25");
    d.issue = QStringLiteral("40");
    d.siteLocation = QStringLiteral("France");
    d.siteId = QStringLiteral("123456");
    d.programVersion = QStringLiteral("6.1.4");
    d.captureStart = QDateTime(QDate(2006, 12, 5), QTime(14, 29, 58));
    d.systemDate = QDateTime(QDate(2006, 12, 5), QTime(14, 30, 22));
    d.extractionSeconds = 11 * 60 + 9;
    d.bauds = 9600;

    d.limits = Limits({{"TNS", {32767, 1667}},
                       {"ACD AGENTS", {32767, 10}},
                       {"ANALOGUE TELEPHONES", {32767, 320}},
                       {"DIGITAL TELEPHONES", {32767, 480}},
                       {"WIRELESS TELEPHONES", {1024, 12}},
                       {"WIRELESS VISITORS", {1024, 0}},
                       {"CLASS TELEPHONES", {32767, 0}},
                       {"IP USERS", {32767, 10}},
                       {"TMDI", {32767, 0}},
                       {"RAN CON", {32767, 0}},
                       {"MUS CON", {32767, 0}},
                       {"BRAND", {32767, 0}},
                       {"LTID", {32767, 0}},
                       {"SURVIVABILITY", {32767, 0}},
                       {"AST", {5000, 0}},
                       {"PCA", {32767, 0}},
                       {"VTG ISDN TRUNKS", {32767, 0}},
                       {"H.323 ACCESS PORTS", {32767, 0}},
                       {"SIP ACCESS PORTS", {32767, 0}}});
    // Package 298 lies between the limits of releases 18.00 and 19.32, so AtRelease drops it for
    // the first and keeps it for the second.
    d.packages = Packages({{QStringLiteral("SUPP"), 131}, {QStringLiteral("CP"), 298}, {QStringLiteral("MSMN"), 370}});
    d.ioDevices = {Device("TTY", 0, 2, "MTC"), Device("TTY", 1, 3, "SCH")};
    d.ioDevices += MoreDevices(3);
    // Every unflagged loop on a present shelf (loops 0 to 63), no two claiming one entry: SUPL and
    // D2LI take n to n+3, XCT and MISP n and n+1, CONF and TDS n and their spare n+1 (none with "*").
    d.commonEquipment = {{QStringLiteral("TERM"), {L(0), L(4), L(8), L(12, 'P'), J(13, 'N'), L(14, 'C')}, {}, 3},
                         {QStringLiteral("SUPL"), {L(16), L(20), L(24), L(28), L(32), L(80), L(84), L(88), L(96, 'V'), L(100, 'P')}, {}, 3},
                         {QStringLiteral("REMD"), {L(36)}, {}},
                         {QStringLiteral("MISP"), {L(38)}, {}},
                         {QStringLiteral("XCT"), {L(40), L(42), L(44)}, {}},
                         {QStringLiteral("CONF"), {L(46), L(60, '*')}, {}},
                         {QStringLiteral("TDS"), {L(48), L(61, '*')}, {}},
                         {QStringLiteral("DLOP"), {}, {}},
                         {QStringLiteral("LINK"), {L(51)}, QStringLiteral("24   ESF")},
                         {QStringLiteral("TRK"), {L(50)}, QStringLiteral("24   ESF")},
                         {QStringLiteral("PRI"), {L(52)}, QStringLiteral("24   ESF")},
                         {QStringLiteral("PRI2"), {L(54)}, {}},
                         {QStringLiteral("DTI2"), {L(53)}, {}},
                         {QStringLiteral("DDCS"), {L(55)}, {}},
                         {QStringLiteral("D2LI"), {L(56), L(58)}, {}, 1},
                         // Each with a free partner: SPAREJDMI, SPAREPR30 and SPAREPCM.
                         {QStringLiteral("JDMI"), {L(2)}, {}},
                         {QStringLiteral("PR30"), {L(6)}, {}},
                         {QStringLiteral("PCM"), {L(10)}, {}}};
    d.memoryLines = {QStringLiteral("MCFN     256"), QStringLiteral("MTYP     48M"), QStringLiteral("OVLY     CACHE 32")};

    // After the side come the first controller with its first and last segment, then the second
    // controller with its own. Superloop 20 uses segments 0 to 1 of controllers 2 and 3, and
    // superloop 24 uses segments 2 to 3 of the same two. A second controller of -1 means that one
    // shelf serves the whole superloop.
    d.superloops = {{16, {}, QStringLiteral("LEFT"), 1, 0, 3, -1, 0, 0},
                    {20, {}, QStringLiteral("RGHT"), 2, 0, 1, 3, 0, 1},
                    {24, {}, QStringLiteral("LEFT"), 2, 2, 3, 3, 2, 3},
                    {28, {}, QStringLiteral("LEFT"), 4, 0, 3, -1, 0, 0},
                    {32, QStringLiteral("FIBR"), QStringLiteral("LEFT"), 5, 0, 3, -1, 0, 0},
                    // On the responding shelf 5: a RIGHT side, a remote CARR superloop and one
                    // with only two segments.
                    {80, {}, QStringLiteral("RIGHT"), 7, 0, 3, -1, 0, 0},
                    {84, QStringLiteral("CARR"), QStringLiteral("LEFT"), 8, 0, 3, -1, 0, 0},
                    {88, {}, QStringLiteral("LEFT"), 10, 0, 1, -1, 0, 0}};
    // The four numbers are the superloops on segments 0 to 3, with -1 for a blank one. Controllers
    // 2 and 3 read 20, 20, 24, 24 because superloops 20 and 24 share them, so these values must
    // follow the segments given in superloops.
    d.controllers = {{1, {16, 16, 16, 16}, QStringLiteral("STDXPEC"), false},
                     {2, {20, 20, 24, 24}, QStringLiteral("STDXPEC"), false},
                     {3, {20, 20, 24, 24}, QStringLiteral("STDXPEC"), false},
                     {4, {28, 28, 28, 28}, QStringLiteral("STDXPEC"), false},
                     {5, {32, 32, 32, 32}, QStringLiteral("FIBXPEC"), false},
                     // Controllers 6 and 9 are not listed; 8 and 10 have blank segments, 10 no type.
                     {7, {80, 80, 80, 80}, QStringLiteral("STDXPEC"), false},
                     {8, {84, 84, -1, -1}, QStringLiteral("CARXPEC"), false},
                     {10, {88, 88, -1, -1}, QString(), false}};
    // The first number is the controller that cardCode looks for, and the keys inside are card
    // positions. A position that is left out is not listed at all, while an empty text is a listed
    // slot without a code.
    d.shelves = {{1,
                  {{0, QStringLiteral("KXDG16AA")},
                   {1, QStringLiteral("KXDG16AA")},
                   {2, QStringLiteral("KXAN16AB")},
                   {3, QStringLiteral("KXAN16AB")},
                   {4, QStringLiteral("XDLC KXDG16AA")},
                   {8, QStringLiteral("KXDW20AA")}}},
                 {2,
                  {{0, QStringLiteral("KXDG16AA")},
                   {5, QStringLiteral("KXAN16AB")},
                   {10, QStringLiteral("XDLC KXDG16AA")}}},
                 {3, {{0, QStringLiteral("KXDG16AA")}, {1, QStringLiteral("KXDE08AA")}}},
                 {4, {{0, QStringLiteral("KXDG16AA")}}},
                 {5, {{0, QStringLiteral("KXAN16AB")}, {12, QStringLiteral("KXDG16AA")}}},
                 // A blank slot, a voice-mail server listed as ***UUU (two slots wide), a code with
                 // punctuation and both KX4522 codes.
                 {7,
                  {{0, QStringLiteral("KXDG16AA")},
                   {2, QString()},
                   {3, QStringLiteral("KXDG16AA")},
                   {4, QStringLiteral("***UUU")},
                   {6, QStringLiteral("KXAN16.B")},
                   {8, QStringLiteral("KX4522AA")},
                   {9, QStringLiteral("KX4522BA")}}},
                 {8, {{12, QStringLiteral("KXAN16AB")}}},
                 {10, {{0, QStringLiteral("KXDG16AA")}}}};
    // Shelves hold sixteen loops each, so the four enabled ones cover loops 0 to 63 and shelf 5
    // covers 80 to 95, where superloops 80, 84 and 88 sit. The fill comes first because the lines
    // after it overwrite single entries.
    d.networkShelves.fill(ShelfState::Unequipped);
    for (int s = 0; s < 4; ++s)
        d.networkShelves[s] = ShelfState::Enabled;
    d.networkShelves[4] = ShelfState::NotResponding;
    d.networkShelves[5] = ShelfState::Responding;

    // Both cards are KXAN16AB: card 2 of shelf 1 through superloop 16, and card 5 of shelf 2
    // through superloop 20.
    d.unused500 = {{QStringLiteral("016 0 02"), 5}, {QStringLiteral("016 0 02"), 6}, {QStringLiteral("020 0 05"), 2}};
    // The last entry uses shelf half 1 and so leads to controller 3, while the 024 entry leads to
    // card 10 of shelf 2, an XDLC KXDG16AA.
    d.unused2000 = {{QStringLiteral("016 0 00"), 3},
                    {QStringLiteral("016 0 00"), 4},
                    {QStringLiteral("024 0 10"), 7},
                    {QStringLiteral("020 1 00"), 9}};
    d.phantomUnits500 = {{QStringLiteral("100 0 00"), 1}};
    d.attendantTns = {QStringLiteral("016 0 00 15")};
    d.powerTns = {QStringLiteral("016 0 01 14")};

    d.counts = {Row("ACD", {0, 0, 0, 6, 4, 0, 0, 0, 0}),      Row("SETS", {0, 300, 100, 400, 60, 30, 0, 0, 10}),
                Row("DTA", {0, 0, 0, 20, 0, 0, 0, 0, 0}),     Row("DCFW", {}),
                Row("WRLS", {0, 12, 0, 0, 0, 0, 0, 0, 0}),    Row("VCE", {0, 0, 0, 380, 60, 30, 0, 0, 10}),
                Row("FLXA", {}),                              Row("AGTA", {0, 0, 8, 0, 0, 0, 0, 0, 0}),
                Row("VMA", {0, 0, 0, 16, 0, 0, 0, 0, 0}),     Row("MMA", {0, 0, 0, 2, 0, 0, 0, 0, 0}),
                Row("CNUA", {}),                              Row("CNUS", {}),
                Row("CNAA", {}),                              Row("VSIT", {})};

    const QString dec06 = QStringLiteral("12 DEC 2006");
    const QString jan05 = QStringLiteral("03 JAN 2005");
    // The first six sets stand on cards that cardCode can find. The last three are on loops 0, 12
    // and 100, which are no entries of superloops, so no card code belongs to them.
    d.sets = {{QStringLiteral("DES00001"), dec06, 0, QStringLiteral("016 0 00"), 0, QStringLiteral("2616")},
              {QStringLiteral("DES00002"), dec06, 0, QStringLiteral("016 0 00"), 1, QStringLiteral("2616")},
              {QStringLiteral("DES00003"), jan05, 0, QStringLiteral("016 0 02"), 0, QStringLiteral("500")},
              {QStringLiteral("DES00004"), jan05, 0, QStringLiteral("020 0 05"), 1, QStringLiteral("500")},
              {QStringLiteral("DES00005"), jan05, 0, QStringLiteral("024 0 10"), 0, QStringLiteral("2616")},
              {QStringLiteral("DES00006"), jan05, 0, QStringLiteral("020 1 00"), 2, QStringLiteral("2616")},
              {QStringLiteral("DES00007"), jan05, 0, QStringLiteral("000 0 01"), 0, QStringLiteral("2616")},
              {QStringLiteral("NO DES"), QStringLiteral("NO DATE"), 0, QStringLiteral("012 0 00"), 0,
               QStringLiteral("2616")},
              {QStringLiteral("DES00009"), jan05, 0, QStringLiteral("100 0 00"), 0, QStringLiteral("500")}};
    // Runs last because it adds to sets, shelves, units and the XCT line that were assigned above.
    AddCensusCards(d);
    return d;
}

// Differs from the large preset only in type name and machine type; loops, shelves, sets and the
// census additions are the same.
SystemDescription Class33System() {
    SystemDescription d = LargeSystem();
    d.typeName = QStringLiteral("Vanta 67C");
    d.machineType = QStringLiteral("25");
    return d;
}

// The names are matched exactly, in lower case. For an unknown name the result is false and
// *system keeps its former value; the pointer is written through without a test, so it must not be
// null.
bool SystemByName(const QString &name, SystemDescription *system) {
    if (name == QLatin1String("small"))
        *system = SmallSystem();
    else if (name == QLatin1String("large"))
        *system = LargeSystem();
    else if (name == QLatin1String("class33"))
        *system = Class33System();
    else
        return false;
    return true;
}

// Rewrites the limits with extra rows after certain known ones and with longer or shorter printed
// names. Running it twice would add the extra rows twice.
void UseListedSltLayout(SystemDescription &system) {
    QVector<SltLimit> listed;
    auto other = [](const char *name, int total, int used) {
        return SltLimit{QString::fromLatin1(name), total, used, {}, {}, {}};
    };
    for (const SltLimit &limit : system.limits) {
        // Only printedName changes. The name stays the key, so FindLimit and the comparisons below
        // still recognise the row.
        SltLimit row = limit;
        if (row.name == QLatin1String("TMDI"))
            row.printedName = QStringLiteral("TMDI D-CHANNELS");
        else if (row.name == QLatin1String("WIRELESS VISITORS"))
            row.printedName = QStringLiteral("WIRELESS VISITOR");
        // The row goes in before its follower, so that for example BASIC IP USERS stands directly
        // after IP USERS. A new list is built because the old one is still being walked.
        listed.append(row);
        if (row.name == QLatin1String("ANALOGUE TELEPHONES"))
            listed.append(other("ANALOGUE TELEPHONES TOTAL", 4000, 30));
        else if (row.name == QLatin1String("IP USERS"))
            listed.append(other("BASIC IP USERS", 1000, 5));
        else if (row.name == QLatin1String("PCA"))
            listed << other("DATA PORTS", 512, 12) << other("PHANTOM PORTS", 256, 3) << other("SIP CONVERGED DESKTOPS", 100, 0);
    }
    listed.append(other("DECT USERS", 300, 200));
    listed.last().printedName = QStringLiteral("DECT USER");
    system.limits = listed;
    // A blank line between the groups of rows, and a system message in the middle of the listing.
    for (qsizetype i = 0; i < system.limits.size(); ++i) {
        // The keys are row positions in the new list, so they are worked out only after it has
        // replaced the old one. In a preset RAN CON moves from position 9 to 11, as two rows have
        // been added before it.
        if (system.limits[i].name == QLatin1String("RAN CON"))
            system.sltInterruptions[static_cast<int>(i)] = QStringList{QString()};
        if (system.limits[i].name == QLatin1String("SURVIVABILITY"))
            system.sltInterruptions[static_cast<int>(i)] =
                QStringList{QStringLiteral("SCH0107 INITIALIZATION COMPLETE - RESUMING OUTPUT")};
    }
}

// Appends fourteen rows for one more customer. A key missing from the map gives a row of zeros,
// and a key outside the fixed list is ignored. Existing rows are not replaced, so a customer
// number already present would appear twice.
void AddCustomer(SystemDescription &system, int customer, const QMap<QString, std::array<int, kCntTypeColumns>> &counts) {
    static const char *const keys[] = {"ACD",  "SETS", "DTA", "DCFW", "WRLS", "VCE",  "FLXA",
                                       "AGTA", "VMA",  "MMA", "CNUA", "CNUS", "CNAA", "VSIT"};
    for (const char *key : keys) {
        CntRow row = Row(key, counts.value(QString::fromLatin1(key)));
        row.customer = customer;
        system.counts.append(row);
    }
}

// Adds attendant, 6730, 7730 and power TNs, sets with missing designations or dates, and sets on a
// phantom loop. The two card TNs are ones both presets have: the first is a KXDG16AA and the
// second a KXAN16AB.
void AddCardListVariety(SystemDescription &system) {
    const QString first = system.small ? QStringLiteral("002 0 00") : QStringLiteral("016 0 00");
    const QString second = system.small ? QStringLiteral("003 0 00") : QStringLiteral("016 0 02");
    system.attendantTns << first + QStringLiteral(" 13");
    system.tns6730 << second + QStringLiteral(" 02");
    system.tns7730 << first + QStringLiteral(" 12") << second + QStringLiteral(" 03");
    system.powerTns << second + QStringLiteral(" 15");
    system.setListDataHeading = true;
    system.setListHeadingEvery = 3;

    // The search does not stop at the first match, so the last flagged loop wins. In the large
    // preset loops 12, 13 and 14 are passed over for loop 100, which gives the card "100 0 01".
    int phantom = -1;
    for (const CequLine &line : system.commonEquipment)
        if (line.keyword == QLatin1String("TERM") || line.keyword == QLatin1String("SUPL"))
            for (const LoopRef &ref : line.loops)
                if (ref.flag == QLatin1Char('P') || ref.flag == QLatin1Char('N') || ref.flag == QLatin1Char('C'))
                    phantom = ref.loop;
    // With no phantom loop in the description, loop 61 is added as one, so that the sets below
    // always have a flagged loop to stand on.
    if (phantom < 0) {
        phantom = 61;
        system.commonEquipment.append({QStringLiteral("TERM"), {L(phantom, 'P')}, {}});
    }
    const QString phantomCard = QStringLiteral("%1 0 01").arg(phantom, 3, 10, QLatin1Char('0'));
    const QString dec06 = QStringLiteral("12 DEC 2006");
    // Unit numbers 16 and 17 go past the first sixteen units of a card, beside ordinary ones such
    // as 2, 4 and 5.
    system.sets += {{QStringLiteral("DES10001"), dec06, 0, first, 2, QStringLiteral("3904")},
                    {QStringLiteral("DES10002"), dec06, 0, first, 17, QStringLiteral("3904")},
                    {QStringLiteral("NO DES"), QStringLiteral("NO DATE"), 0, second, 4, QStringLiteral("500")},
                    {QStringLiteral("DES10004"), QStringLiteral("NO DATE"), 0, second, 5, QStringLiteral("500A")},
                    {QStringLiteral("DES10005"), dec06, 0, phantomCard, 0, QStringLiteral("500")},
                    {QStringLiteral("DES10006"), dec06, 0, phantomCard, 1, QStringLiteral("M500")},
                    {QStringLiteral("DES10007"), dec06, 0, phantomCard, 16, QStringLiteral("500")}};
}

// The MPED list is replaced, not extended, and ioDevices stays as it was.
void UseMped(SystemDescription &system) {
    system.mped = true;
    system.mpedDevices = {Device("SDI", kNoFigure, 0, "MTC")};
}

// Only the loop reference in the equipment line moves. Sets and units already placed on the old
// loop keep their TNs, so this belongs before AddCardListVariety or PadSetList, which read the
// loop to place their sets. Without a SUPL loop flagged P nothing happens.
void SetPhantomSuperloop(SystemDescription &system, int loop) {
    for (CequLine &line : system.commonEquipment)
        if (line.keyword == QLatin1String("SUPL"))
            for (LoopRef &ref : line.loops)
                if (ref.flag == QLatin1Char('P'))
                    ref.loop = loop;
}

// Blanks one field of the first device of the given type. Later devices of that type stay whole,
// so a description can hold a complete and an incomplete one side by side.
void AddCfnFault(SystemDescription &system, CfnFault fault, const QString &type) {
    IoDevice *device = nullptr;
    for (IoDevice &d : system.ioDevices)
        if (!device && d.type == type)
            device = &d;
    // When the type is missing, a device is made for it from an AML entry and then renamed, so the
    // fault always has something to act on.
    if (!device) {
        system.ioDevices.append(Device("AML", 3, 0, "APL"));
        system.ioDevices.last().type = type;
        // The pointer is taken after the append, because growing the list may move its elements in
        // memory.
        device = &system.ioDevices.last();
    }
    // kNoFigure stands for a figure that is absent, which is not the same as 0: devices in the
    // presets use slot 0 as an ordinary value.
    switch (fault) {
    case CfnFault::NoNumber:
        device->number = kNoFigure;
        break;
    case CfnFault::CardAlone:
        device->cardSlot = kNoFigure;
        break;
    case CfnFault::BpsAlone:
        device->bps = kNoFigure;
        break;
    case CfnFault::EmptyUser:
        device->user.clear();
        break;
    }
}

// Fills slots of cabinet 2 in different ways. On the small preset slots 22, 25, 26 and 29 stop
// being free, which leaves 5, 14 to 19, 23, 24, 27, 28 and 30.
void AddSlotVariety(SystemDescription &system) {
    system.commonEquipment.append(CequLine{QStringLiteral("TRK"), {L(25)}, QStringLiteral("24   ESF")});
    system.absentCabinetAnswers = {QStringLiteral("NPR506"), QStringLiteral("LOOP DSBL"), QStringLiteral("LOOP UNEQ")};
    system.ipeSlots.insert(29, QStringLiteral("KXJF44AA"));
    system.ipeSlots.insert(26, QStringLiteral("***UUU"));
    system.ipeSlots.insert(22, QStringLiteral("KXDG16AA"));
    // Names slot 22, which was given its card just above, so the two entries belong together.
    system.answersWithoutArrow.append(22);
}

// Moves everything out of slots 5 to 10: the cards there are dropped, and the devices and PRI
// loops that named such a slot get another one.
void UseMiniChassis(SystemDescription &system) {
    for (QString &line : system.cardInventory)
        if (line.startsWith(QLatin1String("CPU")))
            line = QStringLiteral("CPU       KXPM50   MSC");
    system.ipeSlots.insert(4, QStringLiteral("KXPM72AA"));
    // Removing a slot that is not listed has no effect, so 5 and 8 can stand in the list although
    // the preset has no entry for them.
    for (int s : {5, 6, 7, 8, 9, 10})
        system.ipeSlots.remove(s);
    // In the small preset this catches the teletype and the printer, both on slot 7, and puts them
    // on slot 1.
    for (IoDevice &device : system.ioDevices)
        if (device.cardSlot >= 7 && device.cardSlot <= 10)
            device.cardSlot = 1;
    // The preset's PRI on loop 8 goes to 14, a slot of cabinet 1 that the preset leaves free.
    // Other equipment lines keep their loops.
    for (CequLine &line : system.commonEquipment)
        for (LoopRef &ref : line.loops)
            if (line.keyword == QLatin1String("PRI") && ref.loop >= 7 && ref.loop <= 10)
                ref.loop = 14;
}

void AddQuestionVariety(SystemDescription &system) {
    system.ioDevices.append(Device("ELAN", 16, 0, "N/A"));
    system.ioDevices.append(Device("TTY", 5, 0, "HSL"));
    // The rate of 19200 is the point of this entry, since the AML link both presets already have
    // runs at 9600.
    system.ioDevices.append(Device("AML", 6, 0, "APL", 19200));
    // Slots 16 and 30 are entered without a code, so freeSlots no longer returns them although no
    // card is named there.
    system.ipeSlots.insert(16, QString());
    system.ipeSlots.insert(30, QString());
    system.ipeSlots.insert(23, QStringLiteral("KXUY82AA"));
    system.ipeSlots.insert(24, QStringLiteral("KXRB57BA"));
}

void AddShelfQuestions(SystemDescription &system) {
    system.ioDevices.append(Device("ELAN", 16, 8, "APL"));
    // The Tal Vox question of shelf 1 wants slots 5 and 6 bare: no units or sets on them.
    system.unused500.removeIf([](const Unit &u) { return u.tn == QLatin1String("016 0 05"); });
    // Takes away the two sets that AddCensusCards placed on card 6 of shelf 1, so this function
    // has to run on a system that already has them.
    system.sets.removeIf([](const SetEntry &e) { return e.tn == QLatin1String("016 0 06"); });
    for (ShelfCards &shelf : system.shelves) {
        if (shelf.controller == 1) {
            // Slot 5 stays listed without a code, slot 6 is taken out of the listing and slot 7
            // gets a card. The two open slots thus lie between the cards in slots 4 and 7.
            shelf.cards.insert(5, QString());
            shelf.cards.remove(6);
            shelf.cards.insert(7, QStringLiteral("KXAN16AB"));
        } else if (shelf.controller == 2) {
            shelf.cards.insert(13, QString());
        } else if (shelf.controller == 3) {
            shelf.cards.insert(4, QStringLiteral("KXUY82AA"));
        } else if (shelf.controller == 4) {
            shelf.cards.insert(4, QStringLiteral("KXRB57BA"));
        }
    }
}

// Adds sets and unused units on slots that are listed without a code, so that only those lists
// show what is there. The presets call it as their last step.
void AddCensusCards(SystemDescription &system) {
    const QString dec06 = QStringLiteral("12 DEC 2006");
    auto set = [&](const char *designation, const char *tn, int unit, const char *type) {
        system.sets.append({QString::fromLatin1(designation), dec06, 0, QString::fromLatin1(tn), unit, QString::fromLatin1(type)});
    };
    // Slots 9 and 10 are the blank ones of the small preset: the first gets two sets, the second
    // two unused units.
    if (system.small) {
        set("DES20001", "009 0 00", 0, "2616");
        set("DES20002", "009 0 00", 1, "2616");
        system.unused2000 += {{QStringLiteral("010 0 00"), 3}, {QStringLiteral("010 0 00"), 4}};
        return;
    }
    // Shelf 4 gets two coded cards, and slots 5 and 6 of shelf 1 are listed blank to hold the
    // units and sets added next.
    for (ShelfCards &shelf : system.shelves) {
        if (shelf.controller == 4) {
            shelf.cards.insert(1, QStringLiteral("KXTV16AA"));
            shelf.cards.insert(2, QStringLiteral("KXTW24BA"));
        } else if (shelf.controller == 1) {
            shelf.cards.insert(5, QString());
            shelf.cards.insert(6, QString());
        }
    }
    // TN "016 0 05" leads through superloop 16 to controller 1, so these units stand on the blank
    // slot 5, and the ZT4 sets below on the blank slot 6.
    system.unused500 += {{QStringLiteral("016 0 05"), 1}, {QStringLiteral("016 0 05"), 2}};
    set("DES20001", "016 0 06", 0, "ZT4");
    set("DES20002", "016 0 06", 1, "ZT4");
    set("DES20003", "016 0 03", 0, "500");
    set("DES20004", "016 0 03", 1, "500");
    // XCT takes a loop and the next one, so 62 claims 62 and 63, the last two loops of the enabled
    // network shelves.
    for (CequLine &line : system.commonEquipment)
        if (line.keyword == QLatin1String("XCT"))
            line.loops.append(L(62));
    // Card 3 now carries sets on units 0 and 1, an attendant on 14 and power units on 12 and 13,
    // so no unit is used twice.
    system.attendantTns << QStringLiteral("016 0 03 14");
    system.powerTns << QStringLiteral("016 0 03 12") << QStringLiteral("016 0 03 13");
}

// Changes cards in a different way for each kind of system. The small branch returns early, so the
// devices and the removal of XCT apply to large systems alone.
void AddSequenceQuestions(SystemDescription &system) {
    if (system.small) {
        system.ipeSlots.insert(22, QStringLiteral("KXRB47BA"));
        // Removing the entry makes slot 9 free again, whereas its empty code had kept it occupied.
        system.ipeSlots.remove(9);
        return;
    }
    // Shelf 2 gains a card in slot 1. The card list of shelf 8 is replaced as a whole, so its
    // former card in slot 12 is gone and only slot 2 is listed.
    for (ShelfCards &shelf : system.shelves) {
        if (shelf.controller == 2)
            shelf.cards.insert(1, QStringLiteral("KXRB47BA"));
        else if (shelf.controller == 8)
            shelf.cards = {{2, QStringLiteral("KXAN16AB")}};
    }
    system.ioDevices.append(Device("TTY", 5, 0, "HSL"));
    system.ioDevices.append(Device("AML", 6, 0, "APL", 19200));
    // Drops the whole XCT line, including loop 62 from AddCensusCards, which leaves the loops it
    // claimed unused.
    system.commonEquipment.removeIf([](const CequLine &line) { return line.keyword == QLatin1String("XCT"); });
}

// Adds enough sets on the phantom superloop to make the set list longer by about the given number
// of bytes. Nothing is added on a small system or without a SUPL loop flagged P.
void PadSetList(SystemDescription &system, qint64 bytes) {
    // A small system's phantom superloop stands for its equivalent loops: no sets go on it.
    if (system.small)
        return;
    int phantomSuperloop = -1;
    for (const CequLine &line : system.commonEquipment)
        if (line.keyword == QLatin1String("SUPL"))
            for (const LoopRef &ref : line.loops)
                if (ref.flag == QLatin1Char('P'))
                    phantomSuperloop = ref.loop;
    if (phantomSuperloop < 0)
        return;
    // A set line is about 55 bytes with its line end; phantom TNs are virtual, so any number of
    // sets may stand on them (they count as phantom ports, not as cards).
    constexpr int kLineBytes = 55;
    // The division rounds down: 1000 bytes give 18 sets, and anything below 55 bytes gives none.
    const qint64 count = bytes / kLineBytes;
    const QString loop = QStringLiteral("%1").arg(phantomSuperloop, 3, 10, QLatin1Char('0'));
    // The unit changes with each set, the card after 16 sets and the half after 256. Set 300 on
    // loop 100 gets "100 1 02", unit 12. After 512 sets the TNs start again, while the designation
    // still counts on.
    for (qint64 i = 0; i < count; ++i) {
        const int card = static_cast<int>((i / 16) % 16);
        const int half = static_cast<int>((i / 256) % 2);
        system.sets.append({QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("03 JAN 2005"), 0,
                            QStringLiteral("%1 %2 %3").arg(loop).arg(half).arg(card, 2, 10, QLatin1Char('0')),
                            static_cast<int>(i % 16), QStringLiteral("2616")});
    }
}

// Like PadSetList, but the sets go on real cards. It first fills open slots with line cards, then
// collects the card TNs and deals the sets out over them.
void GrowSetListOnCards(SystemDescription &system, qint64 bytes) {
    if (system.small)
        return;
    // Every IPE shelf gets a digital line card in each slot it does not list (not beside a card
    // that may be two slots wide), so that the sets have enough cards to spread over.
    const QStringList singleWidth{QStringLiteral("KXDG16AA"), QStringLiteral("XDLC KXDG16AA"), QStringLiteral("KXAN16AB")};
    for (ShelfCards &shelf : system.shelves) {
        // The neighbour test uses this copy, so a card added in the loop does not count as a
        // neighbour for the next slot.
        const QMap<int, QString> listed = shelf.cards;
        // A slot is filled when the one before it is unlisted or holds a card known to take one
        // slot. On shelf 7 slot 1 is filled, but slot 5 is not because ***UUU stands in slot 4. A
        // blank listed slot is also no known single-width card, so the slot after it stays open.
        for (int slot = 0; slot < 16; ++slot)
            if (!listed.contains(slot) && (!listed.contains(slot - 1) || singleWidth.contains(listed.value(slot - 1))))
                shelf.cards.insert(slot, QStringLiteral("KXDG16AA"));
    }
    // The card TNs the system has: each superloop's shelf halves and the cards their controller's
    // shelf lists (a blank slot or a server listed as ***UUU holds no sets).
    QStringList cardTns;
    // A shelf served by two superloops gives its cards twice: those of shelf 2 appear under "020
    // 0" and again under "024 0".
    for (const Superloop &superloop : system.superloops) {
        const int controllers[] = {superloop.controller1, superloop.controller2};
        for (int half = 0; half < 2; ++half) {
            for (const ShelfCards &shelf : system.shelves) {
                // A controller of -1 means that half of the superloop has no shelf, so it is
                // passed over.
                if (controllers[half] < 0 || shelf.controller != controllers[half])
                    continue;
                for (auto card = shelf.cards.cbegin(); card != shelf.cards.cend(); ++card)
                    if (!card.value().isEmpty() && !card.value().startsWith(u'*'))
                        cardTns << QStringLiteral("%1 %2 %3")
                                       .arg(superloop.loop, 3, 10, QLatin1Char('0'))
                                       .arg(half)
                                       .arg(card.key(), 2, 10, QLatin1Char('0'));
            }
        }
    }
    // The number of cards is the divisor below, so an empty list has to end here.
    if (cardTns.isEmpty())
        return;
    // The sets go round the cards and, on each card, round its sixteen units, so that every card's
    // count of sets stays far below the 16-bit limit of the counts (a 100 MB list puts about
    // 1.8 million sets on the preset's cards: some 12,000 on each).
    constexpr int kLineBytes = 55;
    const qint64 count = bytes / kLineBytes;
    const QString dec06 = QStringLiteral("12 DEC 2006");
    for (qint64 i = 0; i < count; ++i) {
        // The card changes with every set and the unit only after a full round of the cards. With
        // 150 cards, set 301 goes on the card at index 1, unit 2. After sixteen rounds the units
        // repeat.
        const qint64 card = i % cardTns.size();
        const int unit = static_cast<int>((i / cardTns.size()) % 16);
        system.sets.append({QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')), dec06, 0, cardTns[card], unit,
                            (i % 3 == 2) ? QStringLiteral("500") : QStringLiteral("2616")});
    }
}

}  // namespace loggen
