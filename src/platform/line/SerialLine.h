// The terminal's serial line: a port number 1 to 20 mapped to a device, its settings, open and
// close, the input and output counts, read and write, the line-status counters and the
// notifications for data received, line errors and changed settings.
//
// A pty (socat's, in tests) has no line: its speed and framing are accepted and not applied.
// Port n is the device named by the per-user key Properties/CommDevice<n>, by default
// /dev/ttyS<n-1>; a USB adapter (/dev/ttyUSB0) or a pty is mapped there too. Settings may be
// given before or after opening; a setting the system cannot give (1.5 stop bits) is refused
// with a ComponentError (kSerialSetting) whose description says why. A device that vanishes while
// open (an adapter unplugged, the far end of a pty closed) is reported by lineClosed() and the
// line is closed.
#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform::line {

// Line-error codes of the lineError notification.
namespace serialerror {
inline constexpr int kReceiveOverflow = 1;
inline constexpr int kOverrun = 2;
inline constexpr int kParity = 4;
inline constexpr int kFraming = 8;
inline constexpr int kBreak = 10;
inline constexpr int kTransmitFull = 100;
}  // namespace serialerror

// Error counts of the driver, where it keeps them (a pty has none: all zero).
struct LineCounters {
    int32_t overrun = 0;   // shown first ("O")
    int32_t parity = 0;    // second ("P")
    int32_t framing = 0;   // third ("F")
};

class SerialLine : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 20;

    explicit SerialLine(QObject *parent = nullptr);
    ~SerialLine() override;

    // The device of port n: Properties/CommDevice<n>, default "/dev/ttyS" + (n - 1).
    static QString deviceOfPort(int port);
    // Names device as the device of port n in the settings; an empty name goes back to the
    // default. Throws the settings store's error when the settings cannot be written.
    static void setDeviceOfPort(int port, const QString &device);
    // The machine's serial devices under devRoot: ttyS*, ttyUSB*, ttyACM* and serial/by-id/*,
    // in that order, each group sorted with its numbers in numeric order (ttyS2 before ttyS10).
    static QStringList serialDevices(const QString &devRoot = QStringLiteral("/dev"));

    // Settings. Each throws ComponentError(kSerialSetting) for a value it refuses.
    void setCommPort(int port);                  // 1 to 20
    int commPort() const { return port_; }
    void setSpeed(int32_t bitsPerSecond);
    int32_t speed() const { return speed_; }
    void setDataBits(int bits);                  // 5 to 8
    int dataBits() const { return dataBits_; }
    void setParityCode(int code);                // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int parityCode() const { return parityCode_; }
    void setStopBitCode(int code);               // 0 one, 2 two; 1 (one and a half) is refused
    int stopBitCode() const { return stopBitCode_; }
    void setXonXoff(bool on);
    bool xonXoff() const { return xonXoff_; }
    void setRtsCts(bool on);
    bool rtsCts() const { return rtsCts_; }
    // The third flow-control switch has no counterpart here: it is kept off whatever is given.
    void setDtrDsr(bool on);
    bool dtrDsr() const { return false; }

    // Opens the device of the port with the settings given. Returns the open result: 0, or -1
    // when the device cannot be opened or refuses a setting (the line then stays closed).
    int open();
    int openResult() const { return openResult_; }
    // Why the last open failed, in plain words ("the device does not exist", "the device is in use
    // by another program", "this user may not use the device (permission denied)", a refused
    // setting's reason); empty after an open that succeeded.
    QString openFailure() const { return openFailure_; }
    // Greater than 0 while open.
    int portOpen() const;
    // Closes the line; a negative result when the device reported a failure. Closing a closed
    // line returns 0.
    int close();

    // Characters received and not yet read.
    int inCount() const;
    // Reads up to n characters.
    QByteArray read(int n);
    // Queues the bytes for sending; false when the line is closed or refuses them.
    bool write(const QByteArray &bytes);
    // Bytes not yet sent: what Qt still holds plus the kernel's output queue.
    int outCount() const;

    // The data-received notification on (the default) or off. Turned on again with data waiting,
    // it notifies at once.
    void setReceiveNotification(bool on);
    bool receiveNotification() const { return notify_; }

    LineCounters counters() const;
    // Acknowledges the line errors reported so far (the counters start again from here).
    void acknowledgeError();

    // The device the line has open, or would open.
    QString deviceName() const { return deviceOfPort(port_); }

signals:
    void received();
    // Bytes taken for sending: one notification per write, in the order written (a trace of what
    // the program sent and when, whatever the far end's reads make of it).
    void written(const QByteArray &bytes);
    // Bytes came in, whether or not the receive notification is on (for waits that read the
    // line themselves).
    void arrived();
    void lineError(int code);
    void settingsChanged();
    // The device went away while open; the line is closed now.
    void lineClosed();

private:
    void applySettings();       // throws ComponentError(kSerialSetting)
    void applyFlowControl();
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void checkCounters();
    LineCounters driverCounters() const;
    // The driver's receive-buffer overflows and breaks; false where it keeps no counts.
    bool driverEvents(int32_t &bufferOverruns, int32_t &breaks) const;

    QSerialPort port_qt_;
    int port_ = 1;
    int32_t speed_ = 9600;
    int dataBits_ = 8;
    int parityCode_ = 0;
    int stopBitCode_ = 0;
    bool xonXoff_ = false;
    bool rtsCts_ = false;
    bool notify_ = true;
    int openResult_ = 0;
    QString openFailure_;
    bool onPty_ = false;        // the device is a pty: no speed or framing to set
    LineCounters base_;         // driver counts at the last acknowledge
    LineCounters lastSeen_;     // driver counts at the last check
    int32_t lastBufferOverruns_ = 0;  // the driver's receive-buffer overflows and breaks at the last check
    int32_t lastBreaks_ = 0;
};

}  // namespace platform::line
