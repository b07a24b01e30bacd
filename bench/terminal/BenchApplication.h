// The application of a terminal benchmark that runs the real windows: the offscreen platform and
// the build tree's data folder unless the environment names others, and the program's settings
// names, so that the benchmark reads and writes what the program would; and the process's CPU time.
#pragma once

#include <QApplication>
#include <QString>

#include <sys/resource.h>

namespace bench {

inline void PrepareEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TRELVANE_HOME"))
        qputenv("TRELVANE_HOME", TRELVANE_DATA_DIR);
}

inline void NameApplication() {
    QApplication::setOrganizationName(QStringLiteral("Trelvane"));
    QApplication::setApplicationName(QStringLiteral("Trelvane"));
}

// The process's CPU time so far (user and system), in seconds.
inline double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace bench
