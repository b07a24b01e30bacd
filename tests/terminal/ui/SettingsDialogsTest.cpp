// The port settings and modem commands dialogs on the offscreen platform: the warnings of values
// without an entry, what OK stores and tells an open address book, the 7-bit switch, and the
// guard-time checks with the modem keys saved.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/line/SerialLine.h"
#include "state/LoadState.h"
#include "support/ScriptedPrompter.h"
#include "terminal/PropertySettings.h"
#include "terminal/ui/Modem_scr.h"
#include "terminal/ui/address_book_scr.h"
#include "terminal/ui/frmPortSettings.h"

#include <gtest/gtest.h>

namespace {

// Drives the port settings and modem commands dialogs through their widgets and compares what they
// show with what they leave in the load state and the stored settings. Each test gets a fresh
// fixture, so it starts from the default port and modem settings with its own temporary settings
// folder. The dialogs work on the fixture's state itself: a test sets fields there before it
// builds or shows a dialog and reads the same fields after OK or Cancel. An answer to a message
// box has to be queued on a prompter before the call that raises the box.
class SettingsDialogs : public ::testing::Test {
protected:
    SettingsDialogs() {
        state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        state.terminal.gPortSettings = terminalsettings::DefaultPortSettings();
        state.terminal.gModemSettings = terminalsettings::DefaultModemSettings();
    }
    // Looks the widget up by object name at any depth below w. A name or type that does not match
    // is reported with the name, and the null pointer still goes back to the caller, since a
    // helper that returns a value cannot use an ASSERT.
    template <typename T>
    T *child(QWidget &w, const char *name) {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString combo(QWidget &w, const char *name) { return child<QComboBox>(w, name)->currentText(); }

    testsupport::ScriptedPrompter prompter;
    // Has to stay above settings and folders: their initialisers take paths from it, and as
    // members are destroyed in reverse order both are gone before the directory is removed.
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings{dir.filePath(QStringLiteral("settings"))};
    platform::ScopedUserFolders folders{dir.filePath(QStringLiteral("user"))};
    LoadState state;
};

TEST_F(SettingsDialogs, valuesWithoutAnEntryAreWarnedAndReplacedByTheFirstEntry) {
    struct Case {
        const char *name;
        void (*set)(tPortSettings &);
        // Parts of the expected warning texts, in the order they come up; an empty list means that
        // the dialog must open without a question.
        std::vector<const char *> warnings;
        const char *list;
        const char *shown;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case. Each
    // spoils one field and leaves the others at their defaults, which keeps a case to one warning.
    const std::vector<Case> cases = {
        {"speed 115200", [](tPortSettings &p) { p.Bauds = 115200; }, {"Baud Rate"}, "cboSpeed", "300"},
        {"port 21", [](tPortSettings &p) { p.CommPort = 21; }, {"Port Number"}, "cboPort", "Direct to Com1"},
        {"parity x", [](tPortSettings &p) { p.Parity = QStringLiteral("x"); }, {"Parity"}, "cboParity", "Even"},
        {"stop bits 3", [](tPortSettings &p) { p.StopBits = 3; }, {"Stop bit"}, "cboStopBits", "1"},
        {"data bits 9", [](tPortSettings &p) { p.DataBits = 9; }, {"Data bit"}, "cboDataBits", "5"},
        {"all fine", [](tPortSettings &) {}, {}, "cboSpeed", "9600"},
    };
    for (const Case &c : cases) {
        // The OK of the case before stored its replacement, for example 300 for 115200, so without
        // this reset the next case would start from changed values.
        state.terminal.gPortSettings = terminalsettings::DefaultPortSettings();
        c.set(state.terminal.gPortSettings);
        testsupport::ScriptedPrompter inner;
        // Queued before the dialog is built, so the answers are there whether the constructor or
        // show() asks.
        for (const char *w : c.warnings)
            inner.answer(platform::Answer::OK, QStringLiteral("Trelvane must use default ") + QLatin1String(w) +
                                                   QStringLiteral("\rPlease, make sure this setting is correct"));
        frmPortSettings dialog(state);
        dialog.show();
        // For 115200 the list has no entry, so the box falls back to its first one, "300"; the
        // last case keeps the default 9600 and shows that a listed value is left alone.
        EXPECT_EQ(combo(dialog, c.list), QLatin1String(c.shown)) << c.name;
        if (!c.warnings.empty()) {
            EXPECT_EQ(inner.messages().at(0).icon, platform::Icon::Exclamation) << c.name;
        }
        child<QPushButton>(dialog, "cmdOk")->click();
        EXPECT_FALSE(dialog.isVisible());
    }
    // What OK stores is what the user saw.
    EXPECT_EQ(state.terminal.gPortSettings.Bauds, 9600);
    state.terminal.gPortSettings.Bauds = 115200;
    // The prompter matches on part of the message: the loop gave nearly the whole warning, here
    // two words of the same warning are enough.
    prompter.answer(platform::Answer::OK, QStringLiteral("Baud Rate"));
    frmPortSettings dialog(state);
    dialog.show();
    dialog.cmdOK_Click();
    // The replacement reaches the settings only through OK: 115200 was loaded, 300 was shown, and
    // 300 is what is stored.
    EXPECT_EQ(state.terminal.gPortSettings.Bauds, 300);
}

// The ports keep their Com names; "Device:" shows the chosen port's device, offers the machine's
// serial devices and takes a typed path, which OK names as that port's device.
TEST_F(SettingsDialogs, portDeviceIsShownOfferedAndTyped) {
    using platform::line::SerialLine;
    // The key is "CommDevice" followed by the port number. It is saved before the dialog is built
    // so that port 2 already has a device of its own when the boxes are filled.
    platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice2"), QStringLiteral("/dev/pts/77"));
    state.terminal.gPortSettings.CommPort = 2;
    frmPortSettings dialog(state);
    dialog.show();
    auto *port = child<QComboBox>(dialog, "cboPort");
    auto *device = child<QComboBox>(dialog, "cboDevice");
    EXPECT_EQ(port->currentText(), QStringLiteral("Direct to Com2"));
    EXPECT_EQ(device->currentText(), QStringLiteral("/dev/pts/77"));
    EXPECT_TRUE(device->isEditable());
    for (const QString &d : SerialLine::serialDevices())
        EXPECT_GE(device->findText(d), 0) << d.toStdString();

    // List positions count from 0 and ports from 1, so this picks Com1. No device is stored for it
    // here, and the box has to change from port 2's path to the default one.
    port->setCurrentIndex(0);
    EXPECT_EQ(device->currentText(), QStringLiteral("/dev/ttyS0"));

    // Position 4 is Com5. The typed text has no leading slash, so OK must refuse it, keep the
    // dialog open and leave the stored port at 2.
    port->setCurrentIndex(4);
    device->setEditText(QStringLiteral("pbx-near"));
    prompter.answer(platform::Answer::OK, QStringLiteral("The device of Com5 must be a full path, such as /dev/ttyUSB0"));
    child<QPushButton>(dialog, "cmdOk")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(state.terminal.gPortSettings.CommPort, 2);

    // With a full path the same dialog can be accepted without being reopened. The test creates no
    // such file, so OK must take a device that is not there at the moment.
    device->setEditText(QStringLiteral("/tmp/pbx-near"));
    child<QPushButton>(dialog, "cmdOk")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(state.terminal.gPortSettings.CommPort, 5);
    EXPECT_EQ(SerialLine::deviceOfPort(5), QStringLiteral("/tmp/pbx-near"));
    // Naming a device for port 5 must not touch the one stored for port 2, although port 2 was the
    // port chosen when the dialog opened.
    EXPECT_EQ(SerialLine::deviceOfPort(2), QStringLiteral("/dev/pts/77"));

    // Showing it again ("Configure...") shows the device named.
    dialog.show();
    EXPECT_EQ(port->currentText(), QStringLiteral("Direct to Com5"));
    EXPECT_EQ(device->currentText(), QStringLiteral("/tmp/pbx-near"));
}

// One unusable value changes two settings: flow control goes from 5 to 0 and echo from 0 to 1,
// first on the radio buttons and then, through OK, in the state.
TEST_F(SettingsDialogs, handshakingFiveWarnsSelectsNoneAndTurnsEchoOn) {
    state.terminal.gPortSettings.Handshaking = 5;
    state.terminal.gPortSettings.Echo = 0;
    prompter.answer(platform::Answer::OK, QStringLiteral("Trelvane must use default Flow Control"));
    frmPortSettings dialog(state);
    dialog.show();
    EXPECT_TRUE(child<QRadioButton>(dialog, "optFlow(0)")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dialog, "optEcho(1)")->isChecked());
    dialog.cmdOK_Click();
    EXPECT_EQ(state.terminal.gPortSettings.Handshaking, 0);
    EXPECT_EQ(state.terminal.gPortSettings.Echo, 1);
}

TEST_F(SettingsDialogs, okTellsAVisibleAddressBookOfADirectEntryOnlyWhenSomethingChanged) {
    platform::Settings::save(QStringLiteral("Environment"), QStringLiteral("XorKey"), QStringLiteral("219"));
    state.env.gsBookmarkFile = dir.filePath(QStringLiteral("TLBookmark61.CFG"));
    QFile file(state.env.gsBookmarkFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both entries are called "Lab": the one of type 1 holds port 1 at 9600, the one of type 2
    // holds host "h" and 23. The same name can therefore be typed for either connection type used
    // in the cases below.
    file.write("\"v\"\r\n1,\"\",\"Lab\",\"\",\"\",0,1,9600,8,\"n\",1,1,0,\"\",\"\"\r\n2,\"h\",\"Lab\",\"\",\"\",0,23,\"\",\"\",\"\",\"\"\r\n");
    file.close();
    struct Case {
        int type;
        bool change;
        bool updateShown;
        const char *portLabel;
    };
    const Case cases[] = {
        {1, false, false, "Direct to Com1"},   // no change: the book is left alone
        {1, true, true, "Direct to Com4"},
        {2, true, false, ""},                  // a telnet entry: left alone
    };
    for (const Case &c : cases) {
        // The second case stores port 4; without the reset the following case would begin there,
        // and choosing the fourth port again would be no change.
        state.terminal.gPortSettings = terminalsettings::DefaultPortSettings();
        state.terminal.gConnection.ConnType = c.type;
        address_book_scr book(state);
        book.show();
        book.findChild<QComboBox *>(QStringLiteral("cboSitesName"))->setEditText(QStringLiteral("Lab"));
        // The remove button shows that the typed name was found in the book. Without that, the
        // checks after OK would say nothing about an entry being updated, so the test stops here.
        ASSERT_FALSE(book.findChild<QPushButton *>(QStringLiteral("cmd_remove"))->isHidden()) << c.type;
        const QString before = book.findChild<QLabel *>(QStringLiteral("lbPortModem"))->text();
        frmPortSettings dialog(state);
        dialog.show();
        if (c.change)
            child<QComboBox>(dialog, "cboPort")->setCurrentIndex(3);
        dialog.cmdOK_Click();
        // The two buttons trade places: a change that concerns the entry shows Update and hides
        // Remove, and otherwise Remove stays. Both are checked, so showing both at once fails too.
        EXPECT_EQ(!book.findChild<QPushButton *>(QStringLiteral("cmd_Update"))->isHidden(), c.updateShown) << c.type;
        EXPECT_EQ(book.findChild<QPushButton *>(QStringLiteral("cmd_remove"))->isHidden(), c.updateShown) << c.type;
        const QString label = book.findChild<QLabel *>(QStringLiteral("lbPortModem"))->text();
        // A telnet entry is compared with its own label from before OK, which is why its portLabel
        // in the table is left empty.
        EXPECT_EQ(label, c.type == 2 ? before : QLatin1String(c.portLabel)) << c.type;
    }
}

// The check box writes to the state on the click itself, not on OK, so Cancel has nothing to take
// back.
TEST_F(SettingsDialogs, theSevenBitSwitchActsAtOnceAndSurvivesCancel) {
    frmPortSettings dialog(state);
    dialog.show();
    child<QCheckBox>(dialog, "chkforceAsciiSeven")->click();
    EXPECT_TRUE(state.terminal.gForce7Bit);
    child<QPushButton>(dialog, "cmdCancel")->click();
    EXPECT_TRUE(state.terminal.gForce7Bit);
    dialog.show();   // shown again: the box keeps its own state
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkforceAsciiSeven")->isChecked());
}

TEST_F(SettingsDialogs, guardTimeChecksAndWhatOkStores) {
    struct Case {
        const char *typed;
        const char *refusal;   // nullptr: accepted
        // Compared only for accepted input; the 0 in the refused rows is a filler.
        int32_t stored;
    };
    // The limit is inclusive: 10000 milliseconds are exactly 10 seconds and pass, 10001 do not.
    // Fractions are rounded with halves going to the even number, so 1.5 and 2.5 both give 2.
    // Empty text counts as not numeric rather than as 0.
    const Case cases[] = {
        {"10000", nullptr, 10000},
        {"10001", "Guard Time can not exceed 10 seconds", 0},
        {"1.5", nullptr, 2},
        {"2.5", nullptr, 2},
        {"soon", "Guard Time must contain a numeric value", 0},
        {"", "Guard Time must contain a numeric value", 0},
    };
    for (const Case &c : cases) {
        testsupport::ScriptedPrompter inner;
        if (c.refusal)
            inner.answer(platform::Answer::OK, QString::fromLatin1(c.refusal));
        Modem_scr dialog(state);
        dialog.show();
        child<QLineEdit>(dialog, "GuardTime")->setText(QString::fromLatin1(c.typed));
        // Typed in small letters on purpose: OK stores the commands in capitals, "atdp" as "ATDP"
        // and "atz" as "ATZ".
        child<QLineEdit>(dialog, "dial_pre")->setText(QStringLiteral("atdp"));
        child<QLineEdit>(dialog, "originate")->setText(QStringLiteral("atz"));
        child<QPushButton>(dialog, "cmdOK")->click();
        EXPECT_EQ(dialog.isVisible(), c.refusal != nullptr) << c.typed;
        if (c.refusal) {
            // A widget has the focus only while its window is active, which the platform may not
            // grant in a test run, so the focus is required only when the window is active.
            EXPECT_TRUE(child<QLineEdit>(dialog, "GuardTime")->hasFocus() || !dialog.isActiveWindow()) << c.typed;
            continue;
        }
        EXPECT_EQ(state.terminal.gModemSettings.GuardTime, c.stored) << c.typed;
        EXPECT_EQ(state.terminal.gModemSettings.DialPrefix, QStringLiteral("ATDP"));
        // OK writes twice, to the state for the running program and to the stored settings for the
        // next start, so both places are checked.
        EXPECT_EQ(platform::Settings::get(QStringLiteral("Properties"), QStringLiteral("Guard_time")), QString::number(c.stored));
        EXPECT_EQ(platform::Settings::get(QStringLiteral("Properties"), QStringLiteral("Init")), QStringLiteral("ATZ"));
    }
}

TEST_F(SettingsDialogs, cancelBringsBackTheValuesShownWhenTheDialogOpened) {
    // Nothing saved yet: the loaded defaults come back, not empty strings and 0.
    Modem_scr dialog(state);
    dialog.show();
    child<QLineEdit>(dialog, "dial_pre")->setText(QStringLiteral("X"));
    // Changed behind the open dialog's back. Cancel must put back the value from the moment of
    // showing, so this text has to disappear as well.
    state.terminal.gModemSettings.InitString = QStringLiteral("changed meanwhile");
    // Default only fills the boxes, here "ATDT" in place of "X"; the dialog stays open and can
    // still be cancelled.
    child<QPushButton>(dialog, "cmdDefault")->click();
    EXPECT_EQ(child<QLineEdit>(dialog, "dial_pre")->text(), QStringLiteral("ATDT"));
    child<QPushButton>(dialog, "cmdCancel")->click();
    EXPECT_FALSE(dialog.isVisible());
    const tModemSettings d = terminalsettings::DefaultModemSettings();
    EXPECT_EQ(state.terminal.gModemSettings.DialPrefix, d.DialPrefix);
    EXPECT_EQ(state.terminal.gModemSettings.InitString, d.InitString);
    EXPECT_EQ(state.terminal.gModemSettings.GuardTime, 1000);
    // Neither Default nor Cancel may write to the stored settings, so the key is still absent,
    // which is different from being present and empty.
    EXPECT_FALSE(platform::Settings::find(QStringLiteral("Properties"), QStringLiteral("Dial_pre")).has_value());
}

}  // namespace
