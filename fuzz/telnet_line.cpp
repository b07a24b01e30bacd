// The telnet line receiving from a peer on the loopback: the peer sends the bytes (option
// negotiation included) and closes; what the line hands over is shown on a VT screen. The first
// byte switches the negotiation and picks the emulation. Every block the screen hands to libvterm
// is checked on its own (VtInputCheck), and the line must never hand on more bytes than the peer
// sent (nothing is inflated).
#include "fuzz/FuzzSupport.h"
#include "fuzz/VtInputCheck.h"
#include "platform/line/TelnetLine.h"
#include "platform/vt/VtScreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzsupport::Init();
    static QTcpServer *server = [] {
        auto *s = new QTcpServer;
        s->listen(QHostAddress::LocalHost, 0);
        return s;
    }();
    if (size < 1)
        return 0;
    const int emulation = data[0] % 7;
    platform::line::TelnetLine line;
    line.setNegotiation((data[0] & 0x80) != 0);
    line.setEmulation(QString::number(emulation));
    line.setTimeout(3000);
    if (!line.connectTo(QStringLiteral("127.0.0.1"), server->serverPort()))
        return 0;
    if (!server->hasPendingConnections())
        server->waitForNewConnection(3000);
    std::unique_ptr<QTcpSocket> peer(server->nextPendingConnection());
    if (!peer)
        return 0;
    platform::vt::VtScreen screen;
    screen.setEmulation(emulation);
    screen.setInputObserver([&screen](const QByteArray &block) { fuzzsupport::RequireVtInput(screen.emulation(), block); });
    QObject::connect(&screen, &platform::vt::VtScreen::typed, &line, [&](const QByteArray &bytes) { line.send(bytes); });
    qint64 delivered = 0;
    auto show = [&] {
        const QByteArray bytes = line.takeAll();
        delivered += bytes.size();
        screen.write(bytes);
    };
    QObject::connect(&line, &platform::line::TelnetLine::received, &screen, show);
    peer->write(reinterpret_cast<const char *>(data + 1), static_cast<qint64>(size - 1));
    peer->flush();
    peer->disconnectFromHost();
    QElapsedTimer clock;
    clock.start();
    while (line.state() != platform::line::TelnetLine::kClosed && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    show();
    line.abort();
    if (delivered > static_cast<qint64>(size - 1)) {
        std::fprintf(stderr, "the line handed on %lld bytes of %zu sent\n", static_cast<long long>(delivered), size - 1);
        std::abort();
    }
    return 0;
}
