// The telnet line: failed connects and their numbers, the store and its Search, sending, and
// the option negotiation against pbxsim, switched on and off on both ends.
#include "platform/line/TelnetLine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "platform/line/TelnetErrorCodes.h"
#include "support/Peers.h"
#include "support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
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
    testsupport::WaitUntil([&] { return seen.code != 0; });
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

// Bytes as a telnet peer sends them as data: every 0xFF doubled.
QByteArray EscapeIac(const QByteArray &bytes) {
    QByteArray escaped = bytes;
    escaped.replace("\xff", QByteArray("\xff\xff"));
    return escaped;
}

// Compression the line never agreed to, started by the peer in every form the protocol has:
// the subnegotiation is dropped and what follows it (a zlib stream, then plain text) arrives as
// sent, never inflated, in one read or cut anywhere.
TEST(TelnetLine, aPeerCannotStartCompression) {
    QByteArray plain;
    for (int i = 0; plain.size() < 256 * 1024; ++i)
        plain += "TN 004 0 00 " + QByteArray::number(i % 32) + " DN 2201 KEY 00 SCR\r\n";
    const QByteArray stream = qCompress(plain, 9).mid(4);   // the zlib stream without Qt's length
    struct Case {
        const char *name;
        QByteArray marker;
        int cutAt;   // the bytes go out in two writes, cut after this many (0: one write)
    };
    const std::vector<Case> cases = {
        {"COMPRESS2", QByteArray("\xff\xfa\x56\xff\xf0"), 0},
        {"COMPRESS2 cut inside its marker", QByteArray("\xff\xfa\x56\xff\xf0"), 3},
        {"COMPRESS2 ended by another command", QByteArray("\xff\xfa\x56\xff\xf1"), 0},
        {"COMPRESS2 twice", QByteArray("\xff\xfa\x56\xff\xf0\xff\xfa\x56\xff\xf0"), 7},
        {"COMPRESS (version 1)", QByteArray("\xff\xfa\x55\xfb\xf0"), 0},
        {"COMPRESS (version 1) cut after its WILL", QByteArray("\xff\xfa\x55\xfb\xf0"), 4},
    };
    for (const Case &c : cases) {
        Peer peer;
        TelnetLine line;
        line.setNegotiation(true);
        peer.connect(line);
        const QByteArray expected = stream + "END";
        const QByteArray sent = c.marker + EscapeIac(stream) + "END";
        const int cut = c.cutAt > 0 ? c.cutAt : static_cast<int>(sent.size());
        peer.socket->write(sent.left(cut));
        peer.socket->flush();
        QTest::qWait(20);
        peer.socket->write(sent.mid(cut));
        QByteArray received;
        testsupport::WaitUntil([&] {
            received += line.takeAll();
            return received.size() >= expected.size() || received.contains(plain.left(64));
        });
        QTest::qWait(20);
        received += line.takeAll();
        EXPECT_FALSE(received.contains(plain.left(64))) << c.name << ": inflated";
        EXPECT_EQ(received.size(), expected.size()) << c.name;
        EXPECT_TRUE(received == expected) << c.name;
        EXPECT_TRUE(line.negotiationLog().isEmpty()) << c.name;
    }
}

// The telnet commands read from the peer, in one read and one byte per read: what is stored and
// what the line answers. Only agreed options act.
TEST(TelnetLine, commandsAreReadWholeAcrossReads) {
    struct Case {
        const char *name;
        QByteArray sent;
        QByteArray stored;
        QByteArray answered;
    };
    const std::vector<Case> cases = {
        {"escaped 0xFF", "a\xff\xff" "b", "a\xff" "b", ""},
        {"NOP and GA", "a\xff\xf1" "b\xff\xf9" "c", "abc", ""},
        {"WILL ECHO accepted", "\xff\xfb\x01x", "x", "\xff\xfd\x01"},
        {"WILL COMPRESS2 refused", "\xff\xfb\x56x", "x", "\xff\xfe\x56"},
        {"DO COMPRESS2 refused", "\xff\xfd\x56x", "x", "\xff\xfc\x56"},
        {"terminal type asked once agreed", "\xff\xfd\x18\xff\xfa\x18\x01\xff\xf0x", "x",
         QByteArrayLiteral("\xff\xfb\x18\xff\xfa\x18\x00vt320\xff\xf0")},
        {"terminal type asked, never agreed", "\xff\xfa\x18\x01\xff\xf0x", "x", ""},
        {"another option's subnegotiation", "a\xff\xfa\x27\x01\xff\xff\x02\xff\xf0" "b", "ab", ""},
        {"subnegotiation ended by a negotiation", "a\xff\xfa\x27\x01\xff\xfb\x03" "b", "ab", "\xff\xfd\x03"},
        {"COMPRESS with a WILL among its bytes", "\xff\xfa\x55" "a\xfb" "bc\xff\xf0X", "X", ""},
        {"COMPRESS ended by WILL WILL SE", "\xff\xfa\x55" "a\xfb\xfb\xf0X", "X", ""},
        {"COMPRESS with a WILL, ended by a negotiation", "\xff\xfa\x55\xfb" "a\xff\xfb\x03X", "X", "\xff\xfd\x03"},
    };
    for (const bool byteByByte : {false, true}) {
        for (const Case &c : cases) {
            const std::string name = std::string(c.name) + (byteByByte ? ", one byte per read" : "");
            Peer peer;
            TelnetLine line;
            line.setNegotiation(true);
            peer.connect(line);
            if (byteByByte) {
                for (char b : c.sent) {
                    peer.socket->write(&b, 1);
                    peer.socket->flush();
                    QTest::qWait(2);
                }
            } else {
                peer.socket->write(c.sent);
            }
            QByteArray stored;
            testsupport::WaitUntil([&] {
                stored += line.takeAll();
                return stored.size() >= c.stored.size();
            });
            // The answers are waited for, as many bytes as are due: a late reader sees them too.
            QByteArray answered;
            testsupport::WaitUntil([&] {
                answered += peer.socket->readAll();
                return answered.size() >= c.answered.size();
            });
            QTest::qWait(20);
            stored += line.takeAll();
            answered += peer.socket->readAll();
            EXPECT_EQ(stored.toHex(' '), c.stored.toHex(' ')) << name;
            EXPECT_EQ(answered.toHex(' '), c.answered.toHex(' ')) << name;
        }
    }
}

// What one read brings is handed on in pieces of at most 64 KiB, each in a turn of the event loop
// of its own; a peer that closes right after sending loses nothing.
TEST(TelnetLine, aLongSendArrivesInPiecesAndWholeBeforeTheClose) {
    for (const bool negotiating : {false, true}) {
        Peer peer;
        TelnetLine line;
        line.setNegotiation(negotiating);
        peer.connect(line);
        QByteArray sent;
        for (int i = 0; sent.size() < 4 * 1024 * 1024; ++i)
            sent += "LINE " + QByteArray::number(i) + "\r\n";
        QByteArray received;
        qsizetype largest = 0;
        int pieces = 0;
        bool closedAfterAll = false;
        QObject::connect(&line, &TelnetLine::received, [&] {
            const QByteArray piece = line.takeAll();
            largest = std::max(largest, piece.size());
            received += piece;
            ++pieces;
        });
        QObject::connect(&line, &TelnetLine::closed, [&] { closedAfterAll = received.size() == sent.size(); });
        peer.socket->write(sent);
        peer.socket->disconnectFromHost();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return line.state() == TelnetLine::kClosed; }, 20000)) << negotiating;
        EXPECT_TRUE(closedAfterAll) << negotiating;
        EXPECT_TRUE(received == sent) << negotiating << ": " << received.size() << " of " << sent.size();
        EXPECT_LE(largest, 64 * 1024) << negotiating;
        EXPECT_GE(pieces, 64) << negotiating;
    }
}

// A flood of controls from the peer, while it stays connected and when it closes right after
// sending: the line hands on one piece per turn of the event loop, so a 10 ms timer fires between
// every two pieces (each piece costs the screen more than 10 ms here), and nothing is lost.
TEST(TelnetLine, aTimerFiresBetweenThePiecesOfAFlood) {
    const QByteArray flood = QByteArray("\x1b[23S\x1b[23T\x1b" "cx\n\a").repeated(1024 * 1024 / 16);
    for (const bool closing : {false, true}) {
        for (const bool negotiating : {false, true}) {
            Peer peer;
            TelnetLine line;
            line.setNegotiation(negotiating);
            peer.connect(line);
            int ticks = 0;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
            timer.start(10);
            QList<int> ticksAtPiece;
            QByteArray received;
            bool closed = false;
            QObject::connect(&line, &TelnetLine::received, [&] {
                ticksAtPiece << ticks;
                received += line.takeAll();
                QThread::msleep(12);
            });
            QObject::connect(&line, &TelnetLine::closed, [&] { closed = true; });
            peer.socket->write(flood);
            if (closing)
                peer.socket->disconnectFromHost();
            const std::string name = std::string(closing ? "closing" : "open") + (negotiating ? ", negotiating" : "");
            ASSERT_TRUE(testsupport::WaitUntil([&] { return received.size() >= flood.size() && (closed || !closing); }, 20000))
                << name << ": " << received.size();
            EXPECT_TRUE(received == flood) << name;
            EXPECT_GE(ticksAtPiece.size(), flood.size() / (64 * 1024)) << name;
            for (qsizetype i = 1; i < ticksAtPiece.size(); ++i)
                EXPECT_GT(ticksAtPiece[i], ticksAtPiece[i - 1]) << name << ": no tick between pieces " << i - 1 << " and " << i;
            EXPECT_EQ(line.state(), closing ? TelnetLine::kClosed : TelnetLine::kConnected) << name;
        }
    }
}

// The line closed by its user in the middle of a flood, from the handler of a piece and from a
// timer between pieces: nothing more reaches received(), neither what was read from the socket
// and not handed on yet nor what comes after, and closed() comes once.
TEST(TelnetLine, nothingIsReceivedAfterTheLineWasClosed) {
    const QByteArray flood = QByteArray("TN 004 0 00 01  DN 2201  KEY 00 SCR\r\n").repeated(16 * 1024 * 1024 / 37);
    for (const bool fromHandler : {true, false}) {
        for (const bool negotiating : {false, true}) {
            const std::string name = std::string(fromHandler ? "from the handler" : "from a timer") +
                                     (negotiating ? ", negotiating" : "");
            Peer peer;
            TelnetLine line;
            line.setNegotiation(negotiating);
            peer.connect(line);
            bool closedHere = false;
            int afterClose = 0;
            int closedSignals = 0;
            QObject::connect(&line, &TelnetLine::received, [&] {
                if (closedHere)
                    ++afterClose;
                line.takeAll();
                if (fromHandler && !closedHere) {
                    line.close();
                    closedHere = true;
                }
            });
            QObject::connect(&line, &TelnetLine::closed, [&] { ++closedSignals; });
            QTimer closer;
            if (!fromHandler) {
                closer.setSingleShot(true);
                QObject::connect(&closer, &QTimer::timeout, [&] {
                    line.close();
                    closedHere = true;
                });
                closer.start(5);
            }
            peer.socket->write(flood);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return closedHere; }, 10000)) << name;
            ASSERT_TRUE(testsupport::WaitUntil([&] { return line.state() == TelnetLine::kClosed && closedSignals > 0; }, 10000))
                << name;
            QTest::qWait(100);
            EXPECT_EQ(afterClose, 0) << name;
            EXPECT_EQ(closedSignals, 1) << name;
            EXPECT_EQ(line.bytesWaiting(), 0) << name;
        }
    }
}

// A peer that turns an option on and off for ever, 16 MB of it: the line answers the first
// changes only (at most kSettleChanges in each kSettleMs), and its memory stays where it was.
TEST(TelnetLine, endlessNegotiationKeepsTheMemoryWhereItWas) {
    Peer peer;
    TelnetLine line;
    line.setNegotiation(true);
    peer.connect(line);
    QByteArray megabyte;
    while (megabyte.size() < 1024 * 1024)
        megabyte += "\xff\xfb\x03\xff\xfc\x03";   // WILL SGA, WONT SGA
    QElapsedTimer clock;
    clock.start();
    const qint64 before = testsupport::StatusKib("VmRSS");
    qint64 answers = 0;
    for (int k = 0; k < 16; ++k) {
        peer.socket->write(megabyte);
        // The peer reads the answers as it goes, as a real one would.
        testsupport::WaitUntil([&] {
            answers += peer.socket->readAll().size();
            return peer.socket->bytesToWrite() == 0;
        }, 30000);
    }
    peer.socket->write("END");
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        answers += peer.socket->readAll().size();
        return line.bytesWaiting() == 3;
    }, 30000));
#if !defined(__SANITIZE_ADDRESS__)   // the sanitizer keeps freed memory for a while
    const qint64 grown = testsupport::StatusKib("VmRSS") - before;
    EXPECT_LT(grown, 8 * 1024) << grown << " KiB more";
#else
    (void)before;
#endif
    const qint64 windows = clock.elapsed() / TelnetLine::kSettleMs + 1;
    EXPECT_GT(answers, 0);
    EXPECT_LE(answers, windows * TelnetLine::kSettleChanges * 3);
    EXPECT_LE(line.negotiationLog().size(), windows * TelnetLine::kSettleChanges);
    EXPECT_EQ(line.negotiationLog().first(), QStringLiteral("WILL SGA"));
}

// Peers that send a few negotiations of one option once and then echo every byte they get back,
// for every option the line accepts (and one it refuses) and every order of WILL, WONT, DO and
// DONT: each line settles (no byte goes either way for a while), having sent a few dozen bytes
// at most, and then costs no CPU.
TEST(TelnetLine, theLineSettlesWithAPeerThatEchoesEverything) {
    const unsigned char kCommands[] = {0xfb, 0xfc, 0xfd, 0xfe};   // WILL WONT DO DONT
    // Every non-empty sequence of distinct commands, in every order.
    QList<QByteArray> orders;
    std::function<void(QByteArray)> extend = [&](const QByteArray &order) {
        if (!order.isEmpty())
            orders << order;
        for (unsigned char command : kCommands)
            if (!order.contains(static_cast<char>(command)))
                extend(order + static_cast<char>(command));
    };
    extend(QByteArray());
    ASSERT_EQ(orders.size(), 64);
    struct Option {
        const char *name;
        unsigned char code;
    };
    const Option options[] = {{"ECHO", 1}, {"SGA", 3}, {"TTYPE", 24}, {"NAWS", 31}, {"LINEMODE (refused)", 34}};
    for (const Option &option : options) {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        qint64 echoed = 0;
        QHash<QTcpSocket *, qint64> echoedBy;
        QList<QByteArray> pending;   // the commands for the next peer accepted
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                    const QByteArray bytes = socket->readAll();
                    echoed += bytes.size();
                    echoedBy[socket] += bytes.size();
                    socket->write(bytes);
                });
                socket->write(pending.takeFirst());
            }
        });
        std::vector<std::unique_ptr<TelnetLine>> lines;
        for (const QByteArray &order : orders) {
            QByteArray commands;
            for (char command : order)
                commands += QByteArray("\xff") + command + static_cast<char>(option.code);
            pending << commands;
            auto line = std::make_unique<TelnetLine>();
            line->setNegotiation(true);
            line->setTimeout(3000);
            ASSERT_TRUE(line->connectTo(QStringLiteral("127.0.0.1"), server.serverPort())) << option.name;
            lines.push_back(std::move(line));
        }
        // Settled: nothing echoed for 300 ms (before the mend, the SGA peers never stopped).
        QElapsedTimer clock;
        clock.start();
        qint64 seen = -1;
        while (clock.elapsed() < 10000 && seen != echoed) {
            seen = echoed;
            QTest::qWait(300);
        }
        EXPECT_EQ(seen, echoed) << option.name << ": still negotiating after 10 s, " << echoed << " bytes";
        for (auto it = echoedBy.cbegin(); it != echoedBy.cend(); ++it)
            EXPECT_LE(it.value(), 100) << option.name;
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        QTest::qWait(300);
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const auto micros = [](const rusage &u) {
            return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
        };
        EXPECT_LT(micros(after) - micros(before), 50000) << option.name;
        EXPECT_EQ(echoed, seen) << option.name;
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
