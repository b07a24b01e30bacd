// The load state as JSON: one field list per record, walked by the writer and by the reader, so
// both always cover the same fields.
#include "support/LoadStateJson.h"

#include "rules/clsISM.h"
#include "shell/User.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace testsupport {
namespace {

// S is T, const or not: one field list serves the writer (const state) and the reader.
template <class S, class T>
concept Of = std::same_as<std::remove_const_t<S>, T>;

// The field lists: v(name, field) for every data field of a record, by its code name.

template <class V, Of<tLoadRequest> S>
void Fields(V &v, S &r) {
    // The text is the JSON key the reader looks the field up by. After a key is changed, files
    // already saved lose that field without an error, because a key that is absent inside a record
    // leaves the field as it was.
    v("Kind", r.Kind);
    v("FileName", r.FileName);
    v("Release", r.Release);
    v("WorkFile", r.WorkFile);
}

// The constraint selects a list by the record's exact type, const or not, so a type derived from a
// listed record does not match and needs a list of its own. A new data member is neither saved nor
// loaded until it gets a line in its record's list.
template <class V, Of<LoadControl> S>
void Fields(V &v, S &c) {
    // A field that is itself a record becomes a nested object, built by a Writer of its own, so
    // its keys cannot collide with the keys here.
    v("gLoadRequest", c.gLoadRequest);
    v("gCmdLineFile", c.gCmdLineFile);
    v("gStartupAction", c.gStartupAction);
    v("gbReloadLog", c.gbReloadLog);
    v("gbCancelLoad", c.gbCancelLoad);
    v("glLogFileKind", c.glLogFileKind);
    v("gsOperationDescription", c.gsOperationDescription);
    v("gsTargetRelease", c.gsTargetRelease);
    v("gbGotoFbp", c.gbGotoFbp);
    v("giUserChoice", c.giUserChoice);
    v("glUserChoiceMode", c.glUserChoiceMode);
    v("gaAnswers", c.gaAnswers);
    v("gbCnaaFound", c.gbCnaaFound);
    v("gbClassQtyCancelled", c.gbClassQtyCancelled);
}

template <class V, Of<tMemCfg> S>
void Fields(V &v, S &m) {
    v("CpuType", m.CpuType);
    v("CpuCode", m.CpuCode);
    v("MemSize", m.MemSize);
    v("MemSize2", m.MemSize2);
    v("MemUnit", m.MemUnit);
    v("MemModules", m.MemModules);
    v("CpuKnown", m.CpuKnown);
    v("FlashBoot", m.FlashBoot);
}

template <class V, Of<SiteIdentity> S>
void Fields(V &v, S &s) {
    v("gsSiteID", s.gsSiteID);
    v("gsAuxID", s.gsAuxID);
    v("gsSerialNo", s.gsSerialNo);
    v("gsGeneric", s.gsGeneric);
    v("gsGenericSuffix", s.gsGenericSuffix);
    v("gsReleaseIssue", s.gsReleaseIssue);
    v("gsReleaseText", s.gsReleaseText);
    v("gsReleaseMajor", s.gsReleaseMajor);
    v("gsIssue", s.gsIssue);
    v("gbIssueInList", s.gbIssueInList);
    v("gsSysType", s.gsSysType);
    v("gsSysTypeText", s.gsSysTypeText);
    v("gsCPU", s.gsCPU);
    v("gMemCfg", s.gMemCfg);
    v("gsDaughterBoard", s.gsDaughterBoard);
    v("gdtSystemDate", s.gdtSystemDate);
    v("gsCPPackage", s.gsCPPackage);
    v("gsCPType", s.gsCPType);
    v("gbPkg365", s.gbPkg365);
    v("gbDSN", s.gbDSN);
    v("gbSUPP", s.gbSUPP);
    v("gbCallerName", s.gbCallerName);
    v("gbMiniSystem", s.gbMiniSystem);
    v("giCustomers", s.giCustomers);
}

template <class V, Of<RegionState> S>
void Fields(V &v, S &r) {
    v("gsDfltSiteLocation", r.gsDfltSiteLocation);
    v("gsDfltRegion", r.gsDfltRegion);
    v("gsSiteLocation", r.gsSiteLocation);
    v("gsRegion", r.gsRegion);
    v("glFbpReleaseRef", r.glFbpReleaseRef);
    v("gbSiteUkBt", r.gbSiteUkBt);
}

template <class V, Of<FeatureState> S>
void Fields(V &v, S &f) {
    v("gaPackages", f.gaPackages);
    v("gaUnknownMnemonics", f.gaUnknownMnemonics);
    v("gaVersionTable", f.gaVersionTable);
    v("gaPkgNames", f.gaPkgNames);
    v("gaFeatureSets", f.gaFeatureSets);
    v("gaRlsRetiredPkgs", f.gaRlsRetiredPkgs);
    v("gaRlsExceptPkgs", f.gaRlsExceptPkgs);
    v("gaRlsOptionPkgs", f.gaRlsOptionPkgs);
    v("gaRlsSystemPkgs", f.gaRlsSystemPkgs);
    v("gaRetiredFeatures", f.gaRetiredFeatures);
    v("gaOptionalFeatures", f.gaOptionalFeatures);
    v("gaSystemSpecificFeatures", f.gaSystemSpecificFeatures);
    v("gaRequiredFeatures", f.gaRequiredFeatures);
    v("gaFeaturesNotInRegion", f.gaFeaturesNotInRegion);
    v("gaLevelMatrix", f.gaLevelMatrix);
    v("gaLevelWork", f.gaLevelWork);
    v("gaServiceLevels", f.gaServiceLevels);
    v("gaServiceNames", f.gaServiceNames);
    v("giServiceLevel", f.giServiceLevel);
    v("gaFeaturesRemoved", f.gaFeaturesRemoved);
    v("gaFeaturesAdded", f.gaFeaturesAdded);
    v("gaTgtRetiredPkgs", f.gaTgtRetiredPkgs);
    v("gaTgtExceptPkgs", f.gaTgtExceptPkgs);
    v("gaTgtOptionPkgs", f.gaTgtOptionPkgs);
    v("gaTgtFeatureSets", f.gaTgtFeatureSets);
    v("gaTgtPkgNames", f.gaTgtPkgNames);
    v("gaTgtSystemPkgs", f.gaTgtSystemPkgs);
    v("gaTgtRetiredFeatures", f.gaTgtRetiredFeatures);
    v("gaTgtSystemSpecificFeatures", f.gaTgtSystemSpecificFeatures);
    v("gaTgtOptionalFeatures", f.gaTgtOptionalFeatures);
    v("gaTgtFeaturesNotInRegion", f.gaTgtFeaturesNotInRegion);
    v("gaTgtLevelMatrix", f.gaTgtLevelMatrix);
    v("gaTgtServiceLevels", f.gaTgtServiceLevels);
    v("gaTgtServiceNames", f.gaTgtServiceNames);
    v("giTgtServiceLevel", f.giTgtServiceLevel);
}

template <class V, Of<clsISM> S>
void Fields(V &v, S &i) {
    // The order of the lines does not shape the saved text, since QJsonObject keeps its keys
    // sorted. It only sets the order in which the reader fills the fields, and so which of two bad
    // values is reported first.
    v("sLineOutput2", i.sLineOutput2);
    v("sLineOutput1", i.sLineOutput1);
    v("bAlwaysCalculate", i.bAlwaysCalculate);
    v("sReported", i.sReported);
    v("lgDefault", i.lgDefault);
    v("sTypeInSummary", i.sTypeInSummary);
    v("bVisibleInSummary", i.bVisibleInSummary);
    v("sOverWrite", i.sOverWrite);
    v("iIndexInSummary", i.iIndexInSummary);
    v("lgCalculated", i.lgCalculated);
    v("sName", i.sName);
    v("sUsed", i.sUsed);
    v("sTotal", i.sTotal);
    v("sLeft", i.sLeft);
}

// Having such a list is all a type needs to stand inside a vector, a fixed array, a
// two-dimensional table, an optional or a shared pointer of another record: Codec encodes each
// element by its own type.
template <class V, Of<tSetCount> S>
void Fields(V &v, S &c) {
    v("Feature", c.Feature);
    v("Counts", c.Counts);
}

template <class V, Of<tSetListEntry> S>
void Fields(V &v, S &e) {
    v("Tn", e.Tn);
    v("SetCount", e.SetCount);
    v("SetType", e.SetType);
}

template <class V, Of<tConsole> S>
void Fields(V &v, S &c) {
    v("Tn", c.Tn);
    v("ConsoleKind", c.ConsoleKind);
}

template <class V, Of<SetsIsm> S>
void Fields(V &v, S &s) {
    v("gaISMs", s.gaISMs);
    v("gaSetCounts", s.gaSetCounts);
    v("gaSetList", s.gaSetList);
    v("gaConsoles", s.gaConsoles);
    v("giConsoleCount", s.giConsoleCount);
    v("gaPowerData", s.gaPowerData);
    v("giPowerDataCount", s.giPowerDataCount);
    v("giUnconfigUnits500", s.giUnconfigUnits500);
    v("giUnconfigWireless", s.giUnconfigWireless);
    v("giUnconfigUnits2000", s.giUnconfigUnits2000);
    v("giDigitalPhantomPorts", s.giDigitalPhantomPorts);
    v("giAnalogPhantomPorts", s.giAnalogPhantomPorts);
    v("giDigitalVoiceSets", s.giDigitalVoiceSets);
    v("giAnalogueSets", s.giAnalogueSets);
    v("giAnalogueWirelessSets", s.giAnalogueWirelessSets);
    v("giAcdAnalogueSets", s.giAcdAnalogueSets);
    v("giAcdDigitalSets", s.giAcdDigitalSets);
    v("giSetTotal7", s.giSetTotal7);
    v("giMailAgents", s.giMailAgents);
    v("giPilotAgents", s.giPilotAgents);
    v("giClassSets", s.giClassSets);
    v("giWirelessVisitors", s.giWirelessVisitors);
    v("giDcsWirelessSets", s.giDcsWirelessSets);
    v("giIpSets", s.giIpSets);
    v("giAcdIpSets", s.giAcdIpSets);
    v("giSlot10UnusedUnits", s.giSlot10UnusedUnits);
    v("gsIsmDigital", s.gsIsmDigital);
    v("gsIsmAnalog", s.gsIsmAnalog);
    v("gsIsmWireless", s.gsIsmWireless);
    v("gsIsmAcdAgent", s.gsIsmAcdAgent);
    v("gsIsmClass", s.gsIsmClass);
    v("gsIsmVisitor", s.gsIsmVisitor);
    v("gsIsmInternet", s.gsIsmInternet);
}

template <class V, Of<tSmallSlot> S>
void Fields(V &v, S &s) {
    v("SlotType", s.SlotType);
    v("SlotsUsed", s.SlotsUsed);
    v("CabinetPresent", s.CabinetPresent);
    v("CardCode", s.CardCode);
    v("PortCapacity", s.PortCapacity);
    v("Spare", s.Spare);
    v("CardName", s.CardName);
    v("UnusedPorts", s.UnusedPorts);
    v("ConfiguredUnits", s.ConfiguredUnits);
}

template <class V, Of<tLoop> S>
void Fields(V &v, S &l) {
    v("LoopType", l.LoopType);
    v("LoopNo", l.LoopNo);
    v("Flag", l.Flag);
}

template <class V, Of<tIODevice> S>
void Fields(V &v, S &d) {
    v("DeviceType", d.DeviceType);
    v("DeviceNo", d.DeviceNo);
    v("CardNo", d.CardNo);
    v("User", d.User);
    v("Baud", d.Baud);
}

template <class V, Of<tSuperloop> S>
void Fields(V &v, S &s) {
    v("SuperloopNo", s.SuperloopNo);
    v("SupType", s.SupType);
    v("Side", s.Side);
    v("Controllers1", s.Controllers1);
    v("Count1", s.Count1);
    v("Controllers2", s.Controllers2);
    v("Count2", s.Count2);
    v("TotalCount", s.TotalCount);
    v("Spares", s.Spares);
}

template <class V, Of<tIPECard> S>
void Fields(V &v, S &c) {
    v("SlotsUsed", c.SlotsUsed);
    v("CardCode", c.CardCode);
    v("CardName", c.CardName);
    v("UnusedPorts", c.UnusedPorts);
    v("ConfiguredUnits", c.ConfiguredUnits);
    v("PortCapacity", c.PortCapacity);
}

template <class V, Of<tIPEModule> S>
void Fields(V &v, S &m) {
    v("Cards", m.Cards);
    v("Segment1", m.Segment1);
    v("Segment1Spares", m.Segment1Spares);
    v("Segment2", m.Segment2);
    v("Segment2Spares", m.Segment2Spares);
    v("Segment3", m.Segment3);
    v("Segment3Spares", m.Segment3Spares);
    v("Segment4", m.Segment4);
    v("Segment4Spares", m.Segment4Spares);
    v("ControllerType", m.ControllerType);
    v("ModuleType", m.ModuleType);
    v("SpareSlots", m.SpareSlots);
    v("ExtraSpares", m.ExtraSpares);
    v("Usable", m.Usable);
}

template <class V, Of<tLoopSummary> S>
void Fields(V &v, S &s) {
    v("UsageType", s.UsageType);
    v("Counts", s.Counts);
    v("Total", s.Total);
}

template <class V, Of<HardwareCensus> S>
void Fields(V &v, S &c) {
    v("gaLoops", c.gaLoops);
    v("gaIODevices", c.gaIODevices);
    v("gaSuperloops", c.gaSuperloops);
    v("gaIPEModules", c.gaIPEModules);
    v("gaSmallSlots", c.gaSmallSlots);
    v("gaLoopUsage", c.gaLoopUsage);
    v("gaLoopSummary", c.gaLoopSummary);
    // gcolUnusedPorts goes here, as a list of its line-card records, once clsLCunusedPorts exists.
    v("gcolPhantomLoops", c.gcolPhantomLoops);
    v("gbXctShortage", c.gbXctShortage);
    v("gbSkipUnconfigUnits", c.gbSkipUnconfigUnits);
    v("gbCinvNoCpu", c.gbCinvNoCpu);
    v("gbNoCequ", c.gbNoCequ);
    v("gbNoLd97", c.gbNoLd97);
    v("gbNoXpe", c.gbNoXpe);
    v("gbNoSup", c.gbNoSup);
    v("gbMped", c.gbMped);
    v("giSpareIPESlotsMain", c.giSpareIPESlotsMain);
    v("giEquipableIPEModules", c.giEquipableIPEModules);
    v("giSpareLoops", c.giSpareLoops);
    v("giAddableNetworkGroups", c.giAddableNetworkGroups);
    v("giSpareSuperloops", c.giSpareSuperloops);
    v("giTermLoops", c.giTermLoops);
    v("giSuperloopCount", c.giSuperloopCount);
    v("giCabinetCount", c.giCabinetCount);
    v("giMaxApps", c.giMaxApps);
    v("giLinkCcrApps", c.giLinkCcrApps);
    v("giIpeApps", c.giIpeApps);
    v("giFreeCEMUXSlots", c.giFreeCEMUXSlots);
    v("giSpareNBSuperloopSlots", c.giSpareNBSuperloopSlots);
    v("giXctCards", c.giXctCards);
    v("giSpareConfLoops", c.giSpareConfLoops);
    v("giSpareTdsLoops", c.giSpareTdsLoops);
    v("giVtgTrunkPorts", c.giVtgTrunkPorts);
    v("giMaxLoops", c.giMaxLoops);
}

template <class V, Of<Ld22State> S>
void Fields(V &v, S &l) {
    v("gsLD22FilePath", l.gsLD22FilePath);
    v("gsMusConTotal", l.gsMusConTotal);
    v("gsMusConLeft", l.gsMusConLeft);
    v("gsMusConUsed", l.gsMusConUsed);
    v("gsRanConTotal", l.gsRanConTotal);
    v("gsRanConLeft", l.gsRanConLeft);
    v("gsRanConUsed", l.gsRanConUsed);
    v("gsTnsLeft", l.gsTnsLeft);
    v("gsTnsUsed", l.gsTnsUsed);
    v("gsTnsTotal", l.gsTnsTotal);
    v("gsAgntTotal", l.gsAgntTotal);
    v("gsAgntUsed", l.gsAgntUsed);
    v("gsAgntLeft", l.gsAgntLeft);
    v("gbRanConFound", l.gbRanConFound);
    v("gbAgntFound", l.gbAgntFound);
    v("gbTnsFound", l.gbTnsFound);
    v("gbMusConFound", l.gbMusConFound);
    v("glFeatureSum", l.glFeatureSum);
    v("giMaxFeatureNo", l.giMaxFeatureNo);
    v("gbLD22Saved", l.gbLD22Saved);
    v("gaFeatureMne", l.gaFeatureMne);
}

template <class V, Of<tPrintFont> S>
void Fields(V &v, S &f) {
    v("Name", f.Name);
    v("Bold", f.Bold);
    v("Italic", f.Italic);
    v("Size", f.Size);
}

template <class V, Of<OutputState> S>
void Fields(V &v, S &o) {
    v("gaFavouriteFolders", o.gaFavouriteFolders);
    v("gPrintFont", o.gPrintFont);
    v("gsTLIFilePath", o.gsTLIFilePath);
    v("gsReportSavedPath", o.gsReportSavedPath);
    v("glSavedOutputKind", o.glSavedOutputKind);
}

template <class V, Of<tCntRow> S>
void Fields(V &v, S &r) {
    v("Sets", r.Sets);
    v("Cnt", r.Cnt);
}

template <class V, Of<tPortSettings> S>
void Fields(V &v, S &p) {
    v("CommPort", p.CommPort);
    v("Bauds", p.Bauds);
    v("DataBits", p.DataBits);
    v("Parity", p.Parity);
    v("StopBits", p.StopBits);
    v("Handshaking", p.Handshaking);
    v("Echo", p.Echo);
}

template <class V, Of<tModemSettings> S>
void Fields(V &v, S &m) {
    v("DialPrefix", m.DialPrefix);
    v("DialSuffix", m.DialSuffix);
    v("HangupPrefix", m.HangupPrefix);
    v("HangupSuffix", m.HangupSuffix);
    v("InitString", m.InitString);
    v("GuardTime", m.GuardTime);
}

// The two passwords and the masked custom field stay out: these files are committed.
template <class V, Of<tConnection> S>
void Fields(V &v, S &c) {
    // A field without a line here is not touched by the reader either: after a load it holds what
    // the given state held before.
    v("ServerUser", c.ServerUser);
    v("PbxUser", c.PbxUser);
    v("PhoneOrHost", c.PhoneOrHost);
    v("Emulation", c.Emulation);
    v("TelnetPort", c.TelnetPort);
    v("ConnType", c.ConnType);
    v("CustomField1", c.CustomField1);
}

template <class V, Of<TerminalState> S>
void Fields(V &v, S &t) {
    v("gsSystemClass", t.gsSystemClass);
    v("gsCaptureFileName", t.gsCaptureFileName);
    v("gdtExtractionTime", t.gdtExtractionTime);
    v("glAddressBookMode", t.glAddressBookMode);
    v("gModemSettings", t.gModemSettings);
    v("gPortSettings", t.gPortSettings);
    v("gConnection", t.gConnection);
    v("gCaptureFileNo", t.gCaptureFileNo);
    v("gTempFileNo", t.gTempFileNo);
    v("gAsciiDelay", t.gAsciiDelay);
    v("gCommands", t.gCommands);
    v("gCommandEnds", t.gCommandEnds);
    v("gPrompts", t.gPrompts);
    v("gCommandColumn4", t.gCommandColumn4);
    v("gTelnetErrorNo", t.gTelnetErrorNo);
    v("gTelnetErrorText", t.gTelnetErrorText);
    v("gScriptInterrupted", t.gScriptInterrupted);
    v("gbCancelSend", t.gbCancelSend);
    v("gModemResultError", t.gModemResultError);
    v("gForce7Bit", t.gForce7Bit);
    v("gTelnetMode", t.gTelnetMode);
    v("gbMsmnUnrestricted", t.gbMsmnUnrestricted);
    v("gInputBoxTitle", t.gInputBoxTitle);
    v("gaTermLoops", t.gaTermLoops);
    v("gaTermSlots", t.gaTermSlots);
    v("gaTermUnconfigUnits", t.gaTermUnconfigUnits);
    v("gaTermIpeSlots", t.gaTermIpeSlots);
    v("gaTermIpeShelves", t.gaTermIpeShelves);
    v("gaTermCntMatrix", t.gaTermCntMatrix);
    v("giTermCabinetCount", t.giTermCabinetCount);
}

template <class V, Of<clsUser> S>
void Fields(V &v, S &u) {
    v("sName", u.sName);
    v("sCompanyName", u.sCompanyName);
    v("sEmailAddress", u.sEmailAddress);
}

// The database and workspace handles are not data and stay out.
template <class V, Of<Environment> S>
void Fields(V &v, S &e) {
    // As with the connection, the members left out keep their values in the state being loaded, so
    // a load never clears a handle.
    v("gsVersion", e.gsVersion);
    v("gsAppTitle", e.gsAppTitle);
    v("gsMainDbPath", e.gsMainDbPath);
    v("gsReleaseDbPath", e.gsReleaseDbPath);
    v("gsEngCodeDbPath", e.gsEngCodeDbPath);
    v("gsScriptsDbPath", e.gsScriptsDbPath);
    v("gsBookmarkFile60", e.gsBookmarkFile60);
    v("gsBookmarkFile", e.gsBookmarkFile);
    v("gsBookmarkIniFile", e.gsBookmarkIniFile);
    v("goUser", e.goUser);
    v("gbDatabaseOpen", e.gbDatabaseOpen);
    v("gsDfltExt", e.gsDfltExt);
    v("giMaxBuffer", e.giMaxBuffer);
}

template <class V, Of<LoadErrors> S>
void Fields(V &v, S &e) {
    v("gcolLoadErrors", e.gcolLoadErrors);
    v("gbErrorsCritical", e.gbErrorsCritical);
    v("gbErrorsWarning", e.gbErrorsWarning);
    v("gsErrFileName", e.gsErrFileName);
    v("gsMsgText", e.gsMsgText);
}

// The families, each required in a saved object.
template <class V, Of<LoadState> S>
void Families(V &v, S &s) {
    // LoadStateFromJson sets required on the reader that walks this list, so an absent key here is
    // an error. The readers made for the records below do not inherit that, and so a family may be
    // an empty object and still load, changing nothing.
    v("control", s.control);
    v("identity", s.identity);
    v("region", s.region);
    v("features", s.features);
    v("sets", s.sets);
    v("census", s.census);
    v("ld22", s.ld22);
    v("output", s.output);
    v("terminal", s.terminal);
    // The key differs from the member's name, so error paths into this family begin with
    // environment and not with env.
    v("environment", s.env);
    v("errors", s.errors);
}

// Ends the reading with a std::runtime_error whose text is the place and the reason, for example
// "control: missing". Being noreturn, it lets a function such as VariantFromJson end in a call to
// it without returning a value.
[[noreturn]] void Fail(const QString &path, const char *what) {
    // Both texts go into one arg call, which fills the two places at once. With two chained calls,
    // a %2 inside the path would be taken for the second place.
    throw std::runtime_error(QStringLiteral("%1: %2").arg(path, QLatin1String(what)).toStdString());
}

// At the top level the path is empty and the name stands alone, as in "census"; below it a dot is
// put between, as in "census.gaLoops".
QString Child(const QString &path, const char *name) {
    return path.isEmpty() ? QLatin1String(name) : path + u'.' + QLatin1String(name);
}

// The index counts from 0, as in the JSON array: the third element of census.gaLoops is reported
// as census.gaLoops[2].
QString Item(const QString &path, qsizetype i) { return path + QStringLiteral("[%1]").arg(i); }

// Visits a record's fields to write them into an object.
struct Writer {
    // Filled one key per visited field; the caller takes it out once the whole list has been
    // walked.
    QJsonObject object;
    template <class T>
    void operator()(const char *name, const T &value);
};

// Visits a record's fields to read them from an object; a missing key keeps the field unless
// required is set (the families).
struct Reader {
    // Only a reference: the object must live as long as the reader that walks it.
    const QJsonObject &object;
    QString path;
    // Holds for this object's own keys only. Codec leaves it false for each nested record it
    // reads.
    bool required = false;
    template <class T>
    void operator()(const char *name, T &value);
};

// True for a type that some field list accepts, which is how Codec tells records from plain
// values. Only the call's signature is tested, not the list's body: a field whose type Codec
// cannot encode shows up as a compile error inside the list, not as a type that is no record.
template <class T>
concept Record = requires(Writer &w, const T &value) { Fields(w, value); };

// A variant keeps its type: text, Boolean, Int and empty map onto JSON directly, a database Null
// (a std::nullptr_t variant) is {"type": "Null"}, anything else is
// {"type": <type name>, "value": <its text>}.
QJsonValue VariantToJson(const QVariant &value) {
    // The direct JSON forms are kept for the types that can be told apart again when read.
    // VariantFromJson is the counterpart, and a case added here needs one there.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QJsonValue::Null;
    case QMetaType::Nullptr:
        // Plain JSON null is already taken by the empty variant, so the database Null needs an
        // object to stay distinct from it.
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("Null")}};
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
        return value.toInt();
    default:
        // The type name is needed because JSON has one number type: a double variant of 2.0
        // written as a bare number would come back as an int. So 2.5 held as double is written as
        // type "double" with value "2.5", and other integer types also take this form.
        return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(value.typeName())},
                           {QStringLiteral("value"), value.toString()}};
    }
}

// Reverses VariantToJson, choosing by the JSON type alone. The path serves only for error
// messages.
QVariant VariantFromJson(const QJsonValue &json, const QString &path) {
    switch (json.type()) {
    case QJsonValue::Null:
        return {};
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double: {
        const double d = json.toDouble();
        // VariantToJson writes a bare number only for int, so anything else is refused: 3.0 passes
        // as 3, while 2.5 and 2147483648 fail. The range has to be tested before the cast, since
        // casting a double outside the range of int is undefined.
        if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            Fail(path, "a whole number of type int expected");
        return static_cast<int>(d);
    }
    case QJsonValue::Object: {
        const QJsonObject o = json.toObject();
        // The size test keeps this form exact: an object that has the type "Null" and also a value
        // goes on to the general case below.
        if (o.size() == 1 && o.value(QLatin1String("type")) == QLatin1String("Null"))
            return QVariant::fromValue(nullptr);
        // A name Qt does not know, or an absent type key, gives an invalid QMetaType, which the
        // test below turns into an error.
        const QMetaType type = QMetaType::fromName(o.value(QLatin1String("type")).toString().toLatin1());
        QVariant value(o.value(QLatin1String("value")).toString());
        // convert works in place, turning the text into the named type, and returns false when it
        // cannot, as for "abc" with type double. The isString test stops an absent or non-text
        // value, which toString would have turned into an empty text.
        if (!type.isValid() || !o.value(QLatin1String("value")).isString() || !value.convert(type))
            Fail(path, "a value of a known type expected");
        return value;
    }
    default:
        // Arrays end here, as VariantToJson never writes a variant as an array.
        Fail(path, "a variant expected");
    }
}

// The JSON form of each kind of field and back.
struct Codec {
    // The encode and decode overloads call each other for nested types, and the field's static
    // type picks the form. All are members of one class, so each sees the others whatever their
    // order.
    static QJsonValue encode(const QString &s) { return s; }
    // Needed beside the integer template, which also accepts bool: being no template it wins for a
    // bool, which is then written as true or false and not as 1 or 0.
    static QJsonValue encode(bool b) { return b; }
    template <std::integral T>
    static QJsonValue encode(T n) {
        // Brings integers of each width to the one QJsonValue constructor for whole numbers; an
        // unsigned int, for instance, would otherwise be ambiguous between several constructors.
        return static_cast<qint64>(n);
    }
    static QJsonValue encode(double d) { return d; }
    // The zero date is a date like any other; only a null date is JSON null.
    static QJsonValue encode(const QDateTime &date) {
        // The format with milliseconds is the one decode parses, so the fraction of a second
        // survives the round trip.
        return date.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(date.toString(Qt::ISODateWithMs));
    }
    static QJsonValue encode(const QVariant &value) { return VariantToJson(value); }
    static QJsonValue encode(const QStringList &list) { return QJsonArray::fromStringList(list); }
    // Each item goes through VariantToJson, so a list of mixed types keeps the type of every item.
    static QJsonValue encode(const QVariantList &list) {
        QJsonArray array;
        for (const QVariant &item : list)
            array.append(encode(item));
        return array;
    }
    template <class T>
    static QJsonValue encode(const std::vector<T> &list) {
        QJsonArray array;
        for (const T &item : list)
            array.append(encode(item));
        return array;
    }
    // The length is not stored apart from the elements; the reader compares the array's size with
    // N.
    template <class T, std::size_t N>
    static QJsonValue encode(const std::array<T, N> &list) {
        QJsonArray array;
        for (const T &item : list)
            array.append(encode(item));
        return array;
    }
    // {"ubound1": u1, "ubound2": u2, "elements": [[(0,0) .. (0,u2)], .. [(u1,0) .. (u1,u2)]]};
    // null when never dimensioned.
    template <class T>
    static QJsonValue encode(const state::Array2D<T> &table) {
        if (table.isEmpty())
            return QJsonValue::Null;
        QJsonArray rows;
        // The bounds are last indices, not counts, hence the <= in both loops: bounds 1 and 2 give
        // 2 rows of 3 elements.
        for (int i = 0; i <= table.ubound(1); ++i) {
            QJsonArray row;
            for (int j = 0; j <= table.ubound(2); ++j)
                row.append(encode(table(i, j)));
            rows.append(row);
        }
        return QJsonObject{{QStringLiteral("ubound1"), table.ubound(1)},
                           {QStringLiteral("ubound2"), table.ubound(2)},
                           {QStringLiteral("elements"), rows}};
    }
    template <class T>
    static QJsonValue encode(const std::optional<T> &value) {
        return value ? encode(*value) : QJsonValue(QJsonValue::Null);
    }
    template <class T>
    static QJsonValue encode(const std::shared_ptr<T> &object) {
        // Writes what the pointer leads to, not the sharing: an object held by two pointers is
        // written twice.
        return object ? encode(*object) : QJsonValue(QJsonValue::Null);
    }
    template <Record T>
    static QJsonValue encode(const T &record) {
        Writer w;
        Fields(w, record);
        return w.object;
    }

    static void decode(const QJsonValue &json, QString &s, const QString &path) {
        // The type is tested first because toString gives an empty text for any other JSON type,
        // which would then load as if it had been saved so.
        if (!json.isString())
            Fail(path, "a text expected");
        s = json.toString();
    }
    static void decode(const QJsonValue &json, bool &b, const QString &path) {
        if (!json.isBool())
            Fail(path, "true or false expected");
        b = json.toBool();
    }
    // Takes whole numbers within the limits of the field's own type: for an int16_t, 32767 passes,
    // while 32768 and 2.5 fail. A bool field does not come here, as the overload above is
    // preferred for it.
    template <std::integral T>
    static void decode(const QJsonValue &json, T &n, const QString &path) {
        const double d = json.toDouble();
        if (!json.isDouble() || d != std::floor(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
            d > static_cast<double>(std::numeric_limits<T>::max()))
            Fail(path, "a whole number in the field's range expected");
        // Read again as an integer and not cast from d, because a double holds whole numbers
        // exactly only up to 2 to the power 53.
        n = static_cast<T>(json.toInteger());
    }
    static void decode(const QJsonValue &json, double &d, const QString &path) {
        // JSON does not separate whole numbers from fractions, so a value written as 3 also passes
        // for a double field.
        if (!json.isDouble())
            Fail(path, "a number expected");
        d = json.toDouble();
    }
    static void decode(const QJsonValue &json, QDateTime &date, const QString &path) {
        if (json.isNull()) {
            date = QDateTime();
            return;
        }
        // A value that is not text gives an empty string here and so an invalid date; the test
        // below catches both. The field is set only after that test, so a bad date leaves the old
        // one in place.
        const QDateTime read = QDateTime::fromString(json.toString(), Qt::ISODateWithMs);
        if (!json.isString() || !read.isValid())
            Fail(path, "an ISO date and time expected");
        date = read;
    }
    static void decode(const QJsonValue &json, QVariant &value, const QString &path) {
        value = VariantFromJson(json, path);
    }
    static void decode(const QJsonValue &json, QStringList &list, const QString &path) {
        const QJsonArray array = arrayOf(json, path);
        // Starts from empty texts, one per element, so the old content is dropped before the first
        // element is decoded and nothing is merged.
        list = QStringList(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            decode(array[i], list[i], Item(path, i));
    }
    static void decode(const QJsonValue &json, QVariantList &list, const QString &path) {
        const QJsonArray array = arrayOf(json, path);
        // The items start as empty variants and take their types from the JSON, not from what the
        // list held before.
        list = QVariantList(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            decode(array[i], list[i], Item(path, i));
    }
    template <class T>
    static void decode(const QJsonValue &json, std::vector<T> &list, const QString &path) {
        const QJsonArray array = arrayOf(json, path);
        // Unlike the two lists above, resize keeps the elements already there: a record element
        // whose object lacks a key keeps that field's old value. Surplus elements are cut off and
        // added ones start value-initialized.
        list.resize(static_cast<std::size_t>(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i)
            decode(array[i], list[static_cast<std::size_t>(i)], Item(path, i));
    }
    template <class T, std::size_t N>
    static void decode(const QJsonValue &json, std::array<T, N> &list, const QString &path) {
        const QJsonArray array = arrayOf(json, path);
        // A shorter array would leave old elements standing and a longer one would lose data, so
        // the size must match N exactly.
        if (static_cast<std::size_t>(array.size()) != N)
            Fail(path, "an array of the field's fixed length expected");
        for (std::size_t i = 0; i < N; ++i)
            decode(array[static_cast<qsizetype>(i)], list[i], Item(path, static_cast<qsizetype>(i)));
    }
    template <class T>
    static void decode(const QJsonValue &json, state::Array2D<T> &table, const QString &path) {
        if (json.isNull()) {
            table = state::Array2D<T>();
            return;
        }
        if (!json.isObject())
            Fail(path, "an object with ubound1, ubound2 and elements expected");
        const QJsonObject o = json.toObject();
        int16_t upper1 = 0;
        int16_t upper2 = 0;
        // An absent bound is an undefined value, not a number, and so fails here with the path of
        // the bound. Reading into an int16_t also limits the bounds to 32767.
        decode(o.value(QLatin1String("ubound1")), upper1, Child(path, "ubound1"));
        decode(o.value(QLatin1String("ubound2")), upper2, Child(path, "ubound2"));
        // Needed before the row count is compared: a bound of -1 with no rows would satisfy the
        // check, as -1 + 1 is 0.
        if (upper1 < 0 || upper2 < 0)
            Fail(path, "upper bounds of 0 or more expected");
        const QString elementsPath = Child(path, "elements");
        const QJsonArray rows = arrayOf(o.value(QLatin1String("elements")), elementsPath);
        // The sum is computed as int, so even the bound 32767 gives 32768 without overflow. With
        // the count checked, each rows[i] below exists.
        if (rows.size() != upper1 + 1)
            Fail(elementsPath, "ubound1 + 1 rows expected");
        // The table is filled aside and moved into the field at the end, so an error in any
        // element leaves the field's old table whole.
        state::Array2D<T> read(upper1, upper2);
        for (int i = 0; i <= upper1; ++i) {
            const QString rowPath = Item(elementsPath, i);
            const QJsonArray row = arrayOf(rows[i], rowPath);
            // Every row is checked on its own, since JSON allows rows of different lengths; for
            // ubound2 = 2 each must have 3 elements.
            if (row.size() != upper2 + 1)
                Fail(rowPath, "ubound2 + 1 elements expected");
            for (int j = 0; j <= upper2; ++j)
                decode(row[j], read(i, j), Item(rowPath, j));
        }
        table = std::move(read);
    }
    template <class T>
    static void decode(const QJsonValue &json, std::optional<T> &value, const QString &path) {
        // Null is looked at before T's own form, so it means "no value" even where T could read a
        // null itself.
        if (json.isNull()) {
            value.reset();
            return;
        }
        // A value already there is read into, not replaced, so the fields of a record whose keys
        // are absent keep what they held.
        if (!value)
            value.emplace();
        decode(json, *value, path);
    }
    template <class T>
    static void decode(const QJsonValue &json, std::shared_ptr<T> &object, const QString &path) {
        if (json.isNull()) {
            object.reset();
            return;
        }
        // An object already there is filled in place, so other holders of the same pointer see the
        // loaded values. The null case above only lets go of this pointer and does not change the
        // object for them.
        if (!object)
            object = std::make_shared<T>();
        decode(json, *object, path);
    }
    template <Record T>
    static void decode(const QJsonValue &json, T &record, const QString &path) {
        if (!json.isObject())
            Fail(path, "an object expected");
        // Kept in a named local because the Reader holds only a reference to it.
        const QJsonObject object = json.toObject();
        Reader r{object, path};
        // Fields are set one after another, so an error in a later field leaves the earlier ones
        // already changed.
        Fields(r, record);
    }

    // Shared by the overloads that read arrays. Without the test a wrong type would pass as an
    // empty list, since toArray gives an empty array for anything that is not one.
    static QJsonArray arrayOf(const QJsonValue &json, const QString &path) {
        if (!json.isArray())
            Fail(path, "an array expected");
        return json.toArray();
    }
};

// Defined only after Codec, because the two need each other: encode walks a record's list with a
// Writer, and the Writer encodes each field it visits.
template <class T>
void Writer::operator()(const char *name, const T &value) {
    object.insert(QLatin1String(name), Codec::encode(value));
}

template <class T>
void Reader::operator()(const char *name, T &value) {
    const QJsonValue json = object.value(QLatin1String(name));
    // Absent and null are different things: an absent key leaves the field alone, while null goes
    // on to decode, where it empties a date, variant, table, optional or pointer and is an error
    // for a text or a number.
    if (json.isUndefined()) {
        if (required)
            Fail(Child(path, name), "missing");
        return;
    }
    Codec::decode(json, value, Child(path, name));
}

}  // namespace

// Goes through Families and not through Codec, so LoadState itself does not count as a record and
// the families become the top-level keys.
QJsonObject LoadStateToJson(const LoadState &state) {
    Writer w;
    Families(w, state);
    return w.object;
}

// Lays the JSON over the given state: fields without a key keep their values, so the result
// depends on what the caller passes in. Throws std::runtime_error on the first bad or absent part,
// with the parts read before it already changed.
void LoadStateFromJson(const QJsonObject &json, LoadState &state) {
    // The empty path makes error places begin with the family's name, and the last value makes
    // every family required.
    Reader r{json, QString(), true};
    Families(r, state);
}

// Equal states give equal bytes, as the keys are sorted and the layout is fixed, so a comparison
// of two saved files shows only fields that differ.
QByteArray SaveLoadStateJson(const LoadState &state) {
    QByteArray text = QJsonDocument(LoadStateToJson(state)).toJson(QJsonDocument::Indented);
    // Makes sure the text ends in a line break without ever adding a second one.
    if (!text.endsWith('\n'))
        text += '\n';
    return text;
}

// Reads a file into the state, reporting each kind of failure as a std::runtime_error that begins
// with the file's path. Failures up to the check for an object leave the state untouched; a later
// one may leave it partly filled.
void LoadLoadStateJsonFile(const QString &path, LoadState &state) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(
            QStringLiteral("%1: %2 at offset %3").arg(path, error.errorString()).arg(error.offset).toStdString());
    // The parser also accepts an array at the top, for which object() would give an empty object
    // and a misleading message about the first family.
    if (!document.isObject())
        throw std::runtime_error(QStringLiteral("%1: a JSON object expected").arg(path).toStdString());
    try {
        LoadStateFromJson(document.object(), state);
    } catch (const std::runtime_error &e) {
        // The error from below knows only the place inside the JSON; with the file put before it,
        // the message reads like "state.json: control: missing".
        throw std::runtime_error(path.toStdString() + ": " + e.what());
    }
}

// Replaces the file as a whole: QSaveFile writes to a temporary file and puts it at the path only
// on commit, so a failed save leaves the earlier file as it was.
void SaveLoadStateJsonFile(const QString &path, const LoadState &state) {
    QSaveFile file(path);
    const QByteArray text = SaveLoadStateJson(state);
    // The order matters: commit is reached only after all bytes were taken, since write returns a
    // smaller count or -1 on failure. When the exception leaves the function, the uncommitted file
    // is discarded by the destructor.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
}

}  // namespace testsupport
