// The telnet line: QTcpSocket for the transport, libtelnet for the protocol.
#include "platform/line/TelnetLine.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "platform/line/TelnetErrorCodes.h"
#include "platform/vb/CodePage.h"

#include <libtelnet.h>

#include <algorithm>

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

// The most bytes read from the socket in one turn of the event loop, and the most it holds unread
// (beyond that the peer waits: TCP's flow control).
constexpr qint64 kPiece = 64 * 1024;
constexpr qint64 kReadBuffer = 4 * kPiece;
// The most answers (to the peer's negotiations) waiting to go out: beyond it the line reads on
// only once the peer has taken them, so that a peer that never reads cannot fill the memory.
constexpr qint64 kAnswerBacklog = 4 * kPiece;
// The longest TTYPE subnegotiation handed to libtelnet (a request is one byte); a longer one is
// dropped.
constexpr qsizetype kSubnegotiationLimit = 64;

constexpr unsigned char kIac = TELNET_IAC;
constexpr unsigned char kSb = TELNET_SB;
constexpr unsigned char kSe = TELNET_SE;
constexpr unsigned char kWill = TELNET_WILL;
constexpr unsigned char kDont = TELNET_DONT;
constexpr unsigned char kCompress = 85;   // the first compression option, ended by WILL SE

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
    // A peer that closes after sending: what it sent is read to the end first, a piece a turn,
    // and the line is closed after the last one.
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        draining_ = !closedHere_ && socket_.bytesAvailable() > 0;
        if (draining_)
            queuePiece();
        else
            emit closed();
    });
    socket_.setReadBufferSize(kReadBuffer);
    pieceTimer_.setSingleShot(true);
    pieceTimer_.setInterval(0);
    connect(&pieceTimer_, &QTimer::timeout, this, &TelnetLine::readQueuedPiece);
    connect(&socket_, &QTcpSocket::bytesWritten, this, [this] {
        if (socket_.bytesAvailable() > 0)
            queuePiece();
    });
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

// Connected too while what a closed peer sent is still being read.
int TelnetLine::state() const {
    return socket_.state() == QAbstractSocket::ConnectedState || draining_ ? kConnected : kClosed;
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
    reading_ = Reading::Data;
    subData_.clear();
    toProtocol_.clear();
    answers_.clear();
    ttypeAgreed_ = false;
    changes_.fill(OptionChanges{});
    clock_.start();
    closedHere_ = false;
    draining_ = false;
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
    if (socket_.state() != QAbstractSocket::ConnectedState)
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

// What was not read yet is dropped at once: no piece is read after the call, so nothing more
// reaches received() (what the store holds stays for the reader).
void TelnetLine::close() {
    pieceTimer_.stop();
    if (draining_) {   // the peer had closed; the line goes down now
        draining_ = false;
        closedHere_ = true;
        socket_.readAll();
        emit closed();
        return;
    }
    if (socket_.state() == QAbstractSocket::UnconnectedState)
        return;
    closedHere_ = true;
    socket_.readAll();
    socket_.disconnectFromHost();
}

void TelnetLine::abort() {
    pieceTimer_.stop();
    closedHere_ = true;
    const bool draining = draining_;
    draining_ = false;
    socket_.abort();
    if (draining)
        emit closed();
}

// The socket's news only queues a read: each piece is read in a turn of the event loop of its own
// (the socket may tell of new bytes in the same turn as the queued read), so that timers fire, the
// window repaints and the cancel button is seen between pieces, however fast the bytes come.
void TelnetLine::onReadyRead() {
    if (!closedHere_)
        queuePiece();
}

void TelnetLine::readQueuedPiece() {
    if (closedHere_)
        return;
    if (socket_.bytesToWrite() > kAnswerBacklog && socket_.state() == QAbstractSocket::ConnectedState)
        return;   // bytesWritten queues the next piece
    readPiece();
    if (socket_.bytesAvailable() > 0) {
        queuePiece();
    } else if (draining_) {
        draining_ = false;
        emit closed();
    }
}

// A zero timer, not a posted call: the event loop dispatches its posted calls before its timers,
// so a piece posted from a piece would run before a timer that fell due during it.
void TelnetLine::queuePiece() {
    if (!pieceTimer_.isActive())
        pieceTimer_.start();
}

void TelnetLine::readPiece() {
    const QByteArray bytes = socket_.read(kPiece);
    if (bytes.isEmpty())
        return;
    const qsizetype before = store_.size();
    if (telnet_)
        readTelnet(bytes);
    else
        store_.append(bytes);
    if (store_.size() > before)
        emit received();
}

// The telnet commands read here; libtelnet gets each negotiation whole and the TTYPE
// subnegotiation, never a byte of data nor another subnegotiation. Its answers go out once
// the piece is read.
void TelnetLine::readTelnet(const QByteArray &bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    const auto *run = p;   // start of the data bytes not stored yet
    auto storeRun = [&](const unsigned char *upTo) {
        if (upTo > run)
            store_.append(reinterpret_cast<const char *>(run), upTo - run);
    };
    for (; p < end; ++p) {
        const unsigned char b = *p;
        switch (reading_) {
        case Reading::Data:
            if (b == kIac) {
                storeRun(p);
                reading_ = Reading::Command;
            }
            continue;
        case Reading::Command:
            run = p + 1;
            if (b == kIac) {
                store_.append(static_cast<char>(kIac));
                reading_ = Reading::Data;
            } else if (b >= kWill && b <= kDont) {
                command_ = b;
                reading_ = Reading::Option;
            } else if (b == kSb) {
                reading_ = Reading::SubOption;
            } else {
                reading_ = Reading::Data;   // NOP, GA and the other commands: nothing to do
            }
            continue;
        case Reading::Option:
            negotiate(command_, b);
            run = p + 1;
            reading_ = Reading::Data;
            continue;
        case Reading::SubOption:
            subOption_ = b;
            subData_.clear();
            subKept_ = b == TELNET_TELOPT_TTYPE;
            reading_ = Reading::Sub;
            continue;
        case Reading::Sub:
            if (b == kIac) {
                reading_ = Reading::SubCommand;
            } else if (subOption_ == kCompress && b == kWill) {
                reading_ = Reading::CompressEnd;   // IAC SB COMPRESS WILL SE
            } else if (subKept_) {
                subKept_ = subData_.size() < kSubnegotiationLimit;
                subData_.append(static_cast<char>(b));
            }
            continue;
        case Reading::SubCommand:
            if (b == kIac) {   // a data byte 0xFF of the subnegotiation
                if (subKept_)
                    subData_.append(static_cast<char>(kIac));
                reading_ = Reading::Sub;
                continue;
            }
            endSubnegotiation();
            if (b == kSe) {
                run = p + 1;
                reading_ = Reading::Data;
            } else {
                reading_ = Reading::Command;   // another command ends it: read as one
                --p;
            }
            continue;
        case Reading::CompressEnd:
            // WILL SE ends it; a WILL before another byte is one of its bytes, and it goes on to
            // the end a strict reader waits for (IAC SE).
            if (b == kSe) {
                run = p + 1;
                reading_ = Reading::Data;
            } else if (b != kWill) {
                reading_ = Reading::Sub;
                --p;
            }
            continue;
        }
    }
    if (reading_ == Reading::Data)
        storeRun(end);
    passToProtocol();
    if (!answers_.isEmpty()) {
        socket_.write(answers_);
        answers_.clear();
    }
}

// The commands gathered for libtelnet (in the order they came); its answers are gathered too.
void TelnetLine::passToProtocol() {
    if (toProtocol_.isEmpty())
        return;
    QByteArray commands;
    commands.swap(toProtocol_);
    collectingAnswers_ = true;
    telnet_recv(telnet_, commands.constData(), static_cast<size_t>(commands.size()));
    collectingAnswers_ = false;
}

// A negotiation goes to libtelnet unless its option has settled: one whose state changed (the
// line answered) kSettleChanges times within the last kSettleMs is left as it is, and what the
// peer says of it is not answered, until the earliest of those changes is that long ago. Two
// ends that both answer every change (a peer that echoes what it gets does) would otherwise
// negotiate for ever.
void TelnetLine::negotiate(unsigned char command, unsigned char option) {
    OptionChanges &changes = changes_[option];
    const qint64 now = clock_.elapsed();
    if (changes.count == kSettleChanges && now - changes.at[changes.next] < kSettleMs)
        return;
    passToProtocol();   // a subnegotiation before it answers for itself
    const qsizetype before = answers_.size();
    const char negotiation[] = {static_cast<char>(kIac), static_cast<char>(command), static_cast<char>(option)};
    toProtocol_.append(negotiation, 3);
    passToProtocol();
    if (answers_.size() == before)
        return;
    changes.at[changes.next] = now;   // the oldest of the last kSettleChanges gives way
    changes.next = (changes.next + 1) % kSettleChanges;
    changes.count = std::min(changes.count + 1, kSettleChanges);
}

// A subnegotiation ended: a kept one goes to libtelnet whole, in its escaped form.
void TelnetLine::endSubnegotiation() {
    if (!subKept_)
        return;
    QByteArray whole;
    whole.append(static_cast<char>(kIac)).append(static_cast<char>(kSb)).append(static_cast<char>(subOption_));
    whole.append(QByteArray(subData_).replace("\xff", QByteArray("\xff\xff")));
    whole.append(static_cast<char>(kIac)).append(static_cast<char>(kSe));
    toProtocol_.append(whole);
    subData_.clear();
}

void TelnetLine::addLog(const QString &entry) {
    if (log_.size() >= kLogLimit)
        log_.removeFirst();
    log_.append(entry);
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
        if (collectingAnswers_)
            answers_.append(event->data.buffer, static_cast<qsizetype>(event->data.size));
        else
            socket_.write(event->data.buffer, static_cast<qint64>(event->data.size));
        break;
    case TELNET_EV_DO:
        addLog(QStringLiteral("DO ") + optionName(event->neg.telopt));
        if (event->neg.telopt == TELNET_TELOPT_TTYPE)
            ttypeAgreed_ = true;
        if (event->neg.telopt == TELNET_TELOPT_NAWS)
            telnet_subnegotiation(telnet_, TELNET_TELOPT_NAWS, reinterpret_cast<const char *>(kWindowSize),
                                  sizeof kWindowSize);
        break;
    case TELNET_EV_DONT:
        if (event->neg.telopt == TELNET_TELOPT_TTYPE)
            ttypeAgreed_ = false;
        break;
    case TELNET_EV_WILL:
        addLog(QStringLiteral("WILL ") + optionName(event->neg.telopt));
        break;
    case TELNET_EV_TTYPE:
        if (event->ttype.cmd == TELNET_TTYPE_SEND && ttypeAgreed_) {
            const QByteArray name = terminalType().toLatin1();
            telnet_ttype_is(telnet_, name.constData());
            addLog(QStringLiteral("TTYPE IS ") + terminalType());
        }
        break;
    default:
        break;
    }
}

}  // namespace platform::line
