// Time per generated rule procedure in the script host, the way the program runs them: reset,
// allow the UI, add the shared-data object (and the order file's stream), add the procedure's
// text, run it. Each run should stay well under a millisecond. The host compiles a text once for
// the process, so the runs after the first pay no compile; after the runs the split of the 27
// order-file procedures is printed: compiling their texts (what the first order file pays once)
// and running them with their texts compiled.
#include "RuleScripts.h"

#include "support/SilentPrompter.h"
#include "platform/script/Host.h"
#include "platform/script/Parser.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

using namespace scripttest;

// Answers every question Yes, so the route procedure's question does not wait for anyone.
class YesPrompter : public testsupport::SilentPrompter {
public:
    platform::Answer message(const platform::MessageRequest &) override { return platform::Answer::Yes; }
};

struct Objects {
    std::shared_ptr<SampleSharedData> data = std::make_shared<SampleSharedData>();
    std::vector<std::shared_ptr<SampleIsm>> isms = SampleIsms();
    std::shared_ptr<RecordingStream> stream = std::make_shared<RecordingStream>();

    Objects() {
        for (const auto &ism : isms)
            data->isms->append(ism);
        data->Sys_Release = 25.4;
        data->Sys_Type = QStringLiteral("61C");
        data->FBPRelease_Ref = QStringLiteral("1");  // the route with a Yes/No question
        data->sSiteLocation = QStringLiteral("France");
        data->sMsgDialogTitle = QStringLiteral("Trelvane 6.1");
        data->sRegion = QStringLiteral("EMEA");       // the last rule row of every ISM
        data->sCurrentReport = QStringLiteral("tli");
        data->sNotAvailableValue = QStringLiteral("0");
        data->rtfTabChar = QStringLiteral("\t");
        data->rtfEOL = QStringLiteral("\r");
        data->i_VMailTotal = 3;
    }
};

void BM_RouteScript(benchmark::State &state) {
    const YesPrompter prompter;
    Objects objects;
    script::Host host;
    const QString text = RouteScript(SampleRoutes());
    for (auto _ : state) {
        host.reset();
        host.setAllowUI(true);
        host.addObject(QStringLiteral("fromPrj"), objects.data);
        host.addCode(text);
        host.run(QStringLiteral("ScriptRoutes"));
    }
    if (objects.data->s_TargetRelease != QStringLiteral("26.00"))
        state.SkipWithError("the route procedure did not choose its route");
}
BENCHMARK(BM_RouteScript)->Unit(benchmark::kMicrosecond);

// The 27 order-file procedures of the sample rules, their texts and names.
struct OrderFileScripts {
    std::vector<QString> texts;
    std::vector<QString> names;

    OrderFileScripts() {
        const auto rules = SampleOutputRules();
        for (std::size_t i = 0; i < rules.size(); ++i) {
            texts.push_back(TliScript(rules[i], static_cast<int>(i) + 1));
            names.push_back(QStringLiteral("ScriptTLI_") + CompactName(rules[i].front().ismName));
        }
    }

    // One order file: every procedure through the whole host sequence.
    void runAll(script::Host &host, Objects &objects) const {
        objects.stream->lines.clear();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            host.reset();
            host.setAllowUI(true);
            host.addObject(QStringLiteral("fromPrjData"), objects.data);
            host.addObject(QStringLiteral("fromPrjTs"), objects.stream);
            host.addCode(texts[i]);
            host.run(names[i]);
        }
    }
};

void BM_IsmOrderFileScripts(benchmark::State &state) {
    Objects objects;
    script::Host host;
    const OrderFileScripts scripts;
    for (auto _ : state)
        scripts.runAll(host, objects);
    if (objects.stream->lines.size() != 27)
        state.SkipWithError("not every ISM procedure wrote its line");
    // Seconds per procedure (one of the 27).
    state.counters["per_script"] = benchmark::Counter(static_cast<double>(state.iterations()) * scripts.texts.size(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IsmOrderFileScripts)->Unit(benchmark::kMicrosecond);

// The two halves of one order-file procedure: compiling its text, and running it once added.
void BM_IsmScriptCompileOnly(benchmark::State &state) {
    const auto rules = SampleOutputRules();
    const QString text = TliScript(rules[20], 21);
    for (auto _ : state)
        benchmark::DoNotOptimize(script::Parse(text));
}
BENCHMARK(BM_IsmScriptCompileOnly)->Unit(benchmark::kMicrosecond);

void BM_IsmScriptRunOnly(benchmark::State &state) {
    Objects objects;
    script::Host host;
    const auto rules = SampleOutputRules();
    host.addObject(QStringLiteral("fromPrjData"), objects.data);
    host.addObject(QStringLiteral("fromPrjTs"), objects.stream);
    host.addCode(TliScript(rules[20], 21));
    for (auto _ : state) {
        objects.stream->lines.clear();
        host.run(QStringLiteral("ScriptTLI_IPPEERH323TRUNKS"));
    }
}
BENCHMARK(BM_IsmScriptRunOnly)->Unit(benchmark::kMicrosecond);

// The median of some rounds of `round`, in milliseconds.
template <typename Round>
double MedianMs(int rounds, Round &&round) {
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        round();
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::nth_element(ms.begin(), ms.begin() + rounds / 2, ms.end());
    return ms[static_cast<std::size_t>(rounds / 2)];
}

// The 27 order-file procedures: compiling their texts, and the whole host sequence with the
// texts already compiled.
void PrintOrderFileSplit() {
    Objects objects;
    script::Host host;
    const OrderFileScripts scripts;
    const double compile = MedianMs(101, [&] {
        for (const QString &text : scripts.texts)
            benchmark::DoNotOptimize(script::Parse(text));
    });
    const double run = MedianMs(101, [&] { scripts.runAll(host, objects); });
    std::printf("the %zu order-file procedures (medians of 101 rounds): compiling their texts %.3f ms (once "
                "per process), running them with the texts compiled %.3f ms\n",
                scripts.texts.size(), compile, run);
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintOrderFileSplit();
    return 0;
}
