// The FBP route's preparation of a LOG working copy, step by step and as a whole (the section
// index, built once, serves the validation and the checksum test), on a generated
// capture of a large system grown to about 10 MB (its set list) and carrying every kind of noise
// the cleaning removes. The plain read and write of the same file, measured in the same run, is
// the yardstick: the preparation must stay a small multiple of it. The synced yardstick ends the
// write with fdatasync, as a rewrite that flushes the file to the disk does (the working copy's
// rewrites do not: every load makes the copy again).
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

// The capture files, made once: raw, cleaned and prepared.
struct Files {
    QTemporaryDir dir;
    QString raw, cleaned, prepared, work, copy;
    QString typeName, suffix;
    qint64 size = 0;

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
