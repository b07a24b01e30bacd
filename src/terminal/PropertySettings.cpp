// The terminal's serial-port and modem settings.
#include "terminal/PropertySettings.h"

#include <functional>

#include "platform/ErrorText.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/vb/Conversions.h"

namespace terminalsettings {
namespace {

namespace keys = settingskeys::properties;
// Loading, recovery and saving all name this one section; a key saved under another would never be
// read back.
const QString &kSection = settingskeys::kProperties;

// The recovery in PortReader deletes exactly these keys. A port key added to LoadPortSettings
// belongs here too, or its unreadable text would stay stored and fail again at the next load.
const QString *const kPortKeys[] = {&keys::kCommPort, &keys::kBauds, &keys::kParity, &keys::kDatabits,
                                    &keys::kStopbit, &keys::kHandshaking, &keys::kEcho};

void Warn(const QString &title) {
    platform::Prompter::instance().message(RetrieveWarningText(), platform::Buttons::OK, platform::Icon::Exclamation, title);
}

// One port key: read and convert; on a failure warn once, delete the port keys and read again,
// which gives the default.
class PortReader {
public:
    explicit PortReader(const QString &title) : title_(title) {}

    // T is deduced from the field and from the converter, so both must name the same type. That is
    // why LoadPortSettings declares its converters as std::function objects: a bare lambda would
    // not match this parameter.
    template <typename T>
    void read(const QString &key, const QString &fallback, T &field, const std::function<T(const QString &)> &convert) {
        try {
            // The conversion throws before the assignment, so a failing text never reaches the
            // field. Errors of another type than platform::Error are not handled here and leave
            // the loader.
            field = convert(platform::Settings::get(kSection, key, fallback));
        } catch (const platform::Error &) {
            // With the port keys deleted, the reads that follow find nothing stored and get their
            // fallback. Text "fast" in the bauds key, for example, keeps a stored port 3, gives
            // 9600 bauds, and gives the defaults from parity to echo.
            if (!warned_) {
                warned_ = true;
                Warn(title_);
                for (const QString *k : kPortKeys)
                    platform::Settings::remove(kSection, *k);
            }
            // This conversion is outside the try, so each fallback text must itself convert to the
            // field's type.
            field = convert(fallback);
        }
    }

private:
    // A reference, not a copy: the title passed in must outlive the reader.
    const QString &title_;
    bool warned_ = false;
};

}  // namespace

QString RetrieveWarningText() {
    return QStringLiteral(
        "Trelvane was not able to retrieve your Serial Port settings\r"
        "Defaults Port settings will be used instead.\r"
        "Please, review these by selecting <Configure> button");
}

// LoadPortSettings repeats these values as fallback texts, so a default has to be changed in both
// places.
tPortSettings DefaultPortSettings() {
    tPortSettings p;
    p.CommPort = 1;
    p.Bauds = 9600;
    p.DataBits = 8;
    p.Parity = QStringLiteral("n");
    p.StopBits = 1;
    p.Handshaking = 0;
    p.Echo = 1;
    return p;
}

// DialSuffix is not set here and keeps what tModemSettings gives it when constructed.
tModemSettings DefaultModemSettings() {
    tModemSettings m;
    m.DialPrefix = QStringLiteral("ATDT");
    m.HangupPrefix = QStringLiteral("+++");
    m.HangupSuffix = QStringLiteral("ATH");
    m.InitString = QStringLiteral("ATQ0E1V1S0=0");
    m.GuardTime = 1000;
    return m;
}

// The order of the reads decides what survives a failure: keys read before the failing one keep
// their stored values, and later ones take defaults.
void LoadPortSettings(tPortSettings &port, const QString &title) {
    PortReader r(title);
    const std::function<int16_t(const QString &)> toInt = [](const QString &t) { return vb::CInt(t); };
    const std::function<int32_t(const QString &)> toLong = [](const QString &t) { return vb::CLng(t); };
    const std::function<QString(const QString &)> asText = [](const QString &t) { return t; };
    const std::function<double(const QString &)> toDouble = [](const QString &t) { return vb::CDbl(t); };
    // Echo is the number at the start of its text: letters read as 0 without a warning.
    const std::function<int32_t(const QString &)> leading = [](const QString &t) { return vb::CLng(vb::Val(t)); };
    r.read(keys::kCommPort, QStringLiteral("1"), port.CommPort, toInt);
    r.read(keys::kBauds, QStringLiteral("9600"), port.Bauds, toLong);
    r.read(keys::kParity, QStringLiteral("n"), port.Parity, asText);
    r.read(keys::kDatabits, QStringLiteral("8"), port.DataBits, toInt);
    // Read as a double, so a setting of 1.5 stop bits keeps its fraction.
    r.read(keys::kStopbit, QStringLiteral("1"), port.StopBits, toDouble);
    r.read(keys::kHandshaking, QStringLiteral("0"), port.Handshaking, toLong);
    // Only the leading number counts, so "1x" reads as 1. A leading number too large for the field
    // still takes the failure path with its warning.
    r.read(keys::kEcho, QStringLiteral("1"), port.Echo, leading);
}

// Reads without side effects: a bad guard time gives the default here with no warning, and the
// stored text stays. LoadModemSettings adds the warning and the deletion.
tModemSettings StoredModemSettings(const tModemSettings &defaults) {
    tModemSettings m;
    m.DialPrefix = platform::Settings::get(kSection, keys::kDialPre, defaults.DialPrefix);
    m.DialSuffix = platform::Settings::get(kSection, keys::kDialSuf, defaults.DialSuffix);
    m.HangupPrefix = platform::Settings::get(kSection, keys::kHangupPre, defaults.HangupPrefix);
    m.HangupSuffix = platform::Settings::get(kSection, keys::kHangupSuf, defaults.HangupSuffix);
    m.InitString = platform::Settings::get(kSection, keys::kInit, defaults.InitString);
    try {
        // The default goes through text and back, so a key never saved takes the same conversion
        // as a stored one.
        m.GuardTime = vb::CLng(platform::Settings::get(kSection, keys::kGuardTime, vb::CStr(defaults.GuardTime)));
    } catch (const platform::Error &) {
        m.GuardTime = defaults.GuardTime;
    }
    return m;
}

void LoadModemSettings(tModemSettings &modem, const QString &title) {
    const tModemSettings defaults = DefaultModemSettings();
    modem = StoredModemSettings(defaults);
    // The guard time is read a second time because StoredModemSettings has already swallowed a
    // failed conversion. This conversion's result is dropped; it only decides whether to warn and
    // delete.
    const QString stored = platform::Settings::get(kSection, keys::kGuardTime, vb::CStr(defaults.GuardTime));
    try {
        vb::CLng(stored);
    } catch (const platform::Error &) {
        Warn(title);
        platform::Settings::remove(kSection, keys::kGuardTime);
        modem.GuardTime = defaults.GuardTime;
    }
}

// Nothing is checked here: the record must hold values whose text LoadPortSettings can convert
// back, or the next load warns and falls back to defaults.
void SavePortSettings(const tPortSettings &port) {
    platform::Settings::save(kSection, keys::kCommPort, vb::CStr(port.CommPort));
    platform::Settings::save(kSection, keys::kBauds, vb::CStr(port.Bauds));
    platform::Settings::save(kSection, keys::kParity, port.Parity);
    platform::Settings::save(kSection, keys::kDatabits, vb::CStr(port.DataBits));
    platform::Settings::save(kSection, keys::kStopbit, vb::CStr(port.StopBits));
    platform::Settings::save(kSection, keys::kHandshaking, vb::CStr(port.Handshaking));
    platform::Settings::save(kSection, keys::kEcho, vb::CStr(port.Echo));
}

// The guard time is written as the text of a whole number, the form that StoredModemSettings
// converts back; the other five are stored as they stand.
void SaveModemSettings(const tModemSettings &modem) {
    platform::Settings::save(kSection, keys::kDialPre, modem.DialPrefix);
    platform::Settings::save(kSection, keys::kDialSuf, modem.DialSuffix);
    platform::Settings::save(kSection, keys::kHangupPre, modem.HangupPrefix);
    platform::Settings::save(kSection, keys::kHangupSuf, modem.HangupSuffix);
    platform::Settings::save(kSection, keys::kInit, modem.InitString);
    platform::Settings::save(kSection, keys::kGuardTime, vb::CStr(modem.GuardTime));
}

}  // namespace terminalsettings
