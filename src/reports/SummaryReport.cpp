/*
 * Builds the Summary report from the load state and the screen's values and writes it as RTF.
 * WriteSummaryReport opens the file, lets SummaryWriter write its sections in a fixed order and
 * commits at the end; an exception from a section skips the commit and becomes one reported
 * failure. The ISM sections are the involved part: WriteISMSection generates a script for an ISM,
 * runs it in the script host against shared data and then writes the output lines kept in the ISM
 * object. The switch-data and feature-list helpers stand outside the writer class because the
 * patches to the finished file use them as well.
 */
#include "reports/SummaryReport.h"

#include "analysis/IsmDefaults.h"
#include "analysis/IsmOutputCalculation.h"
#include "analysis/RegionRules.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/db/Password.h"
#include "platform/script/Host.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "rules/IsmOutputRules.h"
#include "rules/clsISM.h"
#include "rules/clsISMOutput.h"
#include "state/HardwareConfig.h"
#include "state/LoadState.h"

#include <algorithm>
#include <optional>

namespace modReport {

namespace {

const QString kTabWord = QStringLiteral("\\tab ");
const QString kNA = QStringLiteral("N/A");

QString Num(double n) { return vb::CStr(n); }
double Val(const QString &text) { return vb::Val(text); }

// The numbers each followed by " - ", trimmed, and a trailing "-" cut: 12 and 45 give "12 - 45".
QString ClosedList(QString list) {
    list = vb::Trim(list);
    // For the list "12 - 45 - " the first trim leaves "12 - 45 -", the cut leaves "12 - 45 " and
    // the second trim removes the last blank. A text of one or two characters is left alone, and a
    // list ending in a word has no dash to lose.
    if (list.size() > 2 && list.endsWith(u'-')) {
        list.chop(1);
        list = vb::Trim(list);
    }
    return list;
}


// Writes one report and is then discarded. It keeps references to the context, state, writer and
// script host, so these must outlive it, but its own copy of the screen values, so its sections
// agree with each other even if the screen changes meanwhile.
class SummaryWriter {
public:
    SummaryWriter(ReportContext &context, rtf::Writer &w, script::Host &host)
        : c_(context), s_(context.state), w_(w), host_(host), screen_(context.screen.screenValues()) {}

    // The call order is the order of the sections in the report. The closing comes last because it
    // ends the RTF document, and the switch data stands directly before it, where
    // AddSwitchDataBlock also places the block in a finished file.
    void write() {
        WriteHeader(w_, s_, ReportKind::Summary);
        identity();
        system();
        isms();
        if (ModNonFBP::UseFbpPackaging(s_, s_.identity.gsReleaseIssue, s_.region.gsRegion, s_.identity.gsSysType))
            wiredFor();
        softwareFeatures();
        spareCapacity();
        remoteSites();
        manualEntries();
        if (screen_.chkViewRawData)
            switchData();
        WriteClosing(w_, ReportKind::Summary);
    }

private:
    void caption(const QString &caption, const QString &value) { w_.writeLine(CaptionLine(caption, value)); }

    void heading(const QString &text, std::initializer_list<int> stops) {
        line::Heading(w_, text);
        line::BodyPrefix(w_);
        line::TabStops(w_, stops);
    }

    bool is34() const { return s_.identity.gsSysType.contains(u"34"); }
    bool is89() const { return s_.identity.gsSysType.contains(u"89"); }
    bool calaOrNa() const { return s_.region.gsRegion == u"CALA" || s_.region.gsRegion == u"NA"; }
    // The first five characters read as a number: "25.40B" gives 25.4. The comparisons with 25.3
    // in spareIpeSlots rest on this.
    double release() const { return Val(vb::Left(s_.identity.gsReleaseIssue, 5)); }

    void identity() {
        caption(QStringLiteral("Report Date    "), c_.today().toString(QStringLiteral("dd-MM-yyyy")));
        caption(QStringLiteral("Extraction Date"), s_.identity.gdtSystemDate.toString(QStringLiteral("dd-MM-yyyy")));
        caption(QStringLiteral("Site Location  "), s_.region.gsSiteLocation);
        caption(QStringLiteral("Email Address  "), c_.emailAddress);
        // Escaping a path doubles each of its backslashes.
        caption(QStringLiteral("LOG File Name  "), s_.control.gLoadRequest.FileName);
        const QString &tli = s_.output.gsTLIFilePath;
        // SetSummaryTLIFileName later finds this line by the start of its caption, so the wording
        // here and there must stay the same. The e-mail line above is tied to
        // SetSummaryEmailAddress in the same way.
        caption(QStringLiteral("TLI File Name  "), tli.isEmpty() ? QStringLiteral("No TLI file saved") : tli);
        line::RulePrefix(w_);
        line::Rule(w_);
        line::Empty(w_);
    }

    QString systemType() const {
        QString text = s_.identity.gsSysTypeText;
        if (is89())
            text += s_.identity.gbPkg365 ? QStringLiteral(" with FNF") : QStringLiteral(" with IGS");
        if (s_.identity.gMemCfg.CpuType == u"MSC")
            text.replace(QStringLiteral("Vanta 34C"), QStringLiteral("Vanta 34C Mini"));
        return text;
    }

    QString softwareType() const {
        if (!s_.identity.gbDSN)
            return QStringLiteral("Commercial");
        const auto &r = s_.region;
        // Outside region NA a DSN system is international at once. Inside NA, a default site of
        // Canada or US makes it North American; for another default site, a default region of CALA
        // without gbSUPP is North American too, while CALA with gbSUPP, or a different default
        // region, is international.
        const bool international =
            r.gsRegion != u"NA" || (r.gsDfltSiteLocation != u"Canada" && r.gsDfltSiteLocation != u"US" &&
                                    (r.gsDfltRegion != u"CALA" || s_.identity.gbSUPP));
        return international ? QStringLiteral("DSN International") : QStringLiteral("DSN North American");
    }

    QString mediaType() const {
        if (is34())
            return kNA;
        // Major release 22 gives "Floppy Disk", 23 gives "indeterminate" and 24 gives "CD ROM".
        // The type 34 systems have already left with "N/A".
        const double major = Val(s_.identity.gsReleaseMajor);
        if (major < 23)
            return QStringLiteral("Floppy Disk");
        return major == 23 ? QStringLiteral("indeterminate") : QStringLiteral("CD ROM");
    }

    QString totalUpgradeQuantity() {
        if (!s_.control.gsOperationDescription.contains(u"Upgrade to"))
            return QStringLiteral("Not available");
        // The calculation must come before the sum, which reads the reported figures of the ISMs.
        // It goes through the script host, so a failing rule ends the whole report and not just
        // this line.
        modTools::CalculateIsmOutputs(c_.state.sets.gaISMs, s_, ScreenAllocations(screen_), host_);
        double sum = 0;
        // These are zero-based places in the ISM set, added whatever their order. The checked
        // access throws when the set has fewer than 27 entries, and WriteSummaryReport then
        // reports the failure.
        for (const int index : {24, 25, 26, 3, 8})
            sum += Val(s_.sets.gaISMs.at(static_cast<size_t>(index))->sReported);
        return Num(sum);
    }

    void system() {
        heading(QStringLiteral("System"), {1704, 1900, 3300});
        const auto &id = s_.identity;
        caption(QStringLiteral("System Type"), systemType());
        // PatchSiteIdentity makes the same region choice and searches for these same captions, so
        // a change to either caption or to the region test has to be made in both places.
        if (calaOrNa())
            caption(QStringLiteral("Serial Number"), id.gsSerialNo);
        else
            caption(QStringLiteral("System ID"), id.gsSiteID);
        caption(QStringLiteral("Aux ID"), id.gsAuxID.isEmpty() ? kNA : id.gsAuxID);
        caption(QStringLiteral("Generic"), vb::Trim(id.gsGeneric) + vb::Trim(id.gsGenericSuffix));
        caption(QStringLiteral("Release"), id.gsReleaseText);
        const auto &mem = id.gMemCfg;
        // The total is the sum of both sizes: 64 and 32 with the unit "MB" give "96 MB (DRAM:64
        // Flash:32)".
        caption(QStringLiteral("CPU Memory"),
                mem.CpuKnown ? QString::number(mem.MemSize + mem.MemSize2) + u' ' + mem.MemUnit + QStringLiteral(" (DRAM:") +
                                   QString::number(mem.MemSize) + QStringLiteral(" Flash:") + QString::number(mem.MemSize2) + u')'
                             : QStringLiteral("indeterminate"));
        // The pair is written without ending its line, so the CPU code can follow at the third tab
        // stop, 3300, before the paragraph is closed.
        CaptionPair(w_, QStringLiteral("CPU Processor"), mem.CpuType);
        w_.raw(kTabWord).text(mem.CpuCode).raw(u"\\par").endLine();
        caption(QStringLiteral("Media Type"), mediaType());
        caption(QStringLiteral("Software Type"), softwareType());
        if (calaOrNa())
            caption(QStringLiteral("Total Upgrade Quantity"), totalUpgradeQuantity());
        line::Empty(w_);
    }

    void isms() {
        line::Heading(w_, QStringLiteral("ISMs"));
        // The rules engine's output worker lives only while the section is written.
        clsISMOutput output;
        WriteISMSection(w_, QStringLiteral("Service"), output, host_, c_);
        WriteISMSection(w_, QStringLiteral("System"), output, host_, c_);
    }

    void wiredFor() {
        heading(QStringLiteral("Wired for ISMs"), {3400, 3600});
        caption(QStringLiteral("Wired for digital user ISM"), Num(Val(screen_.plDigitalAllocatedTotal)));
        caption(QStringLiteral("Wired for analogue user ISM"),
                Num(Val(screen_.plAnalogueAllocatedTotal) + Val(screen_.txtSplitForAnalog)));
        // Either box being visible is enough for the line to appear, but the figure adds both
        // texts. With 40 allocated and 8 split, the line shows 48.
        if (screen_.txtCLASSAllocatedVisible || screen_.txtSplitForCLASSVisible)
            caption(QStringLiteral("Wired for class user ISM"),
                    Num(Val(screen_.plCLASSAllocatedTotal) + Val(screen_.txtSplitForCLASS)));
        if (screen_.mb_IsWiredForACDAgentVisible)
            caption(QStringLiteral("Wired for ACD Agents ISM"), Num(Val(screen_.txtAcdAgentAllocated)));
        if (screen_.mb_IsWiredForASTVisible)
            caption(QStringLiteral("Wired for AST user ISM"), Num(Val(screen_.txtASTAllocated)));
        line::Empty(w_);
    }

    void softwareFeatures() {
        heading(QStringLiteral("Software Features"), {3260, 3460, 4650, 4850});
        caption(QStringLiteral("Detected Service Level"), screen_.lbEquivFound);
        caption(QStringLiteral("Desired Service Level"), screen_.lstServiceSelected);
        // The list is the program's own RTF (numbers and strike marks).
        CaptionPair(w_, QStringLiteral("Optional Features detected"), QString());
        w_.raw(OptionalFeaturesText(screen_.colOptionalDetected, s_.region.gsSiteLocation)).raw(u"\\par").endLine();
        // The five lists belong to upgrades whose target release is 26 or higher; for a lower
        // target their captions are left out altogether.
        if (Val(s_.control.gsTargetRelease) >= 26) {
            const auto &f = s_.features;
            caption(QStringLiteral("System Specific features"), FeatureListText(f.gaSystemSpecificFeatures));
            caption(QStringLiteral("Retired features"), FeatureListText(f.gaRetiredFeatures));
            caption(QStringLiteral("Features not Supported in your Region"), FeatureListText(f.gaFeaturesNotInRegion));
            caption(QStringLiteral("Features removed (when downgrading)"), FeatureListText(f.gaFeaturesRemoved));
            caption(QStringLiteral("Addition(s) with Desired Service Level"), FeatureListText(f.gaFeaturesAdded));
        }
        line::Empty(w_);
    }

    QString spareIpeSlots() const {
        const auto &cs = s_.census;
        // For a type 34 system gbNoCequ alone decides, so the figure is given even when gbNoSup or
        // gbNoXpe is set. For the other types it is the reverse: those two must both be clear and
        // gbNoCequ is ignored.
        const bool available = (is34() || (!cs.gbNoSup && !cs.gbNoXpe)) && !(is34() && cs.gbNoCequ);
        if (!available)
            return kNA;
        const QString &site = s_.region.gsSiteLocation;
        // Here the main switch's spare slots are shown as counted. The release limits differ at
        // the boundary: release 25.3 itself qualifies for a type 34 system in Canada but not for
        // region CALA.
        if (site == u"US" || (is34() && site == u"Canada" && release() >= 25.3) ||
            (s_.region.gsRegion == u"CALA" && release() > 25.3) || modTools::IsGenericWithoutHardware(s_))
            return Num(cs.giSpareIPESlotsMain);
        // Otherwise the slots already allocated on the screen are taken off: 20 spare slots with 4
        // analogue, 3 digital and 1 class give 12.
        return Num(cs.giSpareIPESlotsMain - Val(screen_.txtAnalogueAllocated) - Val(screen_.txtDigitalAllocated) -
                   Val(screen_.txtCLASSAllocated));
    }

    void spareCapacity() {
        heading(QStringLiteral("Existing Switch Spare Capacity"), {7250, 7550});
        const auto &cs = s_.census;
        // Loops and superloop slots apply to systems other than type 34 and need both the gbNoCequ
        // and gbNoSup flags clear. The cabinet and CE MUX lines are the opposite case and show
        // "N/A" unless the system is type 34.
        const bool loops = !is34() && !cs.gbNoCequ && !cs.gbNoSup;
        caption(QStringLiteral("Existing Number of Spare IPE Slots on Main Switch"), spareIpeSlots());
        caption(s_.identity.gsSysType.contains(u"34C") ? QStringLiteral("Existing Number of Cabinets including remotes")
                                                       : QStringLiteral("Existing Number of Cabinets"),
                is34() ? Num(cs.giCabinetCount) : kNA);
        caption(QStringLiteral("Existing Number of CE MUX Slots Not Occupied by CE MUX Cards"),
                is34() && s_.identity.gMemCfg.CpuCode == u"KXPM50" && !cs.gbNoCequ ? Num(cs.giFreeCEMUXSlots) : kNA);
        caption(QStringLiteral("Existing Number of Spare Network Loops"), loops ? Num(cs.giSpareLoops) : kNA);
        if (cs.gbXctShortage) {
            line::Text(w_, QStringLiteral("Please note that the number of XCT cards in the system does not meet recommended guidelines."));
            line::Text(w_, QStringLiteral("The number of spare loops specified will decrease by 2 for each additional XCT card fitted."));
        }
        caption(QStringLiteral("Existing Number of Spare Slots on Non-Blocking S'loops"),
                loops ? Num(cs.giSpareNBSuperloopSlots) : kNA);
        caption(QStringLiteral("Existing Number of Equipable IPE Modules"),
                !cs.gbNoCequ && !cs.gbNoXpe && !cs.gbNoSup && !is34() ? Num(cs.giEquipableIPEModules) : kNA);
        caption(QStringLiteral("Number of additional Network Groups which can be added to the switch"),
                is89() && !cs.gbNoCequ && !cs.gbNoSup ? Num(cs.giAddableNetworkGroups) : kNA);
        if (modTools::IsRegionSpecialCase(s_))
            caption(QStringLiteral("Unused TNs ISM"), s_.sets.gaISMs.at(16)->sLeft);
        line::Empty(w_);
    }

    void remoteSites() {
        heading(QStringLiteral("Remote Site Information"), {3404, 3604});
        const auto &cs = s_.census;
        // Points into the census list without copying, so that list must not change until the rows
        // below are written. With gbNoXpe set nothing is collected and the count is 0.
        std::vector<const tIPEModule *> remotes;
        if (!cs.gbNoXpe)
            for (const tIPEModule &m : cs.gaIPEModules)
                if (m.ModuleType == u"FIB" || m.ModuleType == u"CARR" || m.ModuleType == u"FIBR")
                    remotes.push_back(&m);
        // The count keeps the sign place of a non-negative number.
        caption(QStringLiteral("Existing Number of Remote sites"), u' ' + QString::number(remotes.size()));
        line::Empty(w_);
        line::BoldBodyPrefix(w_);
        line::TabStops(w_, {1701, 3961});
        w_.raw(u"Site Text\\tab Existing Number\\tab Fiber/Carrier\\par").endLine();
        w_.raw(u"\\tab of Spare Slots\\tab Remotes\\par").endLine();
        line::BodyPrefix(w_);
        line::TabStops(w_, {1701, 3961});
        for (const tIPEModule *m : remotes)
            w_.text(m->ControllerType).raw(kTabWord).raw(QString::number(m->SpareSlots)).raw(kTabWord).text(m->ModuleType)
                .raw(u"\\par").endLine();
        // An empty table still gets one row: "-N/A-" when gbNoXpe says there is no module data to
        // search, dashes when the modules were searched and none was of a remote type.
        if (remotes.empty()) {
            if (cs.gbNoXpe)
                w_.raw(u"-N/A-\\tab 0\\tab -N/A-\\par").endLine();
            else
                w_.raw(u"-----\\tab 0\\tab -----\\par").endLine();
        }
        line::Empty(w_);
    }

    void manualEntries() {
        line::Heading(w_, QStringLiteral("Manual Entries"));
        line::BodyPrefix(w_);
        const QStringList &answers = s_.control.gaAnswers;
        // The entry at index 0 is never printed, so a list holding nothing else counts as having
        // no answers. With three entries, those at 1 and 2 are written.
        if (answers.size() < 2)
            line::Text(w_, QStringLiteral("None"));
        for (qsizetype i = 1; i < answers.size(); ++i)
            line::Text(w_, answers[i]);
        line::Empty(w_);
    }

    void switchData() { WriteSwitchData(w_, c_); }

    ReportContext &c_;
    const LoadState &s_;
    rtf::Writer &w_;
    script::Host &host_;
    const ScreenValues screen_;
};

[[noreturn]] void fail(const QString &text) { throw platform::ComponentError(platform::comperr::kGeneral, text); }

}  // namespace

analysis::UpgradeAllocations ScreenAllocations(const ScreenValues &v) {
    // The values are assigned by position, so their order must follow the members of
    // UpgradeAllocations; a changed order there would still compile and feed the wrong figures to
    // the ISM procedures.
    return {v.plAnalogueAllocatedTotal, v.txtSplitForAnalog, v.plDigitalAllocatedTotal, v.plCLASSAllocatedTotal,
            v.txtSplitForCLASS,         v.txtAcdAgentAllocated, v.txtASTAllocated};
}

// Serves both the full report and the block AddSwitchDataBlock inserts later.
// RemoveSwitchDataBlock searches for this heading text, so it must not be changed on its own. An
// extract that fails gives an empty text, and its line is still written, so the block keeps its
// shape.
void WriteSwitchData(rtf::Writer &w, ReportContext &context) {
    line::Heading(w, QStringLiteral("Existing Switch Data"));
    const QString &work = context.state.control.gLoadRequest.WorkFile;
    line::CaptionPrefix(w);
    w.raw(u"LD 22 SLT:\\par").endLine();
    w.raw(GetSLTExtract(work, context)).endLine();
    line::Empty(w);
    line::CaptionPrefix(w);
    w.raw(u"LD 81 CNT:\\par").endLine();
    w.raw(GetCNTExtract(work, context)).endLine();
    line::Empty(w);
}

QString OptionalFeaturesText(const std::vector<clsSwFeature> &features, const QString &siteLocation) {
    if (features.empty())
        return QStringLiteral("0");
    // The site is compared in upper case, so "China" matches as well.
    const bool china = siteLocation.toUpper() == u"CHINA";
    bool chinaMark = false;
    QString list;
    for (const clsSwFeature &f : features) {
        if (china && (f.Number == 126 || f.Number == 285 || f.Number == 292))
            chinaMark = true;
        else if (f.Desired)
            list += QString::number(f.Number) + QStringLiteral(" - ");
        else
            list += QStringLiteral("\\strike ") + QString::number(f.Number) + QStringLiteral("\\strike0  - ");
    }
    if (chinaMark)
        list += QStringLiteral("CHINA");
    // A wanted 10 and an unwanted 20 give "10 - \strike 20\strike0" once the trailing dash is cut.
    // In China, a wanted 10 together with 126 gives "10 - CHINA": the word is added once and last,
    // however many of the three numbers occur.
    return ClosedList(list);
}

QString FeatureListText(const std::vector<int16_t> &features) {
    QString list;
    for (const int16_t number : features)
        list += QString::number(number) + QStringLiteral(" - ");
    return ClosedList(list);
}

bool WriteSummaryReport(const QString &path, ReportContext &context) {
    Hourglass hourglass(context.screen);
    // Filled only when the context brings no script host of its own. It is declared outside the
    // try block so that the host pointer stays valid for the whole writing.
    std::optional<script::Host> ownHost;
    script::Host *host = context.scriptHost;
    if (!host)
        host = &ownHost.emplace();
    try {
        ReportFile file(path);
        SummaryWriter(context, file.writer(), *host).write();
        // Reached only when the sections were written without an exception; until then an earlier
        // report at the path is still the valid one.
        file.commit();
    } catch (...) {
        ReportFailure(context, ReportKind::Summary, path, std::current_exception());
        return false;
    }
    SetOutputsEnabled(context.screen, kSummaryControls, true);
    return true;
}

// Fills the shared collection with the whole ISM set, picks out the group's members and writes
// them in the order of their summary positions. The caller's output object is used again for the
// next group, so the collection is emptied at both ends.
void WriteISMSection(rtf::Writer &w, const QString &group, clsISMOutput &output, script::Host &host,
                     ReportContext &context) {
    LoadState &state = context.state;
    line::CaptionPrefix(w);
    w.text(group + QStringLiteral(" ISMs:")).raw(u"\\par").endLine();
    line::BodyPrefix(w);
    line::TabStops(w, {3980, 4120, 5000});

    const std::shared_ptr<clsSharedData> &shared = output.SharedData();
    shared->sDatabaseName = state.env.gsScriptsDbPath;
    shared->sDatabasePass = platform::db::DatabasePassword();
    // The scripts see the ISMs through this collection. Emptying it first keeps the positions
    // noted below equal to the places of the ISMs in the set plus one.
    const std::shared_ptr<script::Collection> isms = shared->colSystemISMs;
    isms->clear();
    for (const std::shared_ptr<clsISM> &ism : state.sets.gaISMs)
        isms->append(script::ObjectRef(ism));
    // The group's ISM objects in collection order, with their 1-based positions there.
    std::vector<std::pair<int, std::shared_ptr<clsISM>>> members;
    // The position is taken over all ISMs and not within the group, because CreateScriptSummary
    // uses it to address the ISM in the whole collection. Entries that are not ISM objects are
    // passed over.
    for (int a = 1; a <= isms->count(); ++a)
        if (auto ism = std::dynamic_pointer_cast<clsISM>(isms->at(a).object()); ism && ism->sTypeInSummary == group)
            members.emplace_back(a, std::move(ism));
    const analysis::UpgradeAllocations allocations = ScreenAllocations(context.screen.screenValues());

    const int last = static_cast<int>(state.sets.gaISMs.size()) - 1;
    for (int p = 1; p <= last; ++p) {
        // The first member with this summary position wins. Positions without a member are
        // skipped, and a member whose position is 0 or beyond the last is not written.
        const auto it = std::find_if(members.begin(), members.end(), [p](const auto &m) { return m.second->iIndexInSummary == p; });
        if (it == members.end())
            continue;
        clsISM &item = *it->second;
        if (item.bAlwaysCalculate) {
            // The three calls build on each other in the output object: fetch the ISM's output
            // format by name, replace the aliases in it, then turn it into script code. A failure
            // at any of them is thrown and ends the report.
            if (!output.getISMOutput(item.sName))
                fail(QStringLiteral("Error while retrieving ISM output format from the database"));
            if (!output.replaceAlias())
                fail(QStringLiteral("Error while formatting ISM output (ReplaceAlias() function)"));
            const QString code = output.CreateScriptSummary(script::Value::Integer(static_cast<int16_t>(it->first)));
            if (code.isEmpty())
                fail(QStringLiteral("Error while designing the ISM output (CreateScriptSummary() function)"));
            // Refreshed for each ISM just before its script runs, so the procedure works on the
            // current state and allocations.
            analysis::FillSummarySharedData(*shared, state, allocations);
            // The reset has to come before the object and the code are added, so that each
            // procedure starts in a host prepared for it alone. The code refers to the shared data
            // by the name fromPrjData, and the procedure called must bear the compact form of the
            // ISM's name.
            host.reset();
            host.setAllowUI(true);
            host.addObject(QStringLiteral("fromPrjData"), shared);
            host.addCode(code);
            host.run(QStringLiteral("ScriptSummary_") + rules::ismoutput::CompactName(item.sName));
        }
        // The procedure's lines, or those of its last run for an ISM no longer recalculated.
        if (!item.sLineOutput1.isEmpty())
            w.raw(item.sLineOutput1).endLine();
        if (!item.sLineOutput2.isEmpty())
            w.raw(item.sLineOutput2).endLine();
    }
    // Carries the flag of each written group's member back to the entries of the set that share
    // its name, so the next report knows whether to run the script or repeat the stored lines.
    // Empty entries in the set are skipped.
    for (const std::shared_ptr<clsISM> &ism : state.sets.gaISMs)
        for (const auto &[position, member] : members)
            if (ism && member->sName == ism->sName)
                ism->bAlwaysCalculate = member->bAlwaysCalculate;
    // Releases the collection's references to the ISMs, which the shared data would otherwise hold
    // until the output object goes.
    isms->clear();
    line::Empty(w);
}

}  // namespace modReport
