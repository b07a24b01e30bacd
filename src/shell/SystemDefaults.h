// The user's standing settings that the System Defaults window owns: the site location (coded in
// the settings), the user's details, the default LOG extension, the four favourite folders, the
// printer font, passive FTP, the telnet reader's buffer and two options of the upgrade screen.
//
// Settings (per-user store; every value is text):
//   Environment  UserName, UserCompany, UserEmailAddress, DfltDir (read only: the fallback of the
//                folders), PathLOG61/PathTLI61/PathSummary61/PathDetails61 (falling back to the key
//                without "61", then DfltDir), DfltExt, MaxBuffer, Site61 (falling back to Site;
//                coded), PassiveFTP
//   Printer      FontName, FontSize, FontBold, FontItalic
//   UpgScreen    Maximized ("2" checked, "0"), PrintSLTCNT ("1" checked, "0")
//   Install      SiteLockPassword, BufferLockPassword: the two administrator passwords, with the
//                delivered values as defaults; entries are compared in memory and never logged
//
// The window (shell/ui/sys_defaults_scr) reads with these functions at its load and writes with
// WriteSystemDefaults on OK. A stored value that cannot be read as its kind is reported in a box
// naming the setting, and its default is used, so the other settings are still read.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>

#include "platform/SettingsKeys.h"
#include "state/LoadState.h"

class clsUser;

namespace shell::defaults {

// The sections and keys this window owns (declared with every other key in platform/SettingsKeys.h).
using settingskeys::kEnvironment;
using settingskeys::kInstall;
using settingskeys::kPrinter;
using settingskeys::kUpgScreen;
using settingskeys::environment::kDfltDir;
using settingskeys::environment::kDfltExt;
using settingskeys::environment::kMaxBuffer;
using settingskeys::environment::kPassiveFTP;
using settingskeys::environment::kSite;
using settingskeys::environment::kSite61;
using settingskeys::environment::kUserCompany;
using settingskeys::environment::kUserEmailAddress;
using settingskeys::environment::kUserName;
using settingskeys::install::kBufferLockPassword;
using settingskeys::install::kSiteLockPassword;
using settingskeys::printer::kFontBold;
using settingskeys::printer::kFontItalic;
using settingskeys::printer::kFontName;
using settingskeys::printer::kFontSize;
using settingskeys::upgscreen::kMaximized;
using settingskeys::upgscreen::kPrintSLTCNT;

// The four favourite folders: key of the current release, older key, and the file kind's name in
// the messages of the folder check.
struct FolderKey {
    QString key61;
    QString oldKey;
    QString kindText;   // "LOG files", "TLI files", "Summary Reports", "Detailed Reports"
};
const std::array<FolderKey, 4> &FolderKeys();

// Defaults of absent keys.
QString DefaultUserName();           // "FirstName LastName"
QString DefaultUserCompany();        // "MyCompany"
QString PlaceholderEmailAddress();   // the e-mail address to be replaced at the first start
QString DefaultExtension();          // "LOG"
constexpr int16_t kDefaultMaxBuffer = 1000;
// The largest Max. Buffer the window accepts.
constexpr int kMaxBufferLimit = 32676;
// Courier, 8 points, neither bold nor italic.
tPrintFont DefaultPrintFont();

}  // namespace shell::defaults

namespace shell {

// The administrator locks of the window. The site lock guards choosing "U.K. - BT": the entry must
// equal the password exactly. The buffer lock guards editing Max. Buffer: the entry, lower-cased,
// must equal the password, lower-cased. Both passwords are settings whose defaults are the
// delivered values.
bool IsSiteLockPassword(const QString &entry);
bool IsBufferLockPassword(const QString &entry);

// What stays unlocked while the program runs: once the buffer lock has been opened, later edits
// of Max. Buffer ask no more. Only the fact is kept, never the entry.
struct AdminLocks {
    bool maxBufferUnlocked = false;
};

// The leading number of the text (as Val reads it) rounded to a 16-bit integer, halves to even.
// Throws platform::VbError 6 (overflow) outside -32768..32767.
int16_t LeadingInteger(QStringView text);

// --- Reading (every box has the title gsAppTitle) ---

// UserName, UserCompany and UserEmailAddress into the user object.
void ReadUserDetails(clsUser &user);
// The details that still hold the defaults of absent keys, in the order of the prompts, as the
// reminders name them: "Name", "Company", "Email address".
QStringList PlaceholderDetails(const clsUser &user);
// A valid e-mail address other than the placeholder one.
bool HasRealEmailAddress(const clsUser &user);
// DfltDir, or the default folder given (the user's documents folder) when it is absent.
QString ReadDefaultFolder(const QString &defaultFolder);
// The four favourite folders with their fallback chains.
std::array<QString, 4> ReadFavouriteFolders(const QString &dfltDir);
// True when the stored text still names a folder in the folder's own form: an existing folder
// whose absolute, cleaned path equals the text (letter case aside). An empty text passes. A
// trailing separator, a relative path or a file counts as not available.
bool IsFolderAvailable(const QString &stored);
// The folder check of the load: every favourite folder of state.output.gaFavouriteFolders that is no
// longer available is reported ("Your favorite directory for ... is no longer available.") and
// replaced by the default folder given, in memory and at once in its settings key.
void CheckFavouriteFolders(LoadState &state, const QString &defaultFolder);
// DfltExt, default "LOG".
QString ReadDefaultExtension();
// MaxBuffer as its leading number, default 1000.
int16_t ReadMaxBuffer(const LoadState &state);
// Site61 (falling back to Site), decoded; empty when absent.
QString ReadStoredSite();
// The Printer keys, each with its default.
tPrintFont ReadPrintFont(const LoadState &state);
// PassiveFTP not 0.
bool ReadPassiveFtp(const LoadState &state);
// UpgScreen's Maximized and PrintSLTCNT: their leading number is not 0.
bool ReadUpgScreenMaximized(const LoadState &state);
bool ReadPrintSltCnt(const LoadState &state);

// --- Writing ---

// Everything OK writes, as the window holds it.
struct SystemDefaultsEntries {
    QString dfltExt;                   // the extension box's text, unchanged
    QString site;                      // the site combo's text (stored coded)
    int16_t maxBuffer = 0;
    QString userName;
    QString userCompany;
    QString userEmail;
    tPrintFont printFont;
    std::array<QString, 4> folders;
    bool passiveFtp = false;
    bool upgScreenMaximized = false;
    bool printSltCnt = false;
};

// Writes the keys in the window's order: Environment DfltExt, Site61, MaxBuffer, UserName,
// UserCompany, UserEmailAddress; Printer FontName, FontSize, FontBold, FontItalic; Environment
// PathLOG61, PathTLI61, PathSummary61, PathDetails61, PassiveFTP; UpgScreen Maximized,
// PrintSLTCNT. Stops at the first key that cannot be written and throws its platform::VbError.
void WriteSystemDefaults(const SystemDefaultsEntries &entries);

}  // namespace shell

namespace TLMAIN {

// The site codec of Site61: each character becomes the character whose single-byte code is its
// own code minus the shift (encode) or plus it (decode), within the code page's 256 codes. The
// empty text stays empty. Every reader of Site61 uses the same shift.
inline constexpr int kSiteSettingShift = 5;
QString EncodeSiteSetting(QStringView text);
QString DecodeSiteSetting(QStringView text);

}  // namespace TLMAIN
