// The errors file and its two writers.
#include "analysis/ErrorsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/ReplacingFile.h"
#include "platform/StorageError.h"
#include "platform/vb/CodePage.h"
#include "state/LoadState.h"

namespace analysis {
namespace {

// The first separator character of a locale format ("dd.MM.yy" -> '.'), or the fallback.
QChar SeparatorOf(const QString &format, QChar fallback) {
    bool inQuote = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && !c.isLetterOrNumber())
            return c;
    }
    return fallback;
}

QString TwoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

}  // namespace

QString ErrorsFilePath(const QString &logPath) {
    // Only the file-name part is searched for the extension's dot, so a LOG file without an
    // extension in a folder whose name has a dot gets its own errors file, not one a level up.
    const qsizetype slash = logPath.lastIndexOf(u'/');
    const qsizetype nameStart = slash + 1;
    if (nameStart >= logPath.size())
        return {};
    const qsizetype dot = logPath.lastIndexOf(u'.');
    const qsizetype end = dot >= nameStart ? dot : logPath.size();
    return logPath.left(end) + QStringLiteral(".err");
}

QChar RegionalDateSeparator() {
    return SeparatorOf(QLocale::system().dateFormat(QLocale::ShortFormat), u'/');
}

QChar RegionalTimeSeparator() {
    return SeparatorOf(QLocale::system().timeFormat(QLocale::ShortFormat), u':');
}

QString ErrorsFileHeader(const QDateTime &when, QStringView operation) {
    return ErrorsFileHeader(when, operation, RegionalDateSeparator(), RegionalTimeSeparator());
}

QString ErrorsFileHeader(const QDateTime &when, QStringView operation, QChar dateSeparator, QChar timeSeparator) {
    const QDate d = when.date();
    const QTime t = when.time();
    QString line = TwoDigits(d.day()) + dateSeparator + TwoDigits(d.month()) + dateSeparator +
                   QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0')) + u' ' + TwoDigits(t.hour()) +
                   timeSeparator + TwoDigits(t.minute());
    line += u'\t';
    line += QStringLiteral("*** ");
    line += operation;
    line += QStringLiteral(" ***");
    return line;
}

void KeepErrorsFilePath(LoadState &state, const QString &logPath) {
    // The first writer of a load names the file; every later call of the load writes there.
    if (!state.errors.gsErrFileName.isEmpty())
        return;
    const QString derived = ErrorsFilePath(logPath);
    if (derived.isEmpty())
        throw platform::VbError(platform::vberr::kBadFileNameOrNumber,
                                QStringLiteral("No errors file can be named after the LOG file path \"%1\"").arg(logPath));
    state.errors.gsErrFileName = derived;
}

void AppendToErrorsFile(const QString &errPath, const QString &header, const QStringList &lines) {
    QString block;
    if (!header.isEmpty())
        block += header + QStringLiteral("\r\n");
    for (const QString &line : lines)
        block += line + QStringLiteral("\r\n");
    const QByteArray bytes = vb::ToAnsi(block);

    // Appended at the name, never through a symbolic link there: the file lies beside the LOG file,
    // in a folder other users may write. A link at the name is replaced by a new file with the block.
    errno = 0;
    const int fd = ::open(QFile::encodeName(errPath).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    const int openError = errno;
    // ELOOP, or EACCES where the link is another user's in a folder with the sticky bit.
    if (fd < 0 && QFileInfo(errPath).isSymLink()) {
        int osError = 0;
        if (platform::ReplaceFileContent(errPath, bytes, &osError))
            return;
        throw platform::StorageError(platform::vberr::kDeviceIoError,
                                     QStringLiteral("Can not write the errors file %1: %2").arg(errPath, qt_error_string(osError)),
                                     platform::FolderOf(errPath), platform::WriteCause(osError, platform::FolderOf(errPath)));
    }
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        const bool folderMissing = !QFileInfo(errPath).absoluteDir().exists();
        throw platform::StorageError(folderMissing ? platform::vberr::kPathNotFound : platform::vberr::kPathFileAccessError,
                                     QStringLiteral("Can not open the errors file %1: %2").arg(errPath, qt_error_string(openError)),
                                     platform::FolderOf(errPath), platform::WriteCause(openError, platform::FolderOf(errPath)));
    }
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int osError = errno;
        throw platform::StorageError(platform::vberr::kDeviceIoError,
                                     QStringLiteral("Can not write the errors file %1: %2").arg(errPath, file.errorString()),
                                     platform::FolderOf(errPath), platform::WriteCause(osError, platform::FolderOf(errPath)));
    }
}

}  // namespace analysis

namespace modTools {

QString ErrorsSummaryText(const QStringList &texts, bool critical, const QString &version) {
    QString text;
    for (const QString &line : texts)
        text += QStringLiteral("- ") + line + u'\r';
    if (critical)
        return text + u'\r' + QStringLiteral("A critical Error has been detected") + u'\r' + QStringLiteral("Trelvane ") +
               version + QStringLiteral(" can not load the .log File") + u'\r' + QStringLiteral("Please, refer to the Errors file") +
               u'\r';
    return text + u'\r' + QStringLiteral("Errors have been detected during LOG file validation") + u'\r' +
           QStringLiteral("Do you want to proceed");
}

int16_t ErrorsSummary(LoadState &state, const QString &logPath, bool &warningFlag, bool &criticalFlag,
                      QStringList &texts) {
    if (texts.isEmpty()) {
        warningFlag = false;
        criticalFlag = false;
        return analysis::kErrorsProceed;
    }
    try {
        analysis::KeepErrorsFilePath(state, logPath);
        const QString header = (!warningFlag && !criticalFlag)
                                   ? analysis::ErrorsFileHeader(QDateTime::currentDateTime(), state.control.gsOperationDescription)
                                   : QString();
        analysis::AppendToErrorsFile(state.errors.gsErrFileName, header, texts);

        // The first "ERROR" ends the scan; a "WARNING" before it sets the warning flag.
        for (const QString &text : texts) {
            const QString upper = vb::UCase(text);
            if (upper.contains(u"ERROR")) {
                criticalFlag = true;
                break;
            }
            if (upper.contains(u"WARNING"))
                warningFlag = true;
        }

        const QString title = state.env.gsAppTitle + QStringLiteral(" - Errors Summary");
        int16_t result;
        if (criticalFlag) {
            platform::MessageRequest box;
            box.text = ErrorsSummaryText(texts, true, state.env.gsVersion);
            box.title = title;
            box.buttons = platform::Buttons::OK;
            box.icon = platform::Icon::Critical;
            // The topic lives in the program's own help (no file named): the box offers it through Help.
            platform::Prompter::instance().messageWithHelp(box, platform::HelpTopic{QString(), analysis::kErrorsSummaryHelpContext});
            result = analysis::kErrorsCritical;
        } else {
            platform::MessageRequest box;
            box.text = ErrorsSummaryText(texts, false, state.env.gsVersion);
            box.title = title;
            box.buttons = platform::Buttons::YesNo;
            box.icon = platform::Icon::Question;
            box.defaultButton = 2;
            const platform::Answer answer = platform::Prompter::instance().message(box);
            result = answer == platform::Answer::Yes ? analysis::kErrorsProceed : analysis::kErrorsStop;
        }
        texts.clear();
        return result;
    } catch (...) {
        platform::RaiseAs(platform::comperr::kErrorsSummary);
    }
}

}  // namespace modTools

namespace ModNonFBP {

void WriteErrorsFile(LoadState &state, const QString &logPath, const QStringList &texts) {
    if (texts.isEmpty())
        return;
    try {
        auto warnOnce = [&](QStringView marker, const QString &firstLine) {
            for (const QString &text : texts) {
                if (text.contains(marker)) {
                    platform::Prompter::instance().message(
                        firstLine + u'\r' + QStringLiteral("Please, check the Errors file for details"),
                        platform::Buttons::OK, platform::Icon::Exclamation, state.env.gsAppTitle);
                    return;
                }
            }
        };
        warnOnce(u"Feature not recognized ", QStringLiteral("Some software features were not recognized -"));
        warnOnce(u"ISM Limits", QStringLiteral("ISM information is missing -"));

        analysis::KeepErrorsFilePath(state, logPath);
        analysis::AppendToErrorsFile(state.errors.gsErrFileName,
                                  analysis::ErrorsFileHeader(QDateTime::currentDateTime(), state.control.gsOperationDescription),
                                  texts);
    } catch (...) {
        platform::RaiseAs(platform::comperr::kWriteErrorsFile);
    }
}

}  // namespace ModNonFBP
