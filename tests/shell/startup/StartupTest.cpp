// The start-up steps without a window: the environment of the load state, the instance lock on
// real lock files, the splash texts, the region-dependent state, and the two start-up loops with
// the way out that they offer.
#include "shell/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <functional>

#include <optional>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "state/LoadState.h"
#include "shell/SystemDefaults.h"
#include "shell/User.h"
#include "shell/InstanceDoor.h"
#include "support/EndsInTime.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"
#include "support/OrdinaryUser.h"
#include "support/ScriptedPrompter.h"

using platform::Answer;
using shell::DefaultsOutcome;
using shell::StartupOutcome;

namespace {

// Checks the steps a start goes through before there is a main window: filling the environment of
// a LoadState, taking the instance lock, and asking for a site and personal details until both are
// stored. StartupTest sends the settings and user folders into a scratch directory, so its tests
// work on files of their own. StartupLoopTest runs the two loops against a list of window results
// and a scripted prompter, which between them play the user. The full-disk test stands outside
// both fixtures, because its body is run by two processes under different users.
class StartupTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
    // without a scratch directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Has to stay ahead of the two members below: their initialisers call dir.filePath(), and
    // members are built in declaration order. They are destroyed in reverse, so both redirections
    // end before the directory is deleted.
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings{dir.filePath(QStringLiteral("settings"))};
    // The default lock path lies under this folder too, as user/data/trelvane.lock, so the lock
    // tests cannot meet the lock of a program that is really running.
    platform::ScopedUserFolders user{dir.filePath(QStringLiteral("user"))};
};

// InitEnvironment is run on two fresh states, first without a release database in the data folder
// and then with one. That the path changes between the calls shows that the choice is made at each
// call, from what is on disk then.
TEST_F(StartupTest, environmentNamesTheDatabasesAndTheBookmarkFiles) {
    LoadState state;
    shell::InitEnvironment(state);
    ASSERT_TRUE(state.env.goUser);
    EXPECT_TRUE(state.env.goUser->sName.isEmpty());   // making the user object reads nothing
    EXPECT_EQ(state.env.gsVersion, QStringLiteral("6.1"));
    EXPECT_EQ(state.env.gsAppTitle, QStringLiteral("Trelvane 6.1"));
    EXPECT_FALSE(state.env.gbDatabaseOpen);

    const QString tlFiles = platform::Paths::installFile(QStringLiteral("TLFiles"));
    // QFileInfo objects are compared by the file they refer to, so another spelling of the same
    // path passes. The paths in the data folder further down are compared as text and have to
    // match exactly.
    EXPECT_EQ(QFileInfo(state.env.gsMainDbPath), QFileInfo(tlFiles + QStringLiteral("/TLMain61.mdb")));
    EXPECT_EQ(QFileInfo(state.env.gsReleaseDbPath), QFileInfo(tlFiles + QStringLiteral("/TlRelease.mdb")));
    EXPECT_EQ(QFileInfo(state.env.gsEngCodeDbPath), QFileInfo(tlFiles + QStringLiteral("/TLKXEngCode.mdb")));
    EXPECT_EQ(QFileInfo(state.env.gsScriptsDbPath), QFileInfo(tlFiles + QStringLiteral("/TLScripts61.mdb")));
    // The delivered databases are there (built from data/refdb).
    EXPECT_TRUE(QFileInfo::exists(state.env.gsMainDbPath)) << state.env.gsMainDbPath.toStdString();

    // The folder has to exist by the time the copy is made below, because opening a QFile for
    // writing creates the file but not its folder. An empty file is enough, since only its
    // presence counts here.
    const QString data = platform::Paths::dataFolder();
    EXPECT_EQ(state.env.gsBookmarkFile, data + QStringLiteral("/TLBookmark61.CFG"));
    EXPECT_EQ(state.env.gsBookmarkFile60, data + QStringLiteral("/TLBookmark.CFG"));
    EXPECT_EQ(QFileInfo(state.env.gsBookmarkIniFile), QFileInfo(tlFiles + QStringLiteral("/TLBookmarkIni.CFG")));
    EXPECT_TRUE(QFileInfo(state.env.gsBookmarkIniFile).isFile());

    // Once the release table editor has made its per-user copy of the release database, the
    // program reads that copy.
    QFile(data + QStringLiteral("/TlRelease.mdb")).open(QIODevice::WriteOnly);
    // A new state, so that the path checked below can only come from the second call and not be
    // left over from the first.
    LoadState later;
    shell::InitEnvironment(later);
    EXPECT_EQ(later.env.gsReleaseDbPath, data + QStringLiteral("/TlRelease.mdb"));
}

// The first date shows the padding of a one-digit day and month: 7 March becomes 07 - 03. Either
// date would fail if day and month changed places.
TEST_F(StartupTest, dateBoxAndSplashTexts) {
    EXPECT_EQ(shell::DateBoxText(QDate(2024, 3, 7)), QStringLiteral("07 - 03 - 2024"));
    EXPECT_EQ(shell::DateBoxText(QDate(1999, 12, 31)), QStringLiteral("31 - 12 - 1999"));

    LoadState state;
    shell::InitEnvironment(state);
    // The splash shows a third number that gsVersion lacks: 6.1.4 against 6.1. Run together, the
    // three give the 614 in the name of the Patch key read below.
    EXPECT_EQ(shell::SignonVersionText(state), QStringLiteral("Trelvane Ver.6.1.4"));
    EXPECT_EQ(shell::SignonPatchText(), QString());
    platform::Settings::save(QStringLiteral("Install"), QStringLiteral("Patch614"), QStringLiteral("Patch 3 applied"));
    // Saved last and for another version, so a reader that took the newest Patch entry, or just
    // any of them, would return "older".
    platform::Settings::save(QStringLiteral("Install"), QStringLiteral("Patch613"), QStringLiteral("older"));
    EXPECT_EQ(shell::SignonPatchText(), QStringLiteral("Patch 3 applied"));
}

// The second lock is refused although the same process holds the first, so holding goes by the
// InstanceLock object and not by the process. Nothing is unlocked by hand: the end of the block
// destroys both objects, and the third lock shows that this releases the file.
TEST_F(StartupTest, instanceLockLetsOneInstanceRun) {
    const QString path = dir.filePath(QStringLiteral("user/data/trelvane.lock"));
    EXPECT_EQ(shell::InstanceLock::DefaultPath(), path);
    {
        // Built without a path, so it uses DefaultPath(), the path compared just above.
        shell::InstanceLock first;
        ASSERT_EQ(first.acquire(), shell::InstanceLock::Result::Acquired);
        EXPECT_TRUE(QFileInfo::exists(path));
        shell::InstanceLock second;
        EXPECT_EQ(second.acquire(), shell::InstanceLock::Result::HeldByOther);
    }
    // The first instance has ended: the next one runs.
    shell::InstanceLock third;
    EXPECT_EQ(third.acquire(), shell::InstanceLock::Result::Acquired);
}

// A file at the lock's name must not be enough to refuse a start: what counts is whether a living
// process stands behind it.
TEST_F(StartupTest, lockLeftByAProgramThatHasEndedIsTakenOver) {
    // A lock file whose process is gone: the pid of a program that has run and ended.
    QProcess process;
    process.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(process.waitForFinished(5000));
    const qint64 deadPid = process.processId() ? process.processId() : 999999;
    const QString path = dir.filePath(QStringLiteral("stale.lock"));
    // Process id, program name and host name, one to a line. The host has to be this machine,
    // because a process id only means something on the machine that gave it out.
    testsupport::WriteBytes(path, QByteArray::number(deadPid) + "\ntrelvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");

    shell::InstanceLock lock(path);
    EXPECT_EQ(lock.acquire(), shell::InstanceLock::Result::Acquired);
}

// What may stand at the lock's name where the data folder is shared: a named pipe, a link to a
// file of the user's, a folder. The start never waits on it, never writes through the link, and
// tells what stands there; the file written by the lock is never read back.
TEST_F(StartupTest, whatIsNoLockFileAtTheLockNameIsToldWithoutWaiting) {
    const QString lockPath = dir.filePath(QStringLiteral("shared.lock"));
    const QString linked = dir.filePath(QStringLiteral("notes.txt"));
    // The content is compared after each round. Had a lock followed the link and written through
    // it, these bytes would be different.
    testsupport::WriteBytes(linked, "notes");
    // Each row puts one obstacle at the lock's name and gives the cause, in parentheses, that the
    // refusal must contain. The lambdas capture by reference, which holds because they run while
    // lockPath and linked are still in scope.
    const struct {
        const char *name;
        // Has to return void, because ASSERT macros leave the function they stand in with a plain
        // return. A failed one therefore ends the planting, not the test.
        std::function<void()> plant;
        const char *reason;
    } cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(lockPath).constData(), 0666), 0); },
         "(a named pipe (FIFO) stands at that name)"},
        {"a link", [&] { ASSERT_TRUE(QFile::link(linked, lockPath)); }, "(a symbolic link stands at that name)"},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(lockPath)); }, "(a folder stands at that name)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The two calls share the clearing: QFile::remove takes away a pipe or the link itself,
        // not its target, and rmdir takes an empty folder. The call that does not fit what stands
        // there fails without harm, as both do in the first round.
        QFile::remove(lockPath);
        QDir().rmdir(lockPath);
        c.plant();
        const QByteArray reason(c.reason);
        // Opening a named pipe can block until somebody opens its other end, hence the time limit.
        // The number returned tells which check failed: 1 the start was let run, 2 the path or the
        // cause is not in the message, 3 the advice is not in it; 0 means all were met.
        EXPECT_TRUE(testsupport::EndsInTime([&] {
            shell::InstanceLock lock(lockPath);
            const shell::InstanceDoor door(lockPath);
            const shell::InstanceOutcome outcome = shell::StartAsOnlyInstance(lock, door, QString());
            if (outcome.run)
                return 1;
            if (!outcome.message.contains(lockPath) || !outcome.message.contains(QString::fromLatin1(reason)))
                return 2;
            return outcome.message.contains(QStringLiteral("Remove it, then start Trelvane again.")) ? 0 : 3;
        }));
        EXPECT_EQ(testsupport::ReadBytes(linked), QByteArray("notes"));
    }
    // A lock file of the user's own with any content is taken over once its holder has ended.
    QDir().rmdir(lockPath);
    // The last row left a folder at this name, which had to go before a file could be written. The
    // 100000 line breaks contain no process id and are far more than a lock needs, and neither may
    // stop the lock from being taken.
    testsupport::WriteBytes(lockPath, QByteArray(100000, '\n'));
    shell::InstanceLock lock(lockPath);
    EXPECT_EQ(lock.acquire(), shell::InstanceLock::Result::Acquired);
}

// Run as an ordinary user on a really full disk (a small tmpfs mounted for the test; where no
// mount is allowed, a file size limit makes the lock's write fail the same way): a lock file that
// cannot be written is told with the folder's cause and the start is refused, the next start too,
// so that no second instance ever runs on the same work folder; once there is room, the first
// start runs and the second is refused as held.
TEST(InstanceLockOnAFullDisk, aLockThatCannotBeWrittenIsToldAndTheStartRefused) {
    using namespace testsupport;
    // Passes a decision from the first process to the one started as the ordinary user. When set,
    // no small disk could be mounted, and a file size limit has to make the write fail instead.
    const char *limitOnly = "TRELVANE_LOCK_LIMIT_ONLY";
    // The same body serves two processes. The first gets the disk ready, has the test run again as
    // the ordinary user, cleans up and returns; the second skips this block and makes the checks
    // below.
    if (!AsOrdinaryUser()) {
        if (!CanPlayOtherUsers())
            GTEST_SKIP() << "playing another user needs root and a test program that user may run";
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString disk = scratch.filePath(QStringLiteral("disk"));
        QDir().mkpath(disk);
        // The small size lets the loops below fill the disk quickly. Mode 0700 lets in only the
        // owner, so without uid the ordinary user could not create the lock there at all, and the
        // write would fail for the wrong reason.
        const QByteArray options = "size=64k,mode=0700,uid=" + QByteArray::number(kOrdinaryUser) +
                                   ",gid=" + QByteArray::number(kOrdinaryUser);
        const bool mounted = ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, options.constData()) == 0;
        if (!mounted) {
            // Without a mount this is a plain folder on the real disk, so it is given the owner
            // and mode that the mount options would have set.
            ASSERT_TRUE(MakeFolderOf(disk, kOrdinaryUser, 0700));
            qputenv(limitOnly, "1");
        }
        // EXPECT and not ASSERT, so that after a failure the variable is still unset and the disk
        // still unmounted.
        EXPECT_TRUE(Passed(RunAsOrdinaryUser(scratch.path())));
        qunsetenv(limitOnly);
        // MNT_DETACH takes the mount out of the folder tree at once, even if something on it is
        // still in use. This has to come before scratch goes out of scope and deletes its folder.
        if (mounted)
            ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
        return;
    }

    // Has to name the folder that the first process prepared as "disk" under its scratch
    // directory, so the two names can only change together.
    const QString disk = OrdinaryUserScratch() + QStringLiteral("/disk");
    const QString lockPath = disk + QStringLiteral("/trelvane.lock");
    const QString filler = disk + QStringLiteral("/filler");
    const QString logFile = OrdinaryUserScratch() + QStringLiteral("/site.log");
    // An optional, so that reset() can lift the limit halfway through the test. Whether it is set
    // also decides which cause the message must give.
    std::optional<FileSizeLimit> limit;
    if (qEnvironmentVariableIsSet(limitOnly)) {
        limit.emplace(4);
    } else {
        // Filled to the last byte.
        QFile fill(filler);
        // Unbuffered, so that each write reaches the file system and its result tells whether
        // there was room. With a buffer, write() could report success for bytes that are not
        // stored yet.
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Large blocks fill the disk quickly: 64k has room for at most 16 of 4096 bytes. When no
        // block goes in any more, single bytes take up whatever room is left, so that not even a
        // short lock file fits.
        while (fill.write(block) > 0) {
        }
        const QByteArray one(1, 'x');
        while (fill.write(one) > 0) {
        }
    }
    // Two starts in a row meet the same full disk, the first without a file to load and the second
    // with one.
    for (const QString &file : {QString(), logFile}) {
        SCOPED_TRACE(file.toStdString());
        shell::InstanceLock lock(lockPath);
        const shell::InstanceDoor door(lockPath);
        const shell::InstanceOutcome outcome = shell::StartAsOnlyInstance(lock, door, file);
        EXPECT_FALSE(outcome.run);
        EXPECT_TRUE(outcome.message.contains(lockPath)) << outcome.message.toStdString();
        // Exceeding a size limit and running out of space are different errors of the system, so
        // the cause expected depends on which of them this run could bring about.
        EXPECT_TRUE(outcome.message.contains(limit ? QStringLiteral("(the file is too large for the file system)")
                                                   : QStringLiteral("(the disk is full)")))
            << outcome.message.toStdString();
        // Works in both directions: with a file the sentence must be there, without one it must be
        // missing. The log file itself is never created; its name is all that is needed.
        EXPECT_EQ(outcome.message.contains(QStringLiteral("The file ") + logFile + QStringLiteral(" was not loaded.")),
                  !file.isEmpty());
        // A failed attempt leaves nothing at the lock's name, so the next round starts from the
        // same situation as this one.
        EXPECT_FALSE(QFileInfo::exists(lockPath));
    }

    // Room again: the first start runs, a second one is refused as held, without a word.
    limit.reset();
    // The filler was closed at the end of its block, so removing it frees the space at once. Under
    // the size limit there is no filler, and the call does nothing.
    QFile::remove(filler);
    // Has to live to the end of the test, since it holds the lock while the second start is tried.
    shell::InstanceLock first(lockPath);
    const shell::InstanceDoor door(lockPath);
    EXPECT_TRUE(shell::StartAsOnlyInstance(first, door, QString()).run);
    shell::InstanceLock second(lockPath);
    const shell::InstanceOutcome refused = shell::StartAsOnlyInstance(second, door, QString());
    EXPECT_FALSE(refused.run);
    // run is false for both kinds of refusal. The message tells them apart: a lock that could not
    // be written comes with a text, one that is held by another does not.
    EXPECT_TRUE(refused.message.isEmpty()) << refused.message.toStdString();
}

struct RegionCase {
    const char16_t *region;
    bool ld22Printout;
    const char16_t *siteIdCaption;
};

// Printout and caption are separate questions, and no region in the table stands out in both:
// EUROPE and U.K. - BT offer the printout, CALA and NA change the caption. The other names, the
// empty and the wrongly cased ones among them, get no printout and "Site ID.".
TEST(StartupRegions, printoutAndSiteIdCaptionFollowTheRegion) {
    const std::vector<RegionCase> cases{
        {u"EUROPE", true, u"Site ID."},
        {u"U.K. - BT", true, u"Site ID."},
        {u"CALA", false, u"Serial No."},
        {u"NA", false, u"Serial No."},
        {u"ASIA-PAC.", false, u"Site ID."},
        {u"JAPAN", false, u"Site ID."},
        {u"", false, u"Site ID."},
        {u"europe", false, u"Site ID."},   // regions compare exactly
        {u"na", false, u"Site ID."},
    };
    for (const RegionCase &c : cases) {
        const QString region = QString::fromUtf16(c.region);
        EXPECT_EQ(shell::RegionOffersLd22Printout(region), c.ld22Printout) << region.toStdString();
        EXPECT_EQ(shell::SiteIdCaption(region), QString::fromUtf16(c.siteIdCaption)) << region.toStdString();
    }
}

// The loops with a stand-in for the System Defaults window that does what the user would do there.
class StartupLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        state.env.goUser = std::make_shared<clsUser>();
        // The placeholder counts as an address not yet filled in, so the details loop has work to
        // do unless a test stores another one. Site and region are left empty, which does the same
        // for the site loop.
        state.env.goUser->sEmailAddress = shell::defaults::PlaceholderEmailAddress();
    }
    // Each showing takes the next step of the script.
    std::function<DefaultsOutcome()> window(std::vector<std::function<DefaultsOutcome()>> steps) {
        // Shared, because copying a std::function copies what its lambda captured. With the vector
        // held by value, each copy would go through a list of its own and could show the first
        // step again.
        auto shared = std::make_shared<std::vector<std::function<DefaultsOutcome()>>>(std::move(steps));
        return [this, shared] {
            // Counted before the list is looked at, so a showing beyond the script counts as well.
            ++shown;
            if (shared->empty()) {
                // ADD_FAILURE only records the failure and does not leave the lambda, so an
                // outcome must still be returned to the loop. With window({}) the very first
                // showing ends up here.
                ADD_FAILURE() << "System Defaults shown once too often";
                return DefaultsOutcome::Closed;
            }
            // A copy and not a reference, because erasing the front element destroys it before the
            // step is run.
            auto step = shared->front();
            shared->erase(shared->begin());
            return step();
        };
    }
    // Plays a user who picks a site and saves. The step writes to the fixture's state, the object
    // the loops are given, and keeps copies of both names because it runs after this call has
    // returned. An empty region stands for a site that has none.
    std::function<DefaultsOutcome()> chooseSite(const QString &site, const QString &region) {
        return [this, site, region] {
            state.region.gsDfltSiteLocation = site;
            state.region.gsDfltRegion = region;
            return DefaultsOutcome::Saved;
        };
    }
    static std::function<DefaultsOutcome()> closeWindow() {
        return [] { return DefaultsOutcome::Closed; };
    }

    LoadState state;
    int shown = 0;
    const QString kSiteReminder = QStringLiteral("Please, select your Site Location First");
    const QString kDetailsReminder = QStringLiteral("Please, click <Change...> to complete \ryour personal details first");
};

// No window step and no answer is scripted, so a loop that asked before looking at what is stored
// would fail here.
TEST_F(StartupLoopTest, storedSiteAndDetailsAskNothing) {
    state.region.gsDfltSiteLocation = QStringLiteral("France");
    state.region.gsDfltRegion = QStringLiteral("EUROPE");
    state.env.goUser->sEmailAddress = QStringLiteral("ann@example.org");
    testsupport::ScriptedPrompter prompter;
    EXPECT_EQ(shell::RunSiteLoop(state, window({})), StartupOutcome::Continue);
    EXPECT_EQ(shell::RunUserDetailsLoop(state, window({})), StartupOutcome::Continue);
    EXPECT_EQ(shown, 0);
}

// The reminder comes before each showing. Atlantis is saved without a region, which does not
// count, so the loop starts over; closing brings the question, and No leads back to the reminder;
// France with EUROPE ends it. That makes three showings, three reminders and one question.
TEST_F(StartupLoopTest, siteLoopRepeatsUntilASiteWithARegionIsStored) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, kSiteReminder);
    prompter.answer(Answer::OK, kSiteReminder);   // a site without a region: again, no question
    // Only the end of the question is given here; the next test has it in full.
    prompter.answer(Answer::No, QStringLiteral("Do you want to exit Trelvane?"));
    prompter.answer(Answer::OK, kSiteReminder);
    EXPECT_EQ(shell::RunSiteLoop(state, window({chooseSite(QStringLiteral("Atlantis"), QString()), closeWindow(),
                                                chooseSite(QStringLiteral("France"), QStringLiteral("EUROPE"))})),
              StartupOutcome::Continue);
    EXPECT_EQ(shown, 3);
    const auto boxes = prompter.messages();
    EXPECT_EQ(boxes[0].title, QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(boxes[0].buttons, platform::Buttons::OK);
    EXPECT_EQ(boxes[0].icon, platform::Icon::None);
}

TEST_F(StartupLoopTest, closingWithoutASiteOffersTheWayOut) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, kSiteReminder);
    prompter.answer(Answer::Yes, QStringLiteral("No Site Location is selected yet.\rDo you want to exit Trelvane?"));
    EXPECT_EQ(shell::RunSiteLoop(state, window({closeWindow()})), StartupOutcome::Exit);
    // Box 0 is the reminder, so the question is box 1.
    const auto question = prompter.messages().at(1);
    EXPECT_EQ(question.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(question.defaultButton, 2);   // No is the default: Enter does not end the program
}

// NoSites ends the loop after one showing and without the question about leaving, as another round
// would only meet the same empty list.
TEST_F(StartupLoopTest, emptySiteListEndsTheStartupWithAMessage) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, kSiteReminder);
    prompter.answer(Answer::OK, QStringLiteral("list of sites of the reference database is empty"));
    EXPECT_EQ(shell::RunSiteLoop(state, window({[] { return DefaultsOutcome::NoSites; }})), StartupOutcome::Exit);
    EXPECT_EQ(prompter.messages().at(1).icon, platform::Icon::Critical);
}

TEST_F(StartupLoopTest, programEndingInsideSystemDefaultsEndsTheLoop) {
    int endedWith = -1;
    // The handler receives the exit code and the process goes on, so EndProgram returns to the
    // step below, which then still reports Closed.
    shell::ScopedProgramEndHandler handler([&](int code) { endedWith = code; });
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, kDetailsReminder);
    // Closed with the placeholder address still stored would otherwise lead to the exit question.
    // Only the reminder is scripted, so the loop has to notice that the program is ending before
    // it asks.
    EXPECT_EQ(shell::RunUserDetailsLoop(state, window({[] {
                                            shell::EndProgram(0);
                                            return DefaultsOutcome::Closed;
                                        }})),
              StartupOutcome::Exit);
    EXPECT_EQ(endedWith, 0);
    EXPECT_TRUE(shell::ProgramEnding());
}

TEST_F(StartupLoopTest, detailsLoopRepeatsWhileThePlaceholderAddressIsStored) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(Answer::OK, kDetailsReminder);
    prompter.answer(Answer::No, QStringLiteral("Your personal details are not complete yet.\rDo you want to exit Trelvane?"));
    prompter.answer(Answer::OK, kDetailsReminder);
    prompter.answer(Answer::OK, kDetailsReminder);
    // The step keeps only the pointer, which stays valid because the callers pass string literals.
    auto enter = [this](const char16_t *address) {
        return [this, address] {
            state.env.goUser->sEmailAddress = QString::fromUtf16(address);
            return DefaultsOutcome::Saved;
        };
    };
    EXPECT_EQ(shell::RunUserDetailsLoop(state, window({closeWindow(), enter(u""), enter(u"ann@example.org")})),
              StartupOutcome::Continue);
    EXPECT_EQ(shown, 3);
}

TEST_F(StartupLoopTest, detailsReminderNamesTheDetailsStillToChange) {
    struct Case {
        const char16_t *name;
        const char16_t *company;
        const char16_t *email;
        const char16_t *stillToChange;   // empty: the reminder alone
    };
    // Each detail is judged on its own, and those left are listed in the order name, company,
    // address. The third row shows that an empty address is still to change, the last that the
    // added part disappears when nothing is left.
    const std::vector<Case> cases{
        {u"FirstName LastName", u"MyCompany", u"FirstName.LastName@MyCompany.com", u"Name, Company, Email address"},
        {u"Ann Example", u"MyCompany", u"FirstName.LastName@MyCompany.com", u"Company, Email address"},
        {u"Ann Example", u"Example Ltd", u"", u"Email address"},
        {u"FirstName LastName", u"Example Ltd", u"ann@example.org", u"Name"},
        {u"Ann Example", u"Example Ltd", u"ann@example.org", u""},
    };
    for (const Case &c : cases) {
        state.env.goUser->sName = QString::fromUtf16(c.name);
        state.env.goUser->sCompanyName = QString::fromUtf16(c.company);
        state.env.goUser->sEmailAddress = QString::fromUtf16(c.email);
        const QString still = QString::fromUtf16(c.stillToChange);
        EXPECT_EQ(shell::UserDetailsReminder(state),
                  still.isEmpty() ? kDetailsReminder : kDetailsReminder + QStringLiteral("\r\rStill to change: ") + still)
            << still.toStdString();
    }
}

}  // namespace
