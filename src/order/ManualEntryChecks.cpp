// The manual order builder's entry checks.
#include "order/ManualEntryChecks.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/db/Statement.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "refdata/IsmLimitCheck.h"
#include "refdata/RefDatabases.h"
#include "state/Environment.h"

#include <functional>

using platform::db::Access;
using platform::db::Statement;
using platform::db::Value;

namespace frmBuildTLI {
namespace {

// The release whose ISM default limits CheckEntries reads, whatever release is chosen in
// cboRelease. ReadServiceLevels spells the same text out for itself, so a change here does not
// reach it.
const QString kTargetRelease = QStringLiteral("27.00");

// The machine type of a generic: the number its first two characters form ("2111" gives 21).
// It stands as a number in the VERSION queries, compared as it reads.
double MachineType(const QString &generic) {
    // Val reads the leading digits only, so a generic that does not begin with a digit gives 0
    // rather than an error, and the VERSION queries then look for machine type 0.
    return vb::Val(vb::Left(generic, 2));
}

// Used where a CPU name read from the VERSION table meets the one in the entry box, so that a
// difference in letter case alone does not fail a rule.
bool SameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Unlike SameName this comparison is exact: "msc" does not count. These two CPUs are the ones
// whose rules are answered from fixed lists instead of the VERSION table.
bool IsMscOrSsc(const QString &cpu) {
    return cpu == u"SSC" || cpu == u"MSC";
}

// Runs one VERSION query on TLMain61.mdb and hands each row to visit until it returns true. True
// when a row matched; a database failure ends the rule as not matched, keeping what was gathered.
bool ScanVersion(Environment &env, QStringView sql, std::initializer_list<Value> values,
                 const std::function<bool(const Statement &)> &visit) {
    // The session is opened anew for each query and closed on every way out, including the early
    // return from the loop. Only platform::Error is absorbed here; an exception of another type
    // leaves the function.
    try {
        refdata::RefDbSession session(env, env.gsMainDbPath, Access::ReadOnly);
        // Declared after the session, so it is destroyed before the session whose database it
        // uses; keep the two in this order.
        Statement st(session.database(), sql);
        st.bindAll(values);
        while (st.step())
            if (visit(st))
                return true;
    } catch (const platform::Error &) {
    }
    // Reached when no row satisfied visit, when the query gave no rows and when the database
    // failed. The caller cannot tell these apart, except by what its list has gathered.
    return false;
}

// Adds a row's SYSTEM and, when set, its OPTION to the list; true when the system type occurs
// within either.
bool GatherSystems(const Statement &st, const QString &systemType, QStringList &list) {
    // Columns are read by position, so a query that uses this visitor must select SYSTEM first and
    // OPTION second.
    const QString system = st.column(0).toText();
    const Value option = st.column(1);
    list << system;
    if (!option.isNull())
        list << option.toText();
    // The match is by substring and respects letter case: the type "Vanta 34C" is found in a row
    // reading "Vanta 34C Mini", but "VANTA 34C" is not.
    return system.contains(systemType) || (!option.isNull() && option.toText().contains(systemType));
}

// Both placeholders must be bound, in this order: callers pass the type with % on both sides for
// SYSTEM, and with % only at the end for OPTION, which must therefore begin with the type.
// GetGenericsOfSystemType reads column 0 and GetCPUsOfSystemType column 1, so the column order
// matters to both.
constexpr QStringView kSystemLike = u"SELECT VERSION, CPU FROM VERSION WHERE SYSTEM LIKE ? OR OPTION LIKE ? ORDER BY rowid";

}  // namespace

const std::vector<IsmBox> &IsmBoxes() {
    // Built once, on the first call, and shared afterwards. Each row ties a box's name to the ISM
    // name used for the limit lookup and in the messages, the marker shown beside the box, and the
    // member of ManualBoxes holding its text. CheckEntries loops over it both to normalise the
    // boxes and to build the limit table, so a new ISM box needs only a row here to be checked.
    static const std::vector<IsmBox> boxes = {
        {"txtAnalogUserISMs", "ANALOGUE TELEPHONES", "picAnalogISM", &ManualBoxes::txtAnalogUserISMs},
        {"txtDigitalUserISMs", "DIGITAL TELEPHONES", "picDigitalISM", &ManualBoxes::txtDigitalUserISMs},
        {"txtIPUserISMs", "IP Users", "picIPUserISM", &ManualBoxes::txtIPUserISMs},
        {"txtDECTUserISMs", "DECT Users", "picDECTISM", &ManualBoxes::txtDECTUserISMs},
        {"txtDECTVisitorUserISMs", "DECT VISITOR USERS", "picDECTVisitorISM", &ManualBoxes::txtDECTVisitorUserISMs},
        {"txtACDAgentISMs", "ACD AGENTS", "picACDAgentISM", &ManualBoxes::txtACDAgentISMs},
        {"txtCLASSISMs", "Class TELEPHONES", "picCLASSISM", &ManualBoxes::txtCLASSISMs},
        {"txtBasicIPUserISMs", "BASIC IP USERS", "picBasicIPISM", &ManualBoxes::txtBasicIPUserISMs},
        {"txtRANCONISMs", "RAN CON", "picRANCONISM", &ManualBoxes::txtRANCONISMs},
        {"txtMUSCONISMs", "MUS CON", "picMUSCONISM", &ManualBoxes::txtMUSCONISMs},
        {"txtVTGISDNTrunkISMs", "VTG ISDN TRUNKS", "picVTGISDNISM", &ManualBoxes::txtVTGISDNTrunkISMs},
        {"txtSurvivabilityISMs", "SURVIVABILITY", "picSurvivabilityISM", &ManualBoxes::txtSurvivabilityISMs},
        {"txtPCAISMs", "PCA", "picPCAISM", &ManualBoxes::txtPCAISMs},
        {"txtH323AccessPortISMs", "H.323 ACCESS PORTS", "picH323AccessISM", &ManualBoxes::txtH323AccessPortISMs},
        {"txtASTISMs", "AST", "picASTISM", &ManualBoxes::txtASTISMs},
        {"txtSIPAccessPortISMs", "SIP ACCESS PORTS", "picSIPAccessISM", &ManualBoxes::txtSIPAccessPortISMs},
    };
    return boxes;
}

// Reduces a box's text to the number it begins with: "12abc" becomes "12", and an empty text
// becomes "0". The limit check and its messages thus work on the same plain number.
QString LeadingNumber(const QString &text) {
    return vb::Trim(vb::CStr(vb::Val(text)));
}

// Each empty required box sets its own bit, and 0 means that nothing is missing. With release and
// CPU empty the result is 1 + 8 = 9. The value 16 is not used, and the bits must agree with the
// table in CheckEntries.
int32_t GetMissingFields(const ManualBoxes &b) {
    int32_t mask = 0;
    if (b.cboRelease.isEmpty())
        mask |= 1;
    if (b.cboGeneric.isEmpty())
        mask |= 2;
    if (b.cboSystemType.isEmpty())
        mask |= 4;
    if (b.cboCPUProcessor.isEmpty())
        mask |= 8;
    if (b.cboMediaType.isEmpty())
        mask |= 32;
    if (b.cboDesiredServiceLevel.isEmpty())
        mask |= 64;
    return mask;
}

// The mask is only eight bits wide. All the bits of GetMissingFields together make 111, which
// fits; a new bit above 128 would be cut off by the caller's cast.
bool matchbit(uint8_t mask, uint8_t bit) {
    return (mask & bit) != 0;
}

// Returns true when no ISM exceeds its limit. The caller must pass exceeded empty, since entries
// already in it would make the result false, and the rows' flags are only ever set here, not
// cleared.
bool ReadISMLimits(Environment &env, std::vector<ExceededIsm> &exceeded, const QString &systemType,
                   const QString &targetRelease, std::vector<IsmCheckRow> &table, bool cpuIsMsc) {
    // The names go out in table order because the callback's index is used to find the row again;
    // filtering or sorting them here would flag the wrong rows.
    QStringList names;
    for (const IsmCheckRow &row : table)
        names << row.name;
    TLMAIN::ReadIsmDefaultLimits(env, targetRelease, TLMAIN::IsmDefaultSystemKey(systemType, cpuIsMsc), names,
                                 QStringLiteral("ReadISMLimits"), [&](int index, const QString &limit) {
                                     IsmCheckRow &row = table[static_cast<size_t>(index)];
                                     // The comparison is strict and numeric: with a limit of 100,
                                     // an entry of 100 passes and 101 is flagged. An ISM for which
                                     // no limit is reported stays unflagged.
                                     if (vb::Val(limit) < vb::Val(row.text)) {
                                         exceeded.push_back({row.name, limit, row.text});
                                         row.flag = QStringLiteral("1");
                                     }
                                 });
    return exceeded.empty();
}

// Without FNF the rule passes for any type; with it the type's name must contain "89" somewhere.
bool CheckFNFSystemType(bool fnf, const QString &systemType) {
    return !fnf || systemType.contains(u"89");
}

// The release is compared as a number, so "24.00" and "25.40" pass with FNF and "23.99" does not.
// Without FNF any release passes.
bool CheckFNFRelease(bool fnf, const QString &release) {
    return !fnf || vb::Val(release) >= 24;
}

// Only the first row in rowid order decides, so the list receives at most that row's SYSTEM and
// OPTION. With no row for the machine type the list stays empty and the rule fails.
bool GetSystemTypesOfGeneric(Environment &env, const QString &systemType, const QString &generic, QStringList &list) {
    bool first = true;
    return ScanVersion(env, u"SELECT SYSTEM, OPTION FROM VERSION WHERE VERSION = ? ORDER BY rowid",
                       {MachineType(generic)}, [&](const Statement &st) {
                           // Returning false does not stop the scan: ScanVersion goes on stepping,
                           // and the later rows are passed over without touching the list or the
                           // result.
                           if (!first)
                               return false;
                           first = false;
                           return GatherSystems(st, systemType, list);
                       });
}

// Walks the rows matching the system type until one has the generic's machine type. When none has,
// the list holds the version of every row visited, repeats included, and becomes the text of the
// message.
bool GetGenericsOfSystemType(Environment &env, const QString &generic, const QString &systemType, QStringList &list) {
    const double machineType = MachineType(generic);
    return ScanVersion(env, kSystemLike, {QStringLiteral("%") + systemType + u'%', systemType + u'%'},
                       [&](const Statement &st) {
                           list << st.column(0).toText();
                           return st.column(0).toDouble() == machineType;
                       });
}

bool GetCPUsOfGeneric(Environment &env, const QString &cpu, const QString &generic, QStringList &list) {
    const double machineType = MachineType(generic);
    // Machine type 21, as in generic "2111", is answered without the database: MSC and SSC are its
    // only CPUs here, and GetGenericsOfCPU states the same pairing from the other side.
    if (machineType == 21) {
        list << QStringLiteral("MSC") << QStringLiteral("SSC");
        return IsMscOrSsc(cpu);
    }
    // As in GetSystemTypesOfGeneric, the first row alone is judged, so the list names at most one
    // CPU.
    bool first = true;
    return ScanVersion(env, u"SELECT CPU FROM VERSION WHERE VERSION = ? ORDER BY rowid", {machineType},
                       [&](const Statement &st) {
                           if (!first)
                               return false;
                           first = false;
                           list << st.column(0).toText();
                           return SameName(st.column(0).toText(), cpu);
                       });
}

// The reverse of GetCPUsOfGeneric. For other CPUs every matching row is tried until one fits, so a
// CPU listed under several versions passes with any of them.
bool GetGenericsOfCPU(Environment &env, const QString &generic, const QString &cpu, QStringList &list) {
    const double machineType = MachineType(generic);
    if (IsMscOrSsc(cpu)) {
        list << QStringLiteral("21");
        return machineType == 21;
    }
    return ScanVersion(env, u"SELECT VERSION FROM VERSION WHERE CPU = ? ORDER BY rowid", {cpu},
                       [&](const Statement &st) {
                           list << st.column(0).toText();
                           return st.column(0).toDouble() == machineType;
                       });
}

bool GetCPUsOfSystemType(Environment &env, const QString &cpu, const QString &systemType, QStringList &list) {
    // These two names are compared exactly and skip the table; any other spelling goes to the LIKE
    // query below.
    if (systemType == u"Vanta 34C Mini" || systemType == u"Vanta 34C") {
        list << QStringLiteral("MSC") << QStringLiteral("SSC");
        return IsMscOrSsc(cpu);
    }
    return ScanVersion(env, kSystemLike, {QStringLiteral("%") + systemType + u'%', systemType + u'%'},
                       [&](const Statement &st) {
                           list << st.column(1).toText();
                           return SameName(st.column(1).toText(), cpu);
                       });
}

bool GetSystemTypesOfCPU(Environment &env, const QString &systemType, const QString &cpu, QStringList &list) {
    if (cpu == u"SSC") {
        list << QStringLiteral("VANTA 34C") << QStringLiteral("Vanta 34C Mini");
        return systemType == u"Vanta 34C" || systemType == u"Vanta 34C Mini";
    }
    if (cpu == u"MSC") {
        list << QStringLiteral("Vanta 34C Mini");
        return systemType == u"Vanta 34C Mini";
    }
    // Unlike the lookup by generic, each row for the CPU may satisfy the rule, and each one
    // visited adds its SYSTEM and OPTION to the list until a match is found.
    return ScanVersion(env, u"SELECT SYSTEM, OPTION FROM VERSION WHERE CPU = ? ORDER BY rowid", {cpu},
                       [&](const Statement &st) { return GatherSystems(st, systemType, list); });
}

void ReadServiceLevels(Environment &env, bool installed, const std::function<void(const QString &)> &add) {
    try {
        refdata::RefDbSession session(env, env.gsMainDbPath, Access::ReadOnly);
        Statement st(session.database(), u"SELECT SERVICE_NAME FROM FEAT_LEVEL WHERE RELEASE = ? ORDER BY SERVICE, rowid");
        st.bindAll({installed ? QStringLiteral("25.00") : QStringLiteral("27.00")});
        while (st.step())
            add(st.column(0).toText());
    } catch (const platform::Error &) {
        // The list keeps what was read; a missing desired level is reported by the check.
    }
}

namespace {
// An exact match on the two site names; an empty or differently written location counts as outside
// the region and lifts both restrictions below.
bool InNorthAmerica(const QString &siteLocation) {
    return siteLocation == u"Canada" || siteLocation == u"US";
}
}  // namespace

// Adds a message exactly when it returns false. CheckEntries relies on this when it takes the last
// message after a failure.
bool CheckOptional197Region(const OptionalFeatures &features, const QString &siteLocation, QStringList &messages) {
    if (features.f197 && InNorthAmerica(siteLocation)) {
        messages << QStringLiteral("Optional feature 197 can not be selected in your region");
        return false;
    }
    return true;
}

// Keeps the same agreement between result and message as CheckOptional197Region. Only index 2 is
// restricted; every other index passes in any region.
bool CheckDSNRegion(int32_t dsnIndex, const QString &siteLocation, QStringList &messages) {
    if (dsnIndex == 2 && InNorthAmerica(siteLocation)) {
        messages << QStringLiteral("DSN International can not be selected in your region");
        return false;
    }
    return true;
}

// Collects findings in stages: missing fields end the check at once, while exceeded ISM limits and
// invalid combinations are reported together. Findings without lines mean that the entries passed.
// The boxes in b are changed on the way, since their ISM texts are normalised first.
CheckFindings CheckEntries(Environment &env, ManualBoxes &b, const QString &siteLocation) {
    CheckFindings out;
    for (const IsmBox &box : IsmBoxes())
        b.*box.text = LeadingNumber(b.*box.text);

    const int32_t mask = GetMissingFields(b);
    if (mask != 0) {
        // The bits repeat those of GetMissingFields, and the order here is the order of the lines
        // shown. A bit set there without a row here would give the heading with no line beneath
        // it.
        static const struct {
            uint8_t bit;
            const char *marker;
            const char *line;
        } required[] = {
            {1, "picRelease", "S\\w Release is missing"},
            {2, "picGeneric", "System generic is missing"},
            {4, "picSystemType", "System Type is missing"},
            {8, "picCPUProcesor", "CPU Processor is missing"},
            {32, "picMediaType", "Media Type is missing"},
            {64, "picDesiredFeatureSet", "Desired s\\w service level is missing"},
        };
        out.lines << QStringLiteral("~~~ The following information are required to proceed: ~~~");
        for (const auto &r : required)
            if (matchbit(static_cast<uint8_t>(mask), r.bit)) {
                out.markers << QString::fromLatin1(r.marker);
                out.lines << QString::fromLatin1(r.line);
            }
        // The rules below need every required box filled: an empty system type, for instance,
        // would turn the LIKE patterns into ones that match any text.
        return out;
    }

    std::vector<IsmCheckRow> table;
    for (const IsmBox &box : IsmBoxes())
        table.push_back({QString::fromLatin1(box.ismName), b.*box.text, QString::fromLatin1(box.marker)});
    std::vector<ExceededIsm> exceeded;
    if (!ReadISMLimits(env, exceeded, b.cboSystemType, kTargetRelease, table, b.cboCPUProcessor == u"MSC")) {
        out.lines << QStringLiteral("~~~ The following ISMs contains incorrect values: ~~~");
        // Pairs the first flagged row with the first exceeded entry, the second with the second,
        // and so on: the marker comes from the row, the text from the entry. The limits must
        // therefore be reported in table order for the two to belong together.
        size_t next = 0;
        for (const IsmCheckRow &row : table)
            if (row.flag == u"1" && next < exceeded.size()) {
                const ExceededIsm &e = exceeded[next++];
                out.markers << row.marker;
                out.lines << e.name + QStringLiteral(" ISM limit = ") + e.limit + QStringLiteral(" (is equal to ") + e.value +
                                 u')';
            }
    }

    bool headerAdded = false;
    // Writes the heading before the first failure only, so it appears once however many rules
    // fail, and not at all when none does.
    auto fail = [&](const QStringList &markers, const QString &line) {
        if (!headerAdded) {
            out.lines << QStringLiteral("~~~ The following Information are not valid: ~~~");
            headerAdded = true;
        }
        out.markers << markers;
        out.lines << line;
    };
    const QString release = b.cboRelease, generic = b.cboGeneric, type = b.cboSystemType, cpu = b.cboCPUProcessor;
    const QString fnfMarker = QStringLiteral("picFNF"), typeMarker = QStringLiteral("picSystemType"),
                  releaseMarker = QStringLiteral("picRelease"), genericMarker = QStringLiteral("picGeneric"),
                  cpuMarker = QStringLiteral("picCPUProcesor");
    if (!CheckFNFSystemType(b.chkFNF, type))
        fail({fnfMarker, typeMarker}, QStringLiteral("System Type does not support 'FNF'"));
    if (!CheckFNFRelease(b.chkFNF, release))
        fail({fnfMarker, releaseMarker}, QStringLiteral("S\\W Release does not support 'FNF'"));

    QStringList list;
    // The rule call stands as an argument, so it has already filled the shared list when this body
    // joins it into the message. Clearing the list afterwards, on success too, keeps one rule's
    // values out of the next message.
    auto versionRule = [&](bool passed, const QStringList &markers, const QString &text) {
        if (!passed)
            fail(markers, text + list.join(QStringLiteral(", ")));
        list.clear();
    };
    // The three pairs of generic, system type and CPU are each checked in both directions, because
    // the two lookups gather different alternatives and one mismatch can yield a line for either
    // side.
    versionRule(GetSystemTypesOfGeneric(env, type, generic, list), {typeMarker, genericMarker},
                QStringLiteral("This Generic can only be "));
    versionRule(GetGenericsOfSystemType(env, generic, type, list), {genericMarker, typeMarker},
                QStringLiteral("This System Type can only have Generic "));
    versionRule(GetCPUsOfGeneric(env, cpu, generic, list), {cpuMarker, genericMarker},
                QStringLiteral("This Generic only support CPU = "));
    versionRule(GetGenericsOfCPU(env, generic, cpu, list), {genericMarker, cpuMarker},
                QStringLiteral("This CPU is only applicable to Generic = "));
    versionRule(GetCPUsOfSystemType(env, cpu, type, list), {cpuMarker, typeMarker},
                QStringLiteral("This System type only support CPU = "));
    versionRule(GetSystemTypesOfCPU(env, type, cpu, list), {typeMarker, cpuMarker},
                QStringLiteral("This CPU is only applicable to System type "));

    QStringList messages;
    // The check runs before takeLast, which needs a non-empty list; a failed check has just added
    // its message, and taking it leaves the list empty for the next one.
    if (!CheckOptional197Region({b.chkOptional22, b.chkOptional57, b.chkOptional197, b.chkOptional248, b.chkOptional405},
                                siteLocation, messages))
        fail({QStringLiteral("picOptionalFeatures")}, messages.takeLast());
    if (!CheckDSNRegion(b.optDSN, siteLocation, messages))
        fail({QStringLiteral("picDSN")}, messages.takeLast());
    return out;
}

}  // namespace frmBuildTLI
