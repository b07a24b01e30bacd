// The ISM limits reader of the LD 22 SLT printout.
#include "analysis/IsmLimits.h"

#include "analysis/RegionRules.h"
#include "analysis/SectionReader.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "rules/clsISM.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace modFBPRls {
namespace {

using platform::comperr::kIsmLimits;

const QString kNotAvailable = QStringLiteral("N/A");

// One name a row may begin with: a table name without its trailing blank, or its singular.
struct RowName {
    QString text;
    int ism = 0;
    bool singular = false;
};

// A name's singular: the last word without its final "S", for words of four letters or more
// (USERS, TELEPHONES, AGENTS, PORTS, TRUNKS, VISITORS; not TNS). Empty when it has none.
QString Singular(const QString &name) {
    const qsizetype lastWord = name.lastIndexOf(u' ') + 1;
    if (name.size() - lastWord < 4 || !name.endsWith(u'S'))
        return {};
    return name.left(name.size() - 1);
}

// Every name a row may begin with, longest first, so that a name lying inside a longer one
// ("IP USERS" in "BASIC IP USERS") never takes the longer one's row.
const std::vector<RowName> &RowNames() {
    static const std::vector<RowName> names = [] {
        std::vector<RowName> list;
        for (int i = 0; i < kIsmCount; ++i) {
            const QString name = vb::Trim(IsmTable()[i].name);
            list.push_back({name, i, false});
            const QString singular = Singular(name);
            if (!singular.isEmpty())
                list.push_back({singular, i, true});
        }
        std::stable_sort(list.begin(), list.end(),
                         [](const RowName &a, const RowName &b) { return a.text.size() > b.text.size(); });
        return list;
    }();
    return names;
}

// The ISM a row belongs to and the row's text after its name (the first blank after "AGNT" for an
// agents row); nothing for a row that begins with no table name. A row under a singular holds no
// table name: it is read when its figures read, and passed over otherwise.
struct RowStart {
    int ism = 0;
    QString rest;
    bool singular = false;
};

std::optional<RowStart> FindName(const QString &row) {
    const QString upper = vb::UCase(row);
    // The agents row, under the printout's own abbreviation, wherever it stands.
    if (const int agnt = vb::InStr(upper, u"AGNT")) {
        const int blank = vb::InStr(agnt, row, u" ");
        return RowStart{kIsmAcdAgents, blank ? vb::Trim(vb::Mid(row, blank + 1)) : QString()};
    }
    for (const RowName &name : RowNames()) {
        if (upper.startsWith(name.text) && (upper.size() == name.text.size() || upper[name.text.size()] == u' '))
            return RowStart{name.ism, vb::Trim(vb::Mid(row, static_cast<int>(name.text.size()) + 1)), name.singular};
    }
    return std::nullopt;
}

struct Figures {
    QString total, left, used;
};

// TOTAL, a word, LEFT, a word, USED: TOTAL must read as a number; LEFT and USED are taken as
// printed (USED is the rest of the row after its word, or that word when no figure follows it).
std::optional<Figures> ReadFigures(QString rest) {
    Figures f;
    int blank = vb::InStr(rest, u" ");
    if (blank == 0)
        return std::nullopt;
    f.total = vb::Left(rest, blank - 1);
    if (!vb::IsNumeric(f.total))
        return std::nullopt;
    rest = vb::Trim(vb::Mid(rest, blank + 1));
    blank = vb::InStr(rest, u" ");  // the word between TOTAL and LEFT
    if (blank == 0)
        return std::nullopt;
    rest = vb::Trim(vb::Mid(rest, blank + 1));
    blank = vb::InStr(rest, u" ");
    if (blank == 0)
        return std::nullopt;
    f.left = vb::Left(rest, blank - 1);
    rest = vb::Trim(vb::Mid(rest, blank + 1));
    blank = vb::InStr(rest, u" ");  // the word between LEFT and USED
    if (blank != 0)
        rest = vb::Trim(vb::Mid(rest, blank + 1));
    if (rest.isEmpty())
        return std::nullopt;
    f.used = rest;
    return f;
}

// A well-formed figure group at the word: a number, LEFT, a number, USED, a number.
bool IsFigureGroup(const QStringList &words, qsizetype at) {
    return at + 5 <= words.size() && vb::IsNumeric(words[at]) && vb::UCase(words[at + 1]) == u"LEFT" &&
           vb::IsNumeric(words[at + 2]) && vb::UCase(words[at + 3]) == u"USED" && vb::IsNumeric(words[at + 4]);
}

// The figures of a row after an ISM's name. The ISM's own row has its TOTAL figure right after the
// name (TMDI: after one qualifying word) and is read as TOTAL, a word, LEFT, a word, USED. Other
// words before a figure group make it another limit's row ("AST LINKS", "ANALOGUE TELEPHONE
// TOTAL"): nothing. Any other row fails, unless it began with a singular (no table name).
std::optional<Figures> FiguresAfterName(const RowStart &start) {
    const int ism = start.ism;
    const QString &rest = start.rest;
    QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
    QString own = rest;
    if (ism == kIsmTmdi && !words.isEmpty() && !vb::IsNumeric(words.first())) {
        words.removeFirst();  // "TMDI D-CHANNELS"
        own = words.join(u' ');
    }
    std::optional<Figures> figures;
    if (!words.isEmpty() && vb::IsNumeric(words.first()))
        figures = ReadFigures(own);
    else
        for (qsizetype at = 1; at < words.size(); ++at)
            if (IsFigureGroup(words, at))
                return std::nullopt;
    if (!figures && !start.singular)
        throw platform::ComponentError(kIsmLimits, QStringLiteral("LD 22 SLT Matrix corrupted"));
    return figures;
}

void NewObjects(std::vector<std::shared_ptr<clsISM>> &isms) {
    isms.clear();
    for (int i = 0; i < kIsmCount; ++i) {
        auto ism = std::make_shared<clsISM>();
        ism->sLeft = ism->sTotal = ism->sUsed = kNotAvailable;
        ism->sName = IsmTable()[i].name.toString();
        ism->sTypeInSummary = IsmTable()[i].typeInSummary.toString();
        ism->iIndexInSummary = IsmTable()[i].indexInSummary;
        isms.push_back(std::move(ism));
    }
}

// A TMDI row with a single blank between the name and its TOTAL figure. The name is "TMDI " with
// its blank, so the row's next blank, the one after the figure, is taken for the name's end and the
// word LEFT for the TOTAL figure: the row does not read. The PBX prints two blanks or more there.
bool IsTmdiWithOneBlank(const QString &row) {
    static const QString name = IsmTable()[kIsmTmdi].name.toString();
    if (!vb::UCase(row).startsWith(name) || row.size() == name.size() || row[name.size()] == u' ')
        return false;
    const qsizetype blank = row.indexOf(u' ', name.size());
    return vb::IsNumeric(row.mid(name.size(), blank < 0 ? -1 : blank - name.size()));
}

void ReadRow(const QString &line, std::vector<std::shared_ptr<clsISM>> &isms) {
    const QString row = vb::Trim(line);
    const std::optional<RowStart> start = FindName(row);
    if (!start)
        return;
    if (start->ism == kIsmTmdi && IsTmdiWithOneBlank(row))
        throw platform::ComponentError(kIsmLimits, QStringLiteral("LD 22 SLT Matrix corrupted"));
    const std::optional<Figures> figures = FiguresAfterName(*start);
    if (!figures)
        return;
    clsISM &ism = *isms[static_cast<size_t>(start->ism)];
    ism.sTotal = figures->total;
    ism.sLeft = figures->left;
    ism.sUsed = figures->used;
}

// The pairs (older name, newer name) the PBX reports a limit under, in the order they are
// reconciled.
void ReconcilePairs(std::vector<std::shared_ptr<clsISM>> &isms) {
    static constexpr std::pair<int, int> kPairs[] = {{kIsmWirelessTelephones, kIsmDectUsers},
                                                     {kIsmWirelessVisitors, kIsmDectVisitorUsers},
                                                     {kIsmIpPeerH323Trunks, kIsmH323AccessPorts},
                                                     {kIsmInternetTelephones, kIsmIpUsers}};
    auto copy = [](const clsISM &from, clsISM &to) {
        to.sTotal = from.sTotal;
        to.sLeft = from.sLeft;
        to.sUsed = from.sUsed;
    };
    for (const auto &[older, newer] : kPairs) {
        clsISM &a = *isms[older];
        clsISM &b = *isms[newer];
        if (vb::Val(a.sTotal) != 0)
            copy(a, b);
        else if (vb::Val(b.sTotal) != 0)
            copy(b, a);
    }
}

void WarnOfMissingLimits(const LoadState &state, LoadContext &context) {
    const std::vector<std::shared_ptr<clsISM>> &isms = state.sets.gaISMs;
    const double release = vb::Val(vb::Left(state.identity.gsReleaseIssue, 5));
    const QString &region = state.region.gsRegion;
    if (release > 24.2 && (region == analysis::kRegionJapan || region == analysis::kRegionAsiaPac) &&
        state.control.gbGotoFbp) {
        const struct {
            int ism;
            double fromRelease;
            const char *what;
        } warnings[] = {{kIsmAnalogueTelephones, 0, "Analogue telephones"},
                        {kIsmDigitalTelephones, 0, "Digital telephones"},
                        {kIsmWirelessTelephones, 0, "Wireless telephones"},
                        {kIsmClassTelephones, 25, "Class telephones"},
                        {kIsmAcdAgents, 0, "ACD Agents users"}};
        for (const auto &w : warnings) {
            if (release >= w.fromRelease && isms[w.ism]->sTotal == kNotAvailable)
                context.addError(QStringLiteral("WARNING: ISM for %1 not found; Calculated value is used instead")
                                     .arg(QLatin1String(w.what)));
        }
    }
    if (isms[kIsmTns]->sTotal == kNotAvailable && modTools::IsRegionSpecialCase(state))
        context.addError(QStringLiteral("WARNING: ISM for TNs not found"));
}

}  // namespace

const std::array<IsmTableRow, kIsmCount> &IsmTable() {
    // clang-format off
    static const std::array<IsmTableRow, kIsmCount> table = {{
        {u"ACD AGENTS",                u"Service",  9},
        {u"ANALOGUE TELEPHONES",       u"Service",  3},
        {u"DIGITAL TELEPHONES",        u"Service",  1},
        {u"WIRELESS TELEPHONES",       u"Service",  5},
        {u"DECT USERS",                u"Service",  7},
        {u"RAN CON",                   u"System",  13},
        {u"MUS CON",                   u"System",  14},
        {u"VTG ISDN TRUNKS",           u"System",  15},
        {u"INTERNET TELEPHONES",       u"Service", 16},
        {u"IP USERS",                  u"Service", 17},
        {u"BRAND",                     u"System",  18},
        {u"CLASS TELEPHONES",          u"Service", 10},
        {u"LTID",                      u"System",  19},
        {u"TMDI ",                     u"System",  12},
        {u"SURVIVABILITY",             u"System",  20},
        {u"AST",                       u"System",  24},
        {u"TNS",                       u"Service",  0},
        {u"WIRELESS VISITORS",         u"Service",  6},
        {u"DECT VISITOR USERS",        u"Service",  8},
        {u"PCA",                       u"System",  21},
        {u"IP PEER H.323 TRUNKS",      u"System",  22},
        {u"H.323 ACCESS PORTS",        u"System",  23},
        {u"SIP ACCESS PORTS",          u"System",  25},
        {u"BASIC IP USERS",            u"Service", 26},
        {u"ANALOGUE TELEPHONES TOTAL", u"Service",  4},
        {u"DIGITAL TELEPHONES TOTAL",  u"Service",  2},
        {u"CLASS TELEPHONES TOTAL",    u"Service", 11},
    }};
    // clang-format on
    return table;
}

void GetISMLimits(const analysis::SectionIndex &index, LoadState &state, LoadContext &context) {
    analysis::Reading(kIsmLimits, [&] {
        analysis::SectionReader section(index, analysis::SectionTag::Slt, kIsmLimits,
                                        QStringLiteral("get ISMs limit"));
        // The rows begin after the command line; a section without one holds no rows.
        bool command = false;
        while (std::optional<QString> line = section.nextLine()) {
            const QString upper = vb::UCase(*line);
            if (upper.contains(u"REQ") && upper.contains(u"SLT")) {
                command = true;
                break;
            }
        }
        std::vector<std::shared_ptr<clsISM>> &isms = state.sets.gaISMs;
        NewObjects(isms);
        if (command) {
            while (std::optional<QString> line = section.nextLine())
                ReadRow(*line, isms);
            // The marker line that ends the section is tested like the rows.
            if (section.endingLine())
                ReadRow(*section.endingLine(), isms);
        }
        ReconcilePairs(isms);
        WarnOfMissingLimits(state, context);
    });
}

}  // namespace modFBPRls
