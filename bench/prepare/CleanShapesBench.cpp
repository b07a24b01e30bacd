// The LOG clean of every shape of capture that is hard for it (loggen's CleanShape), at 1 MB and
// 4 MB, each clean measured in a process of its own, as a load pays it: the program runs itself
// once per measure, and that run cleans one file once, from a cold start (its buffers fresh from
// the system, its page faults included). Prints the median CPU time of the runs, the CPU time per
// MB, and its ratio to the normal capture's of the same size; the growth from 1 MB to 4 MB shows
// whether the cost stays linear. Each run of a shape follows a run of the normal capture of its
// size, and its ratio is to the median of those: a machine whose pace drifts while the bench runs
// (another load, its clock) moves both figures of a ratio alike.
//
// With --baseline=PROGRAM, each file is cleaned by that program too (a build of an earlier commit
// that answers "--clean FILE" the same way), in the same run, and both are printed side by side.
// With --nomessages, every "PAT" of a shape is written "PAX": the same bytes and lines without a
// patch message, so the figures are what the clean costs apart from the patch removal.
//
//   bench_cleanshapes [--rounds=N] [--timeout=SECONDS] [--sizes=1,4,16] [--shapes=normal,distinct,...]
//                     [--baseline=PROGRAM] [--nomessages]
//   bench_cleanshapes --clean FILE     (one measure: prints "cpu-seconds wall-seconds")
//   bench_cleanshapes --write SHAPE MB FILE   (the shape's bytes, for a profiler's run of --clean)
#include "loggen/CleanShapes.h"
#include "analysis/prep/LogCleaning.h"
#include "state/LoadContext.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One clean of the file, in this process.
int CleanOnce(int argc, char **argv, const char *path) {
    QCoreApplication app(argc, argv);
    LoadContext load;
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    try {
        modLOGManip::CleanLogFile(QString::fromLocal8Bit(path), 25, load);
    } catch (const std::exception &) {
        // A capture with no line left (CR bytes only) fails as it should: its cost is measured too.
    }
    const double used = CpuSeconds() - cpu;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    std::printf("%.6f %.6f\n", used, elapsed);
    return 0;
}

// Runs this program on the file in a process of its own; the CPU seconds of its clean, or nothing
// when it did not end within the time allowed.
std::optional<double> MeasureInChild(const char *self, const QString &path, double timeout) {
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    const QByteArray file = QFile::encodeName(path);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(self, self, "--clean", file.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    bool ended = false;
    while (!ended) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            ended = true;
        } else if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(out[0]);
            return std::nullopt;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    char buffer[128] = {};
    const ssize_t n = read(out[0], buffer, sizeof buffer - 1);
    close(out[0]);
    double cpu = 0, wall = 0;
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(buffer, "%lf %lf", &cpu, &wall) != 2)
        return std::nullopt;
    return cpu;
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

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--clean") == 0)
        return CleanOnce(argc, argv, argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "--write") == 0) {
        const QByteArray bytes = loggen::CleanShape(QString::fromLocal8Bit(argv[2]), qint64(std::atof(argv[3]) * 1'000'000));
        QFile f(QString::fromLocal8Bit(argv[4]));
        return !bytes.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? 0 : 2;
    }

    int rounds = 5;
    double timeout = 60;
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

    std::printf("%-12s %6s", "shape", "MB");
    if (!baseline.empty())
        std::printf(" %10s %9s %8s", "base CPU s", "ms/MB", "ratio");
    std::printf(" %10s %9s %8s  (median of %d runs, each in a fresh process)\n", "CPU s", "ms/MB", "ratio", rounds);
    const QString source = dir.filePath(QStringLiteral("shape.log"));
    const QString normalSource = dir.filePath(QStringLiteral("normal.log"));
    const QString work = dir.filePath(QStringLiteral("work.log"));
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    auto runOn = [&](const std::string &program, const QString &file) {
        QFile::remove(work);
        QFile::copy(file, work);
        return MeasureInChild(program.c_str(), work, timeout);
    };
    // The medians of the program's cleans of the shape's file and of the normal capture's run
    // before each of them (none when the shape is the normal capture); the shape's median is
    // nothing when one clean did not end.
    struct Medians {
        std::optional<double> shape;
        double normal = 0;
    };
    auto measure = [&](const std::string &program, bool yardstick) -> Medians {
        std::vector<double> cpu, normal;
        for (int r = 0; r < rounds; ++r) {
            if (yardstick)
                if (const std::optional<double> c = runOn(program, normalSource))
                    normal.push_back(*c);
            const std::optional<double> c = runOn(program, source);
            if (!c)
                return {std::nullopt, median(normal)};
            cpu.push_back(*c);
        }
        return {median(cpu), median(normal)};
    };
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    for (const std::string &sizeText : sizes) {
        const qint64 size = qint64(std::atof(sizeText.c_str()) * 1'000'000);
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
            std::printf("%-12s %6.2f", shape.c_str(), mb);
            auto print = [&](const Medians &m) {
                if (!m.shape) {
                    std::printf(" %10s %9s %8s", (">" + std::to_string(int(timeout))).c_str(), "-", "-");
                    return;
                }
                const double perMb = *m.shape * 1000 / mb;
                const double normalPerMb = yardstick ? m.normal * 1000 / normalMb : perMb;
                std::printf(" %10.4f %9.2f %8.2f", *m.shape, perMb, normalPerMb > 0 ? perMb / normalPerMb : 0.0);
            };
            if (!baseline.empty())
                print(measure(baseline, yardstick));
            print(measure(self, yardstick));
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    return 0;
}
