// bin/loaddump: the answers file, and the tool run on a sample and on an empty file.
#include "loaddump/AnswerFile.h"
#include "loggen/Capture.h"
#include "loggen/SystemDescription.h"
#include "platform/Errors.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// Checks the answers-file parser by direct calls, then the loaddump program as a child process
// whose standard output is parsed as JSON. The fixture gives each test its own temporary folder;
// tests put edited captures and answers files there and pass the paths as arguments. The
// arguments, the exit code and the two output streams are the whole interface between test and
// tool, so a renamed JSON key or a changed exit code breaks these tests. The test of special file
// names starts the process itself, since it needs the error stream and a shorter wait.
TEST(AnswerFile, readsOneAnswerPerLineWithTheTextExpected) {
    const std::deque<loaddump::Answer> answers = loaddump::ParseAnswers(QStringLiteral(
        "# the route\r\nmessage Yes | Upgrade this small system\n\ninput 12 | CLASS\ninput-cancel\nchoice 1\nmessage OK\n"));
    // Stops here on a wrong count, since the lines below index the deque directly.
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0].reply, platform::Answer::Yes);
    EXPECT_EQ(answers[0].expect, QStringLiteral("Upgrade this small system"));
    EXPECT_EQ(answers[1].text, QStringLiteral("12"));
    EXPECT_TRUE(answers[2].cancelInput);
    EXPECT_EQ(answers[3].index, 1);
    EXPECT_EQ(answers[4].line, 7);
    // One bad line per kind of mistake: an unknown reply, a choice that is no number, an unknown
    // keyword. Each must throw rather than be skipped.
    for (const char *bad : {"message Maybe", "choice one", "answer Yes"})
        EXPECT_THROW(loaddump::ParseAnswers(QString::fromLatin1(bad)), std::runtime_error) << bad;
}

// GoogleTest builds a new fixture for each test, so files with the same name in two tests never
// meet; the folder is deleted with the fixture.
class LoadDumpTool : public ::testing::Test {
protected:
    // Runs loaddump; its standard output.
    QByteArray run(const QStringList &arguments, int expectedExit = 0) {
        QProcess process;
        // The tool is looked up beside the test program, so both must be built into the same
        // directory.
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/loaddump"), arguments);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. After a timeout the helper therefore goes on and returns what
        // output there is.
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), expectedExit) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }
    QTemporaryDir dir_;
};

TEST_F(LoadDumpTool, printsTheLoadedStateAsJson) {
    const QString answers = dir_.filePath(QStringLiteral("small.answers"));
    testsupport::WriteBytes(answers, "message Yes | Upgrade this small system\n");
    // The source folder macro must expand to a string literal, as it is joined to the sample's
    // name at compile time; the sample is then found from any working directory.
    const QByteArray json =
        run({QStringLiteral("--answers"), answers, QStringLiteral(TRELVANE_SOURCE_DIR "/samples/small-system.log")});
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Output that is no JSON gives a null document, and each lookup below would then fail with an
    // empty value; stopping here shows the start of the real output instead.
    ASSERT_TRUE(document.isObject()) << json.left(200).toStdString();
    const QJsonObject identity = document.object().value(QStringLiteral("identity")).toObject();
    EXPECT_EQ(identity.value(QStringLiteral("gsSysType")).toString(), QStringLiteral("Vanta 34C"));
    EXPECT_EQ(identity.value(QStringLiteral("gsReleaseIssue")).toString(), QStringLiteral("25.40"));
    const QJsonObject control = document.object().value(QStringLiteral("control")).toObject();
    EXPECT_EQ(control.value(QStringLiteral("gsTargetRelease")).toString(), QStringLiteral("27.00"));
    const QJsonObject features = document.object().value(QStringLiteral("features")).toObject();
    EXPECT_GT(features.value(QStringLiteral("gaPackages")).toArray().size(), 3);

    // Without the answer the route question is cancelled and named.
    run({QStringLiteral(TRELVANE_SOURCE_DIR "/samples/small-system.log")}, 3);
}

TEST_F(LoadDumpTool, printsTheLd22ScreenOfTheShortSampleAndSavesItsFile) {
    const QString sample = QStringLiteral(TRELVANE_SOURCE_DIR "/samples/short-release-19.log");
    const QString answers = dir_.filePath(QStringLiteral("save.answers"));
    testsupport::WriteBytes(answers, "message OK | features selected\n");
    const QString saved = dir_.filePath(QStringLiteral("ld22_site"));
    const QJsonObject screen = QJsonDocument::fromJson(run({QStringLiteral("--answers"), answers, QStringLiteral("--save-ld22"),
                                                            saved, sample}))
                                   .object()
                                   .value(QStringLiteral("ld22screen"))
                                   .toObject();
    EXPECT_EQ(screen.value(QStringLiteral("release")).toString(), QStringLiteral("19.32"));
    EXPECT_EQ(screen.value(QStringLiteral("siteId")).toString(), QStringLiteral("123456"));
    const QJsonArray marks = screen.value(QStringLiteral("marks")).toArray();
    // The count is a JSON string, so the array's size is turned into text for the comparison.
    EXPECT_EQ(screen.value(QStringLiteral("count")).toString(), QString::number(marks.size()));
    // The sum is computed from the marks printed, not written here as a constant. A mark that is
    // no JSON number would add 0.
    double sum = 0;
    for (const QJsonValue &n : marks)
        sum += n.toDouble();
    EXPECT_EQ(screen.value(QStringLiteral("glFeatureSum")).toDouble(), sum) << "the sum of the saved file";
    // Reads the third value of the row; toString gives an empty string for a JSON number, so the
    // limits must be printed as strings.
    EXPECT_EQ(screen.value(QStringLiteral("limits")).toObject().value(QStringLiteral("TNS")).toArray().at(2).toString(),
              QStringLiteral("32767"));
    const QByteArray file = testsupport::ReadBytes(saved);
    EXPECT_TRUE(file.startsWith("BASIC  0\r\nOPTF   1\r\n")) << file.left(40).toStdString();
    // The line ends on both sides make this match a whole line, not the tail or the start of a
    // longer one.
    EXPECT_TRUE(file.contains("\r\nRELEASE 19.32\r\n"));
}

// The system type of generic 12 is answered from the answers file, in the prompter's list.
TEST_F(LoadDumpTool, answersTheSystemTypeQuestionFromTheAnswersFile) {
    QByteArray bytes = testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/large-system.log"));
    const QString sample = dir_.filePath(QStringLiteral("generic-12.log"));
    // The replacement has the same length, 1911 to 1211, so no column of the printout moves.
    // QByteArray::replace edits the array in place, which is why it is not const.
    testsupport::WriteBytes(sample, bytes.replace("VERSION   1911", "VERSION   1211"));
    const QString answers = dir_.filePath(QStringLiteral("type.answers"));
    testsupport::WriteBytes(answers, "choice 1 | specify if the system is a\nmessage Yes | Do you want to proceed\n");
    const QJsonObject identity = QJsonDocument::fromJson(run({QStringLiteral("--answers"), answers, sample}))
                                     .object()
                                     .value(QStringLiteral("identity"))
                                     .toObject();
    EXPECT_EQ(identity.value(QStringLiteral("gsSysType")).toString(), QStringLiteral("ZT-4 XT"));
}

// The XPE listing as some releases print it: " S0  S1  S2  S3  LOC     DIS RGTP" over rows whose
// value stands two columns before the usual one, with no type and a column after it. The whole
// load reads every controller as it reads the usual listing, the type left unknown.
TEST_F(LoadDumpTool, loadsTheControllersOfAListingWithItsValueUnderDis) {
    // The modules of a load: per controller, its segments and whether it can be used.
    const auto modules = [&](const loggen::SystemDescription &d, const QString &name) {
        // Each call needs its own name, so that the captures of one test stay side by side in the
        // folder.
        const QString path = dir_.filePath(name);
        testsupport::WriteBytes(path, loggen::RawBytes(loggen::BuildCapture(d)));
        const QByteArray output = run({path});
        const QJsonObject state = QJsonDocument::fromJson(output).object();
        EXPECT_FALSE(state.contains(QStringLiteral("failure"))) << output.left(300).toStdString();
        QStringList texts;
        for (const QJsonValue &m : state.value(QStringLiteral("census")).toObject().value(QStringLiteral("gaIPEModules")).toArray()) {
            const QJsonObject o = m.toObject();
            // Only the first and last of the four segments are kept: a controller on 020 020 024
            // 024 gives "020|024|type|usable".
            texts << QStringList{o.value(QStringLiteral("Segment1")).toString(), o.value(QStringLiteral("Segment4")).toString(),
                                 o.value(QStringLiteral("ControllerType")).toString(),
                                 o.value(QStringLiteral("Usable")).toBool() ? QStringLiteral("usable") : QStringLiteral("unusable")}
                         .join(u'|');
        }
        return texts;
    };
    loggen::SystemDescription usual = loggen::LargeSystem();
    loggen::SystemDescription printed = usual;
    printed.xpeRgtpLayout = true;
    QStringList expected = modules(usual, QStringLiteral("usual.log"));
    // A lower bound on the records, so that two loads that both read nothing cannot pass as equal.
    ASSERT_GE(expected.size(), 11);
    for (QString &text : expected) {
        QStringList fields = text.split(u'|');
        // A record with no first segment is an empty one and keeps its type field as it is; for
        // the others the new layout prints no type, so "UNKNOWN" is expected in its place.
        if (!fields[0].isEmpty())
            fields[2] = QStringLiteral("UNKNOWN");
        text = fields.join(u'|');
    }
    EXPECT_EQ(modules(printed, QStringLiteral("printed.log")), expected);

    // The listing's own lines: controllers 01 and 02 on superloop 4, and a third beside them.
    loggen::SystemDescription own = printed;
    own.superloops.prepend({4, {}, QStringLiteral("LEFT"), 1, 0, 3, 2, 0, 3});
    own.controllers[0].segments = {4, 4, 4, 4};
    own.controllers[1].segments = {4, 4, 4, 4};
    const QByteArray bytes = loggen::RawBytes(loggen::BuildCapture(own));
    // Pins the generated text first, so that a change in the generator fails here and is not taken
    // for a reading error below.
    ASSERT_TRUE(bytes.contains(" S0  S1  S2  S3  LOC     DIS RGTP\r\n\r\n 01 004 004 004 004       NO  08\r\n"
                               " 02 004 004 004 004       NO  08\r\n 03 020 020 024 024       NO  08\r\n"));
    const QStringList read = modules(own, QStringLiteral("own.log"));
    ASSERT_GE(read.size(), 4);
    // Skips record 0: controllers 01 to 03 stand at indexes 1 to 3.
    EXPECT_EQ(read.mid(1, 3), (QStringList{QStringLiteral("004|004|UNKNOWN|usable"), QStringLiteral("004|004|UNKNOWN|usable"),
                                           QStringLiteral("020|024|UNKNOWN|usable")}));
}

TEST_F(LoadDumpTool, printsTheFailureOfALoad) {
    const QString empty = dir_.filePath(QStringLiteral("empty.log"));
    testsupport::WriteBytes(empty, {});
    // A failed load still exits with 0 and is told in the JSON only; the exit code 3 expected
    // earlier belongs to a question left without an answer.
    const QJsonObject failure = QJsonDocument::fromJson(run({empty})).object().value(QStringLiteral("failure")).toObject();
    EXPECT_EQ(failure.value(QStringLiteral("code")).toInt(), 20);
    EXPECT_EQ(failure.value(QStringLiteral("text")).toString(), QStringLiteral("File loaded is empty"));
}

// A LOG file name that stands for a folder, a named pipe (which no program writes) or a socket:
// the load ends at once and its box tells what stands there, never that the file does not exist.
TEST_F(LoadDumpTool, aNameThatIsNoFileIsToldAsWhatItIsWithoutWaiting) {
    const QString pipe = dir_.filePath(QStringLiteral("pipe.log"));
    // Opening a pipe for reading normally blocks until a writer opens it, so a tool that simply
    // opened the name would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = dir_.filePath(QStringLiteral("folder.log"));
    QDir().mkpath(folder);
    const QString socketPath = dir_.filePath(QStringLiteral("socket.log"));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed first, because the copy below brings no terminating null of its own.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // Strictly less leaves one byte for that null. The limit is small, so a very long temporary
    // path stops the test here.
    ASSERT_LT(static_cast<size_t>(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), static_cast<size_t>(socketName.size()));
    // Binding is what creates the socket's entry in the folder; nothing needs to listen on it.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const struct {
        QString path;
        const char *what;
    } cases[] = {{pipe, "a named pipe (FIFO)"}, {folder, "a folder"}, {socketPath, "a socket"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess process;
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/loaddump"), {QStringLiteral("--trace"), c.path});
        const bool ended = process.waitForFinished(15000);
        // Ends a blocked child before the assertion below leaves the test.
        if (!ended)
            process.kill();
        ASSERT_TRUE(ended) << "the load waits on the name";
        const QString told = QString::fromUtf8(process.readAllStandardError());
        // For the folder the error stream must hold the path followed by " (it is a folder, not a
        // file)".
        EXPECT_TRUE(told.contains(c.path + QStringLiteral(" (it is ") + QLatin1String(c.what) + QStringLiteral(", not a file)")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("not found")));
        const QJsonObject failure =
            QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(QStringLiteral("failure")).toObject();
        EXPECT_EQ(failure.value(QStringLiteral("number")).toInt(), platform::vberr::kPathFileAccessError);
    }
    ::close(socketFd);
}

// Numbers too large for a whole number, as line noise or a hand edit leaves them in the large
// sample: the load fails with the reader's own error and loads nothing. The 20-digit count fails
// the CNT matrix check as a row cut short does (the load gives that check's error as 300).
TEST_F(LoadDumpTool, numbersTooLargeFailTheLoadWithTheReadersError) {
    const QByteArray sample = testsupport::ReadBytes(QStringLiteral(TRELVANE_SOURCE_DIR "/samples/large-system.log"));
    // One edit of the sample: the text "from" becomes "to", and the failure must carry the code
    // and contain the text. A code of -1 means that the code is not compared.
    struct Case {
        const char *name;
        QByteArray from, to;
        int code;
        QString text;
    };
    // Must match the sample byte for byte, spaces included.
    const QByteArray row = "SETS     0              CNT   900     0   300   100   400    60    30     0     0    10";
    const QString corrupted = QStringLiteral("CNT matrix (LD 81) is corrupted - Unable to read sets configuration");
    // The 20-digit count is beyond even an unsigned 64-bit number, while 2147483648 is just one
    // above the largest signed 32-bit value, 2147483647.
    const std::vector<Case> cases = {
        {"row cut short", row, "SETS     0 CNT 9", 300, corrupted},
        {"20-digit set count", "SETS     0              CNT   900 ", "SETS     0              CNT   99999999999999999999 ", 300,
         corrupted},
        {"controller 2^31", ".IDCS 01\r\nCARD", ".IDCS 2147483648\r\nCARD", -1,
         QStringLiteral("Controller 2147483648 is not in the controller listing")},
    };
    for (const Case &c : cases) {
        // Without a match indexOf would give -1 and the edit below would have no valid position.
        ASSERT_TRUE(sample.contains(c.from)) << c.name;
        QByteArray edited = sample;
        // Replaces by position, so only the first occurrence changes; replacing by text would
        // change them all.
        edited.replace(sample.indexOf(c.from), c.from.size(), c.to);
        const QString path = dir_.filePath(QStringLiteral("edited.log"));
        testsupport::WriteBytes(path, edited);
        const QByteArray output = run({path});
        const QJsonObject result = QJsonDocument::fromJson(output).object();
        const QJsonObject failure = result.value(QStringLiteral("failure")).toObject();
        // A missing "failure" key reads as an empty object, so this also catches a load that went
        // through.
        EXPECT_FALSE(failure.isEmpty()) << c.name << ": " << output.left(300).toStdString();
        if (c.code >= 0) {
            EXPECT_EQ(failure.value(QStringLiteral("code")).toInt(), c.code) << c.name;
        }
        EXPECT_TRUE(failure.value(QStringLiteral("text")).toString().contains(c.text))
            << c.name << ": " << failure.value(QStringLiteral("text")).toString().toStdString();
        EXPECT_NE(result.value(QStringLiteral("result")).toString(), QStringLiteral("Loaded")) << c.name;
    }
}

}  // namespace
