// The application of a terminal benchmark that runs the real windows: the offscreen platform and
// the build tree's data folder unless the environment names others, and the program's settings
// names, so that the benchmark reads and writes what the program would.
#pragma once

#include <QApplication>
#include <QString>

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

}  // namespace bench
