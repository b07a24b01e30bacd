// The telnet line: QTcpSocket for the transport, libtelnet for the protocol.
#include "platform/line/TelnetLine.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "platform/line/TelnetErrorCodes.h"
#include "platform/vb/CodePage.h"

#include <libtelnet.h>

namespace platform::line {

namespace {

// The options we take part in; libtelnet refuses every other one.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

// The window size told to the server: 80 columns, 24 rows.
constexpr unsigned char kWindowSize[] = {0, 80, 0, 24};

QString optionName(unsigned char option) {
    switch (option) {
    case TELNET_TELOPT_TTYPE: return QStringLiteral("TTYPE");
    case TELNET_TELOPT_NAWS: return QStringLiteral("NAWS");
    case TELNET_TELOPT_ECHO: return QStringLiteral("ECHO");
    case TELNET_TELOPT_SGA: return QStringLiteral("SGA");
    default: return QString::number(option);
    }
}

}  // namespace

TelnetLine::TelnetLine(QObject *parent) : QObject(parent) {
    connect(&socket_, &QTcpSocket::readyRead, this, &TelnetLine::onReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &TelnetLine::onSocketError);
    connect(&socket_, &QTcpSocket::disconnected, this, &TelnetLine::closed);
    // Commands are short writes answered at once: no waiting to coalesce them.
    connect(&socket_, &QTcpSocket::connected, this,
            [this] { socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
}

TelnetLine::~TelnetLine() {
    socket_.disconnect(this);
    socket_.abort();
    if (telnet_)
        telnet_free(telnet_);
}

int TelnetLine::state() const {
    return socket_.state() == QAbstractSocket::ConnectedState ? kConnected : kClosed;
}

QString TelnetLine::terminalType() const {
    bool numeric = false;
    const int number = emulation_.trimmed().toInt(&numeric);
    if (!numeric)
        return emulation_.trimmed().isEmpty() ? QStringLiteral("vt320") : emulation_.trimmed().toLower();
    switch (number) {
    case 0: return QStringLiteral("dumb");
    case 1: return QStringLiteral("vt52");
    case 2: return QStringLiteral("vt100");
    case 3:
    case 4: return QStringLiteral("vt220");
    default: return QStringLiteral("vt320");
    }
}

void TelnetLine::startProtocol() {
    if (telnet_) {
        telnet_free(telnet_);
        telnet_ = nullptr;
    }
    store_.clear();
    log_.clear();
    if (negotiate_)
        telnet_ = telnet_init(kOptions, &TelnetLine::onTelnetEvent, 0, this);
}

bool TelnetLine::connectTo(const QString &host, quint16 port) {
    socket_.abort();
    startProtocol();
    socket_.connectToHost(host, port);
    if (timeoutMs_ <= 0)
        return false;
    QPointer<TelnetLine> self(this);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    connect(&socket_, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    connect(&socket_, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    timer.start(timeoutMs_);
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        loop.exec(QEventLoop::AllEvents);
    if (!self)
        return false;
    if (timedOut && socket_.state() != QAbstractSocket::ConnectedState) {
        socket_.abort();
        reportError(telneterror::kTimedOut, QStringLiteral("Timed out"));
        return false;
    }
    return state() == kConnected;
}

QByteArray TelnetLine::takeAll() {
    QByteArray all;
    all.swap(store_);
    return all;
}

QByteArray TelnetLine::take(int n) {
    if (n <= 0)
        return {};
    QByteArray part = store_.left(n);
    store_.remove(0, part.size());
    return part;
}

QString TelnetLine::receiveText() { return vb::FromAnsi(takeAll()); }

int TelnetLine::search(const QByteArray &pattern, QByteArray &buffer) {
    buffer.clear();
    if (pattern.isEmpty())
        return 0;
    const qsizetype at = store_.indexOf(pattern);
    if (at < 0)
        return 0;
    buffer = take(static_cast<int>(at + pattern.size()));
    return static_cast<int>(buffer.size());
}

int TelnetLine::bytesToSend() const { return static_cast<int>(socket_.bytesToWrite()); }

bool TelnetLine::send(const QByteArray &bytes) {
    if (state() != kConnected)
        return false;
    if (!telnet_)
        return socket_.write(bytes) == bytes.size();
    // A CR alone is CR NUL on a telnet connection; telnet_send doubles IAC.
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != '\r')
            continue;
        telnet_send(telnet_, bytes.constData() + start, static_cast<size_t>(i - start + 1));
        static const char kNul = 0;
        telnet_send(telnet_, &kNul, 1);
        start = i + 1;
    }
    if (start < bytes.size())
        telnet_send(telnet_, bytes.constData() + start, static_cast<size_t>(bytes.size() - start));
    return true;
}

bool TelnetLine::sendText(const QString &text) { return send(vb::ToAnsi(text)); }

void TelnetLine::close() {
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        socket_.disconnectFromHost();
}

void TelnetLine::abort() { socket_.abort(); }

void TelnetLine::onReadyRead() {
    const QByteArray bytes = socket_.readAll();
    if (bytes.isEmpty())
        return;
    const qsizetype before = store_.size();
    if (telnet_)
        telnet_recv(telnet_, bytes.constData(), static_cast<size_t>(bytes.size()));
    else
        store_.append(bytes);
    if (store_.size() > before)
        emit received();
}

void TelnetLine::onSocketError(QAbstractSocket::SocketError socketError) {
    // A peer closing the link is the normal end of a session: the state says it.
    if (socketError == QAbstractSocket::RemoteHostClosedError)
        return;
    reportError(TelnetErrorCode(socketError), socket_.errorString());
}

void TelnetLine::reportError(int code, const QString &description) { emit error(code, description); }

void TelnetLine::onTelnetEvent(telnet_t *, telnet_event_t *event, void *user) {
    static_cast<TelnetLine *>(user)->handleEvent(event);
}

void TelnetLine::handleEvent(telnet_event_t *event) {
    switch (event->type) {
    case TELNET_EV_DATA:
        store_.append(event->data.buffer, static_cast<qsizetype>(event->data.size));
        break;
    case TELNET_EV_SEND:
        socket_.write(event->data.buffer, static_cast<qint64>(event->data.size));
        break;
    case TELNET_EV_DO:
        log_ << QStringLiteral("DO ") + optionName(event->neg.telopt);
        if (event->neg.telopt == TELNET_TELOPT_NAWS)
            telnet_subnegotiation(telnet_, TELNET_TELOPT_NAWS, reinterpret_cast<const char *>(kWindowSize),
                                  sizeof kWindowSize);
        break;
    case TELNET_EV_WILL:
        log_ << QStringLiteral("WILL ") + optionName(event->neg.telopt);
        break;
    case TELNET_EV_TTYPE:
        if (event->ttype.cmd == TELNET_TTYPE_SEND) {
            const QByteArray name = terminalType().toLatin1();
            telnet_ttype_is(telnet_, name.constData());
            log_ << QStringLiteral("TTYPE IS ") + terminalType();
        }
        break;
    default:
        break;
    }
}

}  // namespace platform::line
