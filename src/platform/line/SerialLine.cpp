// The serial line on QtSerialPort; termios and the tty ioctls for what it lacks: both flow
// controls at once, the kernel's output queue and the driver's error counters.
#include "platform/line/SerialLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace platform::line {

namespace {

ComponentError refused(const QString &what) {
    return ComponentError(comperr::kSerialSetting, what, QStringLiteral("SerialLine"));
}

// Why the device could not be opened. QSerialPort tells a missing device, but one permission
// error for a lock file held by another program, a device another program holds exclusively and
// a device this user may not open: the device is asked again, without waiting and without
// becoming the controlling terminal, for the system's error number.
QString OpenFailureText(const QString &device, QSerialPort::SerialPortError error, const QString &errorString) {
    const QString missing = QStringLiteral("the device does not exist");
    const QString busy = QStringLiteral("the device is in use by another program");
    if (error == QSerialPort::DeviceNotFoundError || !QFileInfo::exists(device))
        return missing;
    if (error == QSerialPort::PermissionError && errorString.contains(QStringLiteral("locking"), Qt::CaseInsensitive))
        return busy;
    errno = 0;
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int osError = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    switch (osError) {
    case EACCES:
    case EPERM:
        return QStringLiteral("this user may not use the device (permission denied)");
    case EBUSY:
        return busy;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return missing;
    case 0:
        break;
    default:
        return QString::fromLocal8Bit(std::strerror(osError));
    }
    if (error == QSerialPort::PermissionError)
        return busy;
    return errorString.isEmpty() ? QStringLiteral("the device could not be opened") : errorString;
}

}  // namespace

SerialLine::SerialLine(QObject *parent) : QObject(parent) {
    connect(&port_qt_, &QSerialPort::readyRead, this, &SerialLine::onReadyRead);
    connect(&port_qt_, &QSerialPort::errorOccurred, this, &SerialLine::onError);
}

SerialLine::~SerialLine() {
    if (port_qt_.isOpen())
        port_qt_.close();
}

QString SerialLine::deviceOfPort(int port) {
    const QString key = settingskeys::properties::kCommDevicePrefix + QString::number(port);
    return Settings::get(settingskeys::kProperties, key, QStringLiteral("/dev/ttyS") + QString::number(port - 1));
}

void SerialLine::setDeviceOfPort(int port, const QString &device) {
    const QString key = settingskeys::properties::kCommDevicePrefix + QString::number(port);
    if (device.isEmpty())
        Settings::remove(settingskeys::kProperties, key);
    else
        Settings::save(settingskeys::kProperties, key, device);
}

namespace {

// Names in the order people count them: runs of digits compare as numbers (ttyS2 before ttyS10).
bool NumericLess(const QString &a, const QString &b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            const QString runA = a.mid(i, endA - i).remove(QRegularExpression(QStringLiteral("^0+(?=.)")));
            const QString runB = b.mid(j, endB - j).remove(QRegularExpression(QStringLiteral("^0+(?=.)")));
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (runA != runB)
                return runA < runB;
            i = endA;
            j = endB;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

}  // namespace

QStringList SerialLine::serialDevices(const QString &devRoot) {
    const auto group = [](const QString &folder, const QString &pattern) {
        const QDir dir(folder);
        QStringList names = dir.entryList({pattern}, QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(names.begin(), names.end(), NumericLess);
        QStringList paths;
        for (const QString &name : names)
            paths << dir.filePath(name);
        return paths;
    };
    return group(devRoot, QStringLiteral("ttyS*")) + group(devRoot, QStringLiteral("ttyUSB*")) +
           group(devRoot, QStringLiteral("ttyACM*")) + group(devRoot + QStringLiteral("/serial/by-id"), QStringLiteral("*"));
}

void SerialLine::setCommPort(int port) {
    if (port < kFirstPort || port > kLastPort)
        throw refused(QStringLiteral("Port %1 is not a port number from 1 to 20").arg(port));
    if (port == port_)
        return;
    port_ = port;
    emit settingsChanged();
}

void SerialLine::setSpeed(int32_t bitsPerSecond) {
    if (bitsPerSecond <= 0)
        throw refused(QStringLiteral("The speed %1 is not a speed in bits per second").arg(bitsPerSecond));
    speed_ = bitsPerSecond;
    applySettings();
    emit settingsChanged();
}

void SerialLine::setDataBits(int bits) {
    if (bits < 5 || bits > 8)
        throw refused(QStringLiteral("%1 data bits cannot be set: a character has 5 to 8 data bits").arg(bits));
    dataBits_ = bits;
    applySettings();
    emit settingsChanged();
}

void SerialLine::setParityCode(int code) {
    if (code < 0 || code > 4)
        throw refused(QStringLiteral("The parity code %1 is unknown").arg(code));
    parityCode_ = code;
    applySettings();
    emit settingsChanged();
}

void SerialLine::setStopBitCode(int code) {
    // Linux serial drivers know one or two stop bits only.
    if (code == 1)
        throw refused(QStringLiteral("1.5 stop bits are not supported by the serial ports of this system"));
    if (code != 0 && code != 2)
        throw refused(QStringLiteral("The stop-bit code %1 is unknown").arg(code));
    stopBitCode_ = code;
    applySettings();
    emit settingsChanged();
}

void SerialLine::setXonXoff(bool on) {
    xonXoff_ = on;
    applyFlowControl();
    emit settingsChanged();
}

void SerialLine::setRtsCts(bool on) {
    rtsCts_ = on;
    applyFlowControl();
    emit settingsChanged();
}

void SerialLine::setDtrDsr(bool) {}

void SerialLine::applySettings() {
    if (!port_qt_.isOpen())
        return;
    // A pty has no line: its speed and framing are kept here and not applied (Linux ignores them).
    if (onPty_) {
        applyFlowControl();
        return;
    }
    static const QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                  QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                  QSerialPort::SpaceParity};
    bool ok = port_qt_.setBaudRate(speed_) &&
              port_qt_.setDataBits(static_cast<QSerialPort::DataBits>(dataBits_)) &&
              port_qt_.setParity(kParity[parityCode_]) &&
              port_qt_.setStopBits(stopBitCode_ == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    if (!ok)
        throw refused(port_qt_.errorString());
    applyFlowControl();
}

void SerialLine::applyFlowControl() {
    if (!port_qt_.isOpen())
        return;
    if (xonXoff_ && rtsCts_) {
        // QSerialPort offers one flow control at a time; termios has both.
        termios tio{};
        if (::tcgetattr(port_qt_.handle(), &tio) == 0) {
            tio.c_cflag |= CRTSCTS;
            tio.c_iflag |= IXON | IXOFF;
            ::tcsetattr(port_qt_.handle(), TCSANOW, &tio);
        }
        return;
    }
    port_qt_.setFlowControl(rtsCts_ ? QSerialPort::HardwareControl
                            : xonXoff_ ? QSerialPort::SoftwareControl
                                       : QSerialPort::NoFlowControl);
}

int SerialLine::open() {
    if (port_qt_.isOpen())
        port_qt_.close();
    port_qt_.setPortName(deviceName());
    openResult_ = -1;
    openFailure_.clear();
    if (!port_qt_.open(QIODevice::ReadWrite)) {
        openFailure_ = OpenFailureText(deviceName(), port_qt_.error(), port_qt_.errorString());
        return openResult_;
    }
    onPty_ = QFileInfo(deviceName()).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"));
    try {
        applySettings();
    } catch (const ComponentError &e) {
        openFailure_ = e.description();
        port_qt_.close();
        return openResult_;
    }
    base_ = lastSeen_ = driverCounters();
    driverEvents(lastBufferOverruns_, lastBreaks_);
    openResult_ = 0;
    return openResult_;
}

int SerialLine::portOpen() const { return port_qt_.isOpen() ? 1 : 0; }

int SerialLine::close() {
    if (!port_qt_.isOpen())
        return 0;
    port_qt_.clearError();
    port_qt_.close();
    return port_qt_.error() == QSerialPort::NoError ? 0 : -1;
}

int SerialLine::inCount() const { return port_qt_.isOpen() ? static_cast<int>(port_qt_.bytesAvailable()) : 0; }

QByteArray SerialLine::read(int n) {
    if (!port_qt_.isOpen() || n <= 0)
        return {};
    return port_qt_.read(n);
}

bool SerialLine::write(const QByteArray &bytes) {
    if (!port_qt_.isOpen())
        return false;
    if (port_qt_.write(bytes) != bytes.size()) {
        emit lineError(serialerror::kTransmitFull);
        return false;
    }
    emit written(bytes);
    return true;
}

int SerialLine::outCount() const {
    if (!port_qt_.isOpen())
        return 0;
    int queued = 0;
    if (::ioctl(port_qt_.handle(), TIOCOUTQ, &queued) != 0)
        queued = 0;
    return static_cast<int>(port_qt_.bytesToWrite()) + queued;
}

void SerialLine::setReceiveNotification(bool on) {
    notify_ = on;
    if (on && inCount() > 0)
        QMetaObject::invokeMethod(this, &SerialLine::received, Qt::QueuedConnection);
}

LineCounters SerialLine::driverCounters() const {
    LineCounters counts;
    if (!port_qt_.isOpen())
        return counts;
    serial_icounter_struct icount{};
    if (::ioctl(port_qt_.handle(), TIOCGICOUNT, &icount) == 0) {
        counts.overrun = icount.overrun + icount.buf_overrun;
        counts.parity = icount.parity;
        counts.framing = icount.frame;
    }
    return counts;
}

bool SerialLine::driverEvents(int32_t &bufferOverruns, int32_t &breaks) const {
    serial_icounter_struct icount{};
    if (!port_qt_.isOpen() || ::ioctl(port_qt_.handle(), TIOCGICOUNT, &icount) != 0)
        return false;
    bufferOverruns = icount.buf_overrun;
    breaks = icount.brk;
    return true;
}

LineCounters SerialLine::counters() const {
    const LineCounters now = driverCounters();
    return {now.overrun - base_.overrun, now.parity - base_.parity, now.framing - base_.framing};
}

void SerialLine::acknowledgeError() { base_ = driverCounters(); }

void SerialLine::checkCounters() {
    const LineCounters now = driverCounters();
    if (now.overrun > lastSeen_.overrun)
        emit lineError(serialerror::kOverrun);
    if (now.parity > lastSeen_.parity)
        emit lineError(serialerror::kParity);
    if (now.framing > lastSeen_.framing)
        emit lineError(serialerror::kFraming);
    lastSeen_ = now;
    int32_t bufferOverruns = 0;
    int32_t breaks = 0;
    if (driverEvents(bufferOverruns, breaks)) {
        if (bufferOverruns > lastBufferOverruns_)
            emit lineError(serialerror::kReceiveOverflow);
        if (breaks > lastBreaks_)
            emit lineError(serialerror::kBreak);
        lastBufferOverruns_ = bufferOverruns;
        lastBreaks_ = breaks;
    }
}

void SerialLine::onReadyRead() {
    checkCounters();
    emit arrived();
    if (notify_)
        emit received();
}

void SerialLine::onError(QSerialPort::SerialPortError error) {
    // A device that went away fails its reads (a pty whose far end closed) or disappears.
    if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) && port_qt_.isOpen()) {
        port_qt_.close();
        emit lineClosed();
    }
}

}  // namespace platform::line
