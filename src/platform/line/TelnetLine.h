// The terminal's telnet line: a TCP connection with the telnet protocol (libtelnet) while the
// negotiation switch is on, plain TCP otherwise.
//
// Incoming bytes pipeline:
//   QTcpSocket::readyRead -> pieces of at most 64 KiB, each read in a turn of the event loop of
//   its own (after the peer closed too: the line is closed once the last is read), and none while
//   256 KiB of answers wait to go out -> the telnet reader (only with negotiation on: commands taken out, IAC IAC made one
//   byte) -> the store of received application bytes -> received()
// The store is taken by the reader: all of it as bytes or text, N bytes, or, with search(),
// everything through a pattern. Nothing is taken behind the reader's back.
//
// Negotiation, when on: TTYPE is answered with the emulation's terminal type ("vt320" by default),
// NAWS with 80 x 24, ECHO and SGA from the server are accepted, every other option is refused,
// and a CR sent goes out as CR NUL. An option whose state changed more than four times within
// two seconds is left as it is for a while (negotiate()), so that the line settles with any peer. The line reads the telnet commands itself and hands libtelnet
// each negotiation whole, and of the subnegotiations only TTYPE's: every other one is dropped
// (COMPRESS and COMPRESS2 among them, so that a peer can never start decompression; what follows
// their markers is data as sent; COMPRESS's ends at WILL SE or IAC SE, a WILL before another byte
// is one of its bytes). A TTYPE request is answered only once TTYPE is agreed.
//
// Socket errors are reported by error(code, description) with the code of TelnetErrorCodes.h.
// A peer that closes the link is no error: the state becomes 0.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>

struct telnet_t;
union telnet_event_t;

namespace platform::line {

class TelnetLine : public QObject {
    Q_OBJECT
public:
    static constexpr int kClosed = 0;
    static constexpr int kConnected = 2;

    explicit TelnetLine(QObject *parent = nullptr);
    ~TelnetLine() override;

    // 0 closed, 2 connected.
    int state() const;

    // The blocking time-out of a connect in milliseconds; 0: connect() returns at once and the
    // connection completes (or fails) later.
    void setTimeout(int ms) { timeoutMs_ = ms; }
    int timeout() const { return timeoutMs_; }

    void setNegotiation(bool on) { negotiate_ = on; }
    bool negotiation() const { return negotiate_; }
    // The emulation setting: an emulation number as text ("0" to "6") or a terminal type name.
    void setEmulation(const QString &emulation) { emulation_ = emulation; }
    QString emulation() const { return emulation_; }
    // The terminal type told to the server: "vt320" for the numbers 5 and 6 and by default.
    QString terminalType() const;

    // Connects. With a time-out it waits in a local event loop (windows still repaint) until the
    // link is up, fails or the time-out passes (error 10060). True when connected.
    bool connectTo(const QString &host, quint16 port);

    // Received application bytes waiting.
    int bytesWaiting() const { return static_cast<int>(store_.size()); }
    // Takes every waiting byte.
    QByteArray takeAll();
    // The first n waiting bytes, left waiting.
    QByteArray peek(int n) const { return store_.left(n); }
    // Takes up to n waiting bytes.
    QByteArray take(int n);
    // Takes every waiting byte as text, one character per byte through the code page.
    QString receiveText();
    // When the pattern occurs in the waiting bytes: buffer gets everything through its first
    // occurrence, taken out of the store, and the result is the buffer's length (> 0). Otherwise
    // 0, the buffer is emptied and all stays waiting. An empty pattern is never found.
    int search(const QByteArray &pattern, QByteArray &buffer);

    // Bytes handed to the socket and not yet sent.
    int bytesToSend() const;
    // Sends bytes (the telnet escapes and CR NUL added with negotiation on). False when closed.
    bool send(const QByteArray &bytes);
    // Sends text, one byte per character through the code page.
    bool sendText(const QString &text);

    // Closes after sending what is queued; abort() drops it. Either way what was received and not
    // read yet is dropped: received() is not emitted again (the store keeps what it holds).
    void close();
    void abort();

    // The last negotiations (at most kLogLimit), one line per option agreed or terminal type
    // told ("DO TTYPE", "WILL SGA", "TTYPE IS vt320", ...), for diagnostics and tests.
    static constexpr int kLogLimit = 200;

    // An option that changed kSettleChanges times within kSettleMs is not negotiated further
    // until the earliest of those changes is that long ago (see negotiate()).
    static constexpr int kSettleChanges = 5;
    static constexpr qint64 kSettleMs = 2000;
    QStringList negotiationLog() const { return log_; }

signals:
    void received();
    void error(int code, const QString &description);
    // The link went down (peer closed, reset, or close()).
    void closed();

private:
    static void onTelnetEvent(telnet_t *telnet, telnet_event_t *event, void *user);
    void handleEvent(telnet_event_t *event);
    void onReadyRead();
    void readQueuedPiece();
    void readPiece();
    void queuePiece();
    void readTelnet(const QByteArray &bytes);
    void negotiate(unsigned char command, unsigned char option);
    void passToProtocol();
    void endSubnegotiation();
    void addLog(const QString &entry);
    void onSocketError(QAbstractSocket::SocketError socketError);
    void reportError(int code, const QString &description);
    void startProtocol();

    // Where the telnet reader stands between two pieces.
    enum class Reading { Data, Command, Option, SubOption, Sub, SubCommand, CompressEnd };

    QTcpSocket socket_;
    QTimer pieceTimer_;                  // reads the next piece in a later turn of the event loop
    telnet_t *telnet_ = nullptr;
    QByteArray store_;
    QStringList log_;
    Reading reading_ = Reading::Data;
    unsigned char command_ = 0;          // WILL, WONT, DO or DONT waiting for its option
    unsigned char subOption_ = 0;        // the option of the subnegotiation being read
    QByteArray subData_;                 // its bytes, while they are handed on
    bool subKept_ = false;               // it goes to libtelnet (TTYPE, and not too long)
    QByteArray toProtocol_;              // whole commands for libtelnet, from one piece
    QByteArray answers_;                 // libtelnet's answers while a piece is read
    bool collectingAnswers_ = false;     // libtelnet's answers go to answers_
    bool ttypeAgreed_ = false;
    // The times (on clock_) of the last changes of each option, a ring of kSettleChanges.
    struct OptionChanges {
        std::array<qint64, kSettleChanges> at{};
        int next = 0;    // the oldest once the ring is full
        int count = 0;
    };
    std::array<OptionChanges, 256> changes_{};
    QElapsedTimer clock_;
    bool closedHere_ = false;            // close() or abort(): what was not read yet is dropped
    bool draining_ = false;              // the peer closed; what it sent is still being read
    QString emulation_;
    int timeoutMs_ = 0;
    bool negotiate_ = false;
    bool connecting_ = false;
};

}  // namespace platform::line
