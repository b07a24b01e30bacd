// The extraction script file: sections, their ends, blank lines, the fields and the messages.
#include "terminal/ScriptFile.h"

#include <QFile>
#include <QTemporaryDir>

#include "state/Terminal.h"

#include <gtest/gtest.h>

namespace {

// Writes small script files and checks what scriptfile::ReadSection makes of them. A section
// begins after a line holding its name and runs to a line containing {end}; its lines are split at
// TABs into parallel lists in TerminalState, with position 0 left empty. The outcome is a flag and
// a message, and the lists keep what was stored before a failure. The last test, which needs no
// fixture, loads sections from the delivered files.
class ScriptFileTest : public ::testing::Test {
protected:
    // Reuses one path and truncates it, so a case does not see bytes of the one before. The QFile
    // closes on return, which flushes the bytes before the caller opens the path.
    QString write(const QByteArray &bytes) {
        const QString path = dir.filePath(QStringLiteral("script.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    TerminalState state;
    QString message;
};

TEST_F(ScriptFileTest, sectionsLoadByTheirRules) {
    struct Case {
        const char *what;
        QByteArray file;
        QString name;
        bool loaded;
        QStringList commands;   // positions 1 on
        QStringList prompts;
        QString message;
    };
    // A body line needs three TABs. The line A, p, vbcr has two: A is stored, then the load fails
    // with its prompt still empty. An {end} as first body line has none and leaves one empty
    // entry. A final line B without a line end is dropped, yet the load succeeds with A alone.
    const std::vector<Case> cases = {
        {"name found with other blanks and case", "x\r\n logonpwd \r\nLOGI\t>\tvbcr\t\r\n{end}\r\nz\r\n",
         QStringLiteral(" LogonPWD"), true, {QStringLiteral("LOGI")}, {QStringLiteral(">")}, {}},
        {"blank lines take no position; CR alone ends a line",
         "S\rA\tpa\tvbcr\tx\r   \r\rB\tpb\t\t\r{end}\rtail\r", QStringLiteral("S"), true,
         {QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("pa"), QStringLiteral("pb")}, {}},
        {"a lone LF is part of the line", "S\r\nA\tp\nq\tvbcr\t\r\n{end}\r\n", QStringLiteral("S"), true,
         {QStringLiteral("A")}, {QStringLiteral("p\nq")}, {}},
        {"only the first vblf becomes LF; VBLF stays", "S\r\n A \t vblfREQvblf VBLF \tvbcr\t\r\n{end}\r\n",
         QStringLiteral("S"), true, {QStringLiteral("A")}, {QStringLiteral("\nREQvblf VBLF")}, {}},
        {"{end} inside other text ends; {END} does not", "S\r\nA\tp\t\t\r\nB\tq\t\t\r\nxx{end}yy\r\nC\tr\t\t\r\n",
         QStringLiteral("S"), true, {QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("p"), QStringLiteral("q")}, {}},
        {"{END} is a body line", "S\r\nA\tp\t\t\r\n{END}\r\n{end}\r\n", QStringLiteral("S"), false,
         {QStringLiteral("A"), QString()}, {QStringLiteral("p"), QString()},
         QStringLiteral("Error reading commands\rInvalid procedure call or argument")},
        {"{end} right after the section line is its first body line", "S\r\n{end}\r\nA\tp\t\t\r\n{end}\r\n",
         QStringLiteral("S"), false, {QString()}, {QString()}, QStringLiteral("Error reading commands\rInvalid procedure call or argument")},
        {"two TABs only fail after the command was stored", "S\r\nA\tp\tvbcr\r\n{end}\r\n", QStringLiteral("S"), false,
         {QStringLiteral("A")}, {QString()}, QStringLiteral("Error reading commands\rInvalid procedure call or argument")},
        {"the section missing", "T\r\nA\tp\t\t\r\n{end}\r\n", QStringLiteral("S"), false, {}, {},
         QStringLiteral("Error reading commands\rInput past end of file")},
        {"the section line is the last line", "x\r\nS", QStringLiteral("S"), false, {}, {},
         QStringLiteral("Error reading commands\rInput past end of file")},
        {"the last line of the file is never a body line", "S\r\nA\tp\t\t\r\nB\tq\t\t", QStringLiteral("S"), true,
         {QStringLiteral("A")}, {QStringLiteral("p")}, {}},
        {"an empty file", "", QStringLiteral("S"), false, {}, {}, QStringLiteral("Error sending commands")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share state and message, so a success after a failure passes only if
        // ReadSection clears the old lists and text.
        const bool loaded = scriptfile::ReadSection(write(c.file), c.name, state, message);
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(state.gCommands.mid(1), c.commands);
        EXPECT_EQ(state.gPrompts.mid(1), c.prompts);
        // value(0) gives an empty string for an empty list as well, so this holds whether or not a
        // failed load leaves position 0 behind.
        EXPECT_EQ(state.gCommands.value(0), QString());
        EXPECT_EQ(state.gPrompts.size(), state.gCommands.size());
        EXPECT_EQ(message, c.message);
    }
}

// The line with four TABs gives LD 22, REQ, vbcr and note, each trimmed; "extra" behind the fourth
// TAB reaches none of the lists. In the END line two TABs in a row make an empty prompt that still
// takes its position.
TEST_F(ScriptFileTest, fieldsAreCutAtTheFirstThreeTabs) {
    ASSERT_TRUE(scriptfile::ReadSection(write("S\r\n  LD 22 \t REQ \t vbcr \t note \textra\r\nEND\t\t[none]\t\r\n{end}\r\n"),
                                        QStringLiteral("S"), state, message));
    EXPECT_EQ(state.gCommands, (QStringList{QString(), QStringLiteral("LD 22"), QStringLiteral("END")}));
    EXPECT_EQ(state.gPrompts, (QStringList{QString(), QStringLiteral("REQ"), QString()}));
    EXPECT_EQ(state.gCommandEnds, (QStringList{QString(), QStringLiteral("vbcr"), QStringLiteral("[none]")}));
    EXPECT_EQ(state.gCommandColumn4, (QStringList{QString(), QStringLiteral("note"), QString()}));
}

TEST_F(ScriptFileTest, aMissingFileSaysSo) {
    EXPECT_FALSE(scriptfile::ReadSection(dir.filePath(QStringLiteral("none.txt")), QStringLiteral("S"), state, message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error reading commands\r")));
    EXPECT_TRUE(message.contains(QStringLiteral("not found"), Qt::CaseInsensitive)) << message.toStdString();
}

}  // namespace

namespace {

TEST(DeliveredScripts, everySectionOfBothFilesLoads) {
    // The leading blanks do no harm, because section lines are matched with outer blanks and case
    // ignored.
    const QStringList names = {QStringLiteral(" LogonPWD"),         QStringLiteral(" Dial"),
                               QStringLiteral(" ServerLogon"),      QStringLiteral(" LD22Extraction"),
                               QStringLiteral(" LogoutModem"),      QStringLiteral(" LogoutDirect"),
                               QStringLiteral(" RunPreSysExtract"), QStringLiteral(" RunSysExtractLarge"),
                               QStringLiteral(" RunSysExtractVNT34"), QStringLiteral(" RunFBPRlsExtractionLarge"),
                               QStringLiteral(" RunFBPRlsExtractionNT"), QStringLiteral(" RunFBPRlsExtractionVNT34")};
    for (bool noLf : {false, true}) {
        const QString path = scriptfile::ScriptFilePath(noLf);
        for (const QString &name : names) {
            TerminalState state;
            QString message;
            EXPECT_TRUE(scriptfile::ReadSection(path, name, state, message)) << path.toStdString() << name.toStdString();
            EXPECT_TRUE(message.isEmpty());
            EXPECT_GE(state.gCommands.size(), 2);
            // For the NOLF file the right side is false, so any LF fails. In the other file an LF
            // passes only if the prompt also starts with one. The empty entry at position 0 passes
            // in both.
            for (const QString &prompt : state.gPrompts) {
                // The NOLF file waits for prompts that need no LF; the other anchors them at a line start.
                EXPECT_EQ(prompt.contains(u'\n'), !noLf && prompt.startsWith(u'\n')) << prompt.toStdString();
                // Just the first vblf of a prompt becomes LF on loading, so a second one would
                // stay as letters and be caught here.
                EXPECT_FALSE(prompt.contains(QStringLiteral("vblf")));
            }
            // The password line directly after LOGI.
            const qsizetype logi = state.gCommands.indexOf(QStringLiteral("LOGI"));
            if (logi > 0) {
                // value() returns an empty string past the end, so a LOGI in last place fails the
                // check instead of reading out of range.
                EXPECT_EQ(state.gCommands.value(logi + 1), QStringLiteral("PASSWORD"));
            }
        }
    }
}

}  // namespace
