// The order server of the upload tests: tests/order/peer/ftp_peer.py (pyftpdlib) on a free port
// of 127.0.0.1 with a home folder of its own, stopped by its process id when the guard goes out
// of scope. Also certificates for its TLS mode and a port with nothing listening.
#pragma once

#include "support/Peers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace testsupport {

// The Python that has pyftpdlib: the system's, else the first on the PATH; empty when none has.
inline QString FtpPeerPython() {
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib, OpenSSL")});
        if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return QString();
}

class FtpPeer {
public:
    FtpPeer() = default;
    ~FtpPeer() { stop(); }
    FtpPeer(const FtpPeer &) = delete;
    FtpPeer &operator=(const FtpPeer &) = delete;

    // Starts the server serving home; extra arguments: "--mode", "drop", "--cert", file, ...
    bool start(const QString &home, const QStringList &extra = {}) {
        const QString python = FtpPeerPython();
        if (python.isEmpty())
            return false;
        lines_.clear();
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::SeparateChannels);
        process_->start(python, QStringList{QStringLiteral(TRELVANE_SOURCE_DIR "/tests/order/peer/ftp_peer.py"),
                                            QStringLiteral("--home"), home} + extra);
        if (!process_->waitForStarted(30000))
            return false;
        WaitUntil([&] { return process_->canReadLine() || process_->state() != QProcess::Running; }, 20000);
        const QByteArray line = process_->readLine().trimmed();
        if (!line.startsWith("PORT "))
            return false;
        port_ = static_cast<quint16>(line.mid(5).toUInt());
        return port_ != 0;
    }
    quint16 port() const { return port_; }
    // What the server printed after its port line so far ("CMD 1 tls USER", "CUT 1", ...).
    QStringList lines() {
        collect();
        return lines_;
    }
    // Waits until the server has printed line.
    bool waitForLine(const QString &line, int timeoutMs = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (!lines().contains(line)) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || !process_ || process_->state() != QProcess::Running)
                return false;
            process_->waitForReadyRead(static_cast<int>(std::min<qint64>(left, 100)));
        }
        return true;
    }
    // Sends the server a signal of the mode it runs in ("cut": SIGUSR1 resets the first connection).
    void signal(int number) {
        if (process_ && process_->state() == QProcess::Running)
            ::kill(static_cast<pid_t>(process_->processId()), number);
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    void stop() {
        if (!process_)
            return;
        if (process_->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_->processId()), SIGTERM);
            if (!process_->waitForFinished(5000)) {
                ::kill(static_cast<pid_t>(process_->processId()), SIGKILL);
                process_->waitForFinished(5000);
            }
        }
        collect();
        process_.reset();
    }

private:
    void collect() {
        if (!process_)
            return;
        while (process_->canReadLine())
            lines_ << QString::fromUtf8(process_->readLine()).trimmed();
    }

    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    QStringList lines_;
};

// A port of 127.0.0.1 with nothing listening on it (bound, read and closed again).
inline quint16 PortWithNothingListening() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Makes a self-signed certificate for 127.0.0.1 (key and certificate in two files of folder).
inline bool MakeLoopbackCertificate(const QString &folder, QString &certFile, QString &keyFile) {
    certFile = QDir(folder).filePath(QStringLiteral("server.crt"));
    keyFile = QDir(folder).filePath(QStringLiteral("server.key"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0 && QFile::exists(certFile);
}

// Certificates of a test authority, made at test time with openssl (EC keys, so it is quick): the
// authority's certificate, which the client is told to trust, and certificates for the server
// 127.0.0.1, all with one key: one that is valid, one that has expired, one made out for another
// name, and one signed by an authority the client does not know.
struct TestCertificates {
    QString authority;  // the file the client trusts (the setting FtpCaFile)
    QString key;        // the key of every server certificate
    QString valid, expired, otherName, unknownIssuer;
};

inline bool MakeTestCertificates(const QString &folder, TestCertificates &out) {
    const QDir dir(folder);
    const auto run = [](const QStringList &arguments) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    };
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const auto authority = [&](const QString &name) {
        return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                   QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                               QStringLiteral("/CN=Test authority ") + name, QStringLiteral("-keyout"),
                               dir.filePath(name + QStringLiteral(".key")), QStringLiteral("-out"),
                               dir.filePath(name + QStringLiteral(".crt"))});
    };
    const auto extensions = [&](const QString &name, const QByteArray &altName) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("subjectAltName=" + altName + "\n") > 0;
    };
    // days -1: valid from now until yesterday, so out of date at once.
    const auto sign = [&](const QString &name, const QString &by, const QString &extensionFile, const QString &days) {
        return run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), dir.filePath(QStringLiteral("server.csr")),
                    QStringLiteral("-CA"), dir.filePath(by + QStringLiteral(".crt")), QStringLiteral("-CAkey"),
                    dir.filePath(by + QStringLiteral(".key")), QStringLiteral("-set_serial"), QStringLiteral("2"),
                    QStringLiteral("-days"), days, QStringLiteral("-extfile"), dir.filePath(extensionFile),
                    QStringLiteral("-out"), dir.filePath(name)});
    };
    out.authority = dir.filePath(QStringLiteral("trusted.crt"));
    out.key = dir.filePath(QStringLiteral("server.key"));
    out.valid = dir.filePath(QStringLiteral("valid.crt"));
    out.expired = dir.filePath(QStringLiteral("expired.crt"));
    out.otherName = dir.filePath(QStringLiteral("other-name.crt"));
    out.unknownIssuer = dir.filePath(QStringLiteral("unknown-issuer.crt"));
    return authority(QStringLiteral("trusted")) && authority(QStringLiteral("unknown")) &&
           run(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + ecKey +
               QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), out.key,
                           QStringLiteral("-out"), dir.filePath(QStringLiteral("server.csr"))}) &&
           extensions(QStringLiteral("loopback.ext"), "IP:127.0.0.1") &&
           extensions(QStringLiteral("other.ext"), "DNS:orders.example") &&
           sign(QStringLiteral("valid.crt"), QStringLiteral("trusted"), QStringLiteral("loopback.ext"), QStringLiteral("2")) &&
           sign(QStringLiteral("expired.crt"), QStringLiteral("trusted"), QStringLiteral("loopback.ext"), QStringLiteral("-1")) &&
           sign(QStringLiteral("other-name.crt"), QStringLiteral("trusted"), QStringLiteral("other.ext"), QStringLiteral("2")) &&
           sign(QStringLiteral("unknown-issuer.crt"), QStringLiteral("unknown"), QStringLiteral("loopback.ext"),
                QStringLiteral("2"));
}

}  // namespace testsupport
