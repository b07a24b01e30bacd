// Every section and key of the per-user settings store, declared once. Keys of the current
// release end in "61" and fall back to the older key (Settings::get61). The window-layout keys
// live in a section named after each window.
#pragma once

#include <QString>

namespace settingskeys {

// Environment: the user, the site, the folders, the LOG extension, the telnet buffer, FTP and
// the scrambling key.
inline const QString kEnvironment = QStringLiteral("Environment");
namespace environment {
inline const QString kUserName = QStringLiteral("UserName");
inline const QString kUserCompany = QStringLiteral("UserCompany");
inline const QString kUserEmailAddress = QStringLiteral("UserEmailAddress");
inline const QString kDfltDir = QStringLiteral("DfltDir");
inline const QString kDfltExt = QStringLiteral("DfltExt");
inline const QString kMaxBuffer = QStringLiteral("MaxBuffer");
inline const QString kSite61 = QStringLiteral("Site61");
inline const QString kSite = QStringLiteral("Site");
inline const QString kPassiveFTP = QStringLiteral("PassiveFTP");
// The order upload's TLS: "Auto" (default; TLS when the server offers it), "Require" or "Off".
inline const QString kFtpTls = QStringLiteral("FtpTls");
// A CA file the order server's certificate is also checked against (empty: the system's store only).
inline const QString kFtpCaFile = QStringLiteral("FtpCaFile");
// The order servers that have offered TLS ("host:port" in lower case, separated by blanks): the
// upload requires TLS of each of them from then on.
inline const QString kFtpTlsServers = QStringLiteral("FtpTlsServers");
inline const QString kPathLOG61 = QStringLiteral("PathLOG61");
inline const QString kPathLOG = QStringLiteral("PathLOG");
inline const QString kPathTLI61 = QStringLiteral("PathTLI61");
inline const QString kPathTLI = QStringLiteral("PathTLI");
inline const QString kPathSummary61 = QStringLiteral("PathSummary61");
inline const QString kPathSummary = QStringLiteral("PathSummary");
inline const QString kPathDetails61 = QStringLiteral("PathDetails61");
inline const QString kPathDetails = QStringLiteral("PathDetails");
inline const QString kXorKey = QStringLiteral("XorKey");
}  // namespace environment

// Printer: the report font.
inline const QString kPrinter = QStringLiteral("Printer");
namespace printer {
inline const QString kFontName = QStringLiteral("FontName");
inline const QString kFontSize = QStringLiteral("FontSize");
inline const QString kFontBold = QStringLiteral("FontBold");
inline const QString kFontItalic = QStringLiteral("FontItalic");
}  // namespace printer

// UpgScreen: two options of the upgrade screen.
inline const QString kUpgScreen = QStringLiteral("UpgScreen");
namespace upgscreen {
inline const QString kMaximized = QStringLiteral("Maximized");
inline const QString kPrintSLTCNT = QStringLiteral("PrintSLTCNT");
}  // namespace upgscreen

// Install: the administrator passwords, the database password and the patch texts of the About
// window ("Patch" + major + minor + revision).
inline const QString kInstall = QStringLiteral("Install");
namespace install {
inline const QString kSiteLockPassword = QStringLiteral("SiteLockPassword");
inline const QString kBufferLockPassword = QStringLiteral("BufferLockPassword");
inline const QString kDatabasePassword = QStringLiteral("DatabasePassword");
inline const QString kPatchPrefix = QStringLiteral("Patch");
}  // namespace install

// LOGFile: the last file the load dialog loaded.
inline const QString kLogFile = QStringLiteral("LOGFile");
namespace logfile {
inline const QString kLastFileName = QStringLiteral("LastFileName");
inline const QString kLastFileType = QStringLiteral("LastFileType");
inline const QString kLastFileNewRelease = QStringLiteral("LastFileNewRelease");
}  // namespace logfile

// Properties: the serial line settings (the command line's /x writes them).
inline const QString kProperties = QStringLiteral("Properties");
namespace properties {
inline const QString kCommPort = QStringLiteral("CommPort");
inline const QString kBauds = QStringLiteral("Bauds");
inline const QString kParity = QStringLiteral("Parity");
inline const QString kDatabits = QStringLiteral("Databits");
inline const QString kStopbit = QStringLiteral("Stopbit");
inline const QString kHandshaking = QStringLiteral("Handshaking");
inline const QString kEcho = QStringLiteral("Echo");
// The modem strings and guard time (milliseconds) of the terminal's modem commands.
inline const QString kDialPre = QStringLiteral("Dial_pre");
inline const QString kDialSuf = QStringLiteral("Dial_suf");
inline const QString kHangupPre = QStringLiteral("Hangup_pre");
inline const QString kHangupSuf = QStringLiteral("Hangup_suf");
inline const QString kInit = QStringLiteral("Init");
inline const QString kGuardTime = QStringLiteral("Guard_time");
// The idle watchdog of an extraction: seconds, and the least data per period.
inline const QString kIdlePeriodAllowed = QStringLiteral("IdlePeriodAllowed");
inline const QString kMinDataFlowInIdlePeriod = QStringLiteral("MinDataFlowInIdlePeriod");
// The terminal's timing: the pause between characters sent with the ASCII delay and the pause
// before a telnet send, both in ten-thousandths of a second.
inline const QString kAsciiDelay = QStringLiteral("AsciiDelay");
inline const QString kPauseTelnet = QStringLiteral("PauseTelnet");
// The device of serial port n (1 to 20): "CommDevice" followed by n; default /dev/ttyS<n-1>.
inline const QString kCommDevicePrefix = QStringLiteral("CommDevice");
}  // namespace properties

// Bookmark: the previous release's address book has been converted for this user.
inline const QString kBookmark = QStringLiteral("Bookmark");
namespace bookmark {
inline const QString kConvertfromTL60 = QStringLiteral("ConvertfromTL60");
}  // namespace bookmark

// The layout of a window, in the section named after the window.
namespace windowlayout {
inline const QString kInitialized = QStringLiteral("Initialized");
inline const QString kFormat = QStringLiteral("Format");
inline const QString kLeft = QStringLiteral("Left");
inline const QString kTop = QStringLiteral("Top");
inline const QString kWidth = QStringLiteral("Width");
inline const QString kHeigth = QStringLiteral("Heigth");
}  // namespace windowlayout

}  // namespace settingskeys
