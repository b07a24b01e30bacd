// The LOG clean of every shape of capture that is hard for it (loggen's CleanShape), at 1, 4 and
// 16 MB, each clean measured in a process of its own, as a load pays it: the program runs itself
// once per measure, and that run cleans one file once, from a cold start (its buffers fresh from
// the system, its page faults included). Prints the median CPU time of the runs, the CPU time per
// MB and its ratio to the normal capture's of the same size, and the median peak memory of the
// process (its VmHWM, the program's own few megabytes included) and its ratio to the normal
// capture's. Each run of a shape follows a run of the normal capture of its size, and its ratios
// are to the median of those: a machine whose pace drifts while the bench runs (another load, its
// clock) moves both figures of a ratio alike.
//
// Each shape is of a kind, and the last column says whether it meets what its kind asks:
//   pbx    patch messages as a PBX prints them, one or several to a line, of both kinds, among
//          printouts, with any line ends: linear, within 2 times the normal capture's CPU per MB
//          at 4 MB and above.
//   other  texts made for the patch removal's hard cases: the same lines as the calls one by one,
//          a peak memory at most 1.25 times the normal capture's, and a load that stops within a
//          second of its cancel with the working copy untouched. A clean whose median takes more
//          than a second is run once more with a cancel at half its time; one that ends sooner
//          needs none.
// The "exact" column compares, for each shape of 32 KB (--exact=KB), RemoveAllPatches with
// RemovePatchOnce called until it finds nothing, after the byte pass (in a process of its own, so
// that a removal that never ends is a "no" after the time allowed).
//
// With --baseline=PROGRAM, each file is cleaned by that program too (a build of an earlier commit
// that answers "--clean FILE" the same way), in the same run, and both are printed side by side.
// With --nomessages, every "PAT" of a shape is written "PAX": the same bytes and lines without a
// patch message, so the figures are what the clean costs apart from the patch removal.
//
//   bench_cleanshapes [--rounds=N] [--timeout=SECONDS] [--sizes=1,4,16] [--shapes=normal,distinct,...]
//                     [--baseline=PROGRAM] [--nomessages] [--exact=KB]
//   bench_cleanshapes --clean FILE [--cancel-at=SECONDS]
//                     (one measure: prints "cpu-seconds wall-seconds peak-KB", and with a cancel
//                     "cancelled SECONDS-AFTER-IT untouched|changed" or "ended")
//   bench_cleanshapes --exact SHAPE KB   (prints "same" or "differs")
//   bench_cleanshapes --write SHAPE MB FILE   (the shape's bytes, for a profiler's run of --clean)
#include "loggen/CleanShapes.h"
#include "analysis/prep/LogCleaning.h"
#include "state/LoadContext.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The process's peak resident memory in KB (its VmHWM: this process's since its start, not the
// parent's before the exec).
long PeakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

QByteArray FileHash(const QString &path) {
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

// One clean of the file, in this process; with a cancel `cancelAt` seconds after its start, as
// the ESC button would give it: in a turn of the message loop.
int CleanOnce(int argc, char **argv, const char *path, double cancelAt) {
    QCoreApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(path);
    const QByteArray before = cancelAt > 0 ? FileHash(file) : QByteArray();
    LoadContext load;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::optional<Clock::time_point> requested;
    const auto wall = Clock::now();
    std::thread escape;
    if (cancelAt > 0)
        escape = std::thread([&] {
            std::unique_lock<std::mutex> hold(lock);
            if (ended.wait_until(hold, wall + std::chrono::duration<double>(cancelAt), [&] { return done; }))
                return;
            requested = Clock::now();
            QMetaObject::invokeMethod(&app, [&load] { load.requestCancel(); }, Qt::QueuedConnection);
        });
    const double cpu = CpuSeconds();
    try {
        modLOGManip::CleanLogFile(file, 25, load);
    } catch (const std::exception &) {
        // A capture with no line left (CR bytes only) fails as it should: its cost is measured
        // too. A cancel ends here as well.
    }
    const double used = CpuSeconds() - cpu;
    const double elapsed = SecondsSince(wall);
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    ended.notify_all();
    if (escape.joinable())
        escape.join();
    std::printf("%.6f %.6f %ld", used, elapsed, PeakKb());
    if (cancelAt > 0) {
        if (requested && load.cancelRequested())
            std::printf(" cancelled %.3f %s", SecondsSince(*requested), FileHash(file) == before ? "untouched" : "changed");
        else
            std::printf(" ended");
    }
    std::printf("\n");
    return 0;
}

// The patch removal of the shape's first `kb` KB after the byte pass, against the calls one by one.
int ExactOnce(const char *shape, double kb) {
    const QByteArray raw = loggen::CleanShape(QString::fromLocal8Bit(shape), qint64(kb * 1000));
    auto cleaned = [&raw] {
        logclean::BytePass pass(raw.size());
        pass.feed(raw);
        return pass.finish();
    };
    logclean::Lines once = cleaned(), all = cleaned();
    while (logclean::RemovePatchOnce(once)) {
    }
    logclean::RemoveAllPatches(all);
    std::printf("%s\n", once.join() == all.join() ? "same" : "differs");
    return 0;
}

// Runs the program with the arguments in a process of its own; its output, or nothing when it
// did not end within the time allowed or failed (said on stderr).
std::optional<std::string> RunChild(const std::string &program, const std::vector<std::string> &args, double timeout) {
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    const auto start = Clock::now();
    std::string text;
    int status = 0;
    for (bool ended = false; !ended;) {
        char buffer[256];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            ended = true;
        } else if (SecondsSince(start) > timeout) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(out[0]);
            return std::nullopt;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(out[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // Not a clean that took too long: the table's figure for it is no measure.
        std::fprintf(stderr, "bench_cleanshapes: %s %s failed (%s %d)\n", program.c_str(), args.empty() ? "" : args.front().c_str(),
                     WIFEXITED(status) ? "exit status" : "signal", WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        return std::nullopt;
    }
    return text;
}

// What a "--clean" run printed.
struct Measure {
    double cpu = 0;
    double wall = 0;
    std::optional<double> peakMb;  // an older program prints none
    std::string cancel;            // "cancelled", "ended" or empty
    double cancelSeconds = 0;
    bool untouched = false;
};

std::optional<Measure> MeasureClean(const std::string &program, const QString &path, double timeout, double cancelAt = 0) {
    std::vector<std::string> args = {"--clean", QFile::encodeName(path).toStdString()};
    if (cancelAt > 0)
        args.push_back("--cancel-at=" + std::to_string(cancelAt));
    const std::optional<std::string> out = RunChild(program, args, timeout);
    if (!out)
        return std::nullopt;
    std::istringstream in(*out);
    Measure m;
    if (!(in >> m.cpu >> m.wall))
        return std::nullopt;
    long kb = 0;
    if (in >> kb)
        m.peakMb = double(kb) / 1024;
    std::string untouched;
    if (in >> m.cancel && m.cancel == "cancelled")
        in >> m.cancelSeconds >> untouched;
    m.untouched = untouched == "untouched";
    return m;
}

std::vector<std::string> Split(const char *list) {
    std::vector<std::string> out;
    std::string item;
    for (const char *p = list;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!item.empty())
                out.push_back(item);
            item.clear();
            if (*p == '\0')
                break;
        } else {
            item += *p;
        }
    }
    return out;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--clean") == 0) {
        double cancelAt = 0;
        if (argc == 4 && std::strncmp(argv[3], "--cancel-at=", 12) == 0)
            cancelAt = std::atof(argv[3] + 12);
        return CleanOnce(argc, argv, argv[2], cancelAt);
    }
    if (argc == 4 && std::strcmp(argv[1], "--exact") == 0)
        return ExactOnce(argv[2], std::atof(argv[3]));
    if (argc == 5 && std::strcmp(argv[1], "--write") == 0) {
        const QByteArray bytes = loggen::CleanShape(QString::fromLocal8Bit(argv[2]), qint64(std::atof(argv[3]) * 1'000'000));
        QFile f(QString::fromLocal8Bit(argv[4]));
        return !bytes.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? 0 : 2;
    }

    int rounds = 5;
    double timeout = 60;
    double exactKb = 32;
    std::vector<std::string> sizes = {"1", "4", "16"};
    std::vector<std::string> shapes;
    std::string baseline;
    bool noMessages = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--timeout=", 10) == 0)
            timeout = std::atof(argv[i] + 10);
        else if (std::strncmp(argv[i], "--sizes=", 8) == 0)
            sizes = Split(argv[i] + 8);
        else if (std::strncmp(argv[i], "--shapes=", 9) == 0)
            shapes = Split(argv[i] + 9);
        else if (std::strncmp(argv[i], "--baseline=", 11) == 0)
            baseline = argv[i] + 11;
        else if (std::strcmp(argv[i], "--nomessages") == 0)
            noMessages = true;
        else if (std::strncmp(argv[i], "--exact=", 8) == 0)
            exactKb = std::atof(argv[i] + 8);
        else {
            std::fprintf(stderr, "bench_cleanshapes: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    if (shapes.empty())
        for (const QString &s : loggen::CleanShapeNames())
            shapes.push_back(s.toStdString());
    if (shapes.front() != "normal")
        shapes.insert(shapes.begin(), "normal");  // the yardstick
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    QTemporaryDir dir;

    std::printf("%-13s %-5s %6s", "shape", "kind", "MB");
    if (!baseline.empty())
        std::printf(" | %10s %8s %8s %6s", "base CPU s", "ratio", "peak MB", "ratio");
    std::printf(" | %10s %9s %8s %8s %6s %-18s %-6s %s\n", "CPU s", "ms/MB", "ratio", "peak MB", "ratio", "cancel", "exact", "verdict");
    std::printf("(medians of %d runs, each in a fresh process; ratios to the normal capture's runs beside them)\n", rounds);
    const QString source = dir.filePath(QStringLiteral("shape.log"));
    const QString normalSource = dir.filePath(QStringLiteral("normal.log"));
    const QString work = dir.filePath(QStringLiteral("work.log"));
    auto runOn = [&](const std::string &program, const QString &file, double cancelAt = 0) {
        QFile::remove(work);
        QFile::copy(file, work);
        return MeasureClean(program, work, timeout, cancelAt);
    };
    // The medians of the program's cleans of the shape's file and of the normal capture's run
    // before each of them (none when the shape is the normal capture); the shape's figures are
    // nothing when one clean did not end.
    struct Medians {
        std::optional<double> cpu, wall, peak;
        double normalCpu = 0;
        std::optional<double> normalPeak;
    };
    auto measure = [&](const std::string &program, bool yardstick) -> Medians {
        std::vector<double> cpu, wall, peak, normalCpu, normalPeak;
        auto medians = [&](bool ended) {
            Medians m;
            if (ended) {
                m.cpu = Median(cpu);
                m.wall = Median(wall);
                if (!peak.empty())
                    m.peak = Median(peak);
            }
            m.normalCpu = Median(normalCpu);
            if (!normalPeak.empty())
                m.normalPeak = Median(normalPeak);
            return m;
        };
        for (int r = 0; r < rounds; ++r) {
            if (yardstick)
                if (const std::optional<Measure> n = runOn(program, normalSource)) {
                    normalCpu.push_back(n->cpu);
                    if (n->peakMb)
                        normalPeak.push_back(*n->peakMb);
                }
            const std::optional<Measure> c = runOn(program, source);
            if (!c)
                return medians(false);
            cpu.push_back(c->cpu);
            wall.push_back(c->wall);
            if (c->peakMb)
                peak.push_back(*c->peakMb);
        }
        return medians(true);
    };
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    std::vector<std::pair<std::string, std::string>> exactness;  // found once per shape
    auto exact = [&](const std::string &shape) -> std::string {
        if (exactKb <= 0)
            return "-";
        for (const auto &[name, answer] : exactness)
            if (name == shape)
                return answer;
        const std::optional<std::string> out = RunChild(self, {"--exact", shape, std::to_string(exactKb)}, timeout);
        const std::string answer = !out ? "no end" : out->rfind("same", 0) == 0 ? "yes" : "NO";
        exactness.emplace_back(shape, answer);
        return answer;
    };
    for (const std::string &sizeText : sizes) {
        const double sizeMb = std::atof(sizeText.c_str());
        const qint64 size = qint64(sizeMb * 1'000'000);
        QByteArray normalBytes = loggen::CleanShape(QStringLiteral("normal"), size);
        if (noMessages)
            normalBytes.replace("PAT", "PAX");
        if (!write(normalSource, normalBytes))
            return 2;
        const double normalMb = double(normalBytes.size()) / 1e6;
        for (const std::string &shape : shapes) {
            QByteArray bytes = loggen::CleanShape(QString::fromStdString(shape), size);
            if (noMessages)
                bytes.replace("PAT", "PAX");
            if (bytes.isEmpty()) {
                std::fprintf(stderr, "bench_cleanshapes: unknown shape %s\n", shape.c_str());
                return 2;
            }
            if (!write(source, bytes))
                return 2;
            const double mb = double(bytes.size()) / 1e6;
            const bool yardstick = shape != "normal";
            const bool pbx = loggen::KindOfCleanShape(QString::fromStdString(shape)) == loggen::CleanShapeKind::Pbx;
            std::printf("%-13s %-5s %6.2f", shape.c_str(), !yardstick ? "-" : pbx ? "pbx" : "other", mb);
            // The shape's CPU and memory ratios to the normal capture's.
            struct Ratios {
                std::optional<double> cpu, peak;
            };
            auto print = [&](const Medians &m, bool full) {
                Ratios r;
                if (!m.cpu) {
                    std::printf(" | %10s %9s %8s %8s %6s", (">" + std::to_string(int(timeout))).c_str(), "-", "-", "-", "-");
                    return r;
                }
                const double perMb = *m.cpu * 1000 / mb;
                const double normalPerMb = yardstick ? m.normalCpu * 1000 / normalMb : perMb;
                r.cpu = normalPerMb > 0 ? perMb / normalPerMb : 0.0;
                const std::optional<double> normalPeak = yardstick ? m.normalPeak : m.peak;
                if (m.peak && normalPeak && *normalPeak > 0)
                    r.peak = *m.peak / *normalPeak;
                if (full)
                    std::printf(" | %10.4f %9.2f %8.2f", *m.cpu, perMb, *r.cpu);
                else
                    std::printf(" | %10.4f %8.2f", *m.cpu, *r.cpu);
                if (m.peak)
                    std::printf(" %8.1f", *m.peak);
                else
                    std::printf(" %8s", "-");
                if (r.peak)
                    std::printf(" %6.2f", *r.peak);
                else
                    std::printf(" %6s", "-");
                return r;
            };
            if (!baseline.empty())
                print(measure(baseline, yardstick), false);
            const Medians m = measure(self, yardstick);
            const Ratios r = print(m, true);

            // A clean that takes more than a second is cancelled at half its time (at the time
            // allowed when it did not end): it must stop within a second, the file untouched.
            std::string cancel = "-";
            bool cancelOk = true;
            if (yardstick && (!m.wall || *m.wall > 1.0)) {
                const double at = m.wall ? *m.wall / 2 : std::min(timeout / 2, 5.0);
                const std::optional<Measure> c = runOn(self, source, at);
                char text[64];
                if (!c) {
                    std::snprintf(text, sizeof text, "no stop in %.0f s", timeout);
                    cancelOk = false;
                } else if (c->cancel == "cancelled") {
                    std::snprintf(text, sizeof text, "%.2f s%s", c->cancelSeconds, c->untouched ? "" : " CHANGED");
                    cancelOk = c->cancelSeconds <= 1.0 && c->untouched;
                } else {
                    std::snprintf(text, sizeof text, "ended first");
                }
                cancel = text;
            }
            const std::string isExact = yardstick ? exact(shape) : "-";
            std::string verdict;
            auto fault = [&verdict](const char *what) { verdict += (verdict.empty() ? "" : ",") + std::string(what); };
            if (isExact != "yes" && isExact != "-")
                fault("NOT EXACT");
            if (pbx && sizeMb >= 4 && !(r.cpu && *r.cpu <= 2.0))
                fault("SLOW");
            if (!pbx && !r.cpu)
                fault("NO END");
            if (!pbx && r.cpu && !(r.peak && *r.peak <= 1.25))
                fault("MEMORY");
            if (!pbx && !cancelOk)
                fault("CANCEL");
            if (!yardstick)
                verdict = "yardstick";
            else if (verdict.empty())
                verdict = pbx && sizeMb < 4 ? "-" : "ok";
            std::printf(" %-18s %-6s %s\n", cancel.c_str(), isExact.c_str(), verdict.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
