// The Qt prompter's message boxes and input boxes, shown for real on the offscreen platform.
#include "platform/ui/QtPrompter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QTimer>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "ModalDriver.h"
#include "platform/Paths.h"
#include "support/Fixtures.h"

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::MessageRequest;

namespace {

// Presses the button of a message box that carries the given standard role.
void Press(QWidget *modal, QMessageBox::StandardButton which) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

// The box that refuses a place in the work folder: notes its text, presses OK, and lets `again`
// drive the dialog that comes back.
std::function<void(QWidget *)> Refusal(QString &text, std::function<void(QWidget *)> again) {
    return [&text, again](QWidget *box) {
        text = qobject_cast<QMessageBox *>(box)->text();
        testsupport::WhenModalOpens(again);
        Press(box, QMessageBox::Ok);
    };
}

}  // namespace

TEST(QtPrompter, messageBoxShowsTheRequestAndReturnsTheButtonPressed) {
    struct Case {
        const char *name;
        MessageRequest request;
        QMessageBox::StandardButton press;  // NoButton: close with Escape
        std::vector<QMessageBox::StandardButton> expectedButtons;
        QMessageBox::StandardButton expectedDefault;
        QString expectedTitle;
        Answer expected;
    };
    const std::vector<Case> cases = {
        {"OK box with CR line breaks",
         {QStringLiteral("Error #212\rFatal Error - Process will stop"), QStringLiteral("Trelvane 6.1"), Buttons::OK,
          Icon::Exclamation, 1},
         QMessageBox::Ok, {QMessageBox::Ok}, QMessageBox::Ok, QStringLiteral("Trelvane 6.1"), Answer::OK},
        {"Yes/No with No preselected, untitled",
         {QStringLiteral("Retry reading Drive A ?"), QString(), Buttons::YesNo, Icon::Question, 2}, QMessageBox::Yes,
         {QMessageBox::Yes, QMessageBox::No}, QMessageBox::No, QStringLiteral("Trelvane"), Answer::Yes},
        {"Yes/No/Cancel closed with Escape",
         {QStringLiteral("Save?"), QStringLiteral("T"), Buttons::YesNoCancel, Icon::None, 1}, QMessageBox::NoButton,
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, QMessageBox::Yes, QStringLiteral("T"), Answer::Cancel},
        {"Abort/Retry/Ignore",
         {QStringLiteral("Device"), QStringLiteral("T"), Buttons::AbortRetryIgnore, Icon::Critical, 2}, QMessageBox::Ignore,
         {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, QMessageBox::Retry, QStringLiteral("T"),
         Answer::Ignore},
    };
    QCoreApplication::setApplicationName(QStringLiteral("Trelvane"));
    platform::ui::QtPrompter prompter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        std::vector<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton preselected = QMessageBox::NoButton;
        testsupport::WhenModalOpens([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                buttons.push_back(box->standardButton(b));
            preselected = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                Press(box, c.press);
        });
        EXPECT_EQ(prompter.message(c.request), c.expected);
        EXPECT_EQ(text, QString(c.request.text).replace(u'\r', u'\n'));
        EXPECT_EQ(title, c.expectedTitle);
        std::sort(buttons.begin(), buttons.end());
        auto expectedButtons = c.expectedButtons;
        std::sort(expectedButtons.begin(), expectedButtons.end());
        EXPECT_EQ(buttons, expectedButtons);
        EXPECT_EQ(preselected, c.expectedDefault);
        if (c.request.icon == Icon::Exclamation) {
            EXPECT_EQ(icon, QMessageBox::Warning);
        }
    }
}

TEST(QtPrompter, helpButtonOpensTheTopicAndLeavesTheBoxOpen) {
    platform::ui::QtPrompter prompter;
    std::vector<platform::HelpTopic> opened;
    prompter.setHelpHandler([&](const platform::HelpTopic &topic) { opened.push_back(topic); });
    int shown = 0;
    std::function<void(QWidget *)> step = [&](QWidget *modal) {
        ++shown;
        if (shown == 1) {
            testsupport::WhenModalOpens(step);  // the box comes back after Help
            Press(modal, QMessageBox::Help);
        } else {
            Press(modal, QMessageBox::Ok);
        }
    };
    testsupport::WhenModalOpens(step);
    const Answer answer = prompter.messageWithHelp(
        {QStringLiteral("Error #223\rUnrecognized data"), QStringLiteral("Trelvane 6.1"), Buttons::OK, Icon::Exclamation, 1},
        {QStringLiteral("Trelvane.hlp"), 36});
    EXPECT_EQ(answer, Answer::OK);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].file, QStringLiteral("Trelvane.hlp"));
    EXPECT_EQ(opened[0].context, 36);
}

TEST(QtPrompter, plainInputBoxIsPresetAndCanBeCancelled) {
    platform::ui::QtPrompter prompter;
    platform::InputRequest request;
    request.prompt = QStringLiteral("Enter your Name");
    request.title = QStringLiteral("User Details - Name");
    request.defaultText = QStringLiteral("FirstName LastName");

    QString preset;
    testsupport::WhenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        preset = dialog->textValue();
        EXPECT_EQ(dialog->findChild<QLineEdit *>()->echoMode(), QLineEdit::Normal);
        dialog->setTextValue(QStringLiteral("Jane Doe"));
        dialog->accept();
    });
    EXPECT_EQ(prompter.input(request), std::optional<QString>(QStringLiteral("Jane Doe")));
    EXPECT_EQ(preset, QStringLiteral("FirstName LastName"));

    testsupport::WhenModalOpens([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_EQ(prompter.input(request), std::nullopt);
}

TEST(QtPrompter, questionsOpenCentredOnTheWindowInFrontWithTheirWholeTitle) {
    // The main window, and a modal window of its own in front of it elsewhere on the screen.
    QWidget main;
    main.setGeometry(40, 40, 700, 500);
    main.show();
    QDialog modalOwner(&main);
    modalOwner.setGeometry(300, 250, 300, 200);   // the boxes centred on it stay on the 800 x 600 screen
    platform::ui::QtPrompter prompter(&main);
    const QString longTitle = QStringLiteral("User Details - Email address of the user");

    struct Seen {
        QRect geometry;
        QString title;
        int titleWidth = 0;
    };
    auto look = [](Seen &seen) {
        return [&seen](QWidget *modal) {
            seen.geometry = modal->frameGeometry();
            seen.title = modal->windowTitle();
            QFont bold = modal->font();
            bold.setBold(true);
            seen.titleWidth = QFontMetrics(bold).horizontalAdvance(seen.title);
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
            else
                qobject_cast<QDialog *>(modal)->reject();
        };
    };
    auto centredOn = [](const QRect &inner, const QRect &outer) {
        return (inner.center() - outer.center()).manhattanLength() <= 4;
    };

    Seen box, input;
    testsupport::WhenModalOpens(look(box));
    prompter.message(MessageRequest{QStringLiteral("OK?"), longTitle, Buttons::OK, Icon::None, 1});
    EXPECT_TRUE(centredOn(box.geometry, main.frameGeometry())) << box.geometry.center().x() << "," << box.geometry.center().y() << " on " << main.frameGeometry().center().x() << "," << main.frameGeometry().center().y();
    EXPECT_GT(box.geometry.width(), box.titleWidth);

    // Asked from the modal window: centred on it, not on the main window.
    QTimer::singleShot(0, &modalOwner, [&] {
        testsupport::WhenModalOpens(look(input));
        platform::InputRequest request;
        request.prompt = QStringLiteral("Enter");
        request.title = longTitle;
        prompter.input(request);
        modalOwner.reject();
    });
    modalOwner.exec();
    EXPECT_TRUE(centredOn(input.geometry, modalOwner.frameGeometry())) << input.geometry.center().x() << "," << input.geometry.center().y() << " on " << modalOwner.frameGeometry().center().x() << "," << modalOwner.frameGeometry().center().y();
    EXPECT_EQ(input.title, longTitle);
    EXPECT_GT(input.geometry.width(), input.titleWidth);
}

TEST(QtPrompter, fontDialogOpensOnThePresetAndOffersOnlyTheAllowedSizes) {
    platform::ui::QtPrompter prompter;
    prompter.setPrinterCheck([] { return true; });
    platform::FontRequest request;
    request.title = QStringLiteral("Printer Font");
    request.preset = platform::FontChoice{QStringLiteral("DejaVu Sans Mono"), 11, true, false};

    QString family;
    QStringList sizes;
    QString size;
    bool bold = false;
    testsupport::WhenModalOpens([&](QWidget *modal) {
        family = modal->findChild<QFontComboBox *>(QStringLiteral("cboFontName"))->currentFont().family();
        auto *sizeBox = modal->findChild<QComboBox *>(QStringLiteral("cboFontSize"));
        for (int i = 0; i < sizeBox->count(); ++i)
            sizes << sizeBox->itemText(i);
        size = sizeBox->currentText();
        bold = modal->findChild<QCheckBox *>(QStringLiteral("chkBold"))->isChecked();
        sizeBox->setCurrentText(QStringLiteral("14"));
        modal->findChild<QCheckBox *>(QStringLiteral("chkItalic"))->setChecked(true);
        qobject_cast<QDialog *>(modal)->accept();
    });
    const std::optional<platform::FontChoice> chosen = prompter.font(request);
    EXPECT_EQ(family, QFontInfo(QFont(QStringLiteral("DejaVu Sans Mono"))).family());
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                  QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                                  QStringLiteral("14")}));
    EXPECT_EQ(size, QStringLiteral("11"));
    EXPECT_TRUE(bold);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->name, family);
    EXPECT_EQ(chosen->size, 14);
    EXPECT_TRUE(chosen->bold);
    EXPECT_TRUE(chosen->italic);

    // A font the system lacks opens on the family it stands for; Cancel gives nothing.
    request.preset = platform::FontChoice{QStringLiteral("No Such Font Family"), 20, false, false};
    testsupport::WhenModalOpens([&](QWidget *modal) {
        family = modal->findChild<QFontComboBox *>(QStringLiteral("cboFontName"))->currentFont().family();
        size = modal->findChild<QComboBox *>(QStringLiteral("cboFontSize"))->currentText();
        qobject_cast<QDialog *>(modal)->reject();
    });
    EXPECT_EQ(prompter.font(request), std::nullopt);
    EXPECT_EQ(family, QFontInfo(QFont(QStringLiteral("No Such Font Family"))).family());
    EXPECT_EQ(size, QStringLiteral("14"));

    // No printer set up: nothing to choose from.
    prompter.setPrinterCheck([] { return false; });
    EXPECT_THROW(prompter.font(request), platform::NoFontsError);
}

TEST(QtPrompter, inputBoxWithAHelpTopicOffersHelpAndStaysOpen) {
    platform::ui::QtPrompter prompter;
    std::vector<platform::HelpTopic> opened;
    prompter.setHelpHandler([&](const platform::HelpTopic &topic) { opened.push_back(topic); });
    platform::InputRequest request;
    request.prompt = QStringLiteral("Total Vanta 34 IPE Applications");
    request.defaultText = QStringLiteral("3");
    request.help = platform::HelpTopic{QString(), 15};
    testsupport::WhenModalOpens([&](QWidget *modal) {
        auto *help = modal->findChild<QPushButton *>(QStringLiteral("cmdHelp"));
        ASSERT_NE(help, nullptr);
        QTest::mouseClick(help, Qt::LeftButton);
        EXPECT_TRUE(modal->isVisible());
        qobject_cast<QInputDialog *>(modal)->setTextValue(QStringLiteral("4"));
        qobject_cast<QDialog *>(modal)->accept();
    });
    EXPECT_EQ(prompter.input(request), std::optional<QString>(QStringLiteral("4")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].context, 15);

    // Without a topic there is no Help button.
    request.help.reset();
    testsupport::WhenModalOpens([](QWidget *modal) {
        EXPECT_EQ(modal->findChild<QPushButton *>(QStringLiteral("cmdHelp")), nullptr);
        qobject_cast<QDialog *>(modal)->reject();
    });
    EXPECT_EQ(prompter.input(request), std::nullopt);
}

TEST(QtPrompter, choiceReturnsTheIndexOrMinusOne) {
    platform::ui::QtPrompter prompter;
    const platform::ChoiceRequest request{QStringLiteral("System"), QStringLiteral("Choose the system type"),
                                          {QStringLiteral("Vanta 34"), QStringLiteral("Vanta 34E")}, 0};
    testsupport::WhenModalOpens([](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->textValue(), QStringLiteral("Vanta 34"));
        dialog->setTextValue(QStringLiteral("Vanta 34E"));
        dialog->accept();
    });
    EXPECT_EQ(prompter.choose(request), 1);
    testsupport::WhenModalOpens([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_EQ(prompter.choose(request), -1);
}

TEST(QtPrompter, fileDialogsStartInTheFolderAndReturnTheChoice) {
    QTemporaryDir dir;
    testsupport::WriteBytes(dir.filePath(QStringLiteral("site1.log")), "LOG\r\n");
    platform::ui::QtPrompter prompter;
    const platform::FileRequest request{QStringLiteral("Open LOG file"), QStringLiteral("LOG files (*.log);;All files (*)"),
                                        dir.path(), QString()};

    QString shownFolder, shownTitle;
    testsupport::WhenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        shownTitle = dialog->windowTitle();
        dialog->selectFile(QStringLiteral("site1.log"));
        static_cast<QDialog *>(dialog)->accept();  // the file dialog's own accept
    });
    EXPECT_EQ(prompter.openFile(request), dir.filePath(QStringLiteral("site1.log")));
    EXPECT_EQ(shownFolder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(shownTitle, QStringLiteral("Open LOG file"));

    testsupport::WhenModalOpens([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_EQ(prompter.openFile(request), QString());

    testsupport::WhenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        static_cast<QDialog *>(dialog)->accept();  // the file dialog's own accept
    });
    EXPECT_EQ(prompter.folder({QStringLiteral("Folder for LOG files"), dir.path()}), QDir(dir.path()).absolutePath());
}

// The save dialog opens outside the program's work folder (in the last folder saved into once
// there is one), adds the chosen file type's extension to a name typed without one, and refuses
// the work folder, where the program's own temporary reports are.
TEST(QtPrompter, saveDialogsOpenOutsideTheWorkFolderAndAddTheExtension) {
    QTemporaryDir dir;
    const QString work = platform::Paths::workFolder();
    ASSERT_TRUE(QDir().mkpath(work));
    testsupport::WriteBytes(QDir(work).filePath(QStringLiteral("tltmpsummary.rtf")), "{\\rtf1 }");
    platform::ui::QtPrompter prompter;
    platform::FileRequest request{QStringLiteral("Save report"),
                                  QStringLiteral("Rich Text Files (*.rtf);;All files (*.*);;Text Files (*.txt)"), work,
                                  QStringLiteral("repsum_site")};
    request.confirmOverwrite = false;

    QString shownFolder;
    testsupport::WhenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        dialog->setDirectory(dir.path());
        dialog->selectFile(QStringLiteral("mine"));
        static_cast<QDialog *>(dialog)->accept();
    });
    EXPECT_EQ(prompter.saveFile(request), dir.filePath(QStringLiteral("mine.rtf")));
    EXPECT_NE(shownFolder, QDir(work).absolutePath());

    // The next save opens where the last one went; the work folder's report is refused.
    QString refusal;
    QString reopenedIn;
    testsupport::WhenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        shownFolder = dialog->directory().absolutePath();
        testsupport::WhenModalOpens(Refusal(refusal, [&](QWidget *again) {
            reopenedIn = qobject_cast<QFileDialog *>(again)->directory().absolutePath();
            qobject_cast<QDialog *>(again)->reject();
        }));
        dialog->setDirectory(work);
        dialog->selectFile(QStringLiteral("tltmpsummary.rtf"));
        static_cast<QDialog *>(dialog)->accept();
    });
    EXPECT_EQ(prompter.saveFile(request), QString());
    EXPECT_EQ(shownFolder, QDir(dir.path()).absolutePath());
    EXPECT_TRUE(refusal.contains(QStringLiteral("working files"))) << refusal.toStdString();
    EXPECT_EQ(reopenedIn, QDir(dir.path()).absolutePath());

    // The user picks the "Text Files" type from the dialog's list: a bare name gets ".txt".
    testsupport::WhenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setCurrentIndex(2);
        emit types->activated(2);
        emit types->textActivated(types->itemText(2));
        dialog->selectFile(QStringLiteral("plain"));
        static_cast<QDialog *>(dialog)->accept();
    });
    EXPECT_EQ(prompter.saveFile(request), dir.filePath(QStringLiteral("plain.txt")));
}

// A name typed with a dot ("Paris 22.46", "site.one") gets the chosen file type's extension, as a
// bare name does; a name that already ends with one of the type's extensions, in any case, keeps
// its name, and "All files" takes any name.
TEST(QtPrompter, saveDialogsAddTheTypesExtensionToANameWithADot) {
    QTemporaryDir dir;
    platform::ui::QtPrompter prompter;
    const platform::FileRequest request{QStringLiteral("Save LD22 File"),
                                        QStringLiteral("LOG Files (*.LOG);;All files (*);;Text Files (*.txt *.TXT)"),
                                        dir.path(), QString(), false};
    const struct {
        const char *typed;
        int type;  // the index of the file type chosen in the dialog
        const char *saved;
    } cases[] = {
        {"Paris 22.46", 0, "Paris 22.46.LOG"},
        {"site.one", 0, "site.one.LOG"},
        {"site", 0, "site.LOG"},
        {"site.log", 0, "site.log"},
        {"notes.TXT", 2, "notes.TXT"},
        {"release 22.46", 2, "release 22.46.txt"},
        {"site.one", 1, "site.one"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        testsupport::WhenModalOpens([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            types->setCurrentIndex(c.type);
            emit types->activated(c.type);
            emit types->textActivated(types->itemText(c.type));
            dialog->selectFile(QString::fromUtf8(c.typed));
            static_cast<QDialog *>(dialog)->accept();
        });
        EXPECT_EQ(prompter.saveFile(request), dir.filePath(QString::fromUtf8(c.saved)));
    }
}

// The folder chooser follows the save dialogs' rule: asked to open in the work folder, it opens
// elsewhere, and a choice of the work folder or of a folder inside it is refused and asked again.
TEST(QtPrompter, folderChooserOpensOutsideTheWorkFolderAndRefusesIt) {
    QTemporaryDir dir;
    const platform::ScopedUserFolders user(dir.filePath(QStringLiteral("user")));
    const QString work = platform::Paths::workFolder();
    const QString inside = QDir(work).filePath(QStringLiteral("logcopies"));
    ASSERT_TRUE(QDir().mkpath(inside));
    platform::ui::QtPrompter prompter;
    for (const QString &refused : {work, inside}) {
        SCOPED_TRACE(refused.toStdString());
        QString shownFolder, refusal, reopenedIn;
        testsupport::WhenModalOpens([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            shownFolder = dialog->directory().absolutePath();
            testsupport::WhenModalOpens(Refusal(refusal, [&](QWidget *again) {
                auto *second = qobject_cast<QFileDialog *>(again);
                reopenedIn = second->directory().absolutePath();
                second->setDirectory(dir.path());
                static_cast<QDialog *>(second)->accept();
            }));
            dialog->setDirectory(refused);
            static_cast<QDialog *>(dialog)->accept();
        });
        EXPECT_EQ(prompter.folder({QStringLiteral("Select a location to save 12345_01012024_1200.TLI"), work}),
                  QDir(dir.path()).absolutePath());
        EXPECT_FALSE(shownFolder.startsWith(QDir(work).absolutePath())) << shownFolder.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("working files"))) << refusal.toStdString();
        EXPECT_FALSE(reopenedIn.startsWith(QDir(work).absolutePath())) << reopenedIn.toStdString();
    }
}

// Asked for the default folder (where every favourite folder starts), the folder chooser and the
// save dialog open in the folder saved into last; a folder the user set stays where it is; a file
// to open is never looked for in the work folder.
TEST(QtPrompter, choosersOpenInTheFolderSavedIntoLastNotTheDefaultOrTheWorkFolder) {
    QTemporaryDir dir;
    const platform::ScopedUserFolders user(dir.filePath(QStringLiteral("user")));
    const QString work = platform::Paths::workFolder();
    const QString saved = dir.filePath(QStringLiteral("saved"));
    const QString favourite = dir.filePath(QStringLiteral("favourite"));
    ASSERT_TRUE(QDir().mkpath(saved) && QDir().mkpath(favourite) && QDir().mkpath(work));
    const QString documents = platform::Paths::documentsFolder();
    ASSERT_NE(documents, QDir(saved).absolutePath());
    platform::ui::QtPrompter prompter;
    const auto shownIn = [](QString &shown) {
        return [&shown](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            shown = dialog->directory().absolutePath();
            dialog->reject();
        };
    };
    QString shown;
    testsupport::WhenModalOpens(shownIn(shown));
    EXPECT_EQ(prompter.folder({QStringLiteral("Select the directory for the TXT files"), documents}), QString());
    EXPECT_EQ(shown, QDir(documents).absolutePath()) << "nothing saved yet";

    testsupport::WhenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(saved);
        static_cast<QDialog *>(dialog)->accept();
    });
    ASSERT_EQ(prompter.folder({QStringLiteral("Select the directory for the TXT files"), documents}), QDir(saved).absolutePath());

    const struct {
        const char *name;
        std::function<void()> ask;
        QString expected;
    } cases[] = {
        {"folder, default asked", [&] { prompter.folder({QStringLiteral("Folder"), documents}); }, QDir(saved).absolutePath()},
        {"save, default asked",
         [&] { prompter.saveFile({QStringLiteral("Save"), QStringLiteral("Text Files (*.txt)"), documents, QString(), false}); },
         QDir(saved).absolutePath()},
        {"folder, favourite asked", [&] { prompter.folder({QStringLiteral("Folder"), favourite}); }, QDir(favourite).absolutePath()},
        {"open, work folder asked",
         [&] { prompter.openFile({QStringLiteral("View LD22 File"), QStringLiteral("All files (*)"), work, QString()}); },
         QDir(saved).absolutePath()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        testsupport::WhenModalOpens(shownIn(shown));
        c.ask();
        EXPECT_EQ(shown, c.expected);
    }
}

// Printing to a file follows the same rule: a file proposed in the work folder is proposed in the
// folder of the last save instead, and a file typed into the work folder is refused and asked again.
TEST(QtPrompter, printToFileProposesAndTakesAFileOutsideTheWorkFolder) {
    QTemporaryDir dir;
    const platform::ScopedUserFolders user(dir.filePath(QStringLiteral("user")));
    const QString work = platform::Paths::workFolder();
    ASSERT_TRUE(QDir().mkpath(work));
    platform::ui::QtPrompter prompter;
    // A first save makes dir the folder saved into last.
    testsupport::WhenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(dir.path());
        dialog->selectFile(QStringLiteral("first"));
        static_cast<QDialog *>(dialog)->accept();
    });
    ASSERT_EQ(prompter.saveFile({QStringLiteral("Save"), QStringLiteral("Rich Text Files (*.rtf)"), QString(), QString(), false}),
              dir.filePath(QStringLiteral("first.rtf")));

    const auto fileBox = [](QWidget *modal) { return modal->findChild<QLineEdit *>(QStringLiteral("filename")); };
    QString proposed, refusal;
    testsupport::WhenModalOpens([&](QWidget *modal) {
        QLineEdit *file = fileBox(modal);
        ASSERT_NE(file, nullptr);
        proposed = file->text();
        testsupport::WhenModalOpens(Refusal(refusal, [&](QWidget *again) {
            fileBox(again)->setText(dir.filePath(QStringLiteral("listing.pdf")));
            qobject_cast<QDialog *>(again)->accept();
        }));
        file->setText(QDir(work).filePath(QStringLiteral("mine.pdf")));
        qobject_cast<QDialog *>(modal)->accept();
    });
    platform::PrinterSetup setup;
    setup.outputFile = QDir(work).filePath(QStringLiteral("LD22 Listing.pdf"));
    ASSERT_TRUE(prompter.printer(setup));
    EXPECT_EQ(proposed, dir.filePath(QStringLiteral("LD22 Listing.pdf")));
    EXPECT_TRUE(refusal.contains(QStringLiteral("working files"))) << refusal.toStdString();
    EXPECT_EQ(setup.outputFile, dir.filePath(QStringLiteral("listing.pdf")));
    EXPECT_FALSE(QFileInfo::exists(QDir(work).filePath(QStringLiteral("mine.pdf"))));
}
