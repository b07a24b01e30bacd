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

}  // namespace testsupport
