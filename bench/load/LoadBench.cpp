// The load of a LOG file as the user starts it ("/l <file>"), through the real load request and
// FBP load driver, on the two generated samples; the questions are answered by the answers
// prompter. The plain read of the same file, measured in the same run, is the yardstick. After the
// runs, the average time of each step of the driver is printed per sample.
//
//   bench_load [google benchmark options]
#include "loaddump/AnswerFile.h"
#include "loaddump/LoadDump.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "state/LoadState.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Sample {
    const char *name;
    const char *answers;  // the route question of the small system, the large one's final summary
};

const Sample kSamples[] = {{"small-system.log", "message Yes | Upgrade this small system\n"},
                           {"large-system.log", "message Yes | Do you want to proceed\n"}};

struct StepTotals {
    std::vector<std::string> order;
    std::map<std::string, std::pair<qint64, int>> totals;  // nanoseconds, runs
};
std::map<std::string, StepTotals> gSteps;

struct Scratch {
    QTemporaryDir dir;
    platform::ScopedUserFolders folders{dir.filePath(QStringLiteral("user"))};
    Scratch() { platform::Settings::setFolder(dir.filePath(QStringLiteral("settings"))); }
    QString copyOf(const char *sample) {
        const QString path = dir.filePath(QString::fromLatin1(sample));
        if (!QFile::exists(path))
            QFile::copy(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/") + QLatin1String(sample), path);
        return path;
    }
};

Scratch &TheScratch() {
    static Scratch scratch;
    return scratch;
}

void BM_PlainRead(benchmark::State &state) {
    const QString path = TheScratch().copyOf(kSamples[state.range(0)].name);
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open the sample");
        benchmark::DoNotOptimize(file.readAll().size());
    }
    state.SetLabel(kSamples[state.range(0)].name);
}

void BM_Load(benchmark::State &state) {
    const Sample &sample = kSamples[state.range(0)];
    const QString path = TheScratch().copyOf(sample.name);
    StepTotals &steps = gSteps[sample.name];
    for (auto _ : state) {
        state.PauseTiming();
        loaddump::AnswerFilePrompter prompter(loaddump::ParseAnswers(QString::fromLatin1(sample.answers)));
        LoadState loadState;
        loaddump::InitSession(loadState, QStringLiteral("France"));
        load::LoadRequest request(loadState);
        request.setStepTimer([&steps](const char *step, qint64 ns) {
            auto [it, added] = steps.totals.try_emplace(step, 0, 0);
            if (added)
                steps.order.push_back(step);
            it->second.first += ns;
            it->second.second += 1;
        });
        state.ResumeTiming();
        const load::RequestOutcome outcome = loaddump::LoadFile(loadState, request, path);
        if (outcome.result != load::RequestOutcome::Result::Loaded)
            state.SkipWithError("the sample did not load");
    }
    state.SetLabel(sample.name);
}

BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[sample, steps] : gSteps) {
        std::printf("\nsteps of the FBP driver, %s (average ms):\n", sample.c_str());
        double sum = 0;
        for (const std::string &step : steps.order) {
            const auto &[ns, runs] = steps.totals.at(step);
            const double ms = static_cast<double>(ns) / runs / 1e6;
            sum += ms;
            std::printf("  %-24s %8.3f\n", step.c_str(), ms);
        }
        std::printf("  %-24s %8.3f\n", "(all steps)", sum);
    }
    return 0;
}
