// The preparation the load runs on the working copy's content in memory (CleanLogText, then
// CommentLogText) against the one on the file (CleanLogFile, then CommentLogFile): the same bytes
// written, the same text left for the section index, the same progress and the same errors, on
// the samples, on generated captures with every kind of noise, and on random texts.
#include "PrepSupport.h"

#include "analysis/prep/LogCleaning.h"
#include "analysis/prep/LogCommenting.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "state/LoadContext.h"
#include "support/Fixtures.h"
#include "support/ProcessMemory.h"
#include "support/ScriptedPrompter.h"
#include "support/SeededRounds.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <malloc.h>

namespace logprep2 {
namespace {

// What one way of preparing left: the file, the text it gave back, what it showed and how it ended.
struct Result {
    QByteArray file;
    QByteArray text;
    QStringList shown;  // status texts and progress, in order
    QString failure;    // "code: description", empty when it went through
    bool mped = false;
};

template <typename Run>
Result Prepare(const QByteArray &raw, Run &&run) {
    Scratch scratch;
    const QString path = scratch.write(QStringLiteral("work.tmp"), raw);
    LoadContext context;
    Result r;
    context.setFeedback({[&](const QString &text) { r.shown << text; },
                         [&](qint64 value, qint64 maximum) { r.shown << QStringLiteral("%1/%2").arg(value).arg(maximum); },
                         [&](bool visible) { r.shown << (visible ? QStringLiteral("esc") : QStringLiteral("no esc")); }});
    try {
        run(path, context, r);
    } catch (const platform::ComponentError &e) {
        r.failure = QStringLiteral("%1: %2").arg(e.code()).arg(e.description());
    }
    r.file = testsupport::ReadBytes(path);
    return r;
}

void ExpectSamePreparation(const QByteArray &raw, const QString &typeName) {
    const Result onFile = Prepare(raw, [&](const QString &path, LoadContext &context, Result &r) {
        r.text = modLOGManip::CleanLogFile(path, 25, context);
        r.mped = modLOGManip::CommentLogFile(path, typeName, context, &r.text).mpedFound;
        r.text = testsupport::ReadBytes(path);
    });
    const Result inMemory = Prepare(raw, [&](const QString &path, LoadContext &context, Result &r) {
        QByteArray content = raw;
        r.text = modLOGManip::CleanLogText(std::move(content), 25, context);
        r.mped = modLOGManip::CommentLogText(path, r.text, typeName, context).mpedFound;
    });
    EXPECT_EQ(inMemory.failure, onFile.failure);
    EXPECT_EQ(inMemory.shown, onFile.shown);
    EXPECT_EQ(inMemory.mped, onFile.mped);
    if (onFile.failure.isEmpty()) {
        EXPECT_SAME_LINES(inMemory.file, onFile.file);
        EXPECT_EQ(inMemory.file, onFile.file);
        EXPECT_EQ(inMemory.text, inMemory.file);
    } else {
        // The clean wrote nothing in memory; a commenting that failed leaves its file as it was.
        EXPECT_EQ(inMemory.file, raw);
    }
}

TEST(PreparationInMemory, samplesAndGeneratedCapturesGiveTheFilesBytes) {
    testsupport::ScriptedPrompter prompter;  // the preparation asks nothing
    for (const char *sample : {"samples/small-system.log", "samples/large-system.log"}) {
        SCOPED_TRACE(sample);
        const QByteArray bytes = testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/") + QLatin1String(sample));
        ASSERT_FALSE(bytes.isEmpty());
        ExpectSamePreparation(bytes, loggen::BuildCapture(QByteArray(sample).contains("small") ? loggen::SmallSystem()
                                                                                               : loggen::LargeSystem())
                                         .typeName);
    }
    loggen::SystemDescription grown = loggen::LargeSystem();
    loggen::GrowSetListOnCards(grown, 300'000);
    loggen::SystemDescription mped = loggen::LargeSystem();
    loggen::UseMped(mped);
    for (const loggen::SystemDescription &system : {loggen::SmallSystem(), loggen::LargeSystem(), grown, mped}) {
        const loggen::Capture capture = loggen::BuildCapture(system);
        for (const int every : {2, 3, 7}) {
            loggen::Noise noise = loggen::Noise::all();
            noise.every = every;
            SCOPED_TRACE(QStringLiteral("%1, noise every %2 lines").arg(capture.typeName).arg(every).toStdString());
            ExpectSamePreparation(loggen::RawBytes(capture, noise), capture.typeName);
        }
        SCOPED_TRACE("no noise");
        ExpectSamePreparation(loggen::RawBytes(capture), capture.typeName);
    }
}

// Random cuts and splices of a capture, with the bytes the passes treat apart (line ends, TABs,
// stars, page headers, control and high bytes): the texts where the commenting misses a command
// line or grows lines by much fail, and those fail alike.
TEST(PreparationInMemory, randomTextsGiveTheFilesBytesAndErrors) {
    testsupport::ScriptedPrompter prompter;
    const loggen::Capture capture = loggen::BuildCapture(loggen::LargeSystem());
    const QByteArray base = loggen::RawBytes(capture);
    static const char *const pieces[] = {"\r", "\n", "\r\n", "\t", "***", " ", "PAGE 002\r\n", "\x01", "\xE9",
                                         "REQ END\r\n", "LD 22\r\n", "\r\r\n", "\n\r"};
    QRandomGenerator random(20261215);
    for (int round = 0; round < testsupport::SeededRounds(200, 50); ++round) {
        QByteArray text = base;
        const int edits = 1 + int(random.bounded(12));
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = qsizetype(random.bounded(quint32(text.size() + 1)));
            switch (random.bounded(3)) {
            case 0:
                text.insert(at, pieces[random.bounded(quint32(std::size(pieces)))]);
                break;
            case 1:
                text.remove(at, qsizetype(random.bounded(200)));
                break;
            default:
                text.truncate(qMax<qsizetype>(at, text.size() - 4000));
                break;
            }
        }
        SCOPED_TRACE(round);
        ExpectSamePreparation(text, capture.typeName);
        if (HasFailure())
            break;
    }
}

// The clean in memory holds the text about once. Where the cleaned text runs ahead of the text
// still to be read (the lines it lengthens), the rewrite holds bytes back until there is room;
// what it held back must go as it is written, not stay to the end. This generated capture with a
// 20 MB set list has that shape (it kept 17 MB back). The raw text goes back to the system right
// behind the byte pass, so the two together stay within a megabyte of the text (the whole load's
// peak is the text and what every load holds; given back 4 MB at a time it grew by 4 MB).
// (The sanitizers' memory would hide it.)
#if !defined(__SANITIZE_ADDRESS__)
TEST(PreparationInMemory, theCleanHoldsTheTextOnce) {
    loggen::SystemDescription system = loggen::LargeSystem();
    constexpr qint64 kSize = 20'000'000;
    loggen::GrowSetListOnCards(system, kSize);
    QByteArray raw = loggen::RawBytes(loggen::BuildCapture(system));
    ASSERT_GT(raw.size(), kSize);
    // The highest mark starts again from here, with the memory the capture's making freed given
    // back first (the clean would otherwise take its pages unseen).
    malloc_trim(0);
    ASSERT_TRUE(testsupport::ResetPeak()) << "the mark cannot be reset";
    const qint64 before = testsupport::StatusKib("VmRSS");
    ASSERT_GT(before, 0) << "the system does not say the process's memory";
    LoadContext context;
    const QByteArray cleaned = modLOGManip::CleanLogText(std::move(raw), 25, context);
    const qint64 grown = testsupport::StatusKib("VmHWM") - before;
    EXPECT_GT(cleaned.size(), kSize);
    EXPECT_LT(grown, 1024) << "the clean grew the process by " << grown << " KiB for a text of "
                           << kSize / 1000 / 1000 << " MB";
}
#endif

}  // namespace
}  // namespace logprep2
