// The LOG clean of every shape of capture that is hard for it (loggen's CleanShape), at 1 MB and
// 4 MB, each clean measured in a process of its own, as a load pays it: the program runs itself
// once per measure, and that run cleans one file once, from a cold start (its buffers fresh from
// the system, its page faults included). Prints the median CPU time of the runs, the CPU time per
// MB, and its ratio to the normal capture's of the same size; the growth from 1 MB to 4 MB shows
// whether the cost stays linear.
//
//   bench_cleanshapes [--rounds=N] [--timeout=SECONDS] [--sizes=1,4] [--shapes=normal,distinct,...]
//   bench_cleanshapes --clean FILE     (one measure: prints "cpu-seconds wall-seconds")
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

    int rounds = 5;
    double timeout = 60;
    std::vector<std::string> sizes = {"1", "4"};
    std::vector<std::string> shapes;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--timeout=", 10) == 0)
            timeout = std::atof(argv[i] + 10);
        else if (std::strncmp(argv[i], "--sizes=", 8) == 0)
            sizes = Split(argv[i] + 8);
        else if (std::strncmp(argv[i], "--shapes=", 9) == 0)
            shapes = Split(argv[i] + 9);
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

    std::printf("%-10s %6s %10s %9s %8s  (median of %d runs, each in a fresh process)\n", "shape", "MB", "CPU s",
                "ms/MB", "ratio", rounds);
    for (const std::string &sizeText : sizes) {
        const qint64 size = qint64(std::atof(sizeText.c_str()) * 1'000'000);
        double normalPerMb = 0;
        for (const std::string &shape : shapes) {
            const QByteArray bytes = loggen::CleanShape(QString::fromStdString(shape), size);
            if (bytes.isEmpty()) {
                std::fprintf(stderr, "bench_cleanshapes: unknown shape %s\n", shape.c_str());
                return 2;
            }
            const QString source = dir.filePath(QStringLiteral("shape.log"));
            const QString work = dir.filePath(QStringLiteral("work.log"));
            {
                QFile f(source);
                if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                    return 2;
            }
            std::vector<double> cpu;
            bool timedOut = false;
            for (int r = 0; r < rounds && !timedOut; ++r) {
                QFile::remove(work);
                QFile::copy(source, work);
                const std::optional<double> c = MeasureInChild(self.c_str(), work, timeout);
                if (!c)
                    timedOut = true;
                else
                    cpu.push_back(*c);
            }
            const double mb = double(bytes.size()) / 1e6;
            if (timedOut) {
                std::printf("%-10s %6.2f %10s %9s %8s\n", shape.c_str(), mb, (">" + std::to_string(int(timeout))).c_str(),
                            "-", "-");
                std::fflush(stdout);
                continue;
            }
            std::sort(cpu.begin(), cpu.end());
            const double median = cpu[cpu.size() / 2];
            const double perMb = median * 1000 / mb;
            if (shape == "normal")
                normalPerMb = perMb;
            std::printf("%-10s %6.2f %10.4f %9.2f %8.2f\n", shape.c_str(), mb, median, perMb,
                        normalPerMb > 0 ? perMb / normalPerMb : 0.0);
            std::fflush(stdout);
        }
    }
    return 0;
}
