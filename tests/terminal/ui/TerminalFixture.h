// What the terminal window tests share: their own settings and work folders, a load state with
// the application title, and a window whose placement is already stored (so that its unload
// asks nothing about the placement).
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/line/SerialLine.h"
#include "platform/line/TelnetLine.h"
#include "platform/ui/WidgetWindow.h"
#include "shell/WindowLayout.h"
#include "state/LoadState.h"
#include "support/Peers.h"
#include "support/ScriptedPrompter.h"
#include "terminal/ui/frmTerminal.h"

#include <gtest/gtest.h>

// Once the time is up, sets the cancel flag every 100 ms: a run that waits for a prompt that never
// comes ends as cancelled instead of holding the test.
class CancelAfter {
public:
    CancelAfter(TerminalState &state, qint64 ms) {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this, &state, ms] {
            if (clock_.elapsed() >= ms)
                state.gbCancelSend = true;
        });
        timer_.start(100);
    }

private:
    QElapsedTimer clock_;
    QTimer timer_;
};

class TerminalFixture : public ::testing::Test {
protected:
    TerminalFixture() { state.env.gsAppTitle = QStringLiteral("Trelvane 6.1"); }
    ~TerminalFixture() override {
        if (window)
            delete window.data();
    }

    frmTerminal *open() {
        window = new frmTerminal(state);
        window->show();
        storePlacement();
        return window;
    }
    void storePlacement() {
        platform::ui::WidgetWindow placed(window);
        modTools::SaveWindowLayout(state, placed, QStringLiteral("Terminal"), false);
    }
    // Starts pbxsim on a telnet port, writing its transcript, and opens the window connected to it.
    frmTerminal *openTelnet(testsupport::PbxSimProcess &sim, const QString &transcript, const QStringList &extra = {}) {
        QString why;
        EXPECT_TRUE(sim.start(QStringList{QStringLiteral("--telnet"), QStringLiteral("--transcript"), transcript} + extra, &why))
            << why.toStdString();
        state.terminal.gTelnetMode = true;
        state.terminal.gConnection.ConnType = 2;
        frmTerminal *w = open();
        w->tntTelnet()->setTimeout(3000);
        EXPECT_TRUE(w->tntTelnet()->connectTo(QStringLiteral("127.0.0.1"), sim.port()));
        return w;
    }
    // Starts socat and pbxsim on its far end and opens the window with serial port 3 on the near
    // end (the port not opened yet); nullptr when socat is missing.
    frmTerminal *openPty(testsupport::PtyPair &pty, testsupport::PbxSimProcess &sim, const QString &transcript,
                         const QStringList &extra = {}) {
        if (!testsupport::HaveSocat())
            return nullptr;
        QString why;
        state.terminal.gTelnetMode = false;
        EXPECT_TRUE(pty.start(&why)) << why.toStdString();
        EXPECT_TRUE(sim.start(QStringList{QStringLiteral("--tty"), pty.pbxEnd(), QStringLiteral("--transcript"), transcript} + extra, &why))
            << why.toStdString();
        platform::Settings::save(QStringLiteral("Properties"), QStringLiteral("CommDevice3"), pty.terminalEnd());
        frmTerminal *w = open();
        w->MSComm1()->setCommPort(3);
        return w;
    }
    // What pbxsim received, its chunks joined.
    static QString Received(const QString &transcript) {
        QString out;
        for (const QString &line : testsupport::ReadTranscript(transcript).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out += line.section(QStringLiteral(" recv "), 1);
        return out;
    }

    // Runs the event loop until the window is gone.
    bool waitUnloaded() { return testsupport::WaitUntil([&] { return window.isNull(); }); }

    // Any question no test scripted fails the test instead of blocking it.
    testsupport::ScriptedPrompter unexpected;
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings{dir.filePath(QStringLiteral("settings"))};
    platform::ScopedUserFolders folders{dir.filePath(QStringLiteral("user"))};
    LoadState state;
    QPointer<frmTerminal> window;
};
