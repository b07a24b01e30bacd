// The command line: splitting into words, the checks with every "Command Line Error:" text, and
// applying (the port settings in a scratch settings file, the start-up action), with real files.
#include "shell/CommandLine.h"

#include <QFileInfo>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "state/LoadState.h"
#include "shell/Startup.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

using platform::Settings;

namespace {

const QString kNoArgument = QStringLiteral("NOARGUMENT");

// A word list as the splitter gives it: element 0 empty, then the words.
QStringList Words(std::initializer_list<const char16_t *> words) {
    QStringList out{QString()};
    for (const char16_t *w : words)
        out << QString::fromUtf16(w);
    return out;
}

QString Show(const QStringList &words) {
    QStringList quoted;
    for (const QString &w : words)
        quoted << u'[' + w + u']';
    return quoted.join(u' ');
}

struct SplitCase {
    const char16_t *text;
    QStringList expected;
};

TEST(SplitCommandLine, cutsWordsAsTheSwitchesSay) {
    const std::vector<SplitCase> cases{
        {u"", {kNoArgument}},
        {u"    ", {kNoArgument}},
        {u"/dvpt", Words({u"/dvpt"})},
        {u"  /dvpt  ", Words({u"/dvpt"})},
        // After /l blanks belong to the file name, a path starting with "/" included.
        {u"/l /home/me/site one.log", Words({u"/l", u"/home/me/site one.log"})},
        {u"/l C:\\My Logs\\site.log", Words({u"/l", u"C:\\My Logs\\site.log"})},
        // ... up to a separator followed by a switch.
        {u"/l /home/me/site one.log /x 3", Words({u"/l", u"/home/me/site one.log", u"/x", u"3"})},
        {u"/l a.log /dvpt", Words({u"/l", u"a.log", u"/dvpt"})},
        // A "/" that does not start one of the switches stays in the file name.
        {u"/l /logs/a /b.log", Words({u"/l", u"/logs/a /b.log"})},
        {u"/l a /lx b", Words({u"/l", u"a /lx b"})},
        {u"/l a /L b", Words({u"/l", u"a /L b"})},
        // Two blanks become one before the walk, so the name loses one.
        {u"/l my  file.log", Words({u"/l", u"my file.log"})},
        // Three blanks: one pass over non-overlapping pairs leaves two, which collapse at the walk.
        {u"/l   a.log", Words({u"/l", u"a.log"})},
        // TABs separate like blanks and belong to a file name like blanks; a trailing TAB does not.
        {u"/x\t2\t9600", Words({u"/x", u"2", u"9600"})},
        {u"/l a\tb.log", Words({u"/l", u"a\tb.log"})},
        {u"/l a.log\t", Words({u"/l", u"a.log"})},
        {u"/l\t a.log", Words({u"/l", u"a.log"})},
        // Elsewhere every separator ends a word.
        {u"/x 2 9600 8 N 1", Words({u"/x", u"2", u"9600", u"8", u"N", u"1"})},
        {u"/dvpt a b", Words({u"/dvpt", u"a", u"b"})},
        {u"/L site.log", Words({u"/L", u"site.log"})},
        {u"site one.log", Words({u"site", u"one.log"})},
        {u"/x 2 /l a b.log", Words({u"/x", u"2", u"/l", u"a b.log"})},
    };
    for (const SplitCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(modTools::SplitCommandLine(text), c.expected)
            << "text [" << text.toStdString() << "] gave " << Show(modTools::SplitCommandLine(text)).toStdString();
    }
}

TEST(SplitCommandLine, takesTwentyWordsAtMost) {
    QStringList parts{QStringLiteral("/dvpt")};
    for (int i = 1; i <= 24; ++i)
        parts << QStringLiteral("w%1").arg(i);
    const QStringList words = modTools::SplitCommandLine(parts.join(u' '));
    ASSERT_EQ(words.size(), 21);
    EXPECT_EQ(words.at(1), QStringLiteral("/dvpt"));
    EXPECT_EQ(words.at(20), QStringLiteral("w19"));

    EXPECT_EQ(modTools::SplitCommandLine(QStringLiteral("/x 2 9600 8 n 1"), 3), Words({u"/x", u"2", u"9600"}));
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        state.env.gsAppTitle = QStringLiteral("Trelvane 6.1");
        testsupport::WriteBytes(path(u"site one.log"), "LOG");
        testsupport::WriteBytes(path(u"my  log.log"), "LOG");
        testsupport::WriteBytes(path(u"site.log"), "LOG");
        QDir().mkpath(path(u"folder"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"pipe.log")).constData(), 0600), 0);
    }
    QString path(const char16_t *name) const { return dir.filePath(QString::fromUtf16(name)); }
    // The case's text with {dir} replaced by the scratch folder.
    QString expand(const char16_t *text) const {
        return QString::fromUtf16(text).replace(QStringLiteral("{dir}"), dir.path());
    }

    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings{dir.filePath(QStringLiteral("settings"))};
    LoadState state;
};

struct ValidateCase {
    const char16_t *text;
    const char16_t *fault;   // nullptr: valid
};

TEST_F(CommandLineTest, validationNamesTheFirstFault) {
    const std::vector<ValidateCase> cases{
        {u"", nullptr},
        {u"/l {dir}/site one.log", nullptr},
        {u"/l {dir}/site one.log /x 2", nullptr},
        {u"/x 2", nullptr},
        {u"/x 1.5", nullptr},
        {u"/x 20 19200", nullptr},
        {u"/x 2 9600 8 N 1", nullptr},
        {u"/x 2 300 5 s 1.5", nullptr},
        {u"/dvpt", nullptr},
        {u"/dvpt a b", nullptr},
        {u"site.log", u"site.log is not a valid switch"},
        {u"{dir}/site.log", u"{dir}/site.log is not a valid switch"},
        {u"/L {dir}/site.log", u"/L is not a valid switch"},
        {u"/dvpt /foo", u"/foo is not a valid switch"},
        {u"/l", u"/l must have an argument"},
        {u"/l /x 2", u"/l must have an argument"},
        {u"/l {dir}/missing.log", u"{dir}/missing.log does not exist"},
        {u"/l {dir}/folder", u"{dir}/folder is a folder, not a LOG file"},
        {u"/l {dir}/pipe.log", u"{dir}/pipe.log is a named pipe (FIFO), not a LOG file"},
        // The name is taken literally: no wildcard matching.
        {u"/l {dir}/site*.log", u"{dir}/site*.log does not exist"},
        {u"/l {dir}/site?one.log", u"{dir}/site?one.log does not exist"},
        // Two blanks in a row are one blank by now.
        {u"/l {dir}/my  log.log", u"{dir}/my log.log does not exist"},
        {u"/x", u"/x must have an argument"},
        {u"/x /dvpt", u"/x must have an argument"},
        {u"/x 2 9600 8 n", u"/x has an incorrect number of arguments"},
        {u"/x 2 9600 8", u"/x has an incorrect number of arguments"},
        {u"/x 2 9600 8 n 1 7", u"/x has an incorrect number of arguments"},
        {u"/x COM1", u"COM port must be a numeric value"},
        {u"/x 21", u"COM port must be in the range 1-20"},
        {u"/x 0", u"COM port must be in the range 1-20"},
        {u"/x 2 14400", u"Invalid Baud rate"},
        {u"/x 2 09600", u"Invalid Baud rate"},
        {u"/x 2 9600 x n 1", u"Data bit must be a numeric value"},
        {u"/x 2 9600 9 n 1", u"Data bit must be 5, 6, 7 or 8"},
        {u"/x 2 9600 4 n 1", u"Data bit must be 5, 6, 7 or 8"},
        {u"/x 2 9600 8 q 1", u"Invalid Parity - Parity must be n,o,e,m or s"},
        {u"/x 2 9600 8 no 1", u"Invalid Parity - Parity must be n,o,e,m or s"},
        {u"/x 2 9600 8 n 3", u"Invalid Stop bit - Stop bit must be 1, 1.5 or 2"},
        {u"/x 2 9600 8 n 1.50", u"Invalid Stop bit - Stop bit must be 1, 1.5 or 2"},
        // The first fault wins.
        {u"/x 21 /l {dir}/missing.log", u"COM port must be in the range 1-20"},
    };
    for (const ValidateCase &c : cases) {
        const QString text = expand(c.text);
        SCOPED_TRACE(text.toStdString());
        testsupport::ScriptedPrompter prompter;
        if (c.fault)
            prompter.answer(platform::Answer::OK, expand(c.fault));
        QStringList words = modTools::SplitCommandLine(text);
        const bool valid = modTools::ValidateCommandLine(state, words);
        EXPECT_EQ(valid, c.fault == nullptr);
        if (c.fault) {
            EXPECT_EQ(words.at(0), kNoArgument);
        }
    }
}

TEST_F(CommandLineTest, faultBoxShowsTheFaultAndTheValidForms) {
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK);
    QStringList words = modTools::SplitCommandLine(QStringLiteral("/x 21"));
    EXPECT_FALSE(modTools::ValidateCommandLine(state, words));
    ASSERT_EQ(prompter.messages().size(), 1u);
    const platform::MessageRequest box = prompter.messages().at(0);
    // The forms name the program as it was started (this test program here), never a ".exe".
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(box.text, QStringLiteral("Command Line Error:\rCOM port must be in the range 1-20\r\r"
                                       "Valid commands are: \r") +
                            program + QStringLiteral(" [/l Filename]\r") + program +
                            QStringLiteral(" [/x COMPORT] [RATE] [DATABIT PARITY STOPBIT]\r"));
    EXPECT_EQ(box.title, QStringLiteral("Trelvane 6.1"));
    EXPECT_EQ(box.icon, platform::Icon::Critical);
    EXPECT_EQ(box.buttons, platform::Buttons::OK);
    // Nothing of a faulty command line is applied.
    state.control.gStartupAction = 2;
    modTools::ApplyCommandLine(state, words);
    EXPECT_EQ(state.control.gStartupAction, 0);
    EXPECT_FALSE(Settings::find(QStringLiteral("Properties"), QStringLiteral("CommPort")));
}

TEST_F(CommandLineTest, validationLowerCasesTheParity) {
    testsupport::ScriptedPrompter prompter;
    QStringList words = modTools::SplitCommandLine(QStringLiteral("/x 2 9600 8 N 1"));
    ASSERT_TRUE(modTools::ValidateCommandLine(state, words));
    EXPECT_EQ(words, Words({u"/x", u"2", u"9600", u"8", u"n", u"1"}));
}

struct ApplyCase {
    const char16_t *text;
    int action;
    const char16_t *cmdLineFile;
    // CommPort, Bauds, Databits, Parity, Stopbit as stored; nullptr: absent.
    std::array<const char16_t *, 5> port;
};

TEST_F(CommandLineTest, applyingStoresThePortAndSetsTheStartupAction) {
    const std::vector<ApplyCase> cases{
        {u"", 0, u"", {}},
        {u"/dvpt x y", 0, u"", {}},
        {u"/x 3", 2, u"", {u"3", nullptr, nullptr, nullptr, nullptr}},
        {u"/x 1.5", 2, u"", {u"1.5", nullptr, nullptr, nullptr, nullptr}},
        {u"/x 3 1200", 2, u"", {u"3", u"1200", nullptr, nullptr, nullptr}},
        {u"/x 2 9600 7 E 1.5", 2, u"", {u"2", u"9600", u"7", u"e", u"1.5"}},
        {u"/l {dir}/site one.log", 1, u"{dir}/site one.log", {}},
        // The last switch decides the action; the file stays named for the next load.
        {u"/l {dir}/site one.log /x 2", 2, u"{dir}/site one.log", {u"2", nullptr, nullptr, nullptr, nullptr}},
        {u"/x 2 /l {dir}/site one.log", 1, u"{dir}/site one.log", {u"2", nullptr, nullptr, nullptr, nullptr}},
    };
    const std::array<QString, 5> keys{QStringLiteral("CommPort"), QStringLiteral("Bauds"), QStringLiteral("Databits"),
                                      QStringLiteral("Parity"), QStringLiteral("Stopbit")};
    for (const ApplyCase &c : cases) {
        const QString text = expand(c.text);
        SCOPED_TRACE(text.toStdString());
        Settings::removeSection(QStringLiteral("Properties"));
        Settings::save(QStringLiteral("Properties"), QStringLiteral("Handshaking"), QStringLiteral("2"));
        LoadState fresh;
        fresh.env.gsAppTitle = state.env.gsAppTitle;
        fresh.control.gStartupAction = 1;   // any earlier action is replaced

        testsupport::ScriptedPrompter prompter;
        QStringList words = modTools::SplitCommandLine(text);
        ASSERT_TRUE(modTools::ValidateCommandLine(fresh, words));
        modTools::ApplyCommandLine(fresh, words);

        EXPECT_EQ(fresh.control.gStartupAction, c.action);
        EXPECT_EQ(fresh.control.gCmdLineFile, expand(c.cmdLineFile));
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const auto stored = Settings::find(QStringLiteral("Properties"), keys[k]);
            if (c.port[k]) {
                EXPECT_EQ(stored.value_or(QStringLiteral("<absent>")), QString::fromUtf16(c.port[k])) << keys[k].toStdString();
            } else {
                EXPECT_FALSE(stored) << keys[k].toStdString();
            }
        }
        // The other settings of the section are left alone.
        EXPECT_EQ(Settings::get(QStringLiteral("Properties"), QStringLiteral("Handshaking")), QStringLiteral("2"));
    }
}

TEST_F(CommandLineTest, programArgumentsAreJoinedWithSingleBlanks) {
    // trelvane /l /home/me/site one.log: the shell gives two arguments after the switch.
    const QString folder = dir.path();
    testsupport::ScriptedPrompter prompter;
    shell::ReadCommandLine(state, {QStringLiteral("/l"), folder + QStringLiteral("/site"), QStringLiteral("one.log")});
    EXPECT_EQ(state.control.gStartupAction, 1);
    EXPECT_EQ(state.control.gCmdLineFile, path(u"site one.log"));

    // One argument holding the whole name works the same.
    LoadState again;
    shell::ReadCommandLine(again, {QStringLiteral("/l"), path(u"site one.log")});
    EXPECT_EQ(again.control.gCmdLineFile, path(u"site one.log"));

    // A name relative to the current folder is made absolute at once, so the window title and the
    // reports name the file wherever the current folder goes later.
    {
        const QString before = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder));
        LoadState relative;
        shell::ReadCommandLine(relative, {QStringLiteral("/l"), QStringLiteral("./site"), QStringLiteral("one.log")});
        QDir::setCurrent(before);
        EXPECT_EQ(relative.control.gStartupAction, 1);
        EXPECT_EQ(relative.control.gCmdLineFile, path(u"site one.log"));
    }

    // A faulty command line shows its box and leaves no action.
    LoadState faulty;
    faulty.env.gsAppTitle = state.env.gsAppTitle;
    prompter.answer(platform::Answer::OK, QStringLiteral("does not exist"));
    shell::ReadCommandLine(faulty, {QStringLiteral("/l"), path(u"nothing.log")});
    EXPECT_EQ(faulty.control.gStartupAction, 0);
    EXPECT_TRUE(faulty.control.gCmdLineFile.isEmpty());
}

}  // namespace

// The file a second start hands to the running program: the one after /l, made absolute from the
// current folder; nothing when no /l names one.
TEST(CommandLineFile, isTheWordAfterTheLoadSwitchMadeAbsolute) {
    const QString here = QDir::currentPath();
    struct Case {
        QStringList arguments;
        QString file;
    };
    const std::vector<Case> cases = {
        {{}, QString()},
        {{QStringLiteral("/x"), QStringLiteral("2")}, QString()},
        {{QStringLiteral("/l")}, QString()},
        {{QStringLiteral("/l"), QStringLiteral("/x"), QStringLiteral("2")}, QString()},
        {{QStringLiteral("/l"), QStringLiteral("/var/logs/site.log")}, QStringLiteral("/var/logs/site.log")},
        {{QStringLiteral("/l"), QStringLiteral("site one.log"), QStringLiteral("/x"), QStringLiteral("2")},
         here + QStringLiteral("/site one.log")},
        {{QStringLiteral("/l"), QStringLiteral("a.log"), QStringLiteral("/l"), QStringLiteral("b.log")},
         here + QStringLiteral("/b.log")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modTools::CommandLineFile(c.arguments), c.file) << c.arguments.join(u' ').toStdString();
}
