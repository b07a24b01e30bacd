// The load state's JSON form: a state with every family set comes back field for field and
// byte for byte, and a malformed object is refused with the key path of the fault.
#include "support/LoadStateJson.h"

#include "rules/clsISM.h"
#include "shell/User.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using testsupport::LoadStateFromJson;
using testsupport::LoadStateToJson;
using testsupport::SaveLoadStateJson;

QString T(const char *text) { return QString::fromLatin1(text); }

// A state whose families all hold values other than their defaults, each one distinct.
LoadState EveryFamilySet() {
    LoadState s;
    s.resetLogData();
    s.control.gLoadRequest = {loadkind::kLogFile, T("/logs/site.log"), T("25.15"), T("/work/site.tmp")};
    s.control.gCmdLineFile = T("/logs/cmd.log");
    s.control.gStartupAction = 2;
    s.control.gbReloadLog = true;
    s.control.glLogFileKind = 1;
    s.control.gsOperationDescription = T("Upgrade to 25.40");
    s.control.gsTargetRelease = T("25.40");
    s.control.gbGotoFbp = true;
    s.control.giUserChoice = -1;
    s.control.glUserChoiceMode = 5;
    s.control.gaAnswers << T("CLASS sets? => 12");
    s.control.gbCnaaFound = true;

    s.identity.gsSiteID = T("S-4711");
    s.identity.gsReleaseIssue = T("25.15");
    s.identity.gsSysType = T("VANTA 34");
    s.identity.gMemCfg.CpuType = T("MSC");
    s.identity.gMemCfg.MemSize = 48;
    s.identity.gMemCfg.MemModules = {0, 16, 32};
    s.identity.gMemCfg.CpuKnown = true;
    s.identity.gdtSystemDate = QDateTime(QDate(2024, 3, 12), QTime(10, 4, 5, 250));
    s.identity.gbDSN = true;
    s.identity.giCustomers = -3;

    s.region.gsDfltRegion = T("CALA");
    s.region.gsRegion = T("NA");
    s.region.glFbpReleaseRef = 3;
    s.region.gbSiteUkBt = true;

    s.features.gaPackages = {0, 17, 131, 332};
    s.features.gaUnknownMnemonics << T("XYZZ");
    s.features.gaVersionTable.redim(1, 4);
    s.features.gaVersionTable(0, 0) = T("25.15");
    s.features.gaVersionTable(0, 1) = 34;
    s.features.gaVersionTable(1, 2) = 2.5;
    s.features.gaVersionTable(1, 3) = true;
    s.features.gaVersionTable(1, 4) = QVariant::fromValue<qlonglong>(1234567890123LL);
    s.features.gaVersionTable(1, 0) = QVariant::fromValue(nullptr);  // a database Null
    s.features.gaFeatureSets.redim(6, 400);
    s.features.gaFeatureSets(3, 17) = 1;
    s.features.gaLevelMatrix.redim(2, 1);
    s.features.gaLevelMatrix(2, 1) = 7;
    s.features.gaLevelWork = {QVariant(), QVariant(T("Basic")), QVariant(5)};
    s.features.gaServiceNames << T("Basic");
    s.features.giServiceLevel = 4;
    s.features.gaTgtFeatureSets.redim(0, 2);
    s.features.gaTgtServiceNames << T("Enhanced");
    s.features.giTgtServiceLevel = 6;

    s.sets.gaISMs.resize(27);
    for (int i = 1; i < 27; ++i) {
        auto ism = std::make_shared<clsISM>();
        ism->sName = QStringLiteral("ISM%1 ").arg(i);
        ism->sTotal = QString::number(1000 + i);
        ism->sUsed = QString::number(i);
        ism->sLeft = T("N/A");
        ism->lgDefault = 2000 + i;
        ism->lgCalculated = 3000 + i;
        ism->iIndexInSummary = static_cast<int16_t>(i);
        ism->bAlwaysCalculate = i % 2 == 0;
        ism->bVisibleInSummary = i % 3 == 0;
        ism->sReported = QString::number(4000 + i);
        ism->sLineOutput1 = QStringLiteral("line 1 of %1").arg(i);
        ism->sLineOutput2 = QStringLiteral("line 2 of %1").arg(i);
        ism->sTypeInSummary = T("Service");
        ism->sOverWrite = QString::number(5000 + i);
        s.sets.gaISMs[static_cast<size_t>(i)] = ism;
    }
    s.sets.gaSetCounts.resize(14);
    s.sets.gaSetCounts[1].Feature = T("SETS");
    s.sets.gaSetCounts[1].Counts[9] = T("120");
    s.sets.gaSetList.push_back({T("004 0 03"), 9, T("M39")});
    s.sets.gaConsoles.push_back({T("012 0 00 01"), T("ATT")});
    s.sets.giConsoleCount = 1;
    s.sets.gaPowerData << T("PWR 1 OK");
    s.sets.giDigitalVoiceSets = 70000;
    s.sets.giClassSets = 12;
    s.sets.gsIsmWireless = T("33");

    s.census.gaLoops.push_back({T("TERM"), T("  4"), T("P")});
    s.census.gaIODevices.push_back({T("TTY"), 3, 9999, T("NO USER"), 9600});
    s.census.gaSuperloops.push_back({4, T("STD"), T("L"), T("1 2"), 2, T("N/A"), 0, 2, 1});
    s.census.gaIPEModules.resize(2);
    s.census.gaIPEModules[1].Cards[15] = {2, T("KXBB01"), T("DLC"), T("3"), T("13"), 16};
    s.census.gaIPEModules[1].Segment4Spares = 2;
    s.census.gaIPEModules[1].Usable = true;
    s.census.gaSmallSlots.resize(51);
    s.census.gaSmallSlots[50] = {T("IPE"), 1, true, T("KXAA02  "), 16, 4, T("SDI/DCH"), T("4"), T("12")};
    s.census.gaLoopUsage << T("SUPL");
    s.census.gaLoopSummary.push_back({T("NOSHELF*P"), {1, 2, 3, 4, 5, 6, 7, 8}, 36});
    s.census.gcolPhantomLoops = {QVariant(96), QVariant(T("100"))};
    s.census.gbNoLd97 = true;
    s.census.giVtgTrunkPorts = 24;

    s.ld22.gsLD22FilePath = T("/out/site.ld22");
    s.ld22.gsAgntLeft = T("17");
    s.ld22.gbAgntFound = true;
    s.ld22.glFeatureSum = 123456;
    s.ld22.gaFeatureMne << T("BAS") << T("MHOT");

    s.output.gaFavouriteFolders[3] = T("/out/detailed");
    s.output.gPrintFont = {T("Courier"), true, false, 10};
    s.output.gsTLIFilePath = T("/out/site.tli");
    s.output.glSavedOutputKind = 4;

    s.terminal.gsSystemClass = T("34");
    s.terminal.gdtExtractionTime = QDateTime(QDate(2024, 3, 12), QTime(9, 0));
    s.terminal.gPortSettings = {2, 9600, 7, T("e"), 1.5, 3, 1};
    s.terminal.gModemSettings.InitString = T("ATZ");
    s.terminal.gModemSettings.GuardTime = 1200;
    s.terminal.gConnection.PbxUser = T("admin2");
    s.terminal.gConnection.PbxPwd = T("secret-pbx-word");
    s.terminal.gConnection.TelnetPort = 2323;
    s.terminal.gCommands << T("LD 22");
    s.terminal.gForce7Bit = true;
    s.terminal.gaTermLoops.push_back({T("SUPL"), T(" 12"), T(" ")});
    s.terminal.gaTermSlots.resize(3);
    s.terminal.gaTermSlots[2].CardName = T("UNEQUIPPED");
    s.terminal.gaTermUnconfigUnits.redim(2, 3);
    s.terminal.gaTermUnconfigUnits(2, 3) = T("004 0 03 07");
    s.terminal.gaTermCntMatrix.push_back({40, 2});
    s.terminal.giTermCabinetCount = 2;

    s.env.gsVersion = T("6.1");
    s.env.gsMainDbPath = T("/share/TLFiles/TLMain61.mdb");
    s.env.goUser = std::make_shared<clsUser>();
    s.env.goUser->sName = T("Ann Smith");
    s.env.goUser->sEmailAddress = T("ann@example.org");
    s.env.giMaxBuffer = 512;

    s.errors.gcolLoadErrors->append(T("WARNING: no CPU line"));
    s.errors.gbErrorsWarning = true;
    s.errors.gsErrFileName = T("/work/site.err");
    return s;
}

TEST(LoadStateJsonTest, everyFamilyRoundTripsByteForByte) {
    const LoadState original = EveryFamilySet();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(T("state.json"));
    testsupport::SaveLoadStateJsonFile(path, original);
    const QByteArray saved = SaveLoadStateJson(original);
    ASSERT_TRUE(saved.endsWith("}\n"));
    // Dates keep their milliseconds; the PBX password is never written.
    EXPECT_TRUE(saved.contains("\"gdtSystemDate\": \"2024-03-12T10:04:05.250\""));
    EXPECT_FALSE(saved.contains("secret-pbx-word"));

    LoadState loaded;
    testsupport::LoadLoadStateJsonFile(path, loaded);
    EXPECT_EQ(SaveLoadStateJson(loaded), saved);

    EXPECT_EQ(loaded.control.gLoadRequest.WorkFile, T("/work/site.tmp"));
    EXPECT_EQ(loaded.identity.gMemCfg.MemModules, (std::vector<int16_t>{0, 16, 32}));
    EXPECT_EQ(loaded.identity.gdtSystemDate, original.identity.gdtSystemDate);
    EXPECT_EQ(loaded.terminal.gdtExtractionTime, original.terminal.gdtExtractionTime);
    EXPECT_EQ(loaded.ld22.gsMusConTotal, QString());
    EXPECT_EQ(loaded.features.gaVersionTable(1, 2), QVariant(2.5));
    EXPECT_EQ(loaded.features.gaVersionTable(1, 4), QVariant::fromValue<qlonglong>(1234567890123LL));
    EXPECT_EQ(loaded.features.gaVersionTable(0, 1).typeId(), QMetaType::Int);
    EXPECT_EQ(loaded.features.gaVersionTable(1, 0).typeId(), QMetaType::Nullptr);
    EXPECT_EQ(loaded.features.gaFeatureSets.ubound(2), 400);
    EXPECT_EQ(loaded.features.gaFeatureSets(3, 17), 1);
    EXPECT_EQ(loaded.features.gaLevelWork, original.features.gaLevelWork);
    ASSERT_EQ(loaded.sets.gaISMs.size(), 27u);
    EXPECT_EQ(loaded.sets.gaISMs[0], nullptr);  // the reset's placeholder holds no object
    EXPECT_EQ(loaded.sets.gaISMs[26]->sOverWrite, T("5026"));
    EXPECT_FALSE(loaded.sets.gaISMs[25]->bAlwaysCalculate);
    EXPECT_EQ(loaded.sets.giDigitalVoiceSets, 70000);
    EXPECT_EQ(loaded.census.gaIPEModules[1].Cards[15].PortCapacity, 16);
    EXPECT_EQ(loaded.census.gcolPhantomLoops, original.census.gcolPhantomLoops);
    EXPECT_EQ(loaded.terminal.gPortSettings.StopBits, 1.5);
    EXPECT_EQ(loaded.terminal.gaTermUnconfigUnits(2, 3), T("004 0 03 07"));
    EXPECT_EQ(loaded.terminal.gConnection.PbxPwd, QString());
    ASSERT_NE(loaded.env.goUser, nullptr);
    EXPECT_EQ(loaded.env.goUser->sEmailAddress, T("ann@example.org"));
    EXPECT_EQ(*loaded.errors.gcolLoadErrors, QStringList{T("WARNING: no CPU line")});
}

TEST(LoadStateJsonTest, zeroAndNullDatesRoundTrip) {
    LoadState original;
    original.terminal.gdtExtractionTime = QDateTime();
    const QJsonObject json = LoadStateToJson(original);
    EXPECT_EQ(json[T("identity")][T("gdtSystemDate")].toString(), T("1899-12-30T00:00:00.000"));
    EXPECT_TRUE(json[T("terminal")][T("gdtExtractionTime")].isNull());

    LoadState loaded;
    loaded.terminal.gdtExtractionTime = QDateTime(QDate(2020, 1, 1), QTime(1, 0));
    LoadStateFromJson(json, loaded);
    EXPECT_EQ(loaded.identity.gdtSystemDate, LoadState::zeroDate());
    EXPECT_TRUE(loaded.terminal.gdtExtractionTime.isNull());
}

// Sets a value at a path of object keys and array indexes ("identity", "gsSysType").
QJsonValue Replaced(const QJsonValue &at, const QVariantList &path, const QJsonValue &value) {
    if (path.isEmpty())
        return value;
    const QVariantList rest = path.mid(1);
    if (path[0].typeId() == QMetaType::Int) {
        QJsonArray array = at.toArray();
        array[path[0].toInt()] = Replaced(array[path[0].toInt()], rest, value);
        return array;
    }
    QJsonObject object = at.toObject();
    const QString key = path[0].toString();
    if (value.isUndefined() && rest.isEmpty())
        object.remove(key);
    else
        object[key] = Replaced(object[key], rest, value);
    return object;
}

TEST(LoadStateJsonTest, malformedObjectNamesTheKeyPath) {
    const QJsonObject good = LoadStateToJson(EveryFamilySet());
    const struct {
        QVariantList path;
        QJsonValue value;  // undefined: the key is removed
        const char *message;
    } cases[] = {
        {{T("census")}, QJsonValue::Undefined, "census: missing"},
        {{T("identity"), T("gsSysType")}, 34, "identity.gsSysType: a text expected"},
        {{T("identity"), T("giCustomers")}, 40000, "identity.giCustomers: a whole number in the field's range expected"},
        {{T("sets"), T("gaISMs"), 3, T("sTotal")}, true, "sets.gaISMs[3].sTotal: a text expected"},
        {{T("sets"), T("gaISMs")}, QJsonObject(), "sets.gaISMs: an array expected"},
        {{T("sets"), T("gaSetCounts"), 1, T("Counts")}, QJsonArray{T("1")}, "sets.gaSetCounts[1].Counts: an array of the field's fixed length expected"},
        {{T("features"), T("gaFeatureSets"), T("ubound1")}, 7, "features.gaFeatureSets.elements: ubound1 + 1 rows expected"},
        {{T("features"), T("gaVersionTable"), T("elements"), 1, 4}, QJsonObject{{T("type"), T("NoSuchType")}, {T("value"), T("1")}},
         "features.gaVersionTable.elements[1][4]: a value of a known type expected"},
        {{T("identity"), T("gdtSystemDate")}, T("12/03/2024"), "identity.gdtSystemDate: an ISO date and time expected"},
        {{T("errors")}, T("none"), "errors: an object expected"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        LoadState state;
        try {
            LoadStateFromJson(Replaced(good, c.path, c.value).toObject(), state);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(LoadStateJsonTest, missingFieldKeepsTheStateValue) {
    const QJsonObject json = Replaced(LoadStateToJson(LoadState()), {T("region"), T("gsRegion")}, QJsonValue::Undefined).toObject();
    LoadState state;
    state.region.gsRegion = T("EMEA");
    LoadStateFromJson(json, state);
    EXPECT_EQ(state.region.gsRegion, T("EMEA"));
}

TEST(LoadStateJsonTest, unreadableFileNamesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(T("broken.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"control\": ");
    file.close();
    LoadState state;
    for (const QString &name : {path, dir.filePath(T("absent.json"))}) {
        try {
            testsupport::LoadLoadStateJsonFile(name, state);
            ADD_FAILURE() << "no exception for " << name.toStdString();
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(name + u':')) << e.what();
        }
    }
}

}  // namespace
