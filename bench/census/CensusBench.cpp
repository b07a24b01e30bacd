// The hardware census of a load, from the prepared working copy of each generated sample (with
// the cards the sequences carry): the census steps of the sets-and-equipment table and the
// large-system sequence on the large sample, the small-system sequence on the small sample. The
// readers before the census run outside the measured time. Each run prints the mean time of
// every step; the one read of the prepared copy (its section index), measured in the same run, is
// the yardstick. The large census must stay well under 50 ms.
//
//   bench_census [google benchmark options]
#include "analysis/Identity.h"
#include "analysis/IsmLimits.h"
#include "analysis/PackageList.h"
#include "analysis/SetCounts.h"
#include "analysis/SetList.h"
#include "analysis/SystemType.h"
#include "analysis/census/CensusSequences.h"
#include "analysis/census/CommonEquipment.h"
#include "analysis/census/IoDevices.h"
#include "analysis/census/PhantomLoops.h"
#include "analysis/census/UnconfiguredUnits.h"
#include "analysis/census/UnusedVoiceUnits.h"
#include "analysis/logfile/SectionIndex.h"
#include "analysis/prep/LogCleaning.h"
#include "analysis/prep/LogCommenting.h"
#include "analysis/prep/LogValidation.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/vb/Conversions.h"
#include "refdata/RefDatabases.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The samples ask nothing: any question is a fault of the benchmark's data.
class NoQuestions : public platform::Prompter {
    // Being noreturn, it lets the overrides that must give a value end without a return statement.
    // A question put by a timed step lands in the catch of RunCensus, which stops that benchmark
    // with this text.
    [[noreturn]] static void asked() { throw std::runtime_error("the census asked a question"); }

public:
    platform::Answer message(const platform::MessageRequest &) override { asked(); }
    std::optional<QString> input(const platform::InputRequest &) override { asked(); }
    QString openFile(const platform::FileRequest &) override { asked(); }
    QString saveFile(const platform::FileRequest &) override { asked(); }
    QString folder(const platform::FolderRequest &) override { asked(); }
    bool printer(platform::PrinterSetup &) override { asked(); }
    std::optional<platform::FontChoice> font(const platform::FontRequest &) override { asked(); }
    int choose(const platform::ChoiceRequest &) override { asked(); }
};

// The step times of each sequence, summed over the iterations.
struct StepTimes {
    // Step names in the order first seen; totalMs sorts its keys by name, so it cannot give the
    // load's order when the table is printed.
    std::vector<std::string> order;
    std::map<std::string, double> totalMs;
    // Completed iterations, the divisor that turns each total into a mean.
    long runs = 0;

    // The lookup must come before the sum, because operator[] creates the entry. Adding 2.0 and
    // then 3.0 ms for one step leaves a single name in order and 5.0 in totalMs.
    void add(const std::string &name, double ms) {
        if (!totalMs.count(name))
            order.push_back(name);
        totalMs[name] += ms;
    }
};
// Keyed by sample. It outlives the benchmark functions, which the library may call several times
// while it settles the iteration count, so the means cover those calls too.
std::map<std::string, StepTimes> gTimes;

// One sample prepared once; each iteration starts from its prepared copy.
struct Sample {
    // Removes its folder when destroyed, so path is good only while the Sample lives.
    QTemporaryDir dir;
    QString path;
    QString typeName, suffix;

    // The description is taken by value because the cards are added to it; this has to happen
    // before the capture is built, or the log would lack them.
    explicit Sample(loggen::SystemDescription system) {
        loggen::AddCensusCards(system);
        const loggen::Capture capture = loggen::BuildCapture(system);
        typeName = capture.typeName;
        suffix = capture.genericSuffix;
        path = dir.filePath(QStringLiteral("work.log"));
        QFile f(path);
        const QByteArray raw = loggen::RawBytes(capture);
        if (!f.open(QIODevice::WriteOnly) || f.write(raw) != raw.size())
            throw std::runtime_error("cannot write the capture");
        // Closing writes out what QFile still buffers, before the clean opens the same file by its
        // path.
        f.close();
        LoadContext context;
        modLOGManip::CleanLogFile(path, 25, context);
        modLOGManip::CommentLogFile(path, typeName, context);
    }
};

// The load state as the readers before the census leave it.
void BeforeCensus(const Sample &sample, LoadState &s, LoadContext &context) {
    // One LoadState serves all iterations, so the reset comes first and the fields below are
    // filled again after it.
    s.resetLogData();
    context.setErrorList(*s.errors.gcolLoadErrors);
    refdata::SetDatabasePaths(s.env, platform::Paths::installFile(QStringLiteral("TLFiles")));
    s.region.gsRegion = QStringLiteral("EUROPE");
    s.identity.gsSysType = sample.typeName;
    HardwareCensus &c = s.census;
    modLOGManip::ValidationFlags flags;
    // One index is built here and shared by the readers below, unlike the census steps, which open
    // the copy themselves.
    const analysis::SectionIndex index(sample.path);
    modLOGManip::ValidateLogFile(index, sample.typeName, QString(), sample.suffix, false, context, flags);
    c.gbNoCequ = flags.noCequ;
    c.gbNoXpe = flags.noXpe;
    c.gbNoSup = flags.noSup;
    c.gbNoLd97 = flags.noLd97;
    c.gbCinvNoCpu = flags.cinvNoCpu;
    SiteIdentity &id = s.identity;
    // The order matters from here on: id is handed to the first readers, and later calls take
    // gsGenericSuffix and giCustomers from it. Likewise gaSetCounts goes through GetCNTFormat
    // before GetSetCounts.
    modFBPRls::GetGenericNumber(index, id);
    modFBPRls::GetSWRelease(index, id);
    modFBPRls::IdentifySystemType(s, modFBPRls::LogForm::WorkingCopy, sample.path);
    modFBPRls::GetFeatureList(index, s, id.gsGenericSuffix, context);
    modFBPRls::GetISMLimits(index, s, context);
    modFBPRls::GetCNTFormat(index, id.giCustomers, s.sets.gaSetCounts);
    modFBPRls::GetSetCounts(index, id.giCustomers, s.sets.gaSetCounts, s.control.gbCnaaFound);
    modFBPRls::ComputeSetTotals(s, true, context);
    modFBPRls::GetAttendantConsoles(index, s.sets);
    modFBPRls::GetPowerData(index, s.sets);
}

// The census steps of the sets-and-equipment table, in the load's order.
std::vector<state::LoadStep> EquipmentCensusSteps(const QString &path, LoadState &s, LoadContext &context,
                                                  state::Array2D<QString> &units) {
    // The steps run after this function has returned. What they capture by reference belongs to
    // the caller and must outlive the list, while path is copied into each step that needs it.
    HardwareCensus &c = s.census;
    // A step that builds a SectionIndex does so inside its measured time, so its figure includes a
    // full indexing of the copy. The units array given to the first step is passed on to the
    // second, so the two must keep their order.
    return {
        {"GetUnconfiguredUnits",
         [&, path] { modFBPRls::GetUnconfiguredUnits(path, units, s.identity.gsSysType.contains(u"34") ? QStringLiteral("34") : QStringLiteral("33"), 0); }},
        {"GetNonIPECards", [&, path] { modFBPRls::GetNonIPECards(analysis::SectionIndex(path), c.gcolUnusedPorts, units, s.env); }},
        {"GetCommonEquipment", [&, path] { modFBPRls::GetCommonEquipment(analysis::SectionIndex(path), c.gaLoops, c.gbNoCequ, c.gbMped); }},
        {"GetPhantomLoops",
         [&] {
             // This step gets no path: it works from the state, including the gaLoops that
             // GetCommonEquipment was given just before.
             modFBPRls::GetPhantomLoops(s.env, c.gcolPhantomLoops, c.gaLoops, c.giTermLoops, c.giSuperloopCount, s.identity.gsSysType,
                                        c.gbNoCequ);
         }},
        {"GetIODevices", [&, path] { modFBPRls::GetIODevices(analysis::SectionIndex(path), c.gaIODevices, c.gbMped, context); }},
        {"CountIODevices",
         [&] { modFBPRls::CountIODevices(c.gaIODevices, vb::CInt(s.identity.gsReleaseMajor), c.giMaxApps, c.giLinkCcrApps); }},
    };
}

void RunCensus(benchmark::State &bench, const loggen::SystemDescription &system, bool small, const char *key) {
    // Static, so that repeated calls for the same key reuse the prepared copy instead of cleaning
    // and commenting it again.
    static std::map<std::string, Sample *> samples;
    if (!samples.count(key))
        samples[key] = new Sample(system);
    const Sample &sample = *samples[key];
    // Stays valid while other keys are added, since a std::map does not move its elements.
    StepTimes &times = gTimes[key];
    NoQuestions prompter;
    // The previous prompter is kept because this one is a local object and must be uninstalled
    // before the function returns.
    platform::Prompter *previous = platform::Prompter::install(&prompter);
    LoadState s;
    LoadContext context;
    state::Array2D<QString> units;
    QElapsedTimer clock;
    state::LoadStepHooks hooks;
    hooks.beforeStep = [&](const state::LoadStep &) { clock.start(); };
    // Nanoseconds to milliseconds: 2,500,000 ns is added as 2.5. Both sequences get these hooks,
    // so one table holds the steps of both.
    hooks.afterStep = [&](const state::LoadStep &step) { times.add(step.name, clock.nsecsElapsed() / 1e6); };
    for (auto _ : bench) {
        bench.PauseTiming();
        // Repeated for each iteration because the steps write into the state; the pause keeps it
        // out of the benchmark's time, and the hooks do not see it.
        BeforeCensus(sample, s, context);
        bench.ResumeTiming();
        try {
            state::RunLoadSteps(EquipmentCensusSteps(sample.path, s, context, units), hooks);
            if (small)
                analysis::census::RunSmallSystemCensus(sample.path, s, context, hooks);
            else
                analysis::census::RunLargeSystemCensus(sample.path, s, context, hooks);
        } catch (const std::exception &e) {
            // SkipWithError only marks the benchmark as failed; the loop has to be left
            // explicitly.
            bench.SkipWithError(e.what());
            break;
        }
        // Reached only when both sequences have finished, so a run that threw is not counted.
        ++times.runs;
    }
    platform::Prompter::install(previous);
}

void BM_LargeCensus(benchmark::State &bench) { RunCensus(bench, loggen::LargeSystem(), false, "large"); }
void BM_SmallCensus(benchmark::State &bench) { RunCensus(bench, loggen::SmallSystem(), true, "small"); }

// The yardstick: one read of the large sample's prepared copy into its section index.
void BM_SectionIndex(benchmark::State &bench) {
    // Static for the same reason as the samples of RunCensus, and prepared before the loop, so
    // only the indexing is measured.
    static Sample sample(loggen::LargeSystem());
    for (auto _ : bench) {
        const analysis::SectionIndex index(sample.path);
        // Using a value of the index keeps the compiler from dropping the work as unused.
        benchmark::DoNotOptimize(index.fileSize());
    }
}

// Real time counts the waits for the file as well as the CPU time.
BENCHMARK(BM_SectionIndex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeCensus)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallCensus)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Takes the options it knows out of argv, so whatever remains can be reported as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[key, times] : gTimes) {
        // A sample whose iterations all failed still has an entry; skipping it avoids a division
        // by zero.
        if (times.runs == 0)
            continue;
        std::printf("\n%s census, mean per step over %ld runs:\n", key.c_str(), times.runs);
        // A step with 12.0 ms in total over 4 runs prints as 3.000 ms.
        for (const std::string &name : times.order)
            std::printf("  %-24s %8.3f ms\n", name.c_str(), times.totalMs.at(name) / times.runs);
    }
    return 0;
}
