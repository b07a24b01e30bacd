// The start-up steps that need no window.
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/FileKind.h"
#include "platform/StorageError.h"
#include "platform/Prompter.h"
#include "platform/ReplacingFile.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "shell/CommandLine.h"
#include "state/LoadState.h"
#include "shell/ShellFolders.h"
#include "analysis/RegionRules.h"
#include "shell/SystemDefaults.h"
#include "shell/User.h"
#include "platform/Version.h"

namespace shell {

// --- Ending the program ---

namespace {

struct Ending {
    bool ending = false;
    int code = 0;
    std::function<void(int)> handler;
};

Ending &TheEnding() {
    static Ending ending;
    return ending;
}

// Ends every running event loop of the application with the code; main() then returns.
void QuitEventLoops(int code) {
    if (QCoreApplication::instance())
        QCoreApplication::exit(code);
}

}  // namespace

void EndProgram(int exitCode) {
    Ending &e = TheEnding();
    e.ending = true;
    e.code = exitCode;
    if (e.handler)
        e.handler(exitCode);
    else
        QuitEventLoops(exitCode);
}

bool ProgramEnding() { return TheEnding().ending; }
int ProgramExitCode() { return TheEnding().code; }

ScopedProgramEndHandler::ScopedProgramEndHandler(std::function<void(int)> handler)
    : previous_(std::exchange(TheEnding().handler, std::move(handler))) {
    TheEnding().ending = false;
    TheEnding().code = 0;
}

ScopedProgramEndHandler::~ScopedProgramEndHandler() {
    TheEnding().handler = std::move(previous_);
    TheEnding().ending = false;
    TheEnding().code = 0;
}

// --- Environment ---

QString VersionText() { return QStringLiteral("%1.%2").arg(platform::kVersionMajor).arg(platform::kVersionMinor); }

void InitEnvironment(LoadState &state) {
    state.env.goUser = std::make_shared<clsUser>();
    state.env.gsVersion = VersionText();
    state.env.gsAppTitle = platform::AppName() + u' ' + state.env.gsVersion;
    state.env.gbDatabaseOpen = false;

    const QString tlFiles = modTools::GetSpecialFolder(modTools::kProgramFiles) + QStringLiteral("/TLFiles/");
    state.env.gsMainDbPath = tlFiles + QStringLiteral("TLMain61.mdb");
    // The release table editor changes a per-user copy of the release database; once that copy
    // exists the program reads it in place of the delivered file.
    const QString releaseCopy = platform::Paths::dataFolder() + QStringLiteral("/TlRelease.mdb");
    state.env.gsReleaseDbPath = QFile::exists(releaseCopy) ? releaseCopy : tlFiles + QStringLiteral("TlRelease.mdb");
    state.env.gsEngCodeDbPath = tlFiles + QStringLiteral("TLKXEngCode.mdb");
    state.env.gsScriptsDbPath = tlFiles + QStringLiteral("TLScripts61.mdb");
    // The address-book files change at run time, so they live in the per-user data folder; the
    // initial copy is only ever read, from the install data folder.
    state.env.gsBookmarkFile = platform::Paths::userDataFile(QStringLiteral("TLBookmark61.CFG"));
    state.env.gsBookmarkFile60 = platform::Paths::userDataFile(QStringLiteral("TLBookmark.CFG"));
    state.env.gsBookmarkIniFile = tlFiles + QStringLiteral("TLBookmarkIni.CFG");
}

QString DateBoxText(const QDate &date) { return date.toString(QStringLiteral("dd' - 'MM' - 'yyyy")); }

// --- Single instance ---

InstanceLock::InstanceLock(const QString &path) : path_(path) {}

InstanceLock::~InstanceLock() {
    if (fd_ < 0)
        return;
    // The name goes while the lock is held, and only while it is still this file.
    if (platform::NameHoldsFile(path_, fd_))
        ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
}

namespace {

// Writes the whole of bytes at the start of the file on fd; 0, or the system's error number.
int WriteWhole(int fd, const QByteArray &bytes) {
    if (::ftruncate(fd, 0) != 0)
        return errno;
    for (qsizetype done = 0; done < bytes.size();) {
        errno = 0;
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 && errno != 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

}  // namespace

InstanceLock::Result InstanceLock::acquire() {
    if (fd_ >= 0)
        return Result::Acquired;
    osError_ = 0;
    reason_.clear();
    const QByteArray name = QFile::encodeName(path_);
    // The lock is the system's lock on the open file, which goes with the process that holds it:
    // a file whose holder has ended is taken over. Nothing is ever read from the file. It is
    // opened without following a link and without waiting (a named pipe at the name would wait
    // for a writer for ever), and only a regular file of this user's own serves.
    for (int attempt = 0; attempt < 10; ++attempt) {
        errno = 0;
        bool made = true;
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT)
                continue;  // the holder removed it meanwhile
        }
        if (fd < 0) {
            osError_ = errno;
            const platform::EntryKind kind = platform::EntryKindOfName(path_);
            if (osError_ == ELOOP || (kind != platform::EntryKind::File && kind != platform::EntryKind::Missing))
                reason_ = platform::EntryKindWords(kind) + QStringLiteral(" stands at that name");
            return Result::Unavailable;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            const bool foreign = S_ISREG(st.st_mode);
            reason_ = foreign ? QStringLiteral("a file of another user stands at that name")
                              : platform::EntryKindWords(platform::EntryKindOfMode(st.st_mode)) + QStringLiteral(" stands at that name");
            ::close(fd);
            return Result::Unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::HeldByOther;
            osError_ = error;
            return Result::Unavailable;
        }
        // A holder that ended removes its name: the lock then holds a file without one.
        if (!platform::NameHoldsFile(path_, fd)) {
            ::close(fd);
            continue;
        }
        // The process's number, for whoever looks at the file.
        const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) + "\ntrelvane\n";
        if (const int error = WriteWhole(fd, content); error != 0) {
            osError_ = error;
            if (made && platform::NameHoldsFile(path_, fd))
                ::unlink(name.constData());
            ::close(fd);
            return Result::Unavailable;
        }
        fd_ = fd;
        return Result::Acquired;
    }
    osError_ = EAGAIN;
    return Result::Unavailable;
}

QString InstanceLock::reason() const {
    return reason_.isEmpty() ? platform::StorageReason(platform::WriteCause(osError_, platform::FolderOf(path_))) : reason_;
}

QString InstanceLock::DefaultPath() { return platform::Paths::dataFolder() + QStringLiteral("/trelvane.lock"); }

// --- Splash and About ---

QString SignonVersionText(const LoadState &state) {
    return QStringLiteral("Trelvane Ver.") + state.env.gsVersion + u'.' + QString::number(platform::kVersionRevision);
}

QString SignonPatchText() {
    const QString key = settingskeys::install::kPatchPrefix + QStringLiteral("%1%2%3").arg(platform::kVersionMajor).arg(platform::kVersionMinor).arg(platform::kVersionRevision);
    return platform::Settings::get(defaults::kInstall, key, QString());
}

// --- Region-dependent state ---

bool RegionOffersLd22Printout(QStringView region) { return region == analysis::kRegionUkBt || region == analysis::kRegionEurope; }

QString SiteIdCaption(QStringView region) {
    return region == analysis::kRegionCala || region == analysis::kRegionNa ? QStringLiteral("Serial No.") : QStringLiteral("Site ID.");
}

// --- The start-up loops ---

bool NeedsSiteLocation(const LoadState &state) {
    return state.region.gsDfltSiteLocation.isEmpty() || state.region.gsDfltRegion.isEmpty();
}

bool NeedsUserDetails(const LoadState &state) {
    const QString email = state.env.goUser ? state.env.goUser->sEmailAddress : QString();
    return email.isEmpty() || email == defaults::PlaceholderEmailAddress();
}

QString UserDetailsReminder(const LoadState &state) {
    QString text = QStringLiteral("Please, click <Change...> to complete \ryour personal details first");
    const QStringList fields = state.env.goUser ? PlaceholderDetails(*state.env.goUser) : QStringList{};
    if (!fields.isEmpty())
        text += QStringLiteral("\r\rStill to change: ") + fields.join(QStringLiteral(", "));
    return text;
}

namespace {

// One of the two loops: while the need lasts, the reminder and System Defaults; a way out when
// nothing can be chosen or the user closes the window without completing what is missing.
StartupOutcome RunLoop(LoadState &state, const std::function<bool(const LoadState &)> &needs,
                       const std::function<QString(const LoadState &)> &reminder, const QString &exitQuestion,
                       const std::function<DefaultsOutcome()> &showDefaults) {
    auto &prompter = platform::Prompter::instance();
    while (needs(state)) {
        platform::TurnMessageLoop();
        prompter.message(reminder(state), platform::Buttons::OK, platform::Icon::None, state.env.gsAppTitle);
        const DefaultsOutcome outcome = showDefaults();
        if (ProgramEnding())
            return StartupOutcome::Exit;
        if (outcome == DefaultsOutcome::NoSites) {
            prompter.message(QStringLiteral("No Site Location can be selected: the list of sites of the reference "
                                            "database is empty.\rTrelvane will now exit"),
                             platform::Buttons::OK, platform::Icon::Critical, state.env.gsAppTitle);
            return StartupOutcome::Exit;
        }
        if (outcome == DefaultsOutcome::Closed && needs(state) &&
            prompter.askYesNo(exitQuestion, state.env.gsAppTitle, platform::Icon::Question, 2))
            return StartupOutcome::Exit;
    }
    return StartupOutcome::Continue;
}

}  // namespace

StartupOutcome RunSiteLoop(LoadState &state, const std::function<DefaultsOutcome()> &showDefaults) {
    return RunLoop(state, NeedsSiteLocation,
                   [](const LoadState &) { return QStringLiteral("Please, select your Site Location First"); },
                   QStringLiteral("No Site Location is selected yet.\rDo you want to exit Trelvane?"), showDefaults);
}

StartupOutcome RunUserDetailsLoop(LoadState &state, const std::function<DefaultsOutcome()> &showDefaults) {
    return RunLoop(state, NeedsUserDetails, UserDetailsReminder,
                   QStringLiteral("Your personal details are not complete yet.\rDo you want to exit Trelvane?"),
                   showDefaults);
}

// --- Command line ---

void ReadCommandLine(LoadState &state, const QStringList &arguments) {
    QStringList words = modTools::SplitCommandLine(modTools::CommandLineText(arguments));
    if (modTools::ValidateCommandLine(state, words))
        modTools::ApplyCommandLine(state, words);
}

}  // namespace shell
