// The screen's throughput: a PBX printout with colour and cursor sequences parsed by the model and
// painted by the widget on the offscreen platform, one line-speed second (11,520 bytes, 115200
// baud at 10 bits a byte) per iteration. The counter "line seconds/s" must stay above 10.
// BM_Flood: 1 MiB of one control (LF, VT, FF, CR LF, RIS, IND, ED), of three-byte lines or of
// mixed controls (scrolls up and down, resets or erasures with a character between, line feeds
// with BEL or shifts between) against 1 MiB of text, in the pieces of 64 KiB the telnet line hands
// on; a control should cost within a few times what a character does, and no piece more than
// 50 ms of CPU ("slowest piece ms"), so that the window answers at least 20 times a second. The
// last floods scroll rows off a screen that holds text (a status line below the region, a row of
// characters): the blank rows go to the scroll-back without their cells being read.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include "platform/ui/VtWidget.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

#include <time.h>

namespace {

constexpr int kLineSecond = 11520;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

QByteArray printout() {
    QByteArray bytes;
    int n = 0;
    while (bytes.size() < kLineSecond) {
        bytes += "TN 004 0 00 " + QByteArray::number(n % 32).rightJustified(2, '0') + "  DN " +
                 QByteArray::number(2200 + n % 800) + "  KEY 00 SCR  \x1b[1mCUST 0\x1b[0m  NAME \xe9t\xe9\r\n";
        if (++n % 40 == 0)
            bytes += "\x1b[H\x1b[2J>";
    }
    bytes.truncate(kLineSecond);
    return bytes;
}

void BM_ParseOnly(benchmark::State &state) {
    platform::vt::VtScreen screen;
    const QByteArray data = printout();
    for (auto _ : state)
        screen.write(data);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
    state.counters["line seconds/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// Chunks as a line delivers them (a few hundred bytes), each followed by a repaint.
void BM_ParseAndRepaint(benchmark::State &state) {
    platform::ui::VtWidget widget;
    widget.resize(widget.sizeHint());
    QImage canvas(widget.size(), QImage::Format_RGB32);
    const QByteArray data = printout();
    const int chunk = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int at = 0; at < data.size(); at += chunk) {
            widget.displayBytes(data.mid(at, chunk));
            widget.render(&canvas);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
    state.counters["line seconds/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseAndRepaint)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

struct Flood {
    Flood(const char *name, const QByteArray &unit, const QByteArray &setup = {}) : name(name), unit(unit), setup(setup) {}
    const char *name;
    QByteArray unit;
    QByteArray setup;   // written once before the flood
};

const Flood kFloods[] = {
    {"text", "TN 004 0 00 01  DN 2201  KEY 00 SCR  CUST 0  NAME A\r\n"},
    {"LF", "\n"},
    {"VT", "\x0b"},
    {"FF", "\x0c"},
    {"CR LF", "\r\n"},
    {"RIS", "\x1b" "c"},
    {"IND", "\x1b" "D"},
    {"ED", "\x1b[2J"},
    {"short lines", "x\r\n"},
    {"SU", "\x1b[S"},
    {"DL", "\x1b[M"},
    {"IL", "\x1b[L"},
    {"ICH", "\x1b[@"},
    {"HT BS", "\t\b"},
    // mixed controls, which no run of one control folds
    {"SU 23 SD 23", "\x1b[23S\x1b[23T"},
    {"IL 23 DL 23", "\x1b[23L\x1b[23M"},
    {"RIS x", "\x1b" "cx"},
    {"ED x", "\x1b[2Jx"},
    {"LF BEL", "\n\a"},
    {"LF SO LF SI", "\n\x0e\n\x0f"},
    {"SGR LF", "\x1b[41m\n\x1b[0m\n"},
    {"DECSC LF DECRC", "\x1b" "7\n\x1b" "8"},
    // scrolls that push blank rows to the scroll-back while the screen holds text
    {"SU 23 x", "\x1b[23Sx"},
    {"SU 22 BEL, status line", "\x1b[22S\a", "\x1b[24;1HSTATUS LINE\x1b[1;23r"},
    {"SU 22 SGR", "\x1b[22S\x1b[m"},
    {"CUP DL 23 x", "\x1b[H\x1b[23Mx"},
    {"SU 12 x", "\x1b[12Sx"},
    {"RIS ED x", "\x1b" "c\x1b[2Jx"},
    {"23 LF x", QByteArray(23, '\n') + "x"},
};

void BM_Flood(benchmark::State &state) {
    const Flood &flood = kFloods[state.range(0)];
    constexpr qsizetype kMiB = 1024 * 1024;
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray bytes;
    bytes.reserve(kMiB + flood.unit.size());
    while (bytes.size() < kMiB)
        bytes += flood.unit;
    bytes.truncate(kMiB);
    platform::vt::VtScreen screen;
    screen.write(flood.setup);
    double slowest = 0;
    for (auto _ : state) {
        for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
            const QByteArray piece = bytes.mid(at, kPiece);
            const double start = threadCpuMs();
            screen.write(piece);
            slowest = std::max(slowest, threadCpuMs() - start);
        }
        screen.write("X");
    }
    state.SetLabel(flood.name);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    // The most CPU one piece took: the window answers between two pieces.
    state.counters["slowest piece ms"] = slowest;
}
BENCHMARK(BM_Flood)->DenseRange(0, static_cast<int>(std::size(kFloods)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
