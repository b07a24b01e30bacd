// Cleaning a large LOG file, next to a plain read and write of the same file in the same run;
// also the section scan and the line insert that every later step repeats on the file.
//
// The LOG file is generated here from a small synthetic capture block (DATE, SLT, PKG, CEQU,
// LUVU, CNT, IDC printouts) repeated until the wanted size, with the noise of a real terminal
// session spread through it: page headers after form feeds, patch messages (64 patches in turn,
// or a new one in every block), timer and diagnostic messages splitting rows, BUG messages,
// idle-display lines, blank lines, TABs, escape sequences, NUL and high bytes, lone LF line ends.
//
//   bench_logprep --benchmark_counters_tabular=true
//
// "bytes_per_second" is the LOG file's size over the wall-clock time of one run. The plain read
// and write is the floor of any rewrite of the file; its "Sync" form also flushes the file to the
// disk, as the clean's safe replace does. The clean is linear in the file's size when its ratio
// to the plain read and write stays the same for 10, 20 and 40 MB.
#include "analysis/prep/LogCleaning.h"
#include "analysis/logfile/LogSections.h"
#include "analysis/logfile/SectionTags.h"

#include "platform/vb/TextFile.h"
#include "state/LoadContext.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

// One block of the capture, with the given patch number in its two patch messages.
QByteArray captureBlock(int patch) {
    const QByteArray num = QByteArray::number(patch).rightJustified(4, '0');
    QByteArray b;
    b += ">LD 2\r\n.TTAD\r\nTUE 05 12 2006 14 30 22\r\n.****\r\n";
    b += ">LD 22\r\nREQ  SLT\r\n";
    b += "TNS                     2500    LEFT  2352    USED   148 \r\n";
    b += "ACD AGENTS              2500    LEFT  2496    USED     4 \r\n";
    b += "ANALOGUE TELEPHONES\t    2500    LEFT  2474\t USED    26 \r\n";  // TABs
    b += "DIGITAL TELEPHONES      2500    LE\r\nTIM105 08:15:22\r\nFT  2472    USED    28 \r\n";  // split row
    b += "WIRELESS TELEPHONES     1024    LEFT  1020    USED     4 \n";  // lone LF
    b += "PATCH " + num + " INSERTED\r\n";
    b += "IP USERS                2500    LEFT  2500    USED     0 \r\n";
    b += "REQ  PRT\r\nTYPE PKG\r\nOPTF     1\r\nCUST     2\r\nCDR      4\r\n";
    for (int k = 5; k < 40; ++k)
        b += "PK" + QByteArray::number(k).rightJustified(2, '0') + "     " + QByteArray::number(k) + "\r\n";
    b += "\x0C" "PAGE 012\r\n";  // form feed and page header
    b += "SUPP   131\r\nMSMN   370\r\nREQ  PRT\r\nTYPE CFN\r\nADAN     TTY 0\r\n  CDNO     7\r\n";
    b += "\x1B[2J\x1B[H  USER     MTC\r\n";  // escape sequence
    b += "CEQU\r\n  TERM     000 004 008 P 012\r\n  SUPL     016 020 024 028 032 V 096 P 100\r\n";
    b += "  XCT      040 042 044\r\nBUG1234 0000ABCD 0000EF01 TN 004 0 00 01\r\n  CONF     046\r\n";
    b += "MCFN     256\r\nMTYP     48M\r\nOVLY     CACHE 32\r\nREQ  ****\r\n";
    b += ">LD 20\r\nREQ  LUVU\r\nTYPE 500\r\n   TN              STATUS\r\n";
    for (int k = 0; k < 12; ++k)
        b += "UNIT TYPE 500 003 0 00 " + QByteArray::number(k).rightJustified(2, '0') + " UNUSED\r\n";
    b += "IDLE_SET_DISPLAY 05 12 2006 14:35\r\n\r\n    \r\n";
    b += "REQ  LUVU\r\nTYPE 2000\r\nUNIT TYPE 2000 DES \r\n002 0 00 10 UNUSED\r\n";
    b += "\xC1\xC3\xC4 \xB0\x80\x00 \x07\r\n";  // high and control bytes
    b += ">LD 81\r\nREQ  CNT\r\nFEAT CUST                   TOTAL   ZT4   500  2500  8400\r\n";
    b += "SETS     0              CNT    60     0    20    10    20\r\n";
    b += "VCE      0              CNT    28     0     0\r\nDTC105\r\n     0    18\r\n";
    b += "PATCH " + num + " REMOVED\r\n";
    b += ">LD 32\r\n.IDC 003\r\n   => KXAN16AB\r\n.IDC 013\r\n   => XDLC KXDG16AA\r\n.****\r\n";
    return b;
}

// A system has a few dozen patches, so the same patch messages come back again and again;
// `distinctPatches` false gives every block patches of its own, the worst case for the removal.
QByteArray generateLog(qint64 bytes, bool distinctPatches) {
    QByteArray log;
    log.reserve(bytes + 8192);
    for (int n = 0; log.size() < bytes; ++n)
        log += captureBlock(distinctPatches ? n % 10000 : n % 64);
    log += "REQ  END\r\nLAST LINE\r\n";
    return log;
}

// The generated files, made once per size and kept for the whole run.
class Files {
public:
    static Files &instance() {
        static Files f;
        return f;
    }
    QString source(qint64 megabytes, bool distinctPatches = false) {
        const QString path = dir_.filePath(QStringLiteral("source%1%2.log").arg(megabytes).arg(distinctPatches ? QStringLiteral("d") : QString()));
        if (!QFile::exists(path)) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(generateLog(megabytes * 1024 * 1024, distinctPatches)) < 0)
                qFatal("cannot write the generated LOG file");
        }
        return path;
    }
    QString target() const { return dir_.filePath(QStringLiteral("work.log")); }

private:
    QTemporaryDir dir_;
};

void copyFile(const QString &from, const QString &to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy the LOG file");
}

// Reads the whole file and writes it to another one: the floor for any rewrite of the file.
// With sync, the written file is also flushed to the disk, as the clean's safe replace does.
void plainReadWrite(benchmark::State &state, bool sync) {
    const QString source = Files::instance().source(state.range(0));
    const QString target = Files::instance().target();
    qint64 size = 0;
    for (auto _ : state) {
        QFile in(source);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        QFile out(target);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        out.flush();
        if (sync)
            ::fsync(out.handle());
        out.close();
        size = bytes.size();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["MB"] = double(size) / (1024 * 1024);
}

void BM_PlainReadWrite(benchmark::State &state) { plainReadWrite(state, false); }
void BM_PlainReadWriteSync(benchmark::State &state) { plainReadWrite(state, true); }

void cleanLogFile(benchmark::State &state, bool distinctPatches) {
    const QString source = Files::instance().source(state.range(0), distinctPatches);
    const QString target = Files::instance().target();
    const qint64 size = QFile(source).size();
    LoadContext load;
    for (auto _ : state) {
        state.PauseTiming();
        copyFile(source, target);
        state.ResumeTiming();
        modLOGManip::CleanLogFile(target, 25, load);
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["MB"] = double(size) / (1024 * 1024);
    state.counters["out_MB"] = double(QFile(target).size()) / (1024 * 1024);
}

void BM_CleanLogFile(benchmark::State &state) { cleanLogFile(state, false); }
// Every block with patch messages of its own: one removal per patch text.
void BM_CleanLogFileDistinctPatches(benchmark::State &state) { cleanLogFile(state, true); }

// The light clean of a capture (page headers and blank lines only), for comparison.
void BM_CleanPreExtractionFile(benchmark::State &state) {
    const QString source = Files::instance().source(state.range(0));
    const QString target = Files::instance().target();
    const qint64 size = QFile(source).size();
    for (auto _ : state) {
        state.PauseTiming();
        copyFile(source, target);
        state.ResumeTiming();
        modLOGManip::CleanPreExtractionFile(target);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// A reader's positioning on a marker at the end of the file: every line is read, upper-cased and
// compared.
void BM_GotoSection(benchmark::State &state) {
    const QString source = Files::instance().source(state.range(0));
    const qint64 size = QFile(source).size();
    for (auto _ : state) {
        vb::TextReader file(source);
        benchmark::DoNotOptimize(modTools::GotoSection(file, {QStringLiteral("REQ|END")}));
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The commenting's insert of one marker line near the start: the whole file is rewritten.
void BM_InsertLineAt(benchmark::State &state) {
    const QString source = Files::instance().source(state.range(0));
    const QString target = Files::instance().target();
    const qint64 size = QFile(source).size();
    copyFile(source, target);
    for (auto _ : state)
        modTools::InsertLineAt(target, 100, analysis::MarkerLine(analysis::SectionTag::Date));
    state.SetBytesProcessed(state.iterations() * size);
}

}  // namespace

BENCHMARK(BM_InsertLineAt)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GotoSection)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadWrite)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadWriteSync)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CleanLogFile)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CleanLogFileDistinctPatches)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CleanPreExtractionFile)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// An application object, so the clean's message-loop turns really run the loop.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
