// The errors file and its two writers.
#include "analysis/ErrorsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/FileKind.h"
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

namespace {

// The mode of a new errors file: the usual one of a new file (the user's umask), but never
// writable by others.
constexpr mode_t kNewFileMode = 0644;
mode_t NewErrorsFileMode() { return platform::NewFileMode() & kNewFileMode; }

[[noreturn]] void CannotWrite(const QString &errPath, const QString &why, int osError) {
    throw platform::StorageError(platform::vberr::kDeviceIoError,
                                 QStringLiteral("Can not write the errors file %1: %2").arg(errPath, why),
                                 platform::FolderOf(errPath), platform::WriteCause(osError, platform::FolderOf(errPath)));
}

// A regular file of this user's own that nobody else may write and that has no other name: the
// only file the block is appended to.
bool IsOwnPrivateFile(const struct stat &st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_nlink == 1;
}

// Puts a new file holding kept + block at the name, in one rename. What stood there (a link, a
// named pipe, another user's file, a file others may write) is replaced, never written. A name
// that cannot be replaced (another user's in a folder with the sticky bit) is told as such.
void ReplaceErrorsFile(const QString &errPath, const QByteArray &content, mode_t mode) {
    QFileDevice::Permissions wanted;
    const struct {
        mode_t bit;
        QFileDevice::Permissions permission;
    } bits[] = {{S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser},
                {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
                {S_IRGRP, QFileDevice::ReadGroup},
                {S_IROTH, QFileDevice::ReadOther}};
    for (const auto &b : bits)
        if (mode & b.bit)
            wanted |= b.permission;
    int osError = 0;
    if (platform::ReplaceFileContent(errPath, content, &osError, wanted))
        return;
    struct stat st {};
    if ((osError == EPERM || osError == EACCES || osError == platform::kForeignFileAtName) &&
        ::lstat(QFile::encodeName(errPath).constData(), &st) == 0 &&
        st.st_uid != ::geteuid()) {
        const QString why = platform::EntryKindWords(platform::EntryKindOfMode(st.st_mode)) +
                            QStringLiteral(" of another user stands at the name ") + QFileInfo(errPath).fileName() +
                            QStringLiteral(" and may not be replaced");
        throw platform::StorageError(platform::vberr::kPermissionDenied,
                                     QStringLiteral("Can not write the errors file %1: %2").arg(errPath, why),
                                     platform::StorageFault::writing(platform::FolderOf(errPath), why));
    }
    CannotWrite(errPath, osError < 0 ? platform::StorageReason(osError) : qt_error_string(osError), osError);
}

}  // namespace

void AppendToErrorsFile(const QString &errPath, const QString &header, const QStringList &lines) {
    QString block;
    if (!header.isEmpty())
        block += header + QStringLiteral("\r\n");
    for (const QString &line : lines)
        block += line + QStringLiteral("\r\n");
    const QByteArray bytes = vb::ToAnsi(block);

    // The file lies beside the LOG file, maybe in a folder other users may write (/tmp). It is
    // opened without following a link and without blocking (a named pipe there would wait for a
    // reader for ever), and the block is appended only to a file of the user's own that nobody
    // else may write; anything else at the name is replaced by a new file.
    const QByteArray native = QFile::encodeName(errPath);
    errno = 0;
    const int fd = ::open(native.constData(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          kNewFileMode);
    const int openError = errno;
    if (fd < 0) {
        // A link, a socket or another user's file: replaced. The user's own file or a folder there
        // is told.
        struct stat st {};
        if (::lstat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && !(S_ISREG(st.st_mode) && st.st_uid == ::geteuid())) {
            ReplaceErrorsFile(errPath, bytes, NewErrorsFileMode());
            return;
        }
        const bool folderMissing = !QFileInfo(errPath).absoluteDir().exists();
        throw platform::StorageError(folderMissing ? platform::vberr::kPathNotFound : platform::vberr::kPathFileAccessError,
                                     QStringLiteral("Can not open the errors file %1: %2").arg(errPath, qt_error_string(openError)),
                                     platform::FolderOf(errPath), platform::WriteCause(openError, platform::FolderOf(errPath)));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !IsOwnPrivateFile(st)) {
        // The user's own earlier blocks are kept in the new file; nothing of another user's, nor
        // of a file that has another name (a private file linked there), is.
        const bool ownErrorsFile = S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
        QByteArray kept;
        if (ownErrorsFile) {
            char buffer[65536];
            for (off_t at = 0;;) {
                errno = 0;
                const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    // The earlier blocks could not be read back: the file stays as it is.
                    const int readError = errno;
                    ::close(fd);
                    CannotWrite(errPath, qt_error_string(readError), readError);
                }
                if (n == 0)
                    break;
                kept.append(buffer, n);
                at += n;
            }
        }
        const mode_t mode = ownErrorsFile ? (st.st_mode & kNewFileMode) | S_IRUSR | S_IWUSR : NewErrorsFileMode();
        ::close(fd);
        ReplaceErrorsFile(errPath, kept + bytes, mode);
        return;
    }
    // The block goes on whole or not at all: a write that fails (a full disk) or that the disk
    // refuses later cuts the file back to what it held, and tells the system's cause.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const off_t kept = st.st_size;
    int osError = 0;
    for (qsizetype done = 0; done < bytes.size() && osError == 0;) {
        errno = 0;
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            osError = n < 0 && errno != 0 ? errno : ENOSPC;
        else
            done += n;
    }
    if (osError == 0 && ::fdatasync(fd) != 0 && errno != EINVAL)
        osError = errno;
    if (osError != 0) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, kept);
        ::close(fd);
        CannotWrite(errPath, qt_error_string(osError), osError);
    }
    if (::close(fd) != 0 && errno != EINTR) {
        const int closeError = errno;
        CannotWrite(errPath, qt_error_string(closeError), closeError);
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
