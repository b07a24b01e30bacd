// The port and modem keys of "Properties": defaults, the recovery from a key that does not
// convert, and saving.
#include "terminal/PropertySettings.h"

#include <QTemporaryDir>

#include "platform/Settings.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

// Checks how the port and modem structs are filled from texts stored in the "Properties" section,
// and what is left in the store afterwards. A test saves texts under that section, calls a load
// function, then compares the struct, the remaining keys and the messages raised. The fixture
// keeps the settings in a temporary folder and answers message boxes by script; the answer to an
// expected warning is queued before the load.
const QString kSection = QStringLiteral("Properties");

class PropertySettings : public ::testing::Test {
protected:
    // The marker text stands for a missing key, which an empty default could not tell from a key
    // stored with empty text.
    QString stored(const char *key) { return platform::Settings::get(kSection, QString::fromLatin1(key), QStringLiteral("<absent>")); }

    testsupport::ScriptedPrompter prompter;
    QTemporaryDir dir;
    // Takes the path of dir, so it has to stay declared after it: members are built in this order
    // and destroyed in reverse, which keeps the folder on disk until settings is gone.
    platform::ScopedSettingsFolder settings{dir.path()};
};

TEST_F(PropertySettings, absentKeysGiveTheDefaults) {
    tPortSettings port;
    tModemSettings modem;
    terminalsettings::LoadPortSettings(port, QStringLiteral("T"));
    terminalsettings::LoadModemSettings(modem, QStringLiteral("T"));
    EXPECT_EQ(port.CommPort, 1);
    EXPECT_EQ(port.Bauds, 9600);
    EXPECT_EQ(port.Parity, QStringLiteral("n"));
    EXPECT_EQ(port.DataBits, 8);
    EXPECT_EQ(port.StopBits, 1.0);
    EXPECT_EQ(port.Handshaking, 0);
    EXPECT_EQ(port.Echo, 1);
    EXPECT_EQ(modem.DialPrefix, QStringLiteral("ATDT"));
    // A null QString equals any empty one, so this accepts both.
    EXPECT_EQ(modem.DialSuffix, QString());
    EXPECT_EQ(modem.HangupPrefix, QStringLiteral("+++"));
    EXPECT_EQ(modem.HangupSuffix, QStringLiteral("ATH"));
    EXPECT_EQ(modem.InitString, QStringLiteral("ATQ0E1V1S0=0"));
    EXPECT_EQ(modem.GuardTime, 1000);
}

// Keys load in order: "4" converts and stays, "fast" does not, so Bauds takes 9600 and the "e"
// behind it gives way to "n". The "zz" does not convert either, yet one message covers the whole
// load.
TEST_F(PropertySettings, aBadPortKeyWarnsOnceAndResetsItAndTheKeysAfterIt) {
    platform::Settings::save(kSection, QStringLiteral("CommPort"), QStringLiteral("4"));
    platform::Settings::save(kSection, QStringLiteral("Bauds"), QStringLiteral("fast"));
    platform::Settings::save(kSection, QStringLiteral("Parity"), QStringLiteral("e"));
    platform::Settings::save(kSection, QStringLiteral("Stopbit"), QStringLiteral("zz"));
    prompter.answer(platform::Answer::OK, terminalsettings::RetrieveWarningText());
    tPortSettings port;
    terminalsettings::LoadPortSettings(port, QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Exclamation);
    EXPECT_EQ(port.CommPort, 4);
    EXPECT_EQ(port.Bauds, 9600);
    EXPECT_EQ(port.Parity, QStringLiteral("n"));
    EXPECT_EQ(port.StopBits, 1.0);
    // The store loses CommPort too, although the struct keeps its 4; the save below writes it back
    // from there.
    for (const char *key : {"CommPort", "Bauds", "Parity", "Databits", "Stopbit", "Handshaking", "Echo"})
        EXPECT_EQ(stored(key), QStringLiteral("<absent>")) << key;
    terminalsettings::SavePortSettings(port);
    EXPECT_EQ(stored("CommPort"), QStringLiteral("4"));
    EXPECT_EQ(stored("Bauds"), QStringLiteral("9600"));
    EXPECT_EQ(stored("Stopbit"), QStringLiteral("1"));
    EXPECT_EQ(stored("Echo"), QStringLiteral("1"));
}

TEST_F(PropertySettings, conversionsOfTheStoredTexts) {
    using Field = double (*)(const tPortSettings &);
    struct Case {
        const char *key;
        const char *text;
        bool warns;
        Field field;
        double expected;
    };
    // Lambdas without captures convert to the plain function pointer in Field; returning double
    // lets one table hold both whole numbers and 1.5.
    const Field commPort = [](const tPortSettings &p) { return double(p.CommPort); };
    const Field echo = [](const tPortSettings &p) { return double(p.Echo); };
    const Field stopBits = [](const tPortSettings &p) { return p.StopBits; };
    const Field handshaking = [](const tPortSettings &p) { return double(p.Handshaking); };
    const Case cases[] = {
        {"CommPort", "70000", true, commPort, 1},      // beyond the 16-bit range: the default
        {"Echo", "abc", false, echo, 0},               // the number at its start: none, so 0
        {"Echo", "1 on", false, echo, 1},
        {"Stopbit", "1.5", false, stopBits, 1.5},
        {"Handshaking", "2.5", false, handshaking, 2},  // half to even
    };
    for (const Case &c : cases) {
        // Clears the key of the previous case, so that each load sees a single stored text.
        platform::Settings::removeSection(kSection);
        platform::Settings::save(kSection, QString::fromLatin1(c.key), QString::fromLatin1(c.text));
        testsupport::ScriptedPrompter inner;
        if (c.warns)
            inner.answer(platform::Answer::OK);
        tPortSettings port;
        terminalsettings::LoadPortSettings(port, QString());
        EXPECT_EQ(inner.messages().size(), c.warns ? 1u : 0u) << c.key << "=" << c.text;
        EXPECT_EQ(c.field(port), c.expected) << c.key << "=" << c.text;
    }
}

TEST_F(PropertySettings, aGuardTimeThatDoesNotConvertTakesItsDefaultOnce) {
    platform::Settings::save(kSection, QStringLiteral("Guard_time"), QStringLiteral("soon"));
    platform::Settings::save(kSection, QStringLiteral("Dial_pre"), QStringLiteral("ATDP"));
    prompter.answer(platform::Answer::OK, terminalsettings::RetrieveWarningText());
    tModemSettings modem;
    terminalsettings::LoadModemSettings(modem, QString());
    EXPECT_EQ(modem.GuardTime, 1000);
    EXPECT_EQ(modem.DialPrefix, QStringLiteral("ATDP"));
    // The reset removes the key, so the second load finds none and takes 1000 without asking.
    EXPECT_EQ(stored("Guard_time"), QStringLiteral("<absent>"));
    terminalsettings::LoadModemSettings(modem, QString());   // no second warning
    EXPECT_EQ(prompter.messages().size(), 1u);
}

}  // namespace
