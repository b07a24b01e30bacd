// The telnet line: failed connects and their numbers, the store and its Search, sending, and
// the option negotiation against pbxsim, switched on and off on both ends.
#include "platform/line/TelnetLine.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include "platform/line/TelnetErrorCodes.h"
#include "support/Peers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::line::TelnetLine;

namespace {

struct ErrorSeen {
    int code = 0;
    QString description;
};

ErrorSeen connectAndCatch(TelnetLine &line, const QString &host, quint16 port) {
    ErrorSeen seen;
    QObject::connect(&line, &TelnetLine::error, [&](int code, const QString &description) {
        if (seen.code == 0)
            seen = {code, description};
    });
    EXPECT_FALSE(line.connectTo(host, port));
    testsupport::WaitUntil([&] { return seen.code != 0; }, 3000);
    return seen;
}

// A loopback listener whose accept queue is full, so that a further connect hangs.
class FullListener {
public:
    FullListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(fd_, 0);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        for (int k = 0; k < 3; ++k) {
            int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
            fillers_.push_back(client);
        }
    }
    ~FullListener() {
        for (int fd : fillers_)
            ::close(fd);
        ::close(fd_);
    }
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    std::vector<int> fillers_;
};

TEST(TelnetLine, failedConnectsReportTheirNumbers) {
    quint16 closedPort = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        closedPort = server.serverPort();
    }
    FullListener full;
    struct Case {
        const char *name;
        QString host;
        quint16 port;
        int timeoutMs;
        int code;
    };
    const std::vector<Case> cases = {
        {"refused", QStringLiteral("127.0.0.1"), closedPort, 3000, 10061},
        {"unknown host", QStringLiteral("no-such-host.invalid"), 23, 5000, 11001},
        {"time-out", QStringLiteral("127.0.0.1"), full.port(), 300, 10060},
    };
    for (const Case &c : cases) {
        TelnetLine line;
        line.setTimeout(c.timeoutMs);
        const ErrorSeen seen = connectAndCatch(line, c.host, c.port);
        EXPECT_EQ(seen.code, c.code) << c.name << ": " << seen.description.toStdString();
        EXPECT_FALSE(seen.description.isEmpty()) << c.name;
        EXPECT_EQ(line.state(), TelnetLine::kClosed) << c.name;
    }
}

TEST(TelnetLine, everySocketErrorHasANumberOfTheTable) {
    using E = QAbstractSocket::SocketError;
    EXPECT_EQ(platform::line::TelnetErrorCode(E::ConnectionRefusedError), 10061);
    EXPECT_EQ(platform::line::TelnetErrorCode(E::HostNotFoundError), 11001);
    EXPECT_EQ(platform::line::TelnetErrorCode(E::SocketTimeoutError), 10060);
    EXPECT_EQ(platform::line::TelnetErrorCode(E::AddressInUseError), 10048);
    EXPECT_EQ(platform::line::TelnetErrorCode(E::NetworkError), 10051);
    EXPECT_EQ(platform::line::TelnetErrorCode(E::UnknownSocketError), 11100);
}

// A loopback peer under the test's control: it sends chunks when told to.
class Peer {
public:
    Peer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] { socket = server.nextPendingConnection(); });
    }
    void connect(TelnetLine &line) {
        line.setTimeout(3000);
        ASSERT_TRUE(line.connectTo(QStringLiteral("127.0.0.1"), server.serverPort()));
        ASSERT_TRUE(testsupport::WaitUntil([this] { return socket != nullptr; }));
    }
    void send(TelnetLine &line, const QByteArray &bytes) {
        const int before = line.bytesWaiting();
        socket->write(bytes);
        socket->flush();
        testsupport::WaitUntil([&] { return line.bytesWaiting() >= before + bytes.size(); });
    }
    QByteArray receivedBy(int count) {
        testsupport::WaitUntil([&] { return socket->bytesAvailable() >= count; });
        return socket->readAll();
    }
    QTcpServer server;
    QTcpSocket *socket = nullptr;
};

TEST(TelnetLine, searchTakesThroughThePatternAndLeavesTheRest) {
    struct Case {
        const char *name;
        QList<QByteArray> arrivals;
        QByteArray pattern;
        int result;
        QByteArray buffer;
        QByteArray left;
    };
    const std::vector<Case> cases = {
        {"absent pattern", {"LD 22\r\nREQ "}, ">", 0, "", "LD 22\r\nREQ "},
        {"pattern split over two arrivals", {"TTY #01 LOGGED IN\r\n", ">REQ"}, "\r\n>", 20, "TTY #01 LOGGED IN\r\n>", "REQ"},
        {"first of two occurrences", {"a>b>c"}, ">", 2, "a>", "b>c"},
        {"empty pattern", {"abc"}, "", 0, "", "abc"},
    };
    for (const Case &c : cases) {
        Peer peer;
        TelnetLine line;
        peer.connect(line);
        for (const QByteArray &arrival : c.arrivals)
            peer.send(line, arrival);
        QByteArray buffer = "old";
        EXPECT_EQ(line.search(c.pattern, buffer), c.result) << c.name;
        EXPECT_EQ(buffer, c.buffer) << c.name;
        EXPECT_EQ(line.takeAll(), c.left) << c.name;
    }
}

TEST(TelnetLine, storeHandsOutBytesTextOrAPart) {
    Peer peer;
    TelnetLine line;
    QSignalSpy received(&line, &TelnetLine::received);
    peer.connect(line);
    peer.send(line, "\xe9t\xe9 >");
    EXPECT_GE(received.count(), 1);
    EXPECT_EQ(line.bytesWaiting(), 5);
    EXPECT_EQ(line.take(2), QByteArray("\xe9t"));
    EXPECT_EQ(line.receiveText(), QStringLiteral(u"\u00e9 >"));
    EXPECT_EQ(line.bytesWaiting(), 0);
}

TEST(TelnetLine, aPeerClosingTheLinkIsNoErrorButAClosedState) {
    Peer peer;
    TelnetLine line;
    QSignalSpy errors(&line, &TelnetLine::error);
    QSignalSpy closed(&line, &TelnetLine::closed);
    peer.connect(line);
    EXPECT_EQ(line.state(), TelnetLine::kConnected);
    peer.socket->disconnectFromHost();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return line.state() == TelnetLine::kClosed; }));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(line.send("x"));
}

// What a negotiating pbxsim records and what the line stores, with the switch on either side.
TEST(TelnetLine, negotiationOnlyWhileTheSwitchIsOn) {
    struct Case {
        const char *name;
        bool lineNegotiates;
        bool simNegotiates;
        QStringList transcriptHas;
        QStringList transcriptLacks;
        bool storeHoldsIac;
    };
    const std::vector<Case> cases = {
        {"both on", true, true,
         {QStringLiteral("recv WILL TTYPE"), QStringLiteral("recv SB TTYPE IS vt320"), QStringLiteral("recv WILL NAWS"),
          QStringLiteral("recv SB NAWS 80 24"), QStringLiteral("recv DO ECHO"), QStringLiteral("recv DO SGA"),
          QStringLiteral("recv LOGI<0d>")},
         {},
         false},
        {"line on, server raw: CR goes out as CR NUL", true, false, {QStringLiteral("recv LOGI<0d><00>")}, {QStringLiteral("WILL")}, false},
        {"line raw, server negotiating", false, true, {QStringLiteral("recv LOGI<0d>")}, {QStringLiteral("recv WILL"), QStringLiteral("recv SB")}, true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString transcript = dir.filePath(QStringLiteral("t.txt"));
        testsupport::PbxSimProcess sim;
        QStringList args{QStringLiteral("--telnet"), QStringLiteral("--transcript"), transcript};
        if (c.simNegotiates)
            args << QStringLiteral("--negotiate");
        QString why;
        ASSERT_TRUE(sim.start(args, &why)) << why.toStdString();
        TelnetLine line;
        line.setNegotiation(c.lineNegotiates);
        line.setTimeout(3000);
        ASSERT_TRUE(line.connectTo(QStringLiteral("127.0.0.1"), sim.port())) << c.name;
        QByteArray first;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            first += line.takeAll();
            return first.contains('>');
        })) << c.name;
        EXPECT_EQ(first.contains('\xff'), c.storeHoldsIac) << c.name;
        line.send("LOGI\r");
        // The answers to the server's requests may come after the typed line.
        for (const QString &has : c.transcriptHas)
            EXPECT_TRUE(testsupport::WaitForTranscript(transcript, has))
                << c.name << " lacks " << has.toStdString() << "\n" << testsupport::ReadTranscript(transcript).toStdString();
        const QString text = testsupport::ReadTranscript(transcript);
        for (const QString &lacks : c.transcriptLacks)
            EXPECT_FALSE(text.contains(lacks)) << c.name << " has " << lacks.toStdString() << "\n" << text.toStdString();
    }
}

TEST(TelnetLine, terminalTypeFollowsTheEmulationSetting) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QString(), QStringLiteral("vt320")},        {QStringLiteral("5"), QStringLiteral("vt320")},
        {QStringLiteral("6"), QStringLiteral("vt320")}, {QStringLiteral("2"), QStringLiteral("vt100")},
        {QStringLiteral("3"), QStringLiteral("vt220")}, {QStringLiteral("1"), QStringLiteral("vt52")},
        {QStringLiteral("VT100"), QStringLiteral("vt100")},
    };
    for (const auto &[setting, type] : cases) {
        TelnetLine line;
        line.setEmulation(setting);
        EXPECT_EQ(line.terminalType(), type) << setting.toStdString();
    }
}

}  // namespace
