// The start-up of the program, as far as it needs no window: the environment of the load state
// (user object, version, title, database and bookmark paths), the single-instance lock, the
// texts of the splash window and the date box, the region-dependent state of the main window,
// the two loops that hold the start-up until a site location and the user's details are set,
// and the command line. The main window (shell/ui/Order_scr) runs them in order in its load
// step and shows what they decide.
//
// Ending the program goes through EndProgram: it ends every event loop, so the code that asked
// returns to main(), which leaves without saving anything. Tests install a handler of their own
// and read ProgramEnding().
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

struct LoadState;

namespace shell {

// --- Ending the program ---

// Marks the program as ending with the exit code and calls the handler in use (by default the
// application's event loops are ended with that code).
void EndProgram(int exitCode);
// True once EndProgram has been called.
bool ProgramEnding();
// The code given to EndProgram (0 before).
int ProgramExitCode();
// Replaces the handler for its lifetime and clears the ending mark before and after (tests).
class ScopedProgramEndHandler {
public:
    explicit ScopedProgramEndHandler(std::function<void(int)> handler);
    ~ScopedProgramEndHandler();
    ScopedProgramEndHandler(const ScopedProgramEndHandler &) = delete;
    ScopedProgramEndHandler &operator=(const ScopedProgramEndHandler &) = delete;

private:
    std::function<void(int)> previous_;
};

// --- Environment (start-up steps 1 to 4) ---

// "6.1": the major and minor version numbers as plain decimal text.
QString VersionText();
// Makes the user object, sets gsVersion, gsAppTitle ("Trelvane 6.1"), gbDatabaseOpen False, the
// four database paths in the install data folder's TLFiles/ and the three bookmark files in the
// per-user data folder (copied there from the delivered ones on first use). Opens nothing.
void InitEnvironment(LoadState &state);

// Today's date as the date box shows it: "dd - MM - yyyy".
QString DateBoxText(const QDate &date);

// --- Single instance (step 5) ---

// The lock of the running instance: a lock file in the per-user data folder. A lock left behind
// by a program that has ended (the process is gone) is taken over.
class InstanceLock {
public:
    enum class Result {
        Acquired,      // this is the only instance
        HeldByOther,   // another instance of the program runs for this user
        Unavailable,   // the lock file cannot be made or written (a read-only folder, a full
                       // disk): no test possible, so the start is refused (StartAsOnlyInstance)
    };
    // The lock file path; by default "trelvane.lock" in the per-user data folder.
    explicit InstanceLock(const QString &path = DefaultPath());
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Result acquire();
    static QString DefaultPath();

    const QString &path() const { return path_; }
    // The system's error number of an Unavailable lock (0 when none is known).
    int osError() const { return osError_; }
    // Why the lock is Unavailable, in plain words: the cause of the failed write, or what stands
    // at the lock's name instead of a file of this user's (a named pipe, a link, another user's file).
    QString reason() const;
    // Whether something else than a file of this user's stands at the lock's name.
    bool nameTaken() const { return !reason_.isEmpty(); }

private:
    QString path_;
    int fd_ = -1;  // the lock file, held locked while the instance runs
    int osError_ = 0;
    QString reason_;
};


// --- Splash and About window ---

// "Trelvane Ver." gsVersion "." revision, e.g. "Trelvane Ver.6.1.4".
QString SignonVersionText(const LoadState &state);
// The patch note: setting Install, key "Patch" followed by major, minor and revision ("Patch614"),
// default empty. Nothing in the program writes it.
QString SignonPatchText();

// --- Region-dependent state of the main window ---

// The LD 22 listing printout (the Print button, File > Print) and the Upgrade menu are offered in
// regions "EUROPE" and "U.K. - BT" only.
bool RegionOffersLd22Printout(QStringView region);
// The caption beside the site identifier of the details panel: "Serial No." in regions "CALA" and
// "NA", "Site ID." elsewhere.
QString SiteIdCaption(QStringView region);

// --- The start-up loops (steps 13 and 14) ---

// No site location, or a site location without a region, is set.
bool NeedsSiteLocation(const LoadState &state);
// The user's e-mail address is empty or still the placeholder address of the settings.
bool NeedsUserDetails(const LoadState &state);

// "Please, click <Change...> to complete " CR "your personal details first", followed, when
// details still hold the placeholders, by two CRs and "Still to change: " with their names.
QString UserDetailsReminder(const LoadState &state);

// How a showing of System Defaults ended.
enum class DefaultsOutcome {
    Saved,     // OK wrote the settings
    Closed,    // Cancel or the close box: nothing written
    NoSites,   // the site list is empty: no site can be chosen, the window was not shown
};

enum class StartupOutcome { Continue, Exit };

// While no site location with a region is set: one turn of the message loop, the box "Please,
// select your Site Location First" and System Defaults, shown modally by showDefaults. Unlike the
// older program the loop has a way out: an empty site list ends it with a message, and closing
// System Defaults without a site asks whether to exit. Exit also when the program is ending.
StartupOutcome RunSiteLoop(LoadState &state, const std::function<DefaultsOutcome()> &showDefaults);
// The same for the user's details, with the box of UserDetailsReminder.
StartupOutcome RunUserDetailsLoop(LoadState &state, const std::function<DefaultsOutcome()> &showDefaults);

// --- Command line (step 16) ---

// Splits, checks and applies the command line of the program's arguments (without the program
// name). A faulty command line shows its box and is ignored as a whole.
void ReadCommandLine(LoadState &state, const QStringList &arguments);

}  // namespace shell
