// loaddump: runs the real load road on a LOG file without a window and prints what it loaded.
//
//   loaddump [--answers FILE] [--site LOCATION] [--trace] [--steps] [--save-ld22 PATH] LOGFILE
//
// Standard output is the load state as JSON (testsupport/LoadStateJson.h, the format the
// load-state fixtures read; after a load on the LD22 route with an "ld22screen" object holding
// what the LD22 screen shows), or, when the load failed, {"failure": {"number": n, "code": c,
// "text": "..."}} with the error's number, its number less the base of the program's range and
// its description. --trace lists every question asked and its answer on standard error; --steps
// lists every step of the load with its time, the process's resident memory after it and its
// highest resident memory during it (the first step's peak covers the load's start up to it).
//
// The file is linked (or copied) into a scratch folder first and loaded from there, so the errors
// file the load writes beside it stays out of the file's own folder; settings and work folders are
// scratch folders too. The questions of the load are answered from the answers file (see AnswerFile.h);
// a question without an answer gets a cancelling one and is listed. --save-ld22 runs the LD22
// screen's Save after an LD22 load, its save dialog answered with PATH (its other questions come
// from the answers file). Exit status: 0 when the load
// request ended (whatever it found), 2 for a usage error, 3 for a question nobody answered.
#include "loaddump/AnswerFile.h"
#include "ld22/Ld22Save.h"
#include "loaddump/LoadDump.h"
#include "platform/Paths.h"
#include "shell/ErrorReporting.h"
#include "platform/Settings.h"
#include "state/LoadState.h"
#include "support/LoadStateJson.h"
#include "support/ProcessMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <exception>

#include <unistd.h>

namespace {

int Usage(const QString &why) {
    QTextStream err(stderr);
    if (!why.isEmpty())
        err << "loaddump: " << why << "\n";
    err << "usage: loaddump [--answers FILE] [--site LOCATION] [--trace] [--steps] [--save-ld22 PATH] LOGFILE\n";
    return 2;
}

}  // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QString answersFile;
    QString site = QStringLiteral("France");
    QString logFile;
    QString ld22Path;
    bool trace = false;
    bool steps = false;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--answers" && i + 1 < args.size())
            answersFile = args[++i];
        else if (args[i] == u"--site" && i + 1 < args.size())
            site = args[++i];
        else if (args[i] == u"--save-ld22" && i + 1 < args.size())
            ld22Path = QFileInfo(args[++i]).absoluteFilePath();
        else if (args[i] == u"--trace")
            trace = true;
        else if (args[i] == u"--steps")
            steps = true;
        else if (args[i] == u"--help" || args[i] == u"-h")
            return Usage(QString());
        else if (logFile.isEmpty())
            logFile = args[i];
        else
            return Usage(QStringLiteral("one LOG file only"));
    }
    if (logFile.isEmpty())
        return Usage(QStringLiteral("no LOG file"));

    QTemporaryDir scratch;
    platform::ScopedUserFolders folders(scratch.filePath(QStringLiteral("user")));
    platform::Settings::setFolder(scratch.filePath(QStringLiteral("settings")));
    // The load reads the copy; a folder or a missing file is named as given, so the load says so.
    QString loaded = logFile;
    const QFileInfo info(logFile);
    if (info.isFile()) {
        loaded = scratch.filePath(info.fileName());
        // A second name for the same file where the system allows it (the load only reads the
        // file), so that a large file is not copied before the load is measured.
        if (::link(QFile::encodeName(info.absoluteFilePath()).constData(), QFile::encodeName(loaded).constData()) != 0)
            QFile::copy(logFile, loaded);
    }

    try {
        loaddump::AnswerFilePrompter prompter(answersFile.isEmpty() ? std::deque<loaddump::Answer>()
                                                                    : loaddump::ReadAnswers(answersFile));
        LoadState state;
        loaddump::InitSession(state, site);
        load::LoadRequest request(state);
        if (steps) {
            // Each step's peak: the highest mark is set back to the resident memory after each step.
            const auto report = [](const QString &what) {
                QTextStream(stderr) << what << ", resident " << testsupport::StatusKib("VmRSS") / 1024 << " MB (heap and stacks "
                                    << testsupport::StatusKib("RssAnon") / 1024 << ", files "
                                    << testsupport::StatusKib("RssFile") / 1024 << "), peak "
                                    << testsupport::StatusKib("VmHWM") / 1024 << " MB\n";
                testsupport::ResetPeak();
            };
            report(QStringLiteral("before the load"));
            request.setStepTimer([report](const char *step, qint64 ns) {
                report(QStringLiteral("step ") + QString::fromLatin1(step) + u' ' + QString::number(ns / 1e6, 'f', 2) +
                       QStringLiteral(" ms"));
            });
        }
        const load::RequestOutcome outcome = loaddump::LoadFile(state, request, loaded);
        const bool ld22 = outcome.result == load::RequestOutcome::Result::Ld22Loaded;
        if (ld22 && !ld22Path.isEmpty()) {
            prompter.setSaveFileAnswer(ld22Path);
            ld22::SaveLd22File(state, request.ld22Grid(), request.ld22Fields(), {});
        }

        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        if (outcome.result == load::RequestOutcome::Result::Failed) {
            const QJsonObject failure{{QStringLiteral("number"), outcome.errorNumber},
                                      {QStringLiteral("code"), static_cast<double>(shell::CodeOfNumber(outcome.errorNumber))},
                                      {QStringLiteral("text"), outcome.errorText}};
            out.write(QJsonDocument(QJsonObject{{QStringLiteral("failure"), failure}}).toJson(QJsonDocument::Indented));
        } else if (ld22) {
            QJsonObject json = QJsonDocument::fromJson(testsupport::SaveLoadStateJson(state)).object();
            json.insert(QStringLiteral("ld22screen"), loaddump::Ld22ScreenJson(state, request));
            out.write(QJsonDocument(json).toJson(QJsonDocument::Indented));
        } else {
            out.write(testsupport::SaveLoadStateJson(state));
        }
        out.close();
        QTextStream err(stderr);
        err << "loaddump: " << loaddump::ResultName(outcome.result) << "\n";
        if (trace)
            for (const QString &question : prompter.asked())
                err << "asked: " << question << "\n";
        const QStringList problems = prompter.unexpected() + prompter.unused();
        for (const QString &problem : problems)
            err << "loaddump: " << problem << "\n";
        return problems.isEmpty() ? 0 : 3;
    } catch (const std::exception &e) {
        return Usage(QString::fromLocal8Bit(e.what()));
    }
}
