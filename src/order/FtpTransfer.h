// The transfer control of the order upload (usrFTP's logic): one FTP session on libcurl, driven
// step by step through Execute(op, statusText) the way the upload drives it: 1 connects and logs
// in, keeping the connection open; 4 sends LocalFile to RemoteFile over that connection; 2 quits.
// A failed step throws FtpError with a number of its own (FtpErrorOf) and never names the
// credentials: they go to libcurl as options, never in a URL, a log or a message.
//
// Transfers are always binary: the order file is UTF-16 and an ASCII transfer would corrupt it,
// so TransferType is kept but does not change the mode. Explicit TLS is used when the server
// accepts it (TlsMode), with the certificate and host name checked against the system's trust
// store and an optional CA file; once it is in use, the control requires it of every later
// connection to that server. The send goes over the connect's logged-in connection, so that an
// upload logs in once (a server may allow one session per address). While a step runs the
// message loop gets a turn every 50 ms, so the window repaints.
#pragma once

#include "platform/Errors.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace order {

// The control's own error numbers. 5 and 6 are the ones the upload tells apart.
namespace ftperr {
inline constexpr int kNoNetwork = 5;          // no network: the host cannot be resolved or reached
inline constexpr int kUnreachable = 6;        // refused, unreachable or no connection in time
inline constexpr int kLoginRefused = 7001;
inline constexpr int kFolderNotWritable = 7002;
inline constexpr int kConnectionLost = 7003;
inline constexpr int kNoAnswer = 7004;
inline constexpr int kTlsNotOffered = 7005;
inline constexpr int kTlsFailed = 7006;
inline constexpr int kLocalFile = 7007;
inline constexpr int kNotConnected = 7008;
inline constexpr int kTransferFailed = 7009;
inline constexpr int kRefusedAfterData = 7010;   // the server refused the file once it had its data
inline constexpr int kCertificateExpired = 7011; // the server's certificate is out of date
inline constexpr int kCertificateName = 7012;    // the certificate is made out for another name
inline constexpr int kCertificateIssuer = 7013;  // the certificate's issuer is not trusted here
inline constexpr int kDataConnection = 7014;     // the data connection could not be made
}  // namespace ftperr

class FtpError : public platform::Error {
public:
    FtpError(int number, QString description) : platform::Error(number, std::move(description), QStringLiteral("usrFTP")) {}
};

// What one failed libcurl step looked like, for FtpErrorOf.
struct FtpFailure {
    int curlCode = 0;        // the CURLcode
    int osErrno = 0;         // CURLINFO_OS_ERRNO: the socket error behind a failed connect
    long replyCode = 0;      // the server's last reply code (0: none)
    bool connected = false;  // a connection to the server had been made
    long verifyResult = 0;   // CURLINFO_SSL_VERIFYRESULT: the certificate check's result (X509_V_*)
    QString server;          // the server as "host:port", for the texts that name it
    QString reply;           // the server's last reply, as it sent it (one line per line)
    // The data connection, as the step's dialogue showed it. dataTls: it was to be secured (TLS
    // in use on the session); dataStarted: the step set out to make it; dataAccepted: the server
    // connected to this side (active mode); dataTlsBegun / dataTlsDone: its TLS handshake began /
    // was completed.
    bool dataTls = false;
    bool dataStarted = false;
    bool dataAccepted = false;
    bool dataTlsBegun = false;
    bool dataTlsDone = false;
    bool dataSent = false;     // the whole of the file's data went out
    bool controlLost = false;  // the server had closed the control connection when the send failed
};

struct FtpErrorInfo {
    int number = 0;
    QString description;
};

// Maps a failed step to the control's number and its description.
FtpErrorInfo FtpErrorOf(const FtpFailure &failure);

// The server of an address as "host:port" (port 21 when the address has none): "name",
// "name:port", "[v6]" or "[v6]:port"; a bare IPv6 address has no port.
QString ServerAddress(const QString &host);

// TLS: Auto uses it when the server offers it, Require fails on a server without it, Off never
// asks for it.
enum class TlsMode { Auto, Require, Off };
// The setting's text ("Auto", "Require", "Off"; letter case does not count; anything else is Auto).
TlsMode TlsModeOf(const QString &text);

class FtpTransfer {
public:
    enum Operation { kConnect = 1, kDisconnect = 2, kSend = 4 };

    FtpTransfer();
    ~FtpTransfer();
    FtpTransfer(const FtpTransfer &) = delete;
    FtpTransfer &operator=(const FtpTransfer &) = delete;

    // The write-only properties. Host may carry ":port".
    void setTransferType(int16_t v) { transferType_ = v; }
    void setBufferSize(int32_t v) { bufferSize_ = v; }
    void setPassive(bool v) { passive_ = v; }
    void setUseTimeOut(bool v) { useTimeOut_ = v; }
    void setTimeOut(int32_t seconds) { timeOut_ = seconds; }
    void setAccount(const QString &v) { account_ = v; }
    void setLocalFile(const QString &v) { localFile_ = v; }
    // The bytes of LocalFile as the program wrote them: when set, the send uploads these and never
    // opens LocalFile again by its name. Without them LocalFile is opened without following a
    // symbolic link or waiting on a named pipe, and only a regular file of this user's is sent.
    void setLocalContent(const QByteArray &bytes) { localContent_ = bytes; }
    void setRemoteFile(const QString &v) { remoteFile_ = v; }
    void setHost(const QString &v) { host_ = v; }
    void setUserID(const QString &v) { userId_ = v; }
    void setPassword(const QString &v) { password_ = v; }
    // TLS use and the extra CA file (empty: the system's trust store only).
    void setTls(TlsMode mode) { tls_ = mode; }
    void setCaFile(const QString &path) { caFile_ = path; }

    // Called with the status text when a step starts and with "" when it ends.
    void setStatusSink(std::function<void(const QString &)> sink) { statusSink_ = std::move(sink); }

    // Runs one step; throws FtpError when it fails. A failed connect or send drops the connection.
    void Execute(int32_t operation, const QString &statusText);

    // Whether the last connect secured the connection with TLS (the server accepted AUTH). From
    // then on every connection of this control to that host requires TLS, whatever the mode.
    bool tlsInUse() const { return tlsInUse_; }

    // The URL a remote path is reached by (no credentials in it): an absolute path keeps its
    // leading "/" through "%2F".
    static QByteArray UrlOf(const QString &host, const QString &remotePath);

private:
    struct Session;
    struct SendGuard;
    void connectStep();
    void sendStep();
    void sendOnce(Session &s, long useSsl, SendGuard *guard);
    void disconnectStep();
    long useSslFor(const Session &s) const;
    void applyOptions(Session &s, const QByteArray &url, long useSsl);
    void perform(Session &s);

    int16_t transferType_ = 0;
    int32_t bufferSize_ = 0;
    bool passive_ = false;
    bool useTimeOut_ = true;
    int32_t timeOut_ = 0;
    QString account_, localFile_, remoteFile_, host_, userId_, password_;
    std::optional<QByteArray> localContent_;
    TlsMode tls_ = TlsMode::Auto;
    QString caFile_;
    std::function<void(const QString &)> statusSink_;
    std::unique_ptr<Session> session_;
    bool tlsInUse_ = false;
    QByteArray tlsHeldHost_;  // the host whose connection was secured; empty: none yet
};

}  // namespace order
