// The LOG-based order file writer.
#include "order/OrderFileWriter.h"

#include "analysis/IsmOutputCalculation.h"
#include "dialogs/SwFeatureCollection.h"
#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/Prompter.h"
#include "platform/db/Password.h"
#include "platform/script/Host.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "reports/ReportScreen.h"
#include "rules/IsmOutputRules.h"
#include "rules/clsISM.h"
#include "rules/clsISMOutput.h"
#include "state/HardwareConfig.h"
#include "state/LoadState.h"

namespace modReport {

namespace {

using platform::ComponentError;
namespace comperr = platform::comperr;

[[noreturn]] void fail(const QString &text) { throw ComponentError(comperr::kGeneral, text); }

QString num(double value) { return vb::CStr(value); }

// A user detail: trimmed, a single blank when nothing is left.
QString userDetail(const QString &value) {
    const QString t = vb::Trim(value);
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

// Region "NA" makes DSN software North American when the default site is exactly "Canada" or "US",
// or when the default region is "CALA" and gbSUPP is off. A load in region "NA" with default
// region "CALA" and gbSUPP set thus comes out as "DSN International", unless its default site is
// one of the two.
QString softwareType(const LoadState &s) {
    if (!s.identity.gbDSN)
        return QStringLiteral("Commercial");
    const RegionState &r = s.region;
    const bool northAmericanSite = r.gsDfltSiteLocation == u"Canada" || r.gsDfltSiteLocation == u"US";
    const bool calaWithoutSupp = r.gsDfltRegion == u"CALA" && !s.identity.gbSUPP;
    if (r.gsRegion == u"NA" && (northAmericanSite || calaWithoutSupp))
        return QStringLiteral("DSN North American");
    return QStringLiteral("DSN International");
}

// A system type containing "34" is settled first, so its release does not count. Otherwise the
// numeric major release decides: 22 gives "Floppy Disk", exactly 23 "indeterminate" and 25 "CD
// ROM".
QString mediaType(const LoadState &s) {
    if (s.identity.gsSysType.contains(u"34"))
        return QStringLiteral("N/A");
    const double major = vb::Val(s.identity.gsReleaseMajor);
    if (major < 23)
        return QStringLiteral("Floppy Disk");
    return major == 23 ? QStringLiteral("indeterminate") : QStringLiteral("CD ROM");
}

// The members are filled by position, so the order here must follow analysis::UpgradeAllocations.
// Swapping two of these screen values could still compile and would hand the ISM scripts the wrong
// figures.
analysis::UpgradeAllocations allocationsOf(const ScreenValues &v) {
    return {v.plAnalogueAllocatedTotal, v.txtSplitForAnalog, v.plDigitalAllocatedTotal, v.plCLASSAllocatedTotal,
            v.txtSplitForCLASS,         v.txtAcdAgentAllocated, v.txtASTAllocated};
}

// The ISM of the given name, nullptr when there is none.
const clsISM *ismNamed(const LoadState &s, QStringView name) {
    // The stored name is trimmed, but the comparison is otherwise exact, letter case included, and
    // the first match wins. Empty entries are skipped. The pointer returned belongs to gaISMs and
    // must not outlive it.
    for (const auto &ism : s.sets.gaISMs)
        if (ism && vb::Trim(ism->sName) == name)
            return ism.get();
    return nullptr;
}

void writeIdentity(order::TextStream &ts, const QString &operation, const OrderContext &c) {
    const LoadState &s = c.state;
    const SiteIdentity &id = s.identity;
    auto line = [&ts](const char *key, const QString &value) { ts.keyLine(QString::fromLatin1(key), value); };
    ts.openSection(QStringLiteral("HEADER"));
    line("Site Location", vb::Trim(s.region.gsSiteLocation));
    line("UserName", userDetail(c.user.name));
    line("Company", userDetail(c.user.company));
    line("EMail", userDetail(c.user.email));
    line("Time and Date", order::TimeAndDate(id.gdtSystemDate));
    line("Software Type", softwareType(s));
    line("System Generic", vb::Trim(id.gsGeneric) + vb::Trim(id.gsGenericSuffix));
    line("System Type", id.gMemCfg.CpuType == u"MSC" ? QStringLiteral("Vanta 34C Mini") : id.gsSysType);
    if (order::FileType(operation) == u"NONFBP")
        line("FNF", id.gbPkg365 ? QStringLiteral("YES") : QStringLiteral("NO"));
    line("Serial No", id.gsSerialNo);
    line("System ID", id.gsSiteID);
    line("System Aux ID", id.gsAuxID.isEmpty() ? QStringLiteral("N/A") : id.gsAuxID);
    line("System Release", vb::Left(vb::Trim(id.gsReleaseText), 5));
    line("CPU Processor", id.gMemCfg.CpuType);
    line("Processor Code", id.gMemCfg.CpuCode + id.gMemCfg.FlashBoot);
    line("Media Type", mediaType(s));
}

// Runs the "ScriptTLI_" procedure of every ISM in position order; each writes its line through
// "fromPrjTs" and sets the ISM's reported value. The scripts get a stream object of their own, whose
// lines follow the header's lines written so far.
void writeIsmLines(order::TextStream &ts, OrderContext &c) {
    // The scripts' lines are collected apart from ts and appended only after the loop, so a
    // failure on a later ISM leaves ts without any ISM line.
    const auto stream = std::make_shared<order::TextStream>();
    LoadState &s = c.state;
    clsISMOutput worker;
    const std::shared_ptr<clsSharedData> &shared = worker.SharedData();
    shared->sDatabaseName = s.env.gsScriptsDbPath;
    shared->sDatabasePass = platform::db::DatabasePassword();
    shared->colSystemISMs->clear();
    // colSystemISMs must hold the same ISMs in the same order as gaISMs, because the loops below
    // use one number, o, for both. Skipping an empty entry would shift the two against each other,
    // so it raises an error instead.
    for (const std::shared_ptr<clsISM> &ism : s.sets.gaISMs) {
        if (!ism)
            throw platform::VbError(platform::vberr::kObjectVariableNotSet);
        if (ism->bAlwaysCalculate)
            ism->sReported.clear();
        shared->colSystemISMs->append(ism);
    }
    const analysis::UpgradeAllocations allocations = allocationsOf(c.screen.screenValues());
    const int last = static_cast<int>(s.sets.gaISMs.size()) - 1;
    const int count = shared->colSystemISMs->count();
    // The outer loop walks the summary positions and the inner one finds the ISMs holding each, so
    // lines come out in iIndexInSummary order whatever the table's order. With 27 entries last is
    // 26, and positions 1 to 26 are written; an ISM whose position is 0 or above last gets no
    // line. Two ISMs sharing a position are both written, in table order.
    for (int p = 1; p <= last; ++p) {
        for (int o = 1; o <= count; ++o) {
            const clsISM &item = *s.sets.gaISMs[static_cast<size_t>(o - 1)];
            if (item.iIndexInSummary != p)
                continue;
            // The worker carries the current ISM from call to call, so the order is fixed: fetch
            // the output rules, replace the aliases, then create the procedure. A failure in any
            // of the three ends the whole header.
            if (!worker.getISMOutput(item.sName))
                fail(QStringLiteral("Error while retrieving ISM output format from the database"));
            if (!worker.replaceAlias())
                fail(QStringLiteral("Error while formatting ISM output (ReplaceAlias() function)"));
            const QString code = worker.CreateScriptTLI(script::Value::Integer(static_cast<int16_t>(o)));
            if (code.isEmpty())
                fail(QStringLiteral("Error while designing the ISM output (CreateScriptSummary() function)"));
            analysis::FillOrderFileSharedData(*shared, s, allocations);
            // The host is reset for each ISM, so both objects and the code are added again each
            // time. They must be in place before run calls the procedure by its compacted name.
            script::Host &host = c.host;
            host.reset();
            host.setAllowUI(true);
            host.addObject(QStringLiteral("fromPrjData"), shared);
            host.addObject(QStringLiteral("fromPrjTs"), stream);
            host.addCode(code);
            // When no rule applies the procedure shows "Error printing ISM" and writes no line.
            host.run(QStringLiteral("ScriptTLI_") + rules::ismoutput::CompactName(item.sName));
        }
    }
    ts.append(*stream);
}

void writeRemoteSites(order::TextStream &ts, const LoadState &s) {
    // The modules are collected first because the count line goes ahead of the numbered ones. The
    // pointers refer into gaIPEModules, which must not change until the loop is done. Keys count
    // from 1, and with no matching module only the count line, with value 0, is written.
    std::vector<const tIPEModule *> remotes;
    for (const tIPEModule &m : s.census.gaIPEModules)
        if (m.ModuleType == u"FIB" || m.ModuleType == u"CARR" || m.ModuleType == u"FIBR")
            remotes.push_back(&m);
    ts.keyLine(QStringLiteral("Number of Remote sites"), QString::number(remotes.size()));
    for (size_t k = 1; k <= remotes.size(); ++k) {
        const tIPEModule &m = *remotes[k - 1];
        ts.keyLine(QStringLiteral("Remote site location %1").arg(k), m.ControllerType);
        ts.keyLine(QStringLiteral("Existing number of spare slots %1").arg(k), vb::CStr(m.SpareSlots));
        ts.keyLine(QStringLiteral("Carrier %1").arg(k), m.ModuleType);
    }
}

// The sum of the reported values of the five set ISMs, the TOTAL variants for CALA and NA. The
// load's region decides, as it does for the Summary report's "Total Upgrade Quantity": a load the
// identification moved to NA (DSN software, CALA without SUPP) orders its TOTAL ISMs whatever the
// default site, so the order file and the report state one quantity.
QString upgradeQuantity(const LoadState &s) {
    const bool totals = s.region.gsRegion == u"CALA" || s.region.gsRegion == u"NA";
    const QStringList names =
        totals ? QStringList{QStringLiteral("DIGITAL TELEPHONES TOTAL"), QStringLiteral("CLASS TELEPHONES TOTAL"),
                             QStringLiteral("INTERNET TELEPHONES"), QStringLiteral("WIRELESS TELEPHONES"),
                             QStringLiteral("ANALOGUE TELEPHONES TOTAL")}
               : QStringList{QStringLiteral("DIGITAL TELEPHONES"), QStringLiteral("CLASS TELEPHONES"),
                             QStringLiteral("INTERNET TELEPHONES"), QStringLiteral("WIRELESS TELEPHONES"),
                             QStringLiteral("ANALOGUE TELEPHONES")};
    // An ISM that is not in the table adds nothing: with reported values "10" and "4" and the
    // other three absent, the quantity is "14". The values are those the "ScriptTLI_" procedures
    // have set by now, which is why writeIsmLines has to run before the closing lines.
    double sum = 0;
    for (const QString &name : names)
        if (const clsISM *ism = ismNamed(s, name))
            sum += vb::Val(ism->sReported);
    return num(sum);
}

QString installedServiceLevel(const LoadState &s, const QString &operation) {
    const double major = vb::Val(s.identity.gsReleaseMajor);
    const QString &region = s.region.gsRegion;
    // A service name is given only for major releases 15 to 26, both included, outside CALA and
    // NA, and for an operation naming "QX 8500 Rls". A level outside the list of names raises an
    // error, which fails the whole header.
    if (major >= 15 && major <= 26 && region != u"CALA" && region != u"NA" && operation.contains(u"QX 8500 Rls")) {
        const int level = s.features.giTgtServiceLevel;
        if (level < 0 || level >= s.features.gaTgtServiceNames.size())
            throw platform::VbError(platform::vberr::kSubscriptOutOfRange);
        return s.features.gaTgtServiceNames[level];
    }
    return QStringLiteral("Not Available");
}

// Writes the features in the collection's order, then up to two marker lines. At a site named
// China, in any letter case, features 126, 285 and 292 get no line of their own but share one
// "CHINA" line. The "0" line appears when no written feature is desired: a China site with 126
// desired and 40 deselected gives "Optional Feature Deselected" 40, "Optional Feature" 0 and
// "Optional Feature" CHINA.
void writeOptionalFeatures(order::TextStream &ts, const OrderContext &c) {
    const bool china = vb::UCase(c.state.region.gsSiteLocation) == u"CHINA";
    bool chinaMark = false;
    bool anyOptional = false;
    for (const clsSwFeature &f : c.optionalFeatures.Features()) {
        if (china && (f.Number == 126 || f.Number == 285 || f.Number == 292)) {
            chinaMark = true;
            continue;
        }
        ts.keyLine(f.Desired ? QStringLiteral("Optional Feature") : QStringLiteral("Optional Feature Deselected"),
                   vb::CStr(f.Number));
        anyOptional = anyOptional || f.Desired;
    }
    if (!anyOptional)
        ts.keyLine(QStringLiteral("Optional Feature"), QStringLiteral("0"));
    if (chinaMark)
        ts.keyLine(QStringLiteral("Optional Feature"), QStringLiteral("CHINA"));
}

void writeClosingLines(order::TextStream &ts, const QString &operation, const OrderContext &c) {
    const LoadState &s = c.state;
    const ScreenValues v = c.screen.screenValues();
    auto line = [&ts](const char *key, const QString &value) { ts.keyLine(QString::fromLatin1(key), value); };
    // Without a TNS entry both figures become "0". Turning the text into a number and back gives
    // "0" for an empty value as well.
    const clsISM *tns = ismNamed(s, u"TNS");
    line("TN used", num(vb::Val(vb::Trim(tns ? tns->sUsed : QString()))));
    line("TN unused", num(vb::Val(vb::Trim(tns ? tns->sLeft : QString()))));
    writeRemoteSites(ts, s);
    line("Wired for Analogue", num(vb::Val(v.plAnalogueAllocatedTotal) + vb::Val(v.txtSplitForAnalog)));
    line("Wired for Digital", num(vb::Val(vb::Trim(v.plDigitalAllocatedTotal))));
    line("Wired for CLASS", num(vb::Val(v.plCLASSAllocatedTotal) + vb::Val(v.txtSplitForCLASS)));
    line("Wired for ACD Agent", num(vb::Val(v.txtAcdAgentAllocated)));
    line("Wired for AST", num(vb::Val(v.txtASTAllocated)));
    line("Upgrade Quantity", order::FileType(operation) == u"NONFBP" ? upgradeQuantity(s) : QStringLiteral("0"));
    line("Detected Service Level", v.lbEquivFound);
    line("Desired Service Level", v.lstServiceSelected);
    line("Installed Service Level", installedServiceLevel(s, operation));
    writeOptionalFeatures(ts, c);
    const std::vector<int16_t> &specific = s.features.gaSystemSpecificFeatures;
    if (specific.empty())
        line("System Specific Feature", QStringLiteral("0"));
    for (int16_t feature : specific)
        line("System Specific Feature", vb::CStr(feature));
    ts.closeSection(QStringLiteral("HEADER"));
}

// ---- the layout of a small system ----

// Table 3's fields: widths of the seven fixed-width fields of a slot line.
constexpr int kFieldWidths[7] = {3, 4, 3, 27, 17, 27, 6};

QString slotLine(const std::array<QString, 7> &fields) {
    QString out;
    for (int f = 0; f < 7; ++f)
        out += vb::Left(fields[f], kFieldWidths[f]).leftJustified(kFieldWidths[f], u' ');
    return out + QStringLiteral("\t ");
}

// The wired-for placeholders still to place on free slots.
struct Placeholders {
    double analogue = 0;
    int16_t digital = 0;
};

// No placeholders are given when the test holds. The release limit differs by place: at exactly
// 25.3 a type "34" system in Canada already gets none, while CALA loses them only above 25.3. A US
// site gets none at any release.
Placeholders placeholdersOf(const LoadState &s, const ScreenValues &v) {
    const double release = vb::Val(vb::Left(s.identity.gsReleaseIssue, 5));
    const QString &site = s.region.gsSiteLocation;
    const bool tnTest = (s.identity.gsSysType.contains(u"34") && site == u"Canada" && release >= 25.3) ||
                        (s.region.gsRegion == u"CALA" && release > 25.3) || site == u"US" ||
                        modTools::IsGenericWithoutHardware(s);
    if (tnTest)
        return {};
    return {vb::Val(v.txtAnalogueAllocated), vb::CInt(vb::Val(v.txtDigitalAllocated))};
}

// The walk over the slot table: each present cabinet gives its power line, its CPU line and its
// slots 1 to 10; the placeholders fill free slots in slot order across cabinets, analogue first.
void writeSlotLines(order::TextStream &ts, const LoadState &s, Placeholders left) {
    const std::vector<tSmallSlot> &table = s.census.gaSmallSlots;
    const bool mini = s.identity.gbMiniSystem;
    const int last = static_cast<int>(table.size()) - 1;
    bool powerMark = false;
    bool cpuMark = false;
    // Entry 0 of the table is not used; ten entries follow for each cabinet. Index 20, for
    // instance, is slot 10 of cabinet 1, whose first entry is index 11.
    int i = 1;
    while (i <= last) {
        const int slot = i % 10 == 0 ? 10 : i % 10;
        const int cabinet = (i - 1) / 10;
        const tSmallSlot &entry = table[static_cast<size_t>(i)];
        const bool upperMini = mini && slot >= 7;
        std::array<QString, 7> fields{QStringLiteral("0  "),
                                      QString::number(cabinet),
                                      upperMini ? QStringLiteral("1  ") : QStringLiteral("0  "),
                                      mini ? (upperMini ? QStringLiteral("KXPM59") : QStringLiteral("KXPM57"))
                                           : QStringLiteral("KXLM77"),
                                      QString(),
                                      QString(),
                                      QStringLiteral("xx x x")};
        bool allowed = true;
        // Slot 1 is visited three times before i moves on: the first pass makes the power line and
        // sets powerMark, the second makes the CPU line and sets cpuMark, and the third makes the
        // slot's own line and clears both marks. A present cabinet therefore gives up to twelve
        // lines.
        if (slot == 1 && !powerMark) {
            fields[4] = QStringLiteral("PWR");
            fields[5] = QStringLiteral("Power Supply");
            powerMark = true;
        } else if (slot == 1 && !cpuMark) {
            const QString code = vb::Trim(s.identity.gMemCfg.CpuCode);
            fields[4] = QStringLiteral("0");
            fields[5] = cabinet == 0 && !code.isEmpty() ? code : QStringLiteral("N/A");
            cpuMark = true;
        } else {
            powerMark = false;
            fields[4] = QString::number(slot);
            const QString &type = entry.SlotType;
            if (type == u"IPE") {
                fields[5] = vb::Trim(entry.CardCode);
            } else if (type == u"FREE" && entry.SlotsUsed == 1) {
                fields[5] = vb::Trim(entry.CardName);
            } else if (type == u"FREE") {
                // Each such slot takes one placeholder, and the digital ones start once no
                // analogue is left. With 2 analogue and 1 digital, the first three slots read
                // W_F_Anal, W_F_Anal and W_F_Digi; the next shows its card name, or gets no line
                // when that is "UNEQUIPPED".
                if (left.analogue > 0) {
                    fields[5] = QStringLiteral("W_F_Anal");
                    left.analogue -= 1;
                } else if (left.digital >= 1) {
                    fields[5] = QStringLiteral("W_F_Digi");
                    left.digital -= 1;
                } else {
                    fields[5] = vb::Trim(entry.CardName);
                    allowed = fields[5] != u"UNEQUIPPED";
                }
            } else if (type == u"NOCAB") {
                allowed = false;
            } else {
                fields[5] = vb::Trim(type);
            }
            cpuMark = false;
        }
        // The cabinet's first entry speaks for all of it: when it is "NOCAB", the power and CPU
        // lines are withheld too, although allowed is still true for them.
        const size_t first = static_cast<size_t>(10 * cabinet + 1);
        const bool present = first < table.size() && table[first].SlotType != u"NOCAB";
        if (allowed && present && entry.CardCode != u"========")
            ts.WriteLine(slotLine(fields));
        else
            platform::TurnMessageLoop();
        if (!powerMark && !cpuMark)
            ++i;
    }
}

}  // namespace

bool build_TLI_HEADER(order::TextStream &ts, const QString &operation, OrderContext &context) {
    try {
        writeIdentity(ts, operation, context);
        writeIsmLines(ts, context);
        writeClosingLines(ts, operation, context);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool build_TLI_LAYOUT(order::TextStream &ts, const QString &operation, OrderContext &context) {
    (void)operation;
    try {
        const LoadState &s = context.state;
        if (!s.identity.gsSysType.contains(u"34")) {
            ts.emptyHardwareSections();
            return true;
        }
        const Placeholders placeholders = placeholdersOf(s, context.screen.screenValues());
        ts.openSection(QStringLiteral("LAYOUT"));
        // A missing hardware configuration is no failure: the user is told, the section is opened
        // and closed with nothing in it, and the result is still true.
        if (!modTools::IsGenericWithoutHardware(s) && modTools::HasHardwareConfig(s))
            writeSlotLines(ts, s, placeholders);
        else
            context.prompter.message(QStringLiteral("Hardware configuration is not available\rSite-Survey section will be empty"),
                                     platform::Buttons::OK, platform::Icon::Exclamation, s.env.gsAppTitle);
        ts.closeSection(QStringLiteral("LAYOUT"));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

namespace {

// The plain file's text; every failure raised as kOrderFile from createQuandelReport, a file that
// could not be written keeping its folder and cause (platform::StorageFault).
template <typename Use>
auto withQuandelReport(OrderContext &context, Use &&use) {
    // The use function runs inside the try, so a failed save is raised again under kOrderFile just
    // like a failed section. Only platform::Error is caught here; an exception of another type
    // goes through unchanged.
    try {
        const QString operation = context.state.control.gsOperationDescription;
        order::TextStream ts;
        ts.keyLine(QStringLiteral("Trelvane Version"), order::VersionText());
        ts.keyLine(QStringLiteral("TLI file Type"), order::FileType(operation));
        if (!build_TLI_HEADER(ts, operation, context))
            throw ComponentError(comperr::kOrderFile, QString(comperr::kTliHeaderText), QStringLiteral("build_TLI_HEADER"));
        if (!build_TLI_LAYOUT(ts, operation, context))
            throw ComponentError(comperr::kOrderFile, QString(comperr::kTliLayoutText), QStringLiteral("build_TLI_LAYOUT"));
        return use(ts);
    } catch (const platform::Error &) {
        platform::RaiseAs(comperr::kOrderFile, {false, false, QString(), true, QStringLiteral("createQuandelReport")});
    }
}

}  // namespace

bool createQuandelReport(const QString &path, OrderContext &context) {
    return withQuandelReport(context, [&path](const order::TextStream &ts) {
        ts.save(path);
        return true;
    });
}

QByteArray QuandelReportText(OrderContext &context) {
    return withQuandelReport(context, [](const order::TextStream &ts) { return ts.bytes(); });
}

}  // namespace modReport
