// The user-script editor from the terminal window, against pbxsim over telnet: "&Customise Modem
// Scripts" opens the editor, a script composed from the special commands is applied, "&Modem
// Scripts" lists it, picking it sends the expanded commands, and the menu item brings the open
// editor to the front instead of opening a second one.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "TerminalFixture.h"
#include "terminal/ui/frmCancelSend.h"
#include "termscripts/ui/frmDynaScript.h"

namespace {

class ScriptEditorEndToEnd : public TerminalFixture {
protected:
    frmDynaScript *editor(frmTerminal *w) {
        return w->mclsDynaScript ? dynamic_cast<frmDynaScript *>(w->mclsDynaScript->m_FrmInterface.get()) : nullptr;
    }
    // Composes a line from the command typed so far and the special commands at the end of it.
    static void compose(frmDynaScript *e, const char *command, const std::vector<int> &specials, const char *prompt) {
        e->selectLine(e->lineCount() - 1);   // the split of the last line fills the boxes first
        auto *box = e->findChild<QLineEdit *>(QStringLiteral("txtCommand"));
        box->setText(QString::fromLatin1(command));
        for (int k : specials) {
            box->deselect();
            box->setCursorPosition(box->text().size());
            e->findChild<QListWidget *>(QStringLiteral("lstSpecialCmd"))->setCurrentRow(k);
            e->lstSpecialCmd_DblClick();
        }
        e->findChild<QLineEdit *>(QStringLiteral("txtPrompt"))->setText(QString::fromLatin1(prompt));
        e->findChild<QPushButton *>(QStringLiteral("cmdAddAfter"))->click();
    }

    QString transcript = dir.filePath(QStringLiteral("transcript.txt"));
    testsupport::PbxSimProcess sim;
};

TEST_F(ScriptEditorEndToEnd, composeApplyAndRunAUserScript) {
    frmTerminal *w = openTelnet(sim, transcript);
    state.terminal.gConnection.CustomField1 = QStringLiteral("HELLO");
    ASSERT_NE(w->mclsDynaScript, nullptr);
    w->menuItem(QStringLiteral("mnuLoadCustMenu"))->trigger();
    frmDynaScript *e = editor(w);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->isLoaded());
    EXPECT_TRUE(e->isVisible());

    unexpected.answerInput(QStringLiteral("Script1"), QStringLiteral("Enter the name for the new script"));
    e->findChild<QPushButton *>(QStringLiteral("cmdNew"))->click();
    unexpected.answerInput(QStringLiteral("User"), QStringLiteral("Please, enter a title for the prompt"));
    compose(e, "LOGI ", {1, 0}, "PASS?");
    compose(e, "SECRET", {0}, ">");
    compose(e, "SAY ", {3, 0}, ">");
    QStringList lines;
    for (int i = 0; i < e->lineCount(); ++i) {
        lines << e->lineAt(i);
    }
    EXPECT_EQ(lines, QStringList({QStringLiteral("LOGI #PromptUser##CR#-----PASS?"), QStringLiteral("SECRET#CR#----->"),
                                  QStringLiteral("SAY #CustomField1##CR#----->")}));
    unexpected.answerInput(QStringLiteral("Script1"), QStringLiteral("Save changes into Script1 as..."));
    e->findChild<QPushButton *>(QStringLiteral("cmdApply"))->click();

    // "&Modem Scripts" lists Script1.
    QAction *menu = w->menuItem(QStringLiteral("mnuSecurity"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    QAction *item = nullptr;
    for (QAction *a : w->findChildren<QAction *>(QStringLiteral("mnuDyna"))) {
        if (a->property("Index").toInt() == 1) {
            item = a;
        }
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Script1"));

    // Picking it asks for the prompted value and sends the expanded commands.
    unexpected.answerInput(QStringLiteral("ADMIN1"), QStringLiteral("Please, make an entry and click <OK>"));
    item->trigger();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Received(transcript).contains(QStringLiteral("SAY HELLO")); }))
        << Received(transcript).toStdString();
    const QString received = Received(transcript);
    EXPECT_TRUE(received.contains(QStringLiteral("LOGI ADMIN1<0d>"))) << received.toStdString();
    EXPECT_TRUE(received.contains(QStringLiteral("SECRET<0d>"))) << received.toStdString();
    EXPECT_TRUE(received.contains(QStringLiteral("SAY HELLO<0d>"))) << received.toStdString();

    // The menu item again: the same window comes to the front, not loaded afresh.
    const int scripts = e->scriptCount();
    w->menuItem(QStringLiteral("mnuLoadCustMenu"))->trigger();
    EXPECT_EQ(editor(w), e);
    EXPECT_TRUE(e->isLoaded());
    EXPECT_EQ(e->scriptCount(), scripts);
    EXPECT_EQ(e->selectedScript(), QStringLiteral("Script1"));
}

TEST_F(ScriptEditorEndToEnd, theTerminalsUnloadClosesAnOpenEditorAsOkDoes) {
    frmTerminal *w = open();
    w->menuItem(QStringLiteral("mnuLoadCustMenu"))->trigger();
    frmDynaScript *e = editor(w);
    ASSERT_NE(e, nullptr);
    unexpected.answerInput(QStringLiteral("Kept"));
    e->findChild<QPushButton *>(QStringLiteral("cmdNew"))->click();
    delete window.data();
    EXPECT_EQ(platform::Settings::get(QStringLiteral("CustomizeCommand1"), QStringLiteral("Name")), QStringLiteral("Kept"));
}

}  // namespace
