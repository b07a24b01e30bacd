// The whole preparation of the FBP route (clean, comment, validate, checksums) on generated raw
// captures of a small and a large system, with and without the noise a real capture carries: no
// error, no warning, no validation flag, and the working copy ends exactly as the generator's
// prepared form.
#include "PrepSupport.h"

#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace logprep2 {
namespace {

struct NoiseCase {
    const char *name;
    loggen::Noise noise;
};

std::vector<NoiseCase> NoiseCases() {
    auto only = [](bool loggen::Noise::*member) {
        loggen::Noise n;
        n.*member = true;
        n.every = 5;
        return n;
    };
    loggen::Noise all = loggen::Noise::all();
    all.every = 3;
    return {
        {"none", loggen::Noise{}},
        {"page headers", only(&loggen::Noise::pageHeaders)},
        {"patch messages", only(&loggen::Noise::patchMessages)},
        {"timer messages", only(&loggen::Noise::timerMessages)},
        {"BUG messages", only(&loggen::Noise::bugMessages)},
        {"idle display", only(&loggen::Noise::idleDisplay)},
        {"blank lines", only(&loggen::Noise::blankLines)},
        {"tabs", only(&loggen::Noise::tabs)},
        {"bytes above 127", only(&loggen::Noise::highBytes)},
        {"control bytes", only(&loggen::Noise::controlBytes)},
        {"lone LF", only(&loggen::Noise::loneLf)},
        {"lone CR", only(&loggen::Noise::loneCr)},
        {"all of them", all},
    };
}

void ExpectPreparesCleanly(const loggen::SystemDescription &system) {
    testsupport::ScriptedPrompter prompter;  // the preparation asks nothing
    const loggen::Capture capture = loggen::BuildCapture(system);
    const QByteArray expected = loggen::PreparedBytes(capture);
    for (const NoiseCase &c : NoiseCases()) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        const QByteArray raw = loggen::RawBytes(capture, c.noise);
        if (qstrcmp(c.name, "none") != 0) {
            ASSERT_NE(raw, loggen::RawBytes(capture)) << "the noise changed nothing";
        }
        const QString path = scratch.write(QStringLiteral("work.log"), raw);
        const Outcome outcome = Prepare(path, capture, Steps::All);
        EXPECT_TRUE(outcome.clean()) << outcome.describe().toStdString();
        EXPECT_FALSE(outcome.cinvNoCpu || outcome.noCequ || outcome.noXpe || outcome.noSup || outcome.noLd97 ||
                     outcome.mped);
        EXPECT_SAME_LINES(testsupport::ReadBytes(path), expected);
    }
}

TEST(Preparation, smallSystemCapturePreparesWithoutFindings) {
    ExpectPreparesCleanly(loggen::SmallSystem());
}

TEST(Preparation, largeSystemCapturePreparesWithoutFindings) {
    ExpectPreparesCleanly(loggen::LargeSystem());
}

// The other forms of the identity printouts prepare just as cleanly.
TEST(Preparation, identityPrintoutVariantsPrepareWithoutFindings) {
    loggen::SystemDescription small = loggen::SmallSystem();
    small.ttadOnOneLine = true;
    small.ttadWeekday = false;
    small.issue = QStringLiteral("3");
    small.issueLetter = QStringLiteral("B");
    small.patchMarks = 3;
    small.issueNotes = QStringLiteral("ISR-62");
    small.cartId = QStringLiteral("C2");
    small.swId = QStringLiteral("77");
    ExpectPreparesCleanly(small);
    loggen::SystemDescription large = loggen::LargeSystem();
    large.patchMarks = 0;
    large.siteId = QStringLiteral("12-34");
    ExpectPreparesCleanly(large);
}

// The fuller card lists (consoles of three kinds, both set-list headings, SETN labels) prepare
// without findings.
TEST(Preparation, cardListVarietyPreparesWithoutFindings) {
    for (loggen::SystemDescription system : {loggen::SmallSystem(), loggen::LargeSystem()}) {
        SCOPED_TRACE(system.typeName.toStdString());
        loggen::AddCardListVariety(system);
        system.tnLabel = QStringLiteral("SETN");
        ExpectPreparesCleanly(system);
    }
}

// The captures shipped in samples/ are generated ones and prepare without findings too.
TEST(Preparation, sampleCapturesPrepareWithoutFindings) {
    const struct {
        const char *file;
        loggen::SystemDescription system;
    } samples[] = {{"samples/small-system.log", loggen::SmallSystem()}, {"samples/large-system.log", loggen::LargeSystem()}};
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.file);
        const QByteArray bytes = testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/") + QLatin1String(sample.file));
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_GT(bytes.size(), 5500) << "a full LOG file, not a short LD 22 capture";
        EXPECT_LT(bytes.size(), 1024 * 1024);
        Scratch scratch;
        const QString path = scratch.write(QStringLiteral("sample.log"), bytes);
        const Outcome outcome = Prepare(path, loggen::BuildCapture(sample.system), Steps::All);
        EXPECT_TRUE(outcome.clean()) << outcome.describe().toStdString();
    }
}

}  // namespace
}  // namespace logprep2

namespace logprep2 {
namespace {

// The MPED form of the CFN printout prepares without findings; the commenting finds the MPED line
// and the CEQU marker goes before it.
TEST(Preparation, mpedFormPreparesWithItsFlagOnly) {
    for (loggen::SystemDescription system : {loggen::SmallSystem(), loggen::LargeSystem()}) {
        SCOPED_TRACE(system.typeName.toStdString());
        loggen::UseMped(system);
        testsupport::ScriptedPrompter prompter;
        const loggen::Capture capture = loggen::BuildCapture(system);
        ASSERT_TRUE(loggen::UsesMped(capture));
        Scratch scratch;
        const QString path = scratch.write(QStringLiteral("work.log"), loggen::RawBytes(capture));
        const Outcome outcome = Prepare(path, capture, Steps::All);
        EXPECT_TRUE(outcome.clean()) << outcome.describe().toStdString();
        EXPECT_TRUE(outcome.mped);
        EXPECT_FALSE(outcome.noCequ);
        EXPECT_SAME_LINES(testsupport::ReadBytes(path), loggen::PreparedBytes(capture));
        EXPECT_TRUE(testsupport::ReadBytes(path).contains("***ISMEXTRACT##CEQU***\r\nMPED\r\n"));
    }
}

}  // namespace
}  // namespace logprep2
