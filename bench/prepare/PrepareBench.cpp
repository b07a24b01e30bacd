// The FBP route's preparation of a LOG working copy, step by step and as a whole (the section
// index, built once, serves the validation and the checksum test), on a generated
// capture of a large system grown to about 10 MB (its set list) and carrying every kind of noise
// the cleaning removes. The plain read and write of the same file, measured in the same run, is
// the yardstick: the preparation must stay a small multiple of it. The synced yardstick ends the
// write with fdatasync, as a rewrite that flushes the file to the disk does (the working copy's
// rewrites do not: every load makes the copy again).
//
// Three files made to be hard for the clean are cleaned on their own, each with its time per MB
// ("ms/MB") to be set against BM_Clean's: one 4 MB line of "PATH ", the capture as one line full
// of patch messages (its line ends LF with the parity bit), and a 200 KB BUG line ending in ":"
// (next to the capture's first 200 KB, which shows what any file of that size costs).
//
//   bench_prepare [--size=BYTES] [google benchmark options]
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "analysis/prep/LogCleaning.h"
#include "analysis/prep/LogCommenting.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/prep/LogValidation.h"
#include "state/LoadContext.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace {

qint64 gTargetSize = 10'000'000;

// The capture files, made once: raw, cleaned and prepared; and the inputs that once made the
// clean's time grow with the square of a line's length, each cleaned on its own.
struct Files {
    QTemporaryDir dir;
    QString raw, cleaned, prepared, work, copy;
    QString pathLine, parityCapture, bugLine, captureHead;
    QString typeName, suffix;
    qint64 size = 0;
    int parityMessages = 0;

    Files() {
        loggen::SystemDescription system = loggen::LargeSystem();
        loggen::PadSetList(system, gTargetSize);
        const loggen::Capture capture = loggen::BuildCapture(system);
        loggen::Noise noise = loggen::Noise::all();
        noise.every = 25;
        typeName = capture.typeName;
        suffix = capture.genericSuffix;
        raw = write(QStringLiteral("raw.log"), loggen::RawBytes(capture, noise));
        cleaned = write(QStringLiteral("cleaned.log"), loggen::CleanedBytes(capture));
        prepared = write(QStringLiteral("prepared.log"), loggen::PreparedBytes(capture));
        work = dir.filePath(QStringLiteral("work.log"));
        copy = dir.filePath(QStringLiteral("copy.log"));
        size = QFile(raw).size();

        // One 4 MB line of "PATH ": hundreds of thousands of PATs in one line.
        pathLine = write(QStringLiteral("path.log"), QByteArray("PATH ").repeated(800'000) + "\r\n");
        // The same capture with a patch message every other line, its line ends arriving as LF
        // with the parity bit set (138): the byte pass writes them as LF, which ends no line, so
        // the whole capture is one line full of patch messages.
        loggen::Noise patches;
        patches.patchMessages = true;
        patches.every = 2;
        QByteArray parity = loggen::RawBytes(capture, patches);
        parityMessages = int(parity.count("PATCH "));
        parity.replace("\r\n", "\x8A");
        parityCapture = write(QStringLiteral("parity.log"), parity);
        // A 200 KB BUG message line that ends in ":": its reduction drops one character at a time
        // up to the colon.
        bugLine = write(QStringLiteral("bug.log"), "BUG1234 " + QByteArray("0000ABCD ").repeated(22'222) + ":\r\nEND\r\n");
        // The capture's first 200 KB: what a file of that size costs whatever it holds (opening,
        // the temporary file, the rename), next to the BUG line.
        const QByteArray head = loggen::RawBytes(capture, noise).left(200'000);
        captureHead = write(QStringLiteral("head.log"), head.left(head.lastIndexOf('\n') + 1));
    }

    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the capture");
        return path;
    }

    // A fresh working copy of a file, outside the measured time.
    void fresh(benchmark::State &state, const QString &from) {
        state.PauseTiming();
        QFile::remove(work);
        if (!QFile::copy(from, work))
            throw std::runtime_error("cannot copy the capture");
        state.ResumeTiming();
    }
};

Files &TheFiles() {
    static Files files;
    return files;
}

void Report(benchmark::State &state, qint64 bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * bytes / 1e6,
                                                benchmark::Counter::kIsRate);
    state.counters["ms/MB"] = benchmark::Counter(static_cast<double>(state.iterations()) * bytes / 1e9,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// The yardstick: the whole file read into memory and written to another file; synced, the
// written file is flushed to the disk before it is closed.
void PlainReadWrite(benchmark::State &state, bool synced) {
    Files &files = TheFiles();
    for (auto _ : state) {
        QFile in(files.raw);
        QFile out(files.copy);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            state.SkipWithError("cannot open");
        const QByteArray bytes = in.readAll();
        out.write(bytes);
        out.flush();
        if (synced)
            ::fdatasync(out.handle());
        benchmark::DoNotOptimize(bytes.size());
    }
    Report(state, files.size);
}

void BM_PlainReadWrite(benchmark::State &state) { PlainReadWrite(state, false); }
void BM_PlainReadWriteSynced(benchmark::State &state) { PlainReadWrite(state, true); }

void BM_Clean(benchmark::State &state) {
    Files &files = TheFiles();
    LoadContext load;
    for (auto _ : state) {
        files.fresh(state, files.raw);
        modLOGManip::CleanLogFile(files.work, 25, load);
    }
    Report(state, files.size);
}

// The clean of a file made for it: its time per MB is set against BM_Clean's.
void CleanOf(benchmark::State &state, const QString &path) {
    Files &files = TheFiles();
    LoadContext load;
    for (auto _ : state) {
        files.fresh(state, path);
        modLOGManip::CleanLogFile(files.work, 25, load);
    }
    Report(state, QFile(path).size());
}

void BM_CleanPathLine(benchmark::State &state) { CleanOf(state, TheFiles().pathLine); }
void BM_CleanParityCapture(benchmark::State &state) {
    CleanOf(state, TheFiles().parityCapture);
    state.counters["messages"] = TheFiles().parityMessages;
}
void BM_CleanBugLine(benchmark::State &state) { CleanOf(state, TheFiles().bugLine); }
void BM_CleanCaptureHead(benchmark::State &state) { CleanOf(state, TheFiles().captureHead); }

void BM_Comment(benchmark::State &state) {
    Files &files = TheFiles();
    LoadContext load;
    for (auto _ : state) {
        files.fresh(state, files.cleaned);
        modLOGManip::CommentLogFile(files.work, files.typeName, load);
    }
    Report(state, QFile(files.cleaned).size());
}

// The one pass over the prepared file that every later step opens its sections from.
void BM_SectionIndex(benchmark::State &state) {
    Files &files = TheFiles();
    for (auto _ : state) {
        const analysis::SectionIndex index(files.prepared);
        benchmark::DoNotOptimize(index.fileSize());
    }
    Report(state, QFile(files.prepared).size());
}

void BM_ValidateAndChecksums(benchmark::State &state) {
    Files &files = TheFiles();
    for (auto _ : state) {
        LoadContext load;
        modLOGManip::ValidationFlags flags;
        const analysis::SectionIndex index(files.prepared);
        modLOGManip::ValidateLogFile(index, files.typeName, QString(), files.suffix, false, load, flags);
        modLOGManip::CheckLogChecksums(index, load);
        if (!load.errors().isEmpty())
            state.SkipWithError("the capture has findings");
    }
    Report(state, QFile(files.prepared).size());
}

// The whole preparation as the FBP load driver runs it (the clean hands its text to the
// commenting).
void BM_Prepare(benchmark::State &state) {
    Files &files = TheFiles();
    for (auto _ : state) {
        files.fresh(state, files.raw);
        LoadContext load;
        modLOGManip::ValidationFlags flags;
        bool mped = false;
        {
            const QByteArray cleaned = modLOGManip::CleanLogFile(files.work, 25, load);
            mped = modLOGManip::CommentLogFile(files.work, files.typeName, load, &cleaned).mpedFound;
        }
        const analysis::SectionIndex index(files.work);
        modLOGManip::ValidateLogFile(index, files.typeName, QString(), files.suffix, mped, load, flags);
        modLOGManip::CheckLogChecksums(index, load);
        if (!load.errors().isEmpty())
            state.SkipWithError("the capture has findings");
    }
    Report(state, files.size);
}

BENCHMARK(BM_PlainReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadWriteSynced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Clean)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CleanPathLine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CleanParityCapture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CleanBugLine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CleanCaptureHead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Comment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SectionIndex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ValidateAndChecksums)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size=", 7) == 0) {
            gTargetSize = std::atoll(argv[i] + 7);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("capture: %lld bytes\n", static_cast<long long>(TheFiles().size));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
