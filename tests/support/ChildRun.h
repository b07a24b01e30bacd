// Runs one test of the running test program again in a child process with variables added to its
// environment (a locale, a marker that tells the test it is the child), for what a process reads
// from its environment only once. Header only.
#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QString>

namespace testsupport {

// The child's standard output, or an empty text when it did not finish within 30 s.
inline QString RunTestInChild(const QString &test, const QMap<QString, QString> &environment) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    if (!child.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(child.readAllStandardOutput());
}

// The same with the child's locale (LC_ALL) and the marker TRELVANE_CHILD, which tells the test
// that it runs as the child.
inline QString RunTestInLocale(const QString &test, const QString &locale) {
    return RunTestInChild(test, {{QStringLiteral("TRELVANE_CHILD"), QStringLiteral("1")}, {QStringLiteral("LC_ALL"), locale}});
}
inline bool RunAsChild() { return qEnvironmentVariableIsSet("TRELVANE_CHILD"); }

// Two locales and the size of their paper in whole points: a US one prints on Letter, a German
// one on A4 (the C library's locale data or, where the locale is not installed, its country).
struct LocalePaperCase {
    const char *locale;
    const char *points;
};
inline constexpr LocalePaperCase kLocalePapers[] = {{"en_US.UTF-8", "612 x 792"}, {"de_DE.UTF-8", "595 x 842"}};

}  // namespace testsupport
