// The two writers of the errors file: what they write, the flags, the boxes and the failures.
#include "analysis/ErrorsFile.h"

#include "platform/Errors.h"
#include "state/LoadState.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::Answer;

// Runs the two writers of the errors file against a temporary folder and compares three results:
// the state, the bytes on disk and the boxes recorded by a ScriptedPrompter. Answers are queued on
// the prompter before a call, and the recorded boxes are read after it. Both writers derive the
// file name from the log path and keep it in gsErrFileName, which then decides where later
// summaries write. A test that stands for a fresh load must therefore clear that name and the
// flags between calls, or the second call continues the first.
class ErrorsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // with an unusable folder.
        ASSERT_TRUE(dir_.isValid());
        state_.env.gsVersion = QStringLiteral("6.1");
        state_.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        state_.control.gsOperationDescription = QStringLiteral("Upgrade to 25.40");
        logPath_ = dir_.filePath(QStringLiteral("site1.log"));
        // This name is not passed to the writers. It is what they are expected to derive from
        // logPath_ by exchanging the extension, and the file does not exist until one of them
        // creates it.
        errPath_ = dir_.filePath(QStringLiteral("site1.err"));
    }

    // The errors file's lines (CR LF ends), or an empty list when it does not exist.
    QStringList errLines(const QString &path) const {
        QByteArray bytes = testsupport::ReadBytes(path);
        // An empty file gives the same result as a missing one, so tests that need the file to be
        // absent ask QFile::exists instead.
        if (bytes.isEmpty())
            return {};
        // This has to be an EXPECT, because googletest's fatal assertions only compile in
        // functions returning void.
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // The last line end has to go before the split. "a\r\nb\r\n" would otherwise give three
        // entries, the last one empty, and the line counts in the tests would be one too high.
        bytes.chop(2);
        return QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    }
    static bool isHeader(const QString &line, const QString &operation) {
        // The separators in date and time may be any non-digit, so the check does not depend on
        // their style. A tab must stand between the time and the starred text.
        static const QRegularExpression pattern(QStringLiteral(R"(^\d\d\D\d\d\D\d{4} \d\d\D\d\d\t\*\*\* (.*) \*\*\*$)"));
        const auto match = pattern.match(line);
        // The operation is compared as plain text rather than built into the pattern, so the dot
        // in "25.40" matches only a dot.
        return match.hasMatch() && match.captured(1) == operation;
    }

    // Passes the flags of the same state_ that goes in as the first argument, so tests read the
    // outcome from state_.errors. The list is taken by reference because a successful call empties
    // it, which is why callers pass a named list.
    int16_t summary(QStringList &texts) {
        return modTools::ErrorsSummary(state_, logPath_, state_.errors.gbErrorsWarning, state_.errors.gbErrorsCritical, texts);
    }

    // Deletes the folder with its contents when the fixture is destroyed. googletest builds a new
    // fixture for each test, so no errors file carries over from one test to the next.
    QTemporaryDir dir_;
    LoadState state_;
    QString logPath_;
    QString errPath_;
};

TEST_F(ErrorsFileTest, summaryOfAnEmptyListClearsTheFlagsAndTouchesNothing) {
    testsupport::ScriptedPrompter prompter;
    // Both flags start as true so that the checks below prove the call resets them, not merely
    // that it leaves them alone.
    state_.errors.gbErrorsWarning = true;
    state_.errors.gbErrorsCritical = true;
    QStringList texts;
    EXPECT_EQ(summary(texts), analysis::kErrorsProceed);
    EXPECT_FALSE(state_.errors.gbErrorsWarning);
    EXPECT_FALSE(state_.errors.gbErrorsCritical);
    EXPECT_FALSE(QFile::exists(errPath_));
    // With no name stored, a later call with real texts can still derive the name from its own log
    // path.
    EXPECT_TRUE(state_.errors.gsErrFileName.isEmpty());
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(ErrorsFileTest, summaryOfAWarningWritesTheBlockAndAsksWhetherToProceed) {
    const struct {
        Answer answer;
        int16_t result;
    } cases[] = {{Answer::No, analysis::kErrorsStop}, {Answer::Yes, analysis::kErrorsProceed}};
    for (const auto &c : cases) {
        // Without the removal the second case would append to the first block's file, giving four
        // lines instead of two.
        QFile::remove(errPath_);
        state_.errors.gsErrFileName.clear();
        // A flag left set would make the call continue a block, and the header expected in
        // lines[0] would be missing.
        state_.errors.gbErrorsWarning = false;
        testsupport::ScriptedPrompter prompter;
        prompter.answer(c.answer);
        QStringList texts{QStringLiteral("WARNING: Site ID format not recognized")};

        EXPECT_EQ(summary(texts), c.result);

        // The list, the flag and the block come out the same for No and for Yes. The answer
        // changes only the return value.
        EXPECT_TRUE(texts.isEmpty());
        EXPECT_TRUE(state_.errors.gbErrorsWarning);
        EXPECT_FALSE(state_.errors.gbErrorsCritical);
        EXPECT_EQ(state_.errors.gsErrFileName, errPath_);
        const QStringList lines = errLines(errPath_);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(isHeader(lines[0], QStringLiteral("Upgrade to 25.40"))) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("WARNING: Site ID format not recognized"));

        ASSERT_EQ(prompter.messages().size(), 1u);
        const platform::MessageRequest box = prompter.messages()[0];
        // In the box each text gets a leading "- " and lines end in a single CR, whereas the file
        // holds the bare text with CR LF.
        EXPECT_EQ(box.text, QStringLiteral("- WARNING: Site ID format not recognized\r\r"
                                           "Errors have been detected during LOG file validation\r"
                                           "Do you want to proceed"));
        EXPECT_EQ(box.title, QStringLiteral("Trelvane 6.1 - Errors Summary"));
        EXPECT_EQ(box.buttons, platform::Buttons::YesNo);
        EXPECT_EQ(box.icon, platform::Icon::Question);
        // The second of the two buttons, No, is the default, so proceeding takes a deliberate
        // choice.
        EXPECT_EQ(box.defaultButton, 2);
    }
}

// The texts are read in order up to the first one containing "error". In the first case "WARNING:
// a" sets the warning flag, "ERROR: b" sets the critical one and ends the reading. A text with
// both words counts as critical only, as the third case shows.
TEST_F(ErrorsFileTest, summaryFlagsComeFromTheFirstErrorAndTheWarningsBeforeIt) {
    const struct {
        QStringList texts;
        bool warning;
        bool critical;
    } cases[] = {
        {{QStringLiteral("WARNING: a"), QStringLiteral("ERROR: b"), QStringLiteral("WARNING: c")}, true, true},
        {{QStringLiteral("ERROR: b"), QStringLiteral("WARNING: c")}, false, true},  // texts after it are not read
        {{QStringLiteral("WARNING: cabinet error count")}, false, true},           // "error" in any case is critical
        {{QStringLiteral("Warning: lower case")}, true, false},
        {{QStringLiteral("note without either word")}, false, false},
    };
    for (const auto &c : cases) {
        // Only name and flags are reset. The file itself keeps growing over the cases, which does
        // no harm because its lines are not compared here.
        state_.errors.gsErrFileName.clear();
        state_.errors.gbErrorsWarning = false;
        state_.errors.gbErrorsCritical = false;
        testsupport::ScriptedPrompter prompter;
        // The critical box offers just OK, while the other one asks Yes or No. Yes is needed to
        // get kErrorsProceed.
        prompter.answer(c.critical ? Answer::OK : Answer::Yes);
        // The call empties its list, so it gets a copy and c.texts stays available for the failure
        // messages.
        QStringList texts = c.texts;
        const int16_t result = summary(texts);
        EXPECT_EQ(result, c.critical ? analysis::kErrorsCritical : analysis::kErrorsProceed) << c.texts.join(u'|').toStdString();
        EXPECT_EQ(state_.errors.gbErrorsWarning, c.warning) << c.texts.join(u'|').toStdString();
        EXPECT_EQ(state_.errors.gbErrorsCritical, c.critical) << c.texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.isEmpty());
    }
}

TEST_F(ErrorsFileTest, summaryCriticalBoxSendsTheUserToTheErrorsFile) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK);
    QStringList texts{QStringLiteral("WARNING: a"), QStringLiteral("ERROR: b")};
    EXPECT_EQ(summary(texts), analysis::kErrorsCritical);
    ASSERT_EQ(prompter.asked().size(), 1u);
    // Read through asked() instead of messages() because the help context belongs to the question,
    // not to the message.
    const auto &q = prompter.asked()[0];
    EXPECT_EQ(q.message.text, QStringLiteral("- WARNING: a\r- ERROR: b\r\rA critical Error has been detected\r"
                                             "Trelvane 6.1 can not load the .log File\r"
                                             "Please, refer to the Errors file\r"));
    EXPECT_EQ(q.message.title, QStringLiteral("Trelvane 6.1 - Errors Summary"));
    EXPECT_EQ(q.message.icon, platform::Icon::Critical);
    EXPECT_EQ(q.message.buttons, platform::Buttons::OK);
    ASSERT_TRUE(q.help.has_value());
    EXPECT_EQ(q.help->context, 100);
    // One header and two texts: the block is written for a critical error too, which the box
    // relies on when it refers to the file.
    EXPECT_EQ(errLines(errPath_).size(), 3);
}

TEST_F(ErrorsFileTest, secondSummaryOfALoadContinuesTheBlockOnceAFlagIsSet) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::Yes).answer(Answer::Yes);
    QStringList first{QStringLiteral("WARNING: first")};
    summary(first);
    // A later call with another path still writes to the file named first.
    QStringList second{QStringLiteral("WARNING: second")};
    // The warning flag from the first call is still set and gsErrFileName is filled, so this call
    // adds just its text: header, first, second make three lines.
    EXPECT_EQ(modTools::ErrorsSummary(state_, dir_.filePath(QStringLiteral("other.log")), state_.errors.gbErrorsWarning,
                                      state_.errors.gbErrorsCritical, second),
              analysis::kErrorsProceed);
    const QStringList lines = errLines(errPath_);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(isHeader(lines[0], QStringLiteral("Upgrade to 25.40")));
    EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("WARNING: first"), QStringLiteral("WARNING: second")}));
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("other.err"))));
}

TEST_F(ErrorsFileTest, secondSummaryBeginsANewBlockWhenTheFirstSetNoFlag) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::Yes).answer(Answer::Yes);
    QStringList first{QStringLiteral("note one")};
    summary(first);
    // The header takes the description current at the time of writing, so changing it here tells
    // the two headers apart.
    state_.control.gsOperationDescription = QStringLiteral("Second operation");
    QStringList second{QStringLiteral("WARNING: two")};
    summary(second);
    const QStringList lines = errLines(errPath_);
    // "note one" set neither flag, so the second call writes a header of its own: two blocks of
    // two lines in the same file.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(isHeader(lines[0], QStringLiteral("Upgrade to 25.40")));
    EXPECT_EQ(lines[1], QStringLiteral("note one"));
    EXPECT_TRUE(isHeader(lines[2], QStringLiteral("Second operation")));
    EXPECT_EQ(lines[3], QStringLiteral("WARNING: two"));
}

TEST_F(ErrorsFileTest, aNewLoadAppendsItsBlockAfterTheOldOnes) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::Yes).answer(Answer::Yes);
    QStringList first{QStringLiteral("WARNING: load one")};
    summary(first);
    // The next load's reset clears the file name and the flags.
    state_.errors.gsErrFileName.clear();
    // The flag has to be cleared along with the name. With the flag still set, the second text
    // would join the old block and the file would have three lines.
    state_.errors.gbErrorsWarning = false;
    QStringList second{QStringLiteral("WARNING: load two")};
    summary(second);
    const QStringList lines = errLines(errPath_);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("WARNING: load one"));
    EXPECT_TRUE(isHeader(lines[2], QStringLiteral("Upgrade to 25.40")));
    EXPECT_EQ(lines[3], QStringLiteral("WARNING: load two"));
}

TEST_F(ErrorsFileTest, logFileWithoutExtensionGetsItsOwnErrorsFile) {
    // The folder is made first because the writers do not create missing folders; the tests with
    // "gone" show the error that follows.
    QDir(dir_.path()).mkpath(QStringLiteral("my.logs"));
    const QString log = dir_.filePath(QStringLiteral("my.logs/site1"));
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::Yes);
    QStringList texts{QStringLiteral("WARNING: w")};
    modTools::ErrorsSummary(state_, log, state_.errors.gbErrorsWarning, state_.errors.gbErrorsCritical, texts);
    EXPECT_EQ(state_.errors.gsErrFileName, log + QStringLiteral(".err"));
    EXPECT_TRUE(QFile::exists(log + QStringLiteral(".err")));
    // Cutting the whole path at its last dot would give "my.err", since that dot is in the folder
    // name. Only a dot in the file name may count as the start of an extension.
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("my.err"))));

    LoadState other = state_;
    // Clearing the name in the copy forces the second writer to derive it from the log path by
    // itself.
    other.errors.gsErrFileName.clear();
    ModNonFBP::WriteErrorsFile(other, log, {QStringLiteral("WARNING: ld22")});
    EXPECT_EQ(other.errors.gsErrFileName, log + QStringLiteral(".err"));
    // Two blocks of two lines. The copied state still has its warning flag set, yet
    // WriteErrorsFile writes a header, unlike ErrorsSummary.
    EXPECT_EQ(errLines(log + QStringLiteral(".err")).size(), 4);
}

TEST_F(ErrorsFileTest, summaryThatCannotWriteRaises211AndKeepsFlagsAndList) {
    testsupport::ScriptedPrompter prompter;  // no box is expected
    // The folder "gone" is not created, so opening the errors file in it must fail.
    const QString log = dir_.filePath(QStringLiteral("gone/site1.log"));
    QStringList texts{QStringLiteral("ERROR: e")};
    try {
        modTools::ErrorsSummary(state_, log, state_.errors.gbErrorsWarning, state_.errors.gbErrorsCritical, texts);
        FAIL() << "no error raised";
    } catch (const platform::ComponentError &e) {
        EXPECT_EQ(e.code(), 211);
        EXPECT_TRUE(e.description().contains(dir_.filePath(QStringLiteral("gone/site1.err"))))
            << e.description().toStdString();
    }
    // After a failed write the texts are still in the list and the flags are as before, so nothing
    // is marked as reported that did not reach the file.
    EXPECT_EQ(texts.size(), 1);
    EXPECT_FALSE(state_.errors.gbErrorsCritical);
    EXPECT_FALSE(state_.errors.gbErrorsWarning);

    QStringList again{QStringLiteral("WARNING: w")};
    // A stored name takes precedence over the path passed in, so it has to be empty for the folder
    // path below to be used.
    state_.errors.gsErrFileName.clear();
    try {
        modTools::ErrorsSummary(state_, dir_.path() + u'/', state_.errors.gbErrorsWarning, state_.errors.gbErrorsCritical, again);
        FAIL() << "no error raised for a folder path";
    } catch (const platform::ComponentError &e) {
        EXPECT_EQ(e.code(), 211);
    }
}

TEST_F(ErrorsFileTest, writeErrorsFileWarnsOnceThenAppendsANewBlockEachCall) {
    const QStringList texts{QStringLiteral("WARNING: Feature not recognized 123"),
                            QStringLiteral("WARNING: Feature not recognized 456"),
                            QStringLiteral("WARNING: ISM Limits - TNS Not found")};
    testsupport::ScriptedPrompter prompter;
    // One answer per expected box: two calls with two boxes each.
    prompter.answer(Answer::OK).answer(Answer::OK).answer(Answer::OK).answer(Answer::OK);
    ModNonFBP::WriteErrorsFile(state_, logPath_, texts);
    ModNonFBP::WriteErrorsFile(state_, logPath_, texts);

    const auto boxes = prompter.messages();
    // Three texts give two boxes per call, because both "Feature not recognized " texts share one.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Some software features were not recognized -\r"
                                            "Please, check the Errors file for details"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("ISM information is missing -\rPlease, check the Errors file for details"));
    EXPECT_EQ(boxes[0].icon, platform::Icon::Exclamation);
    // The plain application title, without the "- Errors Summary" that the other writer adds.
    EXPECT_EQ(boxes[0].title, QStringLiteral("Trelvane 6.1"));

    const QStringList lines = errLines(errPath_);
    ASSERT_EQ(lines.size(), 8);
    for (int block : {0, 4}) {
        EXPECT_TRUE(isHeader(lines[block], QStringLiteral("Upgrade to 25.40")));
        EXPECT_EQ(lines.mid(block + 1, 3), texts);
    }
}

TEST_F(ErrorsFileTest, writeErrorsFileBoxesMatchExactCase) {
    const struct {
        QStringList texts;
        // Serves both as the number of answers to queue and as the number of boxes expected.
        int boxes;
    } cases[] = {
        {{QStringLiteral("WARNING: nothing special")}, 0},
        {{QStringLiteral("WARNING: feature not recognized 1")}, 0},
        {{QStringLiteral("WARNING: Feature not recognized")}, 0},  // the trailing blank is part of the marker
        {{QStringLiteral("WARNING: ISM limits - TNS")}, 0},
        {{QStringLiteral("WARNING: ISM Limits - AGNT Not found")}, 1},
    };
    for (const auto &c : cases) {
        // gsErrFileName keeps its value over the cases but names this same path, so removing the
        // file is enough to start each case with a fresh block.
        QFile::remove(errPath_);
        testsupport::ScriptedPrompter prompter;
        for (int i = 0; i < c.boxes; ++i)
            prompter.answer(Answer::OK);
        ModNonFBP::WriteErrorsFile(state_, logPath_, c.texts);
        EXPECT_EQ(static_cast<int>(prompter.asked().size()), c.boxes) << c.texts.join(u'|').toStdString();
        EXPECT_EQ(errLines(errPath_).size(), 2) << "the block is written in any case";
    }
}

TEST_F(ErrorsFileTest, writeErrorsFileOfAnEmptyListDoesNothing) {
    testsupport::ScriptedPrompter prompter;
    ModNonFBP::WriteErrorsFile(state_, logPath_, {});
    // An empty list returns before a name is derived, as with the summary.
    EXPECT_TRUE(state_.errors.gsErrFileName.isEmpty());
    EXPECT_FALSE(QFile::exists(errPath_));
}

TEST_F(ErrorsFileTest, writeErrorsFileThatCannotWriteRaises273) {
    testsupport::ScriptedPrompter prompter;
    try {
        ModNonFBP::WriteErrorsFile(state_, dir_.filePath(QStringLiteral("gone/x.log")), {QStringLiteral("WARNING: w")});
        FAIL() << "no error raised";
    } catch (const platform::ComponentError &e) {
        // The code tells the writers apart: 273 comes from WriteErrorsFile, 211 from ErrorsSummary
        // for the same kind of failure.
        EXPECT_EQ(e.code(), 273);
        EXPECT_TRUE(e.description().contains(QStringLiteral("gone/x.err"))) << e.description().toStdString();
    }
}

}  // namespace
