// Reading and writing the System Defaults settings, the two administrator locks and the site codec.
#include "shell/SystemDefaults.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "shell/User.h"

namespace shell::defaults {

// Loads and stores the standing settings key by key, each with a default for an absent key.
// Numeric settings go through ReadOr, which reports an unreadable text and goes on with the
// default, so one bad value does not stop the other reads. The site text passes through a
// character shift on its way in and out. The folder table below is paired by index with
// gaFavouriteFolders and with the folders of SystemDefaultsEntries, so its order has to match
// theirs. CheckFavouriteFolders works on the load state, so the folders must have been read into
// it first.
const std::array<FolderKey, 4> &FolderKeys() {
    static const std::array<FolderKey, 4> kKeys{{
        {settingskeys::environment::kPathLOG61, settingskeys::environment::kPathLOG, QStringLiteral("LOG files")},
        {settingskeys::environment::kPathTLI61, settingskeys::environment::kPathTLI, QStringLiteral("TLI files")},
        {settingskeys::environment::kPathSummary61, settingskeys::environment::kPathSummary,
         QStringLiteral("Summary Reports")},
        {settingskeys::environment::kPathDetails61, settingskeys::environment::kPathDetails,
         QStringLiteral("Detailed Reports")},
    }};
    return kKeys;
}

QString DefaultUserName() { return QStringLiteral("FirstName LastName"); }
QString DefaultUserCompany() { return QStringLiteral("MyCompany"); }
QString PlaceholderEmailAddress() { return QStringLiteral("FirstName.LastName@MyCompany.com"); }
QString DefaultExtension() { return QStringLiteral("LOG"); }

tPrintFont DefaultPrintFont() {
    tPrintFont font;
    font.Name = QStringLiteral("Courier");
    font.Size = 8;
    font.Bold = false;
    font.Italic = false;
    return font;
}

}  // namespace shell::defaults

namespace shell {

using namespace shell::defaults;
using platform::Settings;

namespace {

// The delivered passwords: the defaults of the two settings.
QString DefaultSiteLockPassword() { return QStringLiteral("Q.W."); }
QString DefaultBufferLockPassword() { return QStringLiteral("kemsilda"); }

// A stored value read as its kind, or the default when the text cannot be read: the box names
// the setting, the text and why, and says which value is used instead.
template <typename T>
T ReadOr(const LoadState &state, const QString &section, const QString &key, const T &fallback,
         const QString &fallbackText, const std::function<T(const QString &)> &convert) {
    // An absent key is the normal first-start case and yields the default without a box; only a
    // text that is present but cannot be converted is reported.
    const auto stored = Settings::find(section, key);
    if (!stored)
        return fallback;
    try {
        return convert(*stored);
    } catch (const platform::Error &e) {
        // The five texts go into one arg call, which fills all places in a single pass: a stored
        // text that itself contains "%5" is shown as it stands. The setting is not rewritten here,
        // so the box comes back at the next read until a readable value is saved.
        platform::Prompter::instance().message(
            QStringLiteral("The setting %1\\%2 (\"%3\") cannot be read: %4\rThe default value %5 is used.")
                .arg(section, key, *stored, e.description(), fallbackText),
            platform::Buttons::OK, platform::Icon::Exclamation, state.env.gsAppTitle);
        return fallback;
    }
}

bool LeadingNumberNotZero(const LoadState &state, const QString &section, const QString &key) {
    // Text without a leading number counts as 0 and so as False, without a box. "2" gives True,
    // "0.4" rounds to 0 and gives False, and "40000" overflows, is reported and gives False.
    return ReadOr<int16_t>(state, section, key, 0, QStringLiteral("0"), [](const QString &text) {
               return LeadingInteger(text);
           }) != 0;
}

}  // namespace

bool IsSiteLockPassword(const QString &entry) {
    return entry == Settings::get(kInstall, kSiteLockPassword, DefaultSiteLockPassword());
}

bool IsBufferLockPassword(const QString &entry) {
    // The password is lower-case letters; a stored value written with capitals means the same one.
    return vb::LCase(entry) == vb::LCase(Settings::get(kInstall, kBufferLockPassword, DefaultBufferLockPassword()));
}

// Val stops at the first character that does not belong to a number, then CInt rounds: "12abc"
// gives 12, "2.5" gives 2 and "3.5" gives 4.
int16_t LeadingInteger(QStringView text) { return vb::CInt(vb::Val(text)); }

void ReadUserDetails(clsUser &user) {
    // The defaults come from the same functions PlaceholderDetails compares with, so a detail
    // never entered is recognised later by its text alone.
    user.sName = Settings::get(kEnvironment, kUserName, DefaultUserName());
    user.sCompanyName = Settings::get(kEnvironment, kUserCompany, DefaultUserCompany());
    user.sEmailAddress = Settings::get(kEnvironment, kUserEmailAddress, PlaceholderEmailAddress());
}

QStringList PlaceholderDetails(const clsUser &user) {
    QStringList fields;
    if (user.sName == DefaultUserName())
        fields << QStringLiteral("Name");
    if (user.sCompanyName == DefaultUserCompany())
        fields << QStringLiteral("Company");
    // An empty address counts as still to be entered, while an empty name or company does not.
    if (user.sEmailAddress.isEmpty() || user.sEmailAddress == PlaceholderEmailAddress())
        fields << QStringLiteral("Email address");
    return fields;
}

bool HasRealEmailAddress(const clsUser &user) {
    // The comparison is needed beside the format test: the placeholder has three characters after
    // its last point and would pass as a valid address.
    return user.IsEmailValid() && user.sEmailAddress != PlaceholderEmailAddress();
}

QString ReadDefaultFolder(const QString &defaultFolder) { return Settings::get(kEnvironment, kDfltDir, defaultFolder); }

std::array<QString, 4> ReadFavouriteFolders(const QString &dfltDir) {
    std::array<QString, 4> folders;
    for (std::size_t i = 0; i < folders.size(); ++i)
        folders[i] = Settings::get61(kEnvironment, FolderKeys()[i].key61, FolderKeys()[i].oldKey, dfltDir);
    return folders;
}

bool IsFolderAvailable(const QString &stored) {
    // Stays empty for a missing folder or a file, which can never equal a non-empty stored text.
    // With an empty stored text both sides are empty and the test passes, so no box appears for a
    // folder that was never set.
    QString ownPath;   // no folder counts as the empty text
    const QFileInfo info(stored);
    // The absolute path is what makes a relative text fail: "logs" becomes a full path and no
    // longer equals what was stored.
    if (!stored.isEmpty() && info.isDir())
        ownPath = QDir::cleanPath(info.absoluteFilePath());
    return vb::UCase(ownPath) == vb::UCase(stored);
}

void CheckFavouriteFolders(LoadState &state, const QString &defaultFolder) {
    for (std::size_t i = 0; i < state.output.gaFavouriteFolders.size(); ++i) {
        const QString stored = state.output.gaFavouriteFolders[i];
        if (IsFolderAvailable(stored))
            continue;
        platform::Prompter::instance().message(QStringLiteral("Your favorite directory for ") + FolderKeys()[i].kindText +
                                                   QStringLiteral("\r(") + stored +
                                                   QStringLiteral(") is no longer available.\r") + defaultFolder +
                                                   QStringLiteral(" will be used instead"),
                                               platform::Buttons::OK, platform::Icon::Information, state.env.gsAppTitle);
        // Saved before the entry in memory changes, so if the save throws, the state still holds
        // the old folder and the remaining folders are not checked. Writing the newer key is
        // enough, because ReadFavouriteFolders looks at it before the older one.
        Settings::save(kEnvironment, FolderKeys()[i].key61, defaultFolder);
        state.output.gaFavouriteFolders[i] = defaultFolder;
    }
}

QString ReadDefaultExtension() { return Settings::get(kEnvironment, kDfltExt, DefaultExtension()); }

int16_t ReadMaxBuffer(const LoadState &state) {
    // "1200 KB" is read as 1200, while "40000" does not fit 16 bits, is reported and gives 1000.
    return ReadOr<int16_t>(state, kEnvironment, kMaxBuffer, kDefaultMaxBuffer, QString::number(kDefaultMaxBuffer),
                           [](const QString &text) { return LeadingInteger(text); });
}

QString ReadStoredSite() {
    return TLMAIN::DecodeSiteSetting(Settings::get61(kEnvironment, kSite61, kSite, QString()));
}

tPrintFont ReadPrintFont(const LoadState &state) {
    const tPrintFont dflt = DefaultPrintFont();
    tPrintFont font;
    font.Name = Settings::get(kPrinter, kFontName, dflt.Name);
    // The text is converted as a whole here, not by its leading number as for MaxBuffer.
    font.Size = ReadOr<int16_t>(state, kPrinter, kFontSize, dflt.Size, QString::number(dflt.Size),
                                [](const QString &text) { return vb::CInt(text); });
    font.Bold = Settings::getBool(kPrinter, kFontBold, dflt.Bold);
    font.Italic = Settings::getBool(kPrinter, kFontItalic, dflt.Italic);
    return font;
}

bool ReadPassiveFtp(const LoadState &state) {
    return ReadOr<int16_t>(state, kEnvironment, kPassiveFTP, 0, QStringLiteral("0"),
                           [](const QString &text) { return vb::CInt(text); }) != 0;
}

bool ReadUpgScreenMaximized(const LoadState &state) { return LeadingNumberNotZero(state, kUpgScreen, kMaximized); }

bool ReadPrintSltCnt(const LoadState &state) { return LeadingNumberNotZero(state, kUpgScreen, kPrintSLTCNT); }

// The saves are not undone as a group: when one throws, the keys before it hold the new values and
// those after it the old ones.
void WriteSystemDefaults(const SystemDefaultsEntries &entries) {
    Settings::save(kEnvironment, kDfltExt, entries.dfltExt);
    // Must be coded here because ReadStoredSite always decodes. Only the newer key is written; the
    // older one keeps its text and is no longer consulted once this one exists.
    Settings::save(kEnvironment, kSite61, TLMAIN::EncodeSiteSetting(entries.site));
    Settings::saveNumber(kEnvironment, kMaxBuffer, static_cast<int64_t>(entries.maxBuffer));
    Settings::save(kEnvironment, kUserName, entries.userName);
    Settings::save(kEnvironment, kUserCompany, entries.userCompany);
    Settings::save(kEnvironment, kUserEmailAddress, entries.userEmail);

    Settings::save(kPrinter, kFontName, entries.printFont.Name);
    Settings::saveNumber(kPrinter, kFontSize, static_cast<int64_t>(entries.printFont.Size));
    Settings::saveBool(kPrinter, kFontBold, entries.printFont.Bold);
    Settings::saveBool(kPrinter, kFontItalic, entries.printFont.Italic);

    for (std::size_t i = 0; i < entries.folders.size(); ++i)
        Settings::save(kEnvironment, FolderKeys()[i].key61, entries.folders[i]);
    Settings::save(kEnvironment, kPassiveFTP, entries.passiveFtp ? QStringLiteral("1") : QStringLiteral("0"));

    // The readers test for not 0, so "2" and "1" both come back as True.
    Settings::save(kUpgScreen, kMaximized, entries.upgScreenMaximized ? QStringLiteral("2") : QStringLiteral("0"));
    Settings::save(kUpgScreen, kPrintSLTCNT, entries.printSltCnt ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace shell

namespace TLMAIN {

namespace {

// Every character moved by delta within the code page's 256 single-byte codes.
QString ShiftCodes(QStringView text, int delta) {
    QString out;
    out.reserve(text.size());
    // Adding 256 before the remainder keeps the dividend from going negative, since % in C++ keeps
    // the sign. Encoding code 2 gives (2 - 5 + 256) % 256 = 253, and decoding 253 gives (253 + 5 +
    // 256) % 256 = 2. This holds for a delta down to -256.
    for (const QChar c : text)
        out.append(vb::AnsiChar(static_cast<unsigned char>((vb::AnsiCode(c) + delta + 256) % 256)));
    return out;
}

}  // namespace

// The two directions differ only in sign: "A" (65) is stored as "<" (60) and read back as "A".
// Changing the shift would make site texts already stored decode to something else.
QString EncodeSiteSetting(QStringView text) { return ShiftCodes(text, -kSiteSettingShift); }
QString DecodeSiteSetting(QStringView text) { return ShiftCodes(text, kSiteSettingShift); }

}  // namespace TLMAIN
