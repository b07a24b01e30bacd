// The user scripts under the terminal's "&Modem Scripts" menu, run against pbxsim over telnet:
// the menu built from the settings at the window's load, prompted and masked values, the
// connection's custom field, a script without a command line, and the rebuild on OnChangeCommit.
#include <QAction>
#include <QMenu>

#include <map>

#include "TerminalFixture.h"
#include "platform/Settings.h"
#include "platform/line/TelnetLine.h"
#include "terminal/ui/frmCancelSend.h"

namespace {

// The fixture stores three user scripts in the settings before a test opens a terminal window, so
// the window's load finds them and builds its menu. The tests pick the menu actions by their Index
// property, trigger them, and compare captions, prompts and what pbxsim recorded as received.
// Scripts have to be stored before the window opens; the test that changes them later emits
// OnChangeCommit to have the menu rebuilt.
class UserScripts : public TerminalFixture {
protected:
    UserScripts() {
        // In a stored line the text before "-----" is the command to send and the text after it
        // the prompt to wait for. The section numbers leave gaps, but the menu counts its entries
        // from 1, so sections 2, 5 and 9 become items 1, 2 and 3.
        store(2, QStringLiteral("Login"),
              {QStringLiteral("LOGI #PromptUser##CR#-----PASS?"), QStringLiteral("#EncryptPromptPassword##CR#----->")});
        store(5, QStringLiteral("Site"), {QStringLiteral("SAY #CustomField1##CR#----->")});
        // This line has a separator but no command before it, which is what makes the script
        // refused when it is picked.
        store(9, QStringLiteral("Nothing"), {QStringLiteral("-----")});
    }
    ~UserScripts() override {
        // The window goes first, while pbxsim still runs, so stopping the simulator cannot reach a
        // live window as a dropped link.
        delete window.data();
        sim.stop();
    }
    static void store(int n, const QString &name, const QStringList &lines) {
        const QString section = QStringLiteral("CustomizeCommand") + QString::number(n);
        platform::Settings::save(section, QStringLiteral("Name"), name);
        // Line keys count from 1, so lines.at(0) is saved as Line1. Lines already stored in the
        // section beyond the new ones are not removed.
        for (int i = 0; i < lines.size(); ++i)
            platform::Settings::save(section, QStringLiteral("Line") + QString::number(i + 1), lines.at(i));
    }
    // The mnuDyna elements by index.
    static std::map<int, QAction *> items(frmTerminal *w) {
        // The map sorts by index whatever order findChildren returns. Two actions with the same
        // index would count as one here.
        std::map<int, QAction *> out;
        for (QAction *action : w->findChildren<QAction *>(QStringLiteral("mnuDyna")))
            out[action->property("Index").toInt()] = action;
        return out;
    }
    static QStringList visibleCaptions(frmTerminal *w) {
        QStringList out;
        for (const auto &[index, action] : items(w))
            if (action->isVisible())
                out.append(QString::number(index) + QLatin1Char(' ') + action->text());
        return out;
    }
    QString received() const { return Received(transcript); }
    static bool menuShown(frmTerminal *w) { return w->menuItem(QStringLiteral("mnuSecurity"))->isVisible(); }

    QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    testsupport::PbxSimProcess sim;
};

TEST_F(UserScripts, storedScriptsAppearUnderModemScriptsAndLogInAskingTwice) {
    frmTerminal *w = openTelnet(sim, transcript);
    ASSERT_TRUE(menuShown(w));
    EXPECT_EQ(visibleCaptions(w), (QStringList{QStringLiteral("1 Login"), QStringLiteral("2 Site"), QStringLiteral("3 Nothing")}));
    EXPECT_FALSE(items(w).at(0)->isVisible());
    EXPECT_EQ(items(w).at(1)->parent(), w->findChild<QMenu *>(QStringLiteral("mnuSecurity")));

    {
        testsupport::ScriptedPrompter prompter;
        prompter.answerInput(QStringLiteral("ADMIN7"), QStringLiteral("Please, make an entry and click <OK>"));
        prompter.answerInput(QStringLiteral("s3cret"), QStringLiteral("Please, make an entry and click <OK>"));
        items(w).at(1)->trigger();
        ASSERT_EQ(prompter.asked().size(), 2u);
        EXPECT_EQ(prompter.asked().at(0).input.title, QStringLiteral("User"));
        EXPECT_FALSE(prompter.asked().at(0).input.masked);
        EXPECT_EQ(prompter.asked().at(1).input.title, QStringLiteral("Password"));
        EXPECT_TRUE(prompter.asked().at(1).input.masked);
    }
    // "LOGI #PromptUser##CR#" goes out as "LOGI ADMIN7<0d>" and the second line as "s3cret<0d>";
    // the prompts after the separators are not sent.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return received() == QStringLiteral("LOGI ADMIN7<0d>s3cret<0d>"); }))
        << received().toStdString();
    // The count covers the whole transcript, not just the received text, so a password echoed into
    // it would show as a second hit.
    EXPECT_EQ(testsupport::ReadTranscript(transcript).count(QStringLiteral("s3cret")), 1);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuSecurity"))->isEnabled());
}

TEST_F(UserScripts, customFieldIsSentAndAScriptWithoutCommandIsRefused) {
    state.terminal.gConnection.CustomField1 = QStringLiteral("SITE-42");
    frmTerminal *w = openTelnet(sim, transcript);
    items(w).at(2)->trigger();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return received() == QStringLiteral("SAY SITE-42<0d>"); }))
        << received().toStdString();
    EXPECT_EQ(w->mclsDynaScript->sCurrentCustomField1, QStringLiteral("SITE-42"));

    {
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK, QStringLiteral("Script 'Nothing' doesn't have any valid command line"));
        items(w).at(3)->trigger();
        EXPECT_EQ(prompter.messages().at(0).icon, platform::Icon::Exclamation);
        EXPECT_EQ(prompter.messages().at(0).title, QStringLiteral("Trelvane 6.1"));
    }
    // Element 0 does nothing.
    items(w).at(0)->trigger();
    EXPECT_EQ(received(), QStringLiteral("SAY SITE-42<0d>"));
}

TEST_F(UserScripts, changeCommitRebuildsTheMenuAndUnloadReleasesTheObject) {
    frmTerminal *w = open();
    platform::Settings::removeSection(QStringLiteral("CustomizeCommand5"));
    store(50, QStringLiteral("Added"), {QStringLiteral("LD 22-----REQ")});
    emit w->mclsDynaScript->OnChangeCommit();
    // Nothing moves from item 3 to item 2 because section 5 is gone, and section 50 follows as
    // item 3.
    EXPECT_EQ(visibleCaptions(w), (QStringList{QStringLiteral("1 Login"), QStringLiteral("2 Nothing"), QStringLiteral("3 Added")}));
    EXPECT_EQ(items(w).size(), 4u);
    EXPECT_TRUE(menuShown(w));

    for (int n : {2, 9, 50})
        platform::Settings::removeSection(QStringLiteral("CustomizeCommand") + QString::number(n));
    emit w->mclsDynaScript->OnChangeCommit();
    EXPECT_EQ(items(w).size(), 1u);
    // With no scripts left element 0 is visible again, though the menu that holds it is hidden.
    EXPECT_TRUE(items(w).at(0)->isVisible());
    EXPECT_FALSE(menuShown(w));

    // A QPointer turns null when its object is destroyed, so this tells a real release from a
    // member that was merely cleared.
    QPointer<clsDynaScript> scripts = w->mclsDynaScript;
    EXPECT_TRUE(w->Unload());
    EXPECT_TRUE(scripts.isNull());
    EXPECT_EQ(w->mclsDynaScript, nullptr);
}

}  // namespace
