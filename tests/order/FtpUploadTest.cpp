// The order upload against the loopback order server: the account row, the transfer control's
// steps on libcurl (passive and active, TLS) and the boxes the user sees after each outcome.
#include "order/FtpUpload.h"

#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/db/DatabaseBuilder.h"
#include "platform/db/Password.h"
#include "state/Environment.h"
#include "support/Fixtures.h"
#include "support/FtpPeer.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using platform::Icon;
namespace keys = settingskeys::environment;

const QString kNotSent = QStringLiteral("TLI file has not been sent to remote server.");
const QString kNotConnected = QStringLiteral("\rUnable to connect to remote server. ");
const QString kTryPassive =
    QStringLiteral("\r\rSelecting Passive FTP Transfer on the System Defaults screen may resolve this error.");
const QString kOtherNetwork =
    QStringLiteral("\r\rThe connection to the server itself worked: a firewall or proxy between this computer and the "
                   "server may be stopping the data connection. Try again from another network, or ask your administrator.");
const QString kPersists =
    QStringLiteral("\r\rIf the problem persists, please refer to the Trelvane user guide for alternate options.");

// What the upload did to the screen, in order, and how it left it.
struct RecordingScreen : order::FtpUploadScreen {
    QStringList events;
    bool frame = false, enabled = true, escLeaves = true, busy = false;
    void showFtpFrame(bool v) override { frame = v; events << (v ? u"frame shown"_qs : u"frame hidden"_qs); }
    void setScreenEnabled(bool v) override { enabled = v; events << (v ? u"enabled"_qs : u"disabled"_qs); }
    void setEscLeaves(bool v) override { escLeaves = v; events << (v ? u"esc on"_qs : u"esc off"_qs); }
    void setHourglass(bool v) override { busy = v; events << (v ? u"hourglass"_qs : u"pointer"_qs); }
    void expectClosed() const {
        EXPECT_FALSE(frame);
        EXPECT_TRUE(enabled);
        EXPECT_TRUE(escLeaves);
        EXPECT_FALSE(busy);
    }
};

class FtpUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings_ = std::make_unique<platform::ScopedSettingsFolder>(dir_.filePath(QStringLiteral("settings")));
        QDir(dir_.path()).mkpath(QStringLiteral("server/in"));
        QDir(dir_.path()).mkpath(QStringLiteral("orders"));
        env_.gsAppTitle = QStringLiteral("Trelvane 6.1");
        // An order file as the writer leaves it: UTF-16 with its byte-order mark and CR LF, so that
        // any text-mode transfer would change it.
        orderFile_ = dir_.filePath(QStringLiteral("orders/A1.TLI"));
        QByteArray bytes("\xff\xfe", 2);
        for (int i = 0; i < 400000; ++i)
            bytes += QByteArray("\x8f\x00\r\x00\n\x00\x1a\x00\xdb\x00", 10);
        testsupport::WriteBytes(orderFile_, bytes);
        original_ = bytes;
    }

    // The main database with the given FTP_DETAILS rows.
    void database(const QString &rowsSql) {
        const QString rows = dir_.filePath(QStringLiteral("rows.sql"));
        testsupport::WriteBytes(rows, rowsSql.toUtf8());
        env_.gsMainDbPath = dir_.filePath(QStringLiteral("TLMain61.mdb"));
        QFile::remove(env_.gsMainDbPath);
        platform::db::BuildDatabase(env_.gsMainDbPath,
                                    {QStringLiteral(TRELVANE_SOURCE_DIR "/data/refdb/TLMain61/00-schema.sql"), rows},
                                    platform::db::DefaultDatabasePassword());
    }
    void account(const QString &host, const QString &password, const QString &dirRemote, int timeOut = 10) {
        database(QStringLiteral("INSERT INTO FTP_DETAILS VALUES ('DMZ', '%1', 'tliorders', '%2', NULL, %3, '%4', 4096, -1, 1);")
                     .arg(host, password)
                     .arg(timeOut)
                     .arg(dirRemote));
    }
    bool startPeer(testsupport::FtpPeer &peer, const QStringList &extra = {}) {
        return peer.start(dir_.filePath(QStringLiteral("server")), extra);
    }
    // Certificates of a test authority that the upload trusts (FtpCaFile), in passive mode (a TLS
    // transfer needs it with the system's libcurl). False when they cannot be made.
    bool trustTestAuthority(testsupport::TestCertificates &certificates) {
        platform::Settings::save(settingskeys::kEnvironment, keys::kPassiveFTP, QStringLiteral("1"));
        if (!testsupport::MakeTestCertificates(dir_.path(), certificates))
            return false;
        platform::Settings::save(settingskeys::kEnvironment, keys::kFtpCaFile, certificates.authority);
        return true;
    }
    // The last lines of every failed upload's box: where the order file stays.
    QString saved() const { return QStringLiteral("\r\rThe TLI file has been saved all the same as ") + orderFile_; }
    // The box of an upload that went through: it names the file sent and where it was saved.
    QString sentText() const {
        return QStringLiteral("A1.TLI file has been sent successfully to remote server.\rIt is saved as ") + orderFile_;
    }
    // Runs one upload and returns its one box.
    platform::MessageRequest upload(RecordingScreen &screen) {
        testsupport::ScriptedPrompter prompter;
        prompter.answer(platform::Answer::OK);
        order::FtpTransfer control;
        modReport::SendTLIFile(env_, orderFile_, screen, control);
        EXPECT_EQ(testsupport::ReadBytes(orderFile_), original_);
        screen.expectClosed();
        return prompter.messages().empty() ? platform::MessageRequest{} : prompter.messages().front();
    }

    QTemporaryDir dir_;
    std::unique_ptr<platform::ScopedSettingsFolder> settings_;
    Environment env_;
    QString orderFile_;
    QByteArray original_;
};

#define REQUIRE_PEER(peer, ...)                                               \
    if (!startPeer(peer, ##__VA_ARGS__))                                      \
        GTEST_SKIP() << "the FTP test peer (python3 with pyftpdlib) cannot be started"

// Passive and active mode both deliver the file byte for byte, and DIR_REMOTE is put in front of
// the file name as it stands.
TEST_F(FtpUploadTest, uploadsByteIdenticalInBothModes) {
    struct Case {
        const char *passiveSetting;  // nullptr: absent (active mode)
        const char *dirRemote;
        const char *receivedAs;
    };
    for (const Case &c : {Case{nullptr, "/in/", "in/A1.TLI"}, Case{"1", "/in/", "in/A1.TLI"},
                          Case{"1", "/in", "inA1.TLI"}}) {
        SCOPED_TRACE(testing::Message() << (c.passiveSetting ? "passive " : "active ") << c.dirRemote);
        testsupport::FtpPeer peer;
        REQUIRE_PEER(peer);
        platform::Settings::remove(settingskeys::kEnvironment, keys::kPassiveFTP);
        if (c.passiveSetting)
            platform::Settings::save(settingskeys::kEnvironment, keys::kPassiveFTP, QString::fromLatin1(c.passiveSetting));
        account(peer.host(), QStringLiteral("sample-upload-key"), QString::fromLatin1(c.dirRemote));
        RecordingScreen screen;
        const platform::MessageRequest box = upload(screen);
        EXPECT_EQ(box.text, sentText());
        EXPECT_EQ(box.icon, Icon::Information);
        EXPECT_EQ(box.title, QStringLiteral("Trelvane 6.1"));
        const QString received = dir_.filePath(QStringLiteral("server/") + QString::fromLatin1(c.receivedAs));
        EXPECT_EQ(testsupport::ReadBytes(received), original_);
        QFile::remove(received);
        EXPECT_EQ(screen.events, (QStringList{u"frame shown"_qs, u"disabled"_qs, u"esc off"_qs, u"hourglass"_qs,
                                              u"frame hidden"_qs, u"pointer"_qs, u"esc on"_qs, u"enabled"_qs}));
    }
}

// Each failure gives one box with its icon and a description that says what went wrong, leaves
// the order file as it was and the screen usable, comes within the time-out and says where the
// order file was saved all the same. "Unable to connect" only where the connection failed, the
// advice to select Passive FTP only where active mode's data connection could not be made.
TEST_F(FtpUploadTest, failuresGiveTheirBoxAndLeaveTheScreenUsable) {
    struct Case {
        const char *name;
        QStringList peerArguments;
        bool noServer;              // nothing listens
        const char *password;
        const char *tls;            // the FtpTls setting
        Icon icon;
        QString text;               // after "Error# " (critical) or after kNotSent (exclamation); %1: the server
    };
    const std::vector<Case> cases = {
        {"wrong password", {}, false, "wrong", "Auto", Icon::Critical,
         QStringLiteral("7001 : The server refused the login (user name or password)") + kNotConnected + kPersists},
        {"nothing listening", {}, true, "sample-upload-key", "Auto", Icon::Exclamation,
         QStringLiteral("\rRemote Server may be down or can not be reached from your location\rThe order server %1 "
                        "cannot be reached (connection refused or host unreachable)")},
        {"dropped mid-transfer", {u"--mode"_qs, u"drop"_qs}, false, "sample-upload-key", "Auto", Icon::Critical,
         QStringLiteral("7003 : The connection to the server was lost while sending") + kPersists},
        {"stops answering", {u"--mode"_qs, u"stall"_qs}, false, "sample-upload-key", "Auto", Icon::Critical,
         QStringLiteral("7004 : The server did not answer in time") + kPersists},
        {"TLS required, none offered", {}, false, "sample-upload-key", "Require", Icon::Critical,
         QStringLiteral("7005 : The server does not offer TLS, which the settings require") + kNotConnected + kPersists},
        {"refused after the file's data", {u"--reply"_qs, u"226=550 Order refused: serial number already sent"_qs}, false,
         "sample-upload-key", "Auto", Icon::Critical,
         QStringLiteral("7010 : The server refused the file after receiving its data: \"550 Order refused: serial number "
                        "already sent\"") +
             kPersists},
        {"active data connection refused", {u"--reply"_qs, u"200=500 Active mode is not offered"_qs}, false,
         "sample-upload-key", "Auto", Icon::Critical,
         QStringLiteral("7014 : The data connection to the server could not be made") + kTryPassive + kPersists},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FtpPeer peer;
        QString host = QStringLiteral("127.0.0.1:%1").arg(testsupport::PortWithNothingListening());
        if (!c.noServer) {
            REQUIRE_PEER(peer, c.peerArguments);
            host = peer.host();
        }
        platform::Settings::save(settingskeys::kEnvironment, keys::kFtpTls, QString::fromLatin1(c.tls));
        account(host, QString::fromLatin1(c.password), QStringLiteral("/in/"), 2);
        RecordingScreen screen;
        QElapsedTimer timer;
        timer.start();
        const platform::MessageRequest box = upload(screen);
        // The time-out is 2 s: each case ends within a few of them, also on a busy machine, where
        // an upload that ignored it would wait for ever.
        EXPECT_LT(timer.elapsed(), 20000);
        EXPECT_EQ(box.icon, c.icon);
        const QString text = c.text.contains(u"%1") ? c.text.arg(host) : c.text;
        EXPECT_EQ(box.text, kNotSent + (c.icon == Icon::Critical ? QStringLiteral("\rError# ") : QString()) + text + saved())
            << box.text.toStdString();
    }
}

// A server that requires TLS on both connections receives the file when its certificate is
// trusted through the CA file setting; without that trust the upload stops with a TLS error.
// Passive mode: the system's libcurl 7.88 cannot make an active data connection under TLS.
TEST_F(FtpUploadTest, tlsServerReceivesTheFileOnlyWithATrustedCertificate) {
    platform::Settings::save(settingskeys::kEnvironment, keys::kPassiveFTP, QStringLiteral("1"));
    QString cert, key;
    if (!testsupport::MakeLoopbackCertificate(dir_.path(), cert, key))
        GTEST_SKIP() << "openssl cannot make a certificate";
    testsupport::FtpPeer peer;
    REQUIRE_PEER(peer, {u"--cert"_qs, cert, u"--key"_qs, key});
    account(peer.host(), QStringLiteral("sample-upload-key"), QStringLiteral("/in/"));

    RecordingScreen untrusted;
    const platform::MessageRequest refused = upload(untrusted);
    EXPECT_EQ(refused.icon, Icon::Critical);
    EXPECT_TRUE(refused.text.contains(QStringLiteral("Error# 7013 : The certificate of the order server")))
        << refused.text.toStdString();
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("server/in/A1.TLI"))));

    platform::Settings::save(settingskeys::kEnvironment, keys::kFtpCaFile, cert);
    platform::Settings::save(settingskeys::kEnvironment, keys::kFtpTls, QStringLiteral("Require"));
    RecordingScreen trusted;
    const platform::MessageRequest sent = upload(trusted);
    EXPECT_EQ(sent.text, sentText()) << sent.text.toStdString();
    EXPECT_EQ(testsupport::ReadBytes(dir_.filePath(QStringLiteral("server/in/A1.TLI"))), original_);
}

// Active mode (the delivered default) to a server that requires TLS on the data connection: the
// handshake on it fails (the server answers 522, or drops it). The box says that the data connection's TLS
// could not be set up and advises passive mode, never that the server refused the file; in
// passive mode the same server receives it.
TEST_F(FtpUploadTest, activeModeToAServerRequiringTlsOnDataAdvisesPassiveMode) {
    testsupport::TestCertificates certificates;
    if (!trustTestAuthority(certificates))
        GTEST_SKIP() << "openssl cannot make the certificates";
    platform::Settings::remove(settingskeys::kEnvironment, keys::kPassiveFTP);
    testsupport::FtpPeer peer;
    REQUIRE_PEER(peer, {u"--cert"_qs, certificates.valid, u"--key"_qs, certificates.key});
    account(peer.host(), QStringLiteral("sample-upload-key"), QStringLiteral("/in/"));

    RecordingScreen active;
    const platform::MessageRequest box = upload(active);
    EXPECT_EQ(box.icon, Icon::Critical);
    // The server's 522 comes with the file's data or, once it dropped the data connection, never.
    const QString cause = QStringLiteral("\rError# 7014 : The data connection's TLS could not be set up");
    EXPECT_TRUE(box.text == kNotSent + cause + kTryPassive + kPersists + saved() ||
                box.text == kNotSent + cause + QStringLiteral(": \"522 SSL handshake failed.\"") + kTryPassive + kPersists + saved())
        << box.text.toStdString();

    platform::Settings::save(settingskeys::kEnvironment, keys::kPassiveFTP, QStringLiteral("1"));
    RecordingScreen passive;
    EXPECT_EQ(upload(passive).text, sentText());
    EXPECT_EQ(testsupport::ReadBytes(dir_.filePath(QStringLiteral("server/in/A1.TLI"))), original_);
}

// With TLS in use, each failure around the data connection is told as what it is, with the
// server's reply: in active mode (whose data connection libcurl does not secure) a server that
// takes the file's data in plain and then refuses it (552), and one that drops the whole session
// while the data goes; in passive mode a data connection whose handshake fails, though the
// control connection is secure, with the advice for that mode.
TEST_F(FtpUploadTest, failuresAroundASecuredDataConnectionAreToldAsWhatTheyAre) {
    testsupport::TestCertificates certificates;
    if (!trustTestAuthority(certificates))
        GTEST_SKIP() << "openssl cannot make the certificates";
    struct Case {
        const char *name;
        bool passive;
        QStringList peerArguments;
        QStringList texts;  // after "Error# ", any one of them
    };
    const QString dataTls = QStringLiteral("7014 : The data connection's TLS could not be set up");
    const std::vector<Case> cases = {
        {"active, refused after the data", false, {u"--plain-data"_qs, u"--reply"_qs, u"226=552 Quota exceeded for orders"_qs},
         {QStringLiteral("7010 : The server refused the file after receiving its data: \"552 Quota exceeded for orders\"") +
              kPersists}},
        {"active, the session dropped", false, {u"--plain-data"_qs, u"--mode"_qs, u"drop"_qs},
         {QStringLiteral("7003 : The connection to the server was lost while sending") + kPersists}},
        {"passive, the data connection's handshake fails", true, {u"--data-tls-fail"_qs},
         {dataTls + kOtherNetwork + kPersists, dataTls + QStringLiteral(": \"522 SSL handshake failed.\"") + kOtherNetwork + kPersists}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::Settings::save(settingskeys::kEnvironment, keys::kPassiveFTP, c.passive ? u"1"_qs : u"0"_qs);
        testsupport::FtpPeer peer;
        REQUIRE_PEER(peer, QStringList{u"--cert"_qs, certificates.valid, u"--key"_qs, certificates.key} + c.peerArguments);
        account(peer.host(), QStringLiteral("sample-upload-key"), QStringLiteral("/in/"), 5);
        RecordingScreen screen;
        const platform::MessageRequest box = upload(screen);
        EXPECT_EQ(box.icon, Icon::Critical);
        bool matched = false;
        for (const QString &text : c.texts)
            matched = matched || box.text == kNotSent + QStringLiteral("\rError# ") + text + saved();
        EXPECT_TRUE(matched) << box.text.toStdString();
        peer.stop();
        EXPECT_TRUE(peer.lines().contains(u"CMD 1 tls PASS"_qs)) << peer.lines().join(u'\n').toStdString();
    }
}

// TLS is kept once offered: a server that never offered it is sent to in plain and not
// remembered; a server that offered it is remembered by host and port, and the same address
// answering in plain later is refused before the user name and password go out, with a box that
// says so.
TEST_F(FtpUploadTest, aServerThatOfferedTlsIsHeldToItFromThenOn) {
    platform::Settings::save(settingskeys::kEnvironment, keys::kPassiveFTP, QStringLiteral("1"));
    QString cert, key;
    if (!testsupport::MakeLoopbackCertificate(dir_.path(), cert, key))
        GTEST_SKIP() << "openssl cannot make a certificate";
    platform::Settings::save(settingskeys::kEnvironment, keys::kFtpCaFile, cert);
    const QString sent = sentText();
    const QString received = dir_.filePath(QStringLiteral("server/in/A1.TLI"));
    const auto remembered = [] {
        return platform::Settings::get(settingskeys::kEnvironment, keys::kFtpTlsServers);
    };
    {
        testsupport::FtpPeer plain;
        REQUIRE_PEER(plain);
        account(plain.host(), QStringLiteral("sample-upload-key"), QStringLiteral("/in/"));
        RecordingScreen screen;
        EXPECT_EQ(upload(screen).text, sent);
        EXPECT_EQ(remembered(), QString());
        QFile::remove(received);
    }
    testsupport::FtpPeer secured;
    REQUIRE_PEER(secured, {u"--cert"_qs, cert, u"--key"_qs, key});
    const quint16 port = secured.port();
    account(secured.host(), QStringLiteral("sample-upload-key"), QStringLiteral("/in/"));
    RecordingScreen first;
    EXPECT_EQ(upload(first).text, sent);
    EXPECT_EQ(testsupport::ReadBytes(received), original_);
    EXPECT_EQ(remembered(), QStringLiteral("127.0.0.1:%1").arg(port));
    QFile::remove(received);
    secured.stop();

    testsupport::FtpPeer impostor;
    REQUIRE_PEER(impostor, {u"--port"_qs, QString::number(port)});
    ASSERT_EQ(impostor.port(), port);
    RecordingScreen second;
    const platform::MessageRequest refused = upload(second);
    EXPECT_EQ(refused.text, modReport::TlsWithdrawnText(QStringLiteral("127.0.0.1:%1").arg(port), orderFile_))
        << refused.text.toStdString();
    EXPECT_EQ(refused.icon, Icon::Critical);
    EXPECT_FALSE(QFile::exists(received));
    EXPECT_EQ(remembered(), QStringLiteral("127.0.0.1:%1").arg(port));
}

// TLS in use holds for the whole upload. The server secures the login, then its connection is
// reset before the send, and the next connection is answered by a server that refuses AUTH and
// would take the user name and password in plain: the upload stops there, the user name and
// password never reach it, and the box says that the server withdrew TLS.
TEST_F(FtpUploadTest, tlsInUseHoldsForEveryConnectionOfTheUpload) {
    platform::Settings::save(settingskeys::kEnvironment, keys::kPassiveFTP, QStringLiteral("1"));
    QString cert, key;
    if (!testsupport::MakeLoopbackCertificate(dir_.path(), cert, key))
        GTEST_SKIP() << "openssl cannot make a certificate";
    platform::Settings::save(settingskeys::kEnvironment, keys::kFtpCaFile, cert);
    testsupport::FtpPeer peer;
    REQUIRE_PEER(peer, {u"--cert"_qs, cert, u"--key"_qs, key, u"--mode"_qs, u"cut"_qs});
    account(peer.host(), QStringLiteral("sample-upload-key"), QStringLiteral("/in/"));

    RecordingScreen screen;
    testsupport::ScriptedPrompter prompter;
    prompter.answer(platform::Answer::OK);
    order::FtpTransfer control;
    bool cut = false;
    control.setStatusSink([&](const QString &status) {
        // Between the login and the send: the secured connection is reset.
        if (status == u"Sending TLI file to Server..."_qs) {
            peer.signal(SIGUSR1);
            cut = peer.waitForLine(u"CUT 1"_qs);
        }
    });
    modReport::SendTLIFile(env_, orderFile_, screen, control);
    screen.expectClosed();
    ASSERT_TRUE(cut);
    peer.stop();
    const QStringList dialogue = peer.lines();
    EXPECT_TRUE(dialogue.contains(u"CMD 1 tls PASS"_qs)) << dialogue.join(u'\n').toStdString();
    // The send made a new connection, and there AUTH was refused...
    EXPECT_TRUE(dialogue.contains(u"CMD 2 plain AUTH"_qs)) << dialogue.join(u'\n').toStdString();
    // ... and nothing of the account followed in plain.
    for (const QString &line : dialogue)
        for (const char16_t *verb : {u" plain USER", u" plain PASS", u" plain ACCT"})
            EXPECT_FALSE(line.endsWith(QString::fromUtf16(verb))) << line.toStdString();
    ASSERT_EQ(prompter.messages().size(), 1u);
    const QString server = QStringLiteral("127.0.0.1:%1").arg(peer.port());
    EXPECT_EQ(prompter.messages().front().text, modReport::TlsWithdrawnText(server, orderFile_))
        << prompter.messages().front().text.toStdString();
    EXPECT_EQ(prompter.messages().front().icon, Icon::Critical);
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("server/in/A1.TLI"))));
    EXPECT_EQ(platform::Settings::get(settingskeys::kEnvironment, keys::kFtpTlsServers), server);
}

// The control holds TLS on its own, whoever drives it: after a secured login in mode Auto, the
// send over a new connection and a new connect (a new session, a new libcurl handle) both require
// TLS and stop at the refused AUTH.
TEST_F(FtpUploadTest, theControlRequiresTlsOfEveryConnectionAfterASecuredOne) {
    QString cert, key;
    if (!testsupport::MakeLoopbackCertificate(dir_.path(), cert, key))
        GTEST_SKIP() << "openssl cannot make a certificate";
    testsupport::FtpPeer peer;
    REQUIRE_PEER(peer, {u"--cert"_qs, cert, u"--key"_qs, key, u"--mode"_qs, u"cut"_qs});
    order::FtpTransfer control;
    control.setPassive(true);
    control.setTimeOut(5);
    control.setHost(peer.host());
    control.setUserID(QStringLiteral("tliorders"));
    control.setPassword(QStringLiteral("sample-upload-key"));
    control.setTls(order::TlsMode::Auto);
    control.setCaFile(cert);
    control.Execute(order::FtpTransfer::kConnect, QString());
    EXPECT_TRUE(control.tlsInUse());
    peer.signal(SIGUSR1);
    ASSERT_TRUE(peer.waitForLine(u"CUT 1"_qs));
    control.setRemoteFile(QStringLiteral("/in/A1.TLI"));
    control.setLocalFile(orderFile_);
    for (const auto operation : {order::FtpTransfer::kSend, order::FtpTransfer::kConnect}) {
        SCOPED_TRACE(operation);
        try {
            control.Execute(operation, QString());
            ADD_FAILURE() << "no error";
        } catch (const order::FtpError &e) {
            EXPECT_EQ(e.number(), order::ftperr::kTlsNotOffered) << e.description().toStdString();
        }
    }
    peer.stop();
    const QStringList dialogue = peer.lines();
    // The send and the second connect each made a connection of their own.
    EXPECT_TRUE(dialogue.contains(u"CMD 2 plain AUTH"_qs) && dialogue.contains(u"CMD 3 plain AUTH"_qs))
        << dialogue.join(u'\n').toStdString();
    for (const QString &line : dialogue)
        EXPECT_FALSE(line.endsWith(u" plain USER"_qs) || line.endsWith(u" plain PASS"_qs)) << line.toStdString();
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("server/in/A1.TLI"))));
}

// An upload logs in once: the first upload to a TLS server (mode Auto, not yet remembered) sends
// over the connection its connect secured, so a server that allows one session per address takes
// it; the second, to the server now remembered (TLS required from the start), the same.
TEST_F(FtpUploadTest, anUploadToATlsServerLogsInOnce) {
    testsupport::TestCertificates certificates;
    if (!trustTestAuthority(certificates))
        GTEST_SKIP() << "openssl cannot make the certificates";
    testsupport::FtpPeer peer;
    REQUIRE_PEER(peer, {u"--cert"_qs, certificates.valid, u"--key"_qs, certificates.key, u"--sessions-per-address"_qs, u"1"_qs});
    account(peer.host(), QStringLiteral("sample-upload-key"), QStringLiteral("/in/"));
    const QString received = dir_.filePath(QStringLiteral("server/in/A1.TLI"));
    for (const char *upload : {"first", "second"}) {
        SCOPED_TRACE(upload);
        RecordingScreen screen;
        EXPECT_EQ(this->upload(screen).text, sentText());
        EXPECT_EQ(testsupport::ReadBytes(received), original_);
        QFile::remove(received);
        // The server sees the session's end before the next upload starts.
        const QString session = QString::number(upload[0] == 'f' ? 1 : 2);
        EXPECT_TRUE(peer.waitForLine(u"CMD "_qs + session + u" tls QUIT"_qs));
    }
    peer.stop();
    const QStringList dialogue = peer.lines();
    EXPECT_EQ(dialogue.filter(QRegularExpression(QStringLiteral(" PASS$"))),
              (QStringList{u"CMD 1 tls PASS"_qs, u"CMD 2 tls PASS"_qs}))
        << dialogue.join(u'\n').toStdString();
    EXPECT_FALSE(dialogue.contains(u"REFUSED"_qs)) << dialogue.join(u'\n').toStdString();
    EXPECT_TRUE(dialogue.contains(u"CMD 1 tls STOR"_qs) && dialogue.contains(u"CMD 2 tls STOR"_qs))
        << dialogue.join(u'\n').toStdString();
}

// Each certificate fault gets its own text, which names the server, and none the advice to select
// Passive FTP: out of date, made out for another name, signed by an authority not trusted here.
TEST_F(FtpUploadTest, certificateFaultsAreToldEachByItsCause) {
    testsupport::TestCertificates certificates;
    if (!trustTestAuthority(certificates))
        GTEST_SKIP() << "openssl cannot make the certificates";
    const struct {
        const char *name;
        QString certificate;
        int number;
        const char *says;
    } cases[] = {
        {"expired", certificates.expired, order::ftperr::kCertificateExpired, "is out of date"},
        {"another name", certificates.otherName, order::ftperr::kCertificateName, "is made out for another name"},
        {"unknown issuer", certificates.unknownIssuer, order::ftperr::kCertificateIssuer,
         "is signed by an authority this computer does not trust"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FtpPeer peer;
        REQUIRE_PEER(peer, {u"--cert"_qs, c.certificate, u"--key"_qs, certificates.key});
        account(peer.host(), QStringLiteral("sample-upload-key"), QStringLiteral("/in/"));
        RecordingScreen screen;
        const platform::MessageRequest box = upload(screen);
        EXPECT_EQ(box.icon, Icon::Critical);
        EXPECT_TRUE(box.text.startsWith(kNotSent + QStringLiteral("\rError# %1 : The certificate of the order server %2 ")
                                                       .arg(c.number)
                                                       .arg(peer.host()) +
                                        QString::fromLatin1(c.says)))
            << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(kTryPassive));
        EXPECT_TRUE(box.text.endsWith(kPersists + saved())) << box.text.toStdString();
        EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("server/in/A1.TLI"))));
        peer.stop();
        for (const QString &line : peer.lines())
            EXPECT_FALSE(line.endsWith(u" USER"_qs) || line.endsWith(u" PASS"_qs)) << line.toStdString();
    }
}

// Only the server's acceptance of AUTH tells that TLS is in use. A plain server whose replies carry
// lines that start with 234 (inside a multi-line reply, or as the code of a reply to another
// command) is sent to in plain and not remembered, so its later uploads go on working; a TLS server
// whose acceptance of AUTH spans several lines is remembered.
TEST_F(FtpUploadTest, onlyTheAnswerToAuthTellsTlsIsInUse) {
    platform::Settings::save(settingskeys::kEnvironment, keys::kPassiveFTP, QStringLiteral("1"));
    QString cert, key;
    if (!testsupport::MakeLoopbackCertificate(dir_.path(), cert, key))
        GTEST_SKIP() << "openssl cannot make a certificate";
    platform::Settings::save(settingskeys::kEnvironment, keys::kFtpCaFile, cert);
    struct Case {
        const char *name;
        const char *reply;  // CODE=the reply sent in place of every reply with that code; \n ends a line
        bool tls;           // the server offers TLS
    };
    const std::vector<Case> cases = {
        {"greeting with a line 234-", "220=220-Welcome to the order server\\n234-uploads today\\n220 Ready", false},
        {"greeting with a bare 234 and a 2345", "220=220-Welcome\\n234\\n2345 orders stored\\n220 Ready", false},
        {"login reply with a line 234-", "230=230-Welcome back\\n234-secured uploads soon\\n230 Logged in", false},
        {"PWD answered 234", "257=234 \"/\" is the current folder", false},
        {"AUTH refused with a line 234- inside", "500=502-No TLS here\\n234-ask your administrator\\n502 Not offered", false},
        {"TYPE answered 234", "200=234 Type set to I", false},
        {"AUTH accepted over two lines", "234=234-Starting TLS\\n234 Go ahead", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::Settings::remove(settingskeys::kEnvironment, keys::kFtpTlsServers);
        testsupport::FtpPeer peer;
        QStringList arguments{u"--reply"_qs, QString::fromLatin1(c.reply)};
        if (c.tls)
            arguments << u"--cert"_qs << cert << u"--key"_qs << key;
        REQUIRE_PEER(peer, arguments);
        account(peer.host(), QStringLiteral("sample-upload-key"), QStringLiteral("/in/"));
        RecordingScreen screen;
        const platform::MessageRequest box = upload(screen);
        EXPECT_EQ(box.text, sentText()) << box.text.toStdString();
        const QString received = dir_.filePath(QStringLiteral("server/in/A1.TLI"));
        EXPECT_EQ(testsupport::ReadBytes(received), original_);
        QFile::remove(received);
        EXPECT_EQ(platform::Settings::get(settingskeys::kEnvironment, keys::kFtpTlsServers),
                  c.tls ? QStringLiteral("127.0.0.1:%1").arg(peer.port()) : QString());
        peer.stop();
        const QStringList dialogue = peer.lines();
        EXPECT_EQ(dialogue.contains(u"CMD 1 tls PASS"_qs), c.tls) << dialogue.join(u'\n').toStdString();
    }
}

TEST(FtpUploadTls, serversAreRememberedByHostAndPort) {
    EXPECT_EQ(modReport::TlsServerKey(QStringLiteral("Orders.Example.COM")), QStringLiteral("orders.example.com:21"));
    EXPECT_EQ(modReport::TlsServerKey(QStringLiteral("127.0.0.1:2121")), QStringLiteral("127.0.0.1:2121"));
    EXPECT_EQ(modReport::TlsServerKey(QStringLiteral("[::1]")), QStringLiteral("[::1]:21"));
    EXPECT_EQ(modReport::TlsServerKey(QStringLiteral("[::1]:990")), QStringLiteral("[::1]:990"));
}

// The transfer's frame goes with the result: it is hidden before the box of the outcome, after a
// success and after a failure, and the rest of the closing steps follow the box.
TEST_F(FtpUploadTest, theFrameIsHiddenWithTheResult) {
    // A prompter that notes in the screen's events when the box comes.
    struct NotingPrompter : testsupport::ScriptedPrompter {
        explicit NotingPrompter(RecordingScreen &s) : screen(s) {}
        using ScriptedPrompter::message;
        platform::Answer message(const platform::MessageRequest &request) override {
            screen.events << u"box"_qs;
            return ScriptedPrompter::message(request);
        }
        RecordingScreen &screen;
    };
    for (const char *password : {"sample-upload-key", "wrong"}) {
        SCOPED_TRACE(password);
        testsupport::FtpPeer peer;
        REQUIRE_PEER(peer);
        account(peer.host(), QString::fromLatin1(password), QStringLiteral("/in/"), 2);
        RecordingScreen screen;
        NotingPrompter prompter(screen);
        prompter.answer(platform::Answer::OK);
        order::FtpTransfer control;
        modReport::SendTLIFile(env_, orderFile_, screen, control);
        EXPECT_EQ(screen.events, (QStringList{u"frame shown"_qs, u"disabled"_qs, u"esc off"_qs, u"hourglass"_qs,
                                              u"frame hidden"_qs, u"box"_qs, u"pointer"_qs, u"esc on"_qs, u"enabled"_qs}));
        screen.expectClosed();
    }
}

// Without the row 'DMZ' the critical box carries component error 0 and its two-line description.
TEST_F(FtpUploadTest, missingServerRowGivesTheCriticalBox) {
    database(QStringLiteral("INSERT INTO FTP_DETAILS (SHORTNAME, HOST_IP) VALUES ('OTHER', '127.0.0.1');"));
    RecordingScreen screen;
    const platform::MessageRequest box = upload(screen);
    EXPECT_EQ(box.icon, Icon::Critical);
    EXPECT_EQ(box.text, kNotSent +
                            QStringLiteral("\rError# -2147221504 : Server details missing from database\rCan not send "
                                           "TLI file to Server") +
                            kNotConnected + kPersists + saved());
}

// Null columns take their defaults; the passive setting is read at every call.
TEST_F(FtpUploadTest, initialiseReadsTheRowAndThePassiveSetting) {
    database(QStringLiteral("INSERT INTO FTP_DETAILS (SHORTNAME, HOST_IP, USER_ID, USER_PWD) VALUES ('DMZ', 'h', 'u', 'p');"
                            "INSERT INTO FTP_DETAILS (SHORTNAME, HOST_IP) VALUES ('DMZ', 'second');"));
    order::clsFTP ftp;
    modReport::InitialiseFTPConnection(env_, ftp);
    EXPECT_EQ(ftp.sFTPHost, QStringLiteral("h"));
    EXPECT_EQ(ftp.sUserID, QStringLiteral("u"));
    EXPECT_EQ(ftp.sPassword, QStringLiteral("p"));
    EXPECT_TRUE(ftp.bUseTimeOut);
    EXPECT_EQ(ftp.lgTimeOut, 0);
    EXPECT_EQ(ftp.lgBufferSize, 0);
    EXPECT_EQ(ftp.eTransferType, 0);
    EXPECT_FALSE(ftp.bPassiveFTP);
    EXPECT_FALSE(env_.gbDatabaseOpen);

    platform::Settings::save(settingskeys::kEnvironment, keys::kPassiveFTP, QStringLiteral("1"));
    modReport::InitialiseFTPConnection(env_, ftp);
    EXPECT_TRUE(ftp.bPassiveFTP);

    // A value that cannot be converted fails under component error 0 with the procedure's text.
    database(QStringLiteral("INSERT INTO FTP_DETAILS (SHORTNAME, TIME_OUT) VALUES ('DMZ', 'soon');"));
    try {
        modReport::InitialiseFTPConnection(env_, ftp);
        ADD_FAILURE() << "no error";
    } catch (const platform::ComponentError &e) {
        EXPECT_EQ(e.code(), 0);
        EXPECT_EQ(e.description(), QStringLiteral("InitialiseFTPConnection_Error"));
    }
    EXPECT_FALSE(env_.gbDatabaseOpen);
}

// The failure mapping: no network (5) and an unreachable server (6) apart from the rest, a refusal
// after the file's data apart from a lost connection, and each certificate fault by the check's
// result (OpenSSL's numbers: 10 expired, 9 not yet valid, 0 or 1 (not yet looked at) a name that
// did not match, 18 and 20 an authority not trusted here, 7 a bad signature).
// A failed step as perform() describes it.
order::FtpFailure Failure(int curlCode, int osErrno, long replyCode, bool connected, long verifyResult = 0,
                          const QString &server = {}, const QString &reply = {}) {
    order::FtpFailure f;
    f.curlCode = curlCode;
    f.osErrno = osErrno;
    f.replyCode = replyCode;
    f.connected = connected;
    f.verifyResult = verifyResult;
    f.server = server;
    f.reply = reply;
    return f;
}
// The same with TLS in use, once the data connection was set out for: made by the server in
// active mode without a handshake on it (libcurl secures no active data connection), or, in
// passive mode, with its handshake begun (and completed, when done).
order::FtpFailure ActiveTls(order::FtpFailure f) {
    f.dataTls = f.dataStarted = f.dataAccepted = true;
    return f;
}
order::FtpFailure PassiveTls(order::FtpFailure f, bool done = false) {
    f.dataTls = f.dataStarted = f.dataTlsBegun = true;
    f.dataTlsDone = done;
    return f;
}

TEST(FtpErrorOf, mapsEachFailureToItsNumber) {
    struct Case {
        const char *name;
        order::FtpFailure failure;
        int number;
    };
    using namespace order::ftperr;
    const std::vector<Case> cases = {
        {"host not resolved", Failure(6, 0, 0, false), kNoNetwork},
        {"network unreachable", Failure(7, ENETUNREACH, 0, false), kNoNetwork},
        {"network down", Failure(7, ENETDOWN, 0, false), kNoNetwork},
        {"connection refused", Failure(7, ECONNREFUSED, 0, false), kUnreachable},
        {"host unreachable", Failure(7, EHOSTUNREACH, 0, false), kUnreachable},
        {"connect time-out", Failure(28, 0, 0, false), kUnreachable},
        {"answer time-out", Failure(28, 0, 150, true), kNoAnswer},
        {"login denied", Failure(67, 0, 530, true), kLoginRefused},
        {"folder refused", Failure(9, 0, 550, true), kFolderNotWritable},
        {"store refused", Failure(25, 0, 553, true), kFolderNotWritable},
        {"transfer aborted", Failure(25, 0, 426, true), kConnectionLost},
        {"send error", Failure(55, 0, 150, true), kConnectionLost},
        {"refused after the data", Failure(18, 0, 550, true), kRefusedAfterData},
        {"storage full after the data", Failure(18, 0, 552, true), kRefusedAfterData},
        {"aborted after the data", Failure(18, 0, 426, true), kConnectionLost},
        {"cut before the final reply", Failure(18, 0, 150, true), kConnectionLost},
        {"data TLS failed after the data", Failure(18, 0, 522, true), kDataConnection},
        {"data TLS required, store refused", Failure(25, 0, 522, true), kDataConnection},
        {"active data connection under TLS cut as the data went", ActiveTls(Failure(55, 0, 125, true)), kDataConnection},
        {"active under TLS, no final reply after the data", ActiveTls(Failure(18, 0, 150, true)), kConnectionLost},
        {"active under TLS, storage full after the data", ActiveTls(Failure(18, 0, 552, true)), kRefusedAfterData},
        {"active under TLS, the control connection dropped", ActiveTls(Failure(56, 0, 150, true)), kConnectionLost},
        {"active under TLS, nothing came back", ActiveTls(Failure(52, 0, 150, true)), kConnectionLost},
        {"TLS in use, dropped before any data connection", [] {
             order::FtpFailure f = Failure(55, 0, 200, true);
             f.dataTls = true;
             return f;
         }(), kConnectionLost},
        {"passive data handshake failed", PassiveTls(Failure(35, 0, 229, true)), kDataConnection},
        {"passive data handshake cut", PassiveTls(Failure(56, 0, 229, true)), kDataConnection},
        {"passive data handshake failed, PASV then answered oddly", PassiveTls(Failure(13, 0, 226, true)), kDataConnection},
        {"passive data handshake, no answer in time", PassiveTls(Failure(28, 0, 229, true)), kNoAnswer},
        {"no room, at the store", Failure(70, 0, 552, true), kFolderNotWritable},
        {"no room, after the data", [] {
             order::FtpFailure f = ActiveTls(Failure(70, 0, 552, true));
             f.dataSent = true;
             return f;
         }(), kRefusedAfterData},
        {"passive data secured, then cut", PassiveTls(Failure(55, 0, 125, true), true), kConnectionLost},
        {"passive data certificate refused", PassiveTls(Failure(60, 0, 229, true, 18)), kCertificateIssuer},
        {"TLS not offered", Failure(64, 0, 500, true), kTlsNotOffered},
        {"certificate expired", Failure(60, 0, 0, true, 10), kCertificateExpired},
        {"certificate not valid yet", Failure(60, 0, 0, true, 9), kCertificateExpired},
        {"certificate for another name", Failure(60, 0, 0, true, 0), kCertificateName},
        {"host name checked first", Failure(60, 0, 0, true, 1), kCertificateName},
        {"self-signed certificate", Failure(60, 0, 0, true, 18), kCertificateIssuer},
        {"authority not trusted", Failure(60, 0, 0, true, 20), kCertificateIssuer},
        {"bad certificate signature", Failure(60, 0, 0, true, 7), kTlsFailed},
        {"handshake failed", Failure(35, 0, 0, true), kTlsFailed},
        {"PORT refused", Failure(30, 0, 500, true), kDataConnection},
        {"no data connection came", Failure(12, 0, 150, true), kDataConnection},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const order::FtpErrorInfo info = order::FtpErrorOf(c.failure);
        EXPECT_EQ(info.number, c.number);
        EXPECT_FALSE(info.description.isEmpty());
    }
    EXPECT_EQ(order::FtpErrorOf(Failure(18, 0, 522, true, 0, {}, u"522 SSL handshake failed."_qs)).description,
              QStringLiteral("The data connection's TLS could not be set up: \"522 SSL handshake failed.\""));
    // The server is named, and the server's own words are shown without their control characters.
    EXPECT_EQ(order::FtpErrorOf(Failure(7, ECONNREFUSED, 0, false, 0, u"orders.example:21"_qs)).description,
              QStringLiteral("The order server orders.example:21 cannot be reached (connection refused or host unreachable)"));
    EXPECT_EQ(order::FtpErrorOf(Failure(18, 0, 552, true, 0, {}, u"552-Quota\n552 exceeded\x07"_qs)).description,
              QStringLiteral("The server refused the file after receiving its data: \"552-Quota 552 exceeded\""));
    // A server's refusal is never dropped, in active mode under TLS too; a reply that is no
    // refusal says nothing of the failure.
    EXPECT_EQ(order::FtpErrorOf(ActiveTls(Failure(18, 0, 552, true, 0, {}, u"552 Quota exceeded"_qs))).description,
              QStringLiteral("The server refused the file after receiving its data: \"552 Quota exceeded\""));
    EXPECT_EQ(order::FtpErrorOf(ActiveTls(Failure(18, 0, 426, true, 0, {}, u"426 Transfer aborted"_qs))).description,
              QStringLiteral("The connection to the server was lost while sending: \"426 Transfer aborted\""));
    EXPECT_EQ(order::FtpErrorOf(PassiveTls(Failure(35, 0, 229, true, 0, {}, u"229 Entering passive mode"_qs))).description,
              QStringLiteral("The data connection's TLS could not be set up"));
}

// The box's lines by the failure: no network keeps its own line; the advice to select Passive FTP
// only for a data connection that active mode could not make; the saved file in every box.
TEST(FtpUploadBox, linesFollowTheCause) {
    const QString saved = QStringLiteral("\r\rThe TLI file has been saved all the same as /orders/A1.TLI");
    EXPECT_EQ(modReport::UploadFailureText({5, u"No network connection"_qs, true, false, u"/orders/A1.TLI"_qs}),
              kNotSent + QStringLiteral("\rYou must re-load the LOG file once connected to the internet\rNo network connection") +
                  saved);
    for (const int number : {order::ftperr::kDataConnection, order::ftperr::kNoAnswer})
        for (const bool passive : {false, true}) {
            SCOPED_TRACE(testing::Message() << number << (passive ? " passive" : " active"));
            const QString text = modReport::UploadFailureText({number, u"x"_qs, false, passive, u"/orders/A1.TLI"_qs});
            EXPECT_EQ(text.contains(kTryPassive), number == order::ftperr::kDataConnection && !passive);
            EXPECT_EQ(text.contains(kOtherNetwork), number == order::ftperr::kDataConnection && passive);
            EXPECT_FALSE(text.contains(kNotConnected));
            EXPECT_TRUE(text.endsWith(kPersists + saved)) << text.toStdString();
        }
}

}  // namespace
