// A lint of the delivered rules database: every ISM output procedure written from it, for each of
// the 27 ISMs, compiles in the script host and runs against the ISM objects read from each shipped
// sample LOG file, leaves no token or alias word and no hyphen literal in a label, gives every ISM
// its Summary report line, and writes one order-file line per run; the Summary report reports the
// value the order file carries, a TOTAL ISM carries the telephones calculated from the sets plus
// those allocated, and a limit the user accepted in place of an ISM's value is never passed on the
// order file.
#include "IsmOutputTestSupport.h"
#include "analysis/IsmLimits.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/prep/LogCleaning.h"
#include "analysis/prep/LogCommenting.h"
#include "loggen/SystemDescription.h"
#include "platform/Paths.h"
#include "platform/db/Password.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "rules/RulesTestSupport.h"
#include "rules/clsISMOutput.h"
#include "rules/clsISMOutputCalcul.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using script::Value;

// Words that must not survive the rewriting: the tokens and the delivered rules' alias words.
const QStringList kLeftovers = {
    QStringLiteral("currentSLTIndex"), QStringLiteral("SLTIndexForWirelessVisitors"),
    QStringLiteral("SLTIndexForDECTVisitors"), QStringLiteral("SLTIndexForACDAGENT"), QStringLiteral("THIS_ISM"),
    QStringLiteral("ISM_WIRELESS_VISITORS"), QStringLiteral("ISM_DECT_VISITORS"), QStringLiteral("ISM_ACD_AGENTS"),
    QStringLiteral("NOT_AVAILABLE"), QStringLiteral("Alloc_")};

// The ISM objects of a shipped sample, prepared as the FBP load prepares it.
std::vector<std::shared_ptr<clsISM>> SampleIsms(const QTemporaryDir &dir, const char *file, const QString &typeName) {
    const QString path = dir.filePath(QStringLiteral("work.log"));
    testsupport::WriteBytes(path, testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/") + QLatin1String(file)));
    LoadContext context;
    modLOGManip::CleanLogFile(path, 25, context);
    modLOGManip::CommentLogFile(path, typeName, context);
    LoadState state;
    modFBPRls::GetISMLimits(analysis::SectionIndex(path), state, context);
    return state.sets.gaISMs;
}

// What the output paths set before a run: the Summary report's marks or the order file's.
void Prepare(clsSharedData &shared, bool summary, double release, const QString &allocation) {
    shared.sDatabaseName = platform::Paths::installFile(QStringLiteral("TLFiles/TLScripts61.mdb"));
    shared.sDatabasePass = platform::db::DatabasePassword();
    shared.Sys_Release = release;
    shared.sCurrentReport = summary ? QStringLiteral("Summary") : QStringLiteral("tli");
    shared.sNotAvailableValue = summary ? QStringLiteral("N/A") : QStringLiteral("0");
    shared.rtfEOL = summary ? QStringLiteral("\\par") : QStringLiteral("\r");
    shared.rtfTabChar = summary ? QStringLiteral("\\tab ") : QStringLiteral("\t");
    for (QString *a : {&shared.sTNalloc_Analog, &shared.sTNalloc_Digital, &shared.sTNalloc_CLASS,
                       &shared.sSLOTalloc_Analog, &shared.sSLOTalloc_Digital, &shared.sSLOTalloc_CLASS,
                       &shared.sISMalloc_ACDAGENT, &shared.sISMalloc_AST})
        *a = allocation;
}

// What a procedure's text must not hold.
void ExpectClean(const QString &text, const std::string &what) {
    EXPECT_FALSE(text.isEmpty()) << what;
    for (const QString &word : kLeftovers)
        EXPECT_FALSE(text.contains(word)) << what << " keeps " << word.toStdString() << "\n" << text.toStdString();
    // A label holding the hyphen literal of a Null column.
    EXPECT_FALSE(text.contains(QStringLiteral("\"\"-\"\""))) << what << "\n" << text.toStdString();
}

// Runs a procedure in a fresh host, with the text stream when given.
void RunProcedure(script::Host &host, const std::shared_ptr<clsSharedData> &shared,
         const std::shared_ptr<rulestest::RecordingTextStream> &stream, const QString &text, const QString &name) {
    host.reset();
    host.setAllowUI(true);
    host.addObject(QStringLiteral("fromPrjData"), shared);
    if (stream)
        host.addObject(QStringLiteral("fromPrjTs"), stream);
    host.addCode(text);
    host.run(name);
}

// The names of the ISMs that are not known before release 25 and hidden in the Summary report.
const QStringList kNewerNames = {QStringLiteral("DECT USERS"),       QStringLiteral("IP USERS"),
                                 QStringLiteral("DECT VISITOR USERS"), QStringLiteral("H.323 ACCESS PORTS"),
                                 QStringLiteral("SIP ACCESS PORTS"), QStringLiteral("BASIC IP USERS")};

}  // namespace

TEST(DeliveredIsmOutputRules, everyProcedureRunsOnTheSamplesAndGivesEveryLine) {
    const struct {
        const char *file;
        loggen::SystemDescription system;
    } samples[] = {{"samples/large-system.log", loggen::LargeSystem()}, {"samples/small-system.log", loggen::SmallSystem()}};
    const struct {
        const char *name;
        bool ownRelease;     // the sample's release, else 24.00
        const char *allocation;
        const char *accepted;  // the limit accepted in place of every ISM's value (sOverWrite)
    } passes[] = {{"no allocation", true, "0", ""},
                  {"allocations", true, "7", ""},
                  {"allocations beyond every limit", true, "40000", ""},
                  {"release 24", false, "0", ""},
                  {"accepted limit", true, "7", "1"}};
    QTemporaryDir dir;
    testsupport::ScriptedPrompter prompter;  // no procedure may show a box
    for (const auto &sample : samples) {
        const auto isms = SampleIsms(dir, sample.file, sample.system.typeName);
        ASSERT_EQ(isms.size(), 27u);
        // The telephones the ISM calculation gives the TOTAL ISMs (the LOG file has no figures for them).
        constexpr int32_t kCalculated = 40;
        for (int i : {24, 25, 26})
            isms[static_cast<std::size_t>(i)]->lgCalculated = kCalculated;
        const double ownRelease = vb::Val(sample.system.release + u'.' + sample.system.issue);
        for (const auto &pass : passes) {
            const double release = pass.ownRelease ? ownRelease : 24.0;
            const QString allocation = QString::fromLatin1(pass.allocation);
            auto stream = std::make_shared<rulestest::RecordingTextStream>();
            script::Host host;
            for (const auto &ism : isms)
                ism->sOverWrite = QString::fromLatin1(pass.accepted);
            for (int i = 0; i < 27; ++i) {
                clsISM &ism = *isms[static_cast<std::size_t>(i)];
                const std::string what = std::string(sample.file) + ", " + pass.name + ", " + ism.sName.toStdString();
                SCOPED_TRACE(what);
                const Value position = Value::Integer(static_cast<int16_t>(i + 1));
                QString compact = ism.sName;
                compact.remove(u' ').remove(u'.');
                const bool hidden = !pass.ownRelease && kNewerNames.contains(ism.sName);

                clsISMOutput full;
                ismoutputtest::Hand(*full.SharedData(), isms);
                Prepare(*full.SharedData(), true, release, allocation);
                ASSERT_TRUE(full.getISMOutput(ism.sName)) << full.lastFailure().toStdString();
                ASSERT_TRUE(full.replaceAlias()) << full.lastFailure().toStdString();

                // The Summary report's procedure: every ISM has its line, the hidden ones none.
                const QString summary = full.CreateScriptSummary(position);
                ExpectClean(summary, what + " summary");
                RunProcedure(host, full.SharedData(), stream, summary, QStringLiteral("ScriptSummary_") + compact);
                EXPECT_EQ(ism.bVisibleInSummary, !hidden);
                EXPECT_EQ(ism.sLineOutput1.isEmpty(), hidden) << ism.sLineOutput1.toStdString();
                if (!hidden) {
                    EXPECT_TRUE(ism.sLineOutput1.endsWith(QStringLiteral("\\par"))) << ism.sLineOutput1.toStdString();
                    EXPECT_FALSE(ism.sReported.isEmpty());
                }
                const QString summaryValue = ism.sReported;

                // The order file's procedure: one line, the ISM's name, the tab mark and a value.
                Prepare(*full.SharedData(), false, release, allocation);
                const QString tli = full.CreateScriptTLI(position);
                ExpectClean(tli, what + " order file");
                const auto before = stream->lines.size();
                RunProcedure(host, full.SharedData(), stream, tli, QStringLiteral("ScriptTLI_") + compact);
                ASSERT_EQ(stream->lines.size(), before + 1);
                const QString line = stream->lines.last();
                EXPECT_TRUE(line.startsWith(vb::Trim(ism.sName) + u'\t')) << line.toStdString();
                EXPECT_GT(line.size(), vb::Trim(ism.sName).size() + 1) << line.toStdString();
                const QString fileValue = ism.sReported;
                EXPECT_EQ(line, vb::Trim(ism.sName) + u'\t' + fileValue);
                if (!hidden) {
                    EXPECT_TRUE(summaryValue == fileValue || (summaryValue == u"N/A" && fileValue == u"0"))
                        << "Summary report " << summaryValue.toStdString() << ", order file " << fileValue.toStdString();
                }
                if (*pass.accepted) {
                    EXPECT_LE(vb::Val(fileValue), vb::Val(QString::fromLatin1(pass.accepted))) << fileValue.toStdString();
                } else if (ism.sName.endsWith(u" TOTAL")) {
                    EXPECT_EQ(fileValue, vb::CStr(kCalculated + vb::Val(allocation)));
                } else if ((i == 0 || i == 15) && vb::IsNumeric(ism.sTotal)) {
                    // ACD AGENTS and AST: the limit held, raised only as far as those in use plus
                    // those allocated need; an allocation never lowers it.
                    const double held = vb::Val(ism.sTotal);
                    const double need = vb::Val(ism.sUsed) + vb::Val(allocation);
                    EXPECT_EQ(vb::Val(fileValue), vb::Val(allocation) == 0 ? held : std::max(held, need));
                }

                // The reduced procedure reports the same value.
                clsISMOutputCalcul reduced;
                ismoutputtest::Hand(*reduced.SharedData(), isms);
                Prepare(*reduced.SharedData(), false, release, allocation);
                ASSERT_TRUE(reduced.getISMOutputCalcul(ism.sName)) << reduced.lastFailure().toStdString();
                ASSERT_TRUE(reduced.replaceAlias()) << reduced.lastFailure().toStdString();
                const QString reducedText = reduced.CreateScriptTLI(position);
                ExpectClean(reducedText, what + " reduced");
                ism.sReported.clear();
                RunProcedure(host, reduced.SharedData(), nullptr, reducedText, QStringLiteral("ScriptTLI_") + compact);
                EXPECT_EQ(ism.sReported, fileValue);

                // The ACD and AST procedure, for the two ISMs it serves.
                if (i == 0 || i == 15) {
                    Prepare(*full.SharedData(), true, release, allocation);
                    const QString acdAst = full.CreateScriptforACDAST(position);
                    ExpectClean(acdAst, what + " ACD/AST");
                    RunProcedure(host, full.SharedData(), nullptr, acdAst, QStringLiteral("ScriptforACDAST") + compact);
                    EXPECT_EQ(ism.sReported, ism.sTotal);
                }
            }
            EXPECT_EQ(stream->lines.size(), 27);
        }
    }
    EXPECT_TRUE(prompter.messages().empty());
}
