// The start-up steps that need no window.
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <cerrno>
#include <utility>

#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/StorageError.h"
#include "platform/Prompter.h"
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

InstanceLock::InstanceLock(const QString &path) : lock_(std::make_unique<QLockFile>(path)), path_(path) {
    // A running instance holds the lock however long it runs; only a lock whose process is gone
    // is stale.
    lock_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

InstanceLock::Result InstanceLock::acquire() {
    if (lock_->isLocked())
        return Result::Acquired;
    // The lock file is made and written within tryLock: errno right after it is the cause of a
    // failure to make or write it (a full disk, a read-only folder).
    errno = 0;
    if (lock_->tryLock(0))
        return Result::Acquired;
    osError_ = errno;
    return lock_->error() == QLockFile::LockFailedError ? Result::HeldByOther : Result::Unavailable;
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
