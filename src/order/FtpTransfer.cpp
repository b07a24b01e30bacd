// The transfer control on libcurl: one easy handle in one multi handle per session, so the
// logged-in connection stays in the multi handle's cache between the steps and is reused by the
// send (under the connect's own TLS setting: libcurl reuses no connection whose setting differs);
// the disconnect cleans the multi handle up, which sends QUIT.
#include "order/FtpTransfer.h"

#include "platform/MessageLoop.h"
#include "platform/OwnFile.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace order {

namespace {

QString Described(const char *text) { return QString::fromLatin1(text); }

// libcurl is set up once per process; the first transfer does it.
void GlobalInit() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// Watches a running upload: once sending has started and until the last byte is out, no
// progress for the time-out is a stalled server. libcurl's own low-speed check averages over
// several seconds and would notice the stall long after the time-out.
struct StallWatch {
    curl_off_t fileSize = 0;
    int64_t timeOutMs = 0;
    curl_off_t lastSent = -1;
    QElapsedTimer sinceProgress;
    bool stalled = false;
};

int WatchProgress(void *watch, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    auto *w = static_cast<StallWatch *>(watch);
    if (sent != w->lastSent) {
        w->lastSent = sent;
        w->sinceProgress.start();
        return 0;
    }
    if (sent > 0 && sent < w->fileSize && w->sinceProgress.elapsed() >= w->timeOutMs) {
        w->stalled = true;
        return 1;  // ends the transfer with CURLE_ABORTED_BY_CALLBACK
    }
    return 0;
}

size_t ReadFromFile(char *buffer, size_t size, size_t count, void *file) {
    const qint64 n = static_cast<QIODevice *>(file)->read(buffer, static_cast<qint64>(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

// The results of the certificate check that libcurl reports (OpenSSL's X509_V_ERR_* numbers).
namespace verify {
// A failed check with one of these two: the chain was trusted (or not yet looked at, libcurl's
// starting value) and libcurl's own check of the host name failed.
constexpr long kOk = 0;
constexpr long kNotChecked = 1;
constexpr long kUnableToGetIssuer = 2;
constexpr long kNotYetValid = 9;
constexpr long kExpired = 10;
constexpr long kSelfSigned = 18;
constexpr long kSelfSignedInChain = 19;
constexpr long kUnableToGetIssuerLocally = 20;
constexpr long kUnableToVerifyLeaf = 21;
constexpr long kInvalidCa = 24;
constexpr long kUntrusted = 27;
constexpr long kHostMismatch = 62;
constexpr long kIpMismatch = 64;
}  // namespace verify

// "the order server host:port", or "the order server" when the address is not known.
QString NamedServer(const QString &server) {
    return server.isEmpty() ? QStringLiteral("the order server") : QStringLiteral("the order server ") + server;
}

QString Capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// The server's reply as it can be shown: its lines joined by blanks, control characters dropped,
// at most 300 characters. The server's own words tell the user why it refused.
QString ShownReply(const QString &reply) {
    QString shown;
    for (const QChar c : reply) {
        if (c == u'\n')
            shown += u' ';
        else if (c.isPrint())
            shown += c;
    }
    shown = shown.simplified();
    if (shown.size() > 300)
        shown = shown.left(300) + QStringLiteral("...");
    return shown;
}

QString WithReply(const QString &text, const QString &reply) {
    const QString shown = ShownReply(reply);
    return shown.isEmpty() ? text : text + QStringLiteral(": \"") + shown + u'"';
}

// A reply that ends a transfer without the file: the connection closing, not the file refused.
bool ClosingReply(long code) { return code == 421 || code == 425 || code == 426; }

// The reply of a server whose data connection requires TLS when the handshake on it failed or
// was never made ("522 SSL handshake failed.", "522 SSL/TLS required on the data channel."): the
// file's data never reached it. With the system's libcurl this is what active mode under TLS
// gets.
constexpr long kDataTlsFailed = 522;

// The server's reply when it is a refusal or an error (4xx, 5xx): its words go into the text.
QString FailureReply(const FtpFailure &f) { return f.replyCode >= 400 ? f.reply : QString(); }

// Whether the step failed on the data connection's TLS: the server said so (522), the handshake on
// the data connection began and did not complete, or, the data connection having been made
// without TLS although TLS was asked for it (libcurl does not secure an active one), the server
// cut it as the file's data went out while keeping the control connection. A failure of anything
// else (the session dropped, a refusal after the data) is not.
bool DataTlsFailed(const FtpFailure &f) {
    if (f.replyCode == kDataTlsFailed)
        return true;
    if (!f.dataTls || !f.dataStarted || f.dataTlsDone)
        return false;
    // After a failed handshake libcurl may try the data connection another way (PASV after EPSV)
    // and end on what that met: the handshake's failure is still the cause. A time-out and a
    // file that could not be read are told as such.
    if (f.dataTlsBegun)
        return f.curlCode != CURLE_OPERATION_TIMEDOUT && f.curlCode != CURLE_ABORTED_BY_CALLBACK && f.curlCode != CURLE_READ_ERROR;
    return f.dataAccepted && f.curlCode == CURLE_SEND_ERROR && !f.controlLost;
}

FtpErrorInfo DataTlsFailure(const FtpFailure &f) {
    return {ftperr::kDataConnection, WithReply(Described("The data connection's TLS could not be set up"), FailureReply(f))};
}

FtpErrorInfo ConnectionLost(const FtpFailure &f) {
    return {ftperr::kConnectionLost, WithReply(Described("The connection to the server was lost while sending"), FailureReply(f))};
}

FtpErrorInfo CertificateFailure(const FtpFailure &f) {
    using namespace ftperr;
    switch (f.verifyResult) {
    case verify::kExpired:
    case verify::kNotYetValid:
        return {kCertificateExpired,
                QStringLiteral("The certificate of %1 is out of date (expired, or not valid yet), so the connection "
                               "cannot be trusted: the server's administrator must renew it")
                    .arg(NamedServer(f.server))};
    case verify::kOk:
    case verify::kNotChecked:
    case verify::kHostMismatch:
    case verify::kIpMismatch:
        return {kCertificateName,
                QStringLiteral("The certificate of %1 is made out for another name, so the connection cannot be "
                               "trusted: check the server's address (HOST_IP of FTP_DETAILS) with its administrator")
                    .arg(NamedServer(f.server))};
    case verify::kUnableToGetIssuer:
    case verify::kSelfSigned:
    case verify::kSelfSignedInChain:
    case verify::kUnableToGetIssuerLocally:
    case verify::kUnableToVerifyLeaf:
    case verify::kInvalidCa:
    case verify::kUntrusted:
        return {kCertificateIssuer,
                QStringLiteral("The certificate of %1 is signed by an authority this computer does not trust: when the "
                               "order server has an authority of its own, name its certificate file in the setting "
                               "Environment/FtpCaFile")
                    .arg(NamedServer(f.server))};
    default:
        return {kTlsFailed, Described("The secure connection to the server failed: ") +
                                Described(curl_easy_strerror(static_cast<CURLcode>(f.curlCode)))};
    }
}

}  // namespace

QString ServerAddress(const QString &host) {
    const QString address = host.trimmed();
    // "name", "name:port", "[v6]" or "[v6]:port"; a bare IPv6 address has no port.
    const qsizetype close = address.lastIndexOf(u']');
    const qsizetype colon = address.lastIndexOf(u':');
    const bool hasPort = colon > close && (close >= 0 || address.count(u':') == 1);
    return hasPort ? address : address + QStringLiteral(":21");
}

FtpErrorInfo FtpErrorOf(const FtpFailure &f) {
    using namespace ftperr;
    const QString server = NamedServer(f.server);
    // A certificate the data connection's handshake refused is told as the certificate's fault.
    if (f.curlCode != CURLE_PEER_FAILED_VERIFICATION && DataTlsFailed(f))
        return DataTlsFailure(f);
    switch (f.curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return {kNoNetwork, QStringLiteral("No network: the address of %1 cannot be resolved").arg(server)};
    case CURLE_COULDNT_CONNECT:
        if (f.osErrno == ENETUNREACH || f.osErrno == ENETDOWN)
            return {kNoNetwork, QStringLiteral("No network connection to reach %1").arg(server)};
        return {kUnreachable,
                Capitalised(QStringLiteral("%1 cannot be reached (connection refused or host unreachable)").arg(server))};
    case CURLE_OPERATION_TIMEDOUT:
        if (!f.connected)
            return {kUnreachable, QStringLiteral("No connection to %1 within the time-out").arg(server)};
        return {kNoAnswer, Described("The server did not answer in time")};
    case CURLE_LOGIN_DENIED:
        return {kLoginRefused, Described("The server refused the login (user name or password)")};
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_PARTIAL_FILE:
        // 552 (no room) comes as REMOTE_DISK_FULL, at the STOR or after the data.
        if (f.curlCode == CURLE_PARTIAL_FILE || (f.curlCode == CURLE_REMOTE_DISK_FULL && f.dataSent)) {
            // The file's data went out and the server's last word was a refusal (552 storage
            // full, 550 not stored, ...): it did not take the file.
            if (f.replyCode >= 400 && !ClosingReply(f.replyCode))
                return {kRefusedAfterData,
                        WithReply(Described("The server refused the file after receiving its data"), f.reply)};
            return ConnectionLost(f);
        }
        if (ClosingReply(f.replyCode))
            return ConnectionLost(f);
        return {kFolderNotWritable, WithReply(Described("The server refused to store the file in its folder"), f.reply)};
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        return ConnectionLost(f);
    case CURLE_USE_SSL_FAILED:
        return {kTlsNotOffered, Described("The server does not offer TLS, which the settings require")};
    case CURLE_PEER_FAILED_VERIFICATION:
        return CertificateFailure(f);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return {kTlsFailed, Described("The secure connection to the server failed: ") +
                                Described(curl_easy_strerror(static_cast<CURLcode>(f.curlCode)))};
    case CURLE_READ_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
        return {kLocalFile, Described("The order file could not be read")};
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_CANT_GET_HOST:
        return {kDataConnection, Described("The data connection to the server could not be made")};
    default:
        return {kTransferFailed, Described("The transfer failed: ") +
                                     Described(curl_easy_strerror(static_cast<CURLcode>(f.curlCode)))};
    }
}

TlsMode TlsModeOf(const QString &text) {
    if (text.compare(QLatin1String("Require"), Qt::CaseInsensitive) == 0)
        return TlsMode::Require;
    if (text.compare(QLatin1String("Off"), Qt::CaseInsensitive) == 0)
        return TlsMode::Off;
    return TlsMode::Auto;
}

// Follows the dialogue with the server for the one answer that says TLS is in use: the
// acceptance of AUTH (234, or 334, on which libcurl secures the connection too). A reply ends on
// its first line of three digits and a blank, where libcurl ends it too; lines inside a reply,
// and replies to other commands, say nothing about TLS. It also keeps the server's last whole
// reply, whose words a failure can show.
struct DialogueWatch {
    bool awaitingAuthReply = false;
    bool accepted = false;
    QByteArray reply;      // the lines of the reply being received
    QByteArray lastReply;  // the last whole reply
    // The data connection of the step under way, from libcurl's own notes on it.
    bool dataStarted = false, dataAccepted = false, dataTlsBegun = false, dataTlsDone = false, dataSent = false;
    // The logged-in control connection's socket (-1: not known, or the step made a new one), and
    // whether it was found closed by the server when a send failed.
    curl_socket_t controlSocket = CURL_SOCKET_BAD;
    bool newControl = false, controlLost = false;
    void startStep() { dataStarted = dataAccepted = dataTlsBegun = dataTlsDone = dataSent = newControl = controlLost = false; }
};

struct FtpTransfer::Session {
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    QByteArray host;  // the host the session is logged in to
    DialogueWatch dialogue;
    long useSsl = CURLUSESSL_NONE;  // the TLS setting the session logged in under
    QByteArray controlIp;           // where its control connection goes
    long controlPort = 0;
    ~Session() {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);  // closes the cached connection, with QUIT
    }
};

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the server has closed the control connection on socket (looked at without reading
// from it): a hang-up or an error is pending, or nothing is left to read before its end.
bool ControlClosed(curl_socket_t socket) {
    if (socket == CURL_SOCKET_BAD)
        return false;
    pollfd p{socket, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL))
        return true;
    char byte = 0;
    return (p.revents & POLLIN) && ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

// Every command sent and every reply line received comes here. Of a command only its verb is
// looked at: it may carry the password, which is neither kept nor shown.
int WatchDialogue(CURL *, curl_infotype type, char *data, size_t size, void *watchData) {
    auto *watch = static_cast<DialogueWatch *>(watchData);
    if (type == CURLINFO_TEXT) {
        // libcurl's notes: "Connect data stream passively" (or "actively") as it sets out to make
        // the data connection, "Connection accepted from server" in active mode, and the TLS
        // handshake's steps of a connection made after that.
        const QByteArray note(data, static_cast<qsizetype>(size));
        if (note.startsWith("Connect data stream"))
            watch->dataStarted = true;
        else if (watch->dataStarted && note.startsWith("Connection accepted from server"))
            watch->dataAccepted = true;
        else if (watch->dataStarted && note.contains("TLS handshake, Client hello"))
            watch->dataTlsBegun = true;
        else if (watch->dataStarted && note.startsWith("SSL connection using"))
            watch->dataTlsDone = true;
        else if (note.startsWith("We are completely uploaded"))
            watch->dataSent = true;
        else if (!watch->dataStarted && note.trimmed().startsWith("Trying "))
            watch->newControl = true;  // a connection attempt, not the logged-in one reused
        else if (note.startsWith("Send failure") && !watch->newControl)
            watch->controlLost = ControlClosed(watch->controlSocket);
        return 0;
    }
    if (type == CURLINFO_HEADER_OUT) {
        watch->awaitingAuthReply = size >= 5 && strncasecmp(data, "AUTH ", 5) == 0;
        return 0;
    }
    if (type != CURLINFO_HEADER_IN)
        return 0;
    const bool last = size > 3 && IsDigit(data[0]) && IsDigit(data[1]) && IsDigit(data[2]) && data[3] == ' ';
    if (watch->reply.size() < 4096)
        watch->reply += QByteArray(data, static_cast<qsizetype>(size)).trimmed() + '\n';
    if (!last)
        return 0;
    watch->lastReply = watch->reply.trimmed();
    watch->reply.clear();
    if (watch->awaitingAuthReply) {
        watch->awaitingAuthReply = false;
        if (std::memcmp(data, "234", 3) == 0 || std::memcmp(data, "334", 3) == 0)
            watch->accepted = true;
    }
    return 0;
}

long CurlUseSsl(TlsMode mode) {
    switch (mode) {
    case TlsMode::Require: return CURLUSESSL_ALL;
    case TlsMode::Off: return CURLUSESSL_NONE;
    case TlsMode::Auto: break;
    }
    return CURLUSESSL_TRY;
}

}  // namespace

// Keeps a send on the connection the connect logged in on: a new connection to the address and
// port of that control connection is refused, so that a connection made anew under the connect's
// setting (TLS when offered) never takes the user name and password in plain after TLS was in
// use. Data connections go to other ports, or are listened for here, and pass.
struct FtpTransfer::SendGuard {
    QByteArray ip;
    long port = 0;
    bool refused = false;

    static curl_socket_t open(void *guardData, curlsocktype purpose, curl_sockaddr *address) {
        auto *guard = static_cast<SendGuard *>(guardData);
        char text[INET6_ADDRSTRLEN] = {};
        long port = 0;
        if (address->family == AF_INET) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(&address->addr);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (address->family == AF_INET6) {
            const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&address->addr);
            ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
            port = ntohs(in6->sin6_port);
        }
        if (purpose == CURLSOCKTYPE_IPCXN && port == guard->port && guard->ip == text) {
            guard->refused = true;
            return CURL_SOCKET_BAD;
        }
        return ::socket(address->family, address->socktype, address->protocol);
    }
};

FtpTransfer::FtpTransfer() { GlobalInit(); }
FtpTransfer::~FtpTransfer() = default;

QByteArray FtpTransfer::UrlOf(const QString &host, const QString &remotePath) {
    QByteArray url = QByteArrayLiteral("ftp://") + host.toUtf8() + '/';
    QString path = remotePath;
    if (path.startsWith(u'/')) {
        url += "%2F";
        path.remove(0, 1);
    }
    const QStringList parts = path.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            url += '/';
        url += QUrl::toPercentEncoding(parts[i]);
    }
    return url;
}

void FtpTransfer::Execute(int32_t operation, const QString &statusText) {
    if (statusSink_)
        statusSink_(statusText);
    struct ClearStatus {
        FtpTransfer *t;
        ~ClearStatus() {
            if (t->statusSink_)
                t->statusSink_(QString());
        }
    } clear{this};
    switch (operation) {
    case kConnect:
        connectStep();
        break;
    case kSend:
        sendStep();
        break;
    case kDisconnect:
        disconnectStep();
        break;
    default:
        throw FtpError(ftperr::kTransferFailed, QStringLiteral("Unknown operation %1").arg(operation));
    }
}

// The TLS setting of a new connection to the session's server: once a connection of this control
// to that server was secured, every later one must be, so that a reset connection answered anew
// without TLS never receives the user name and password.
long FtpTransfer::useSslFor(const Session &s) const {
    return CurlUseSsl(!tlsHeldHost_.isEmpty() && tlsHeldHost_ == s.host ? TlsMode::Require : tls_);
}

void FtpTransfer::applyOptions(Session &s, const QByteArray &url, long useSsl) {
    CURL *e = s.easy;
    curl_easy_reset(e);
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The dialogue goes to WatchDialogue only; nothing of it is printed.
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &WatchDialogue);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &s.dialogue);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    const QByteArray user = userId_.toUtf8(), password = password_.toUtf8(), account = account_.toUtf8();
    curl_easy_setopt(e, CURLOPT_USERNAME, user.constData());  // libcurl copies option strings
    curl_easy_setopt(e, CURLOPT_PASSWORD, password.constData());
    if (!account.isEmpty())
        curl_easy_setopt(e, CURLOPT_FTP_ACCOUNT, account.constData());  // sent when the server asks
    curl_easy_setopt(e, CURLOPT_FTPPORT, passive_ ? nullptr : "-");
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);  // binary, whatever TransferType says
    if (bufferSize_ > 0)
        curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(bufferSize_));
    if (useTimeOut_ && timeOut_ > 0) {
        const long seconds = timeOut_;
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
        curl_easy_setopt(e, CURLOPT_ACCEPTTIMEOUT_MS, seconds * 1000);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds);
    }
    curl_easy_setopt(e, CURLOPT_USE_SSL, useSsl);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = caFile_.toLocal8Bit();
    if (!ca.isEmpty())
        curl_easy_setopt(e, CURLOPT_CAINFO, ca.constData());  // beside the system's CA folder
}

// Runs the easy handle in the session's multi handle, giving the message loop a turn every 50 ms.
void FtpTransfer::perform(Session &s) {
    s.dialogue.startStep();
    curl_multi_add_handle(s.multi, s.easy);
    int running = 1;
    CURLcode result = CURLE_FAILED_INIT;  // stays so when the transfer never reports its end
    while (running) {
        if (curl_multi_perform(s.multi, &running) != CURLM_OK)
            break;
        if (running) {
            curl_multi_poll(s.multi, nullptr, 0, 50, nullptr);
            platform::TurnMessageLoop();
        }
    }
    int left = 0;
    while (CURLMsg *m = curl_multi_info_read(s.multi, &left))
        if (m->msg == CURLMSG_DONE && m->easy_handle == s.easy)
            result = m->data.result;
    // The logged-in control connection's socket, while the handle still knows it.
    if (result == CURLE_OK)
        curl_easy_getinfo(s.easy, CURLINFO_ACTIVESOCKET, &s.dialogue.controlSocket);
    curl_multi_remove_handle(s.multi, s.easy);
    if (result == CURLE_OK)
        return;
    FtpFailure failure;
    failure.curlCode = result;
    long osErrno = 0, reply = 0, verifyResult = 0;
    curl_off_t connectTime = 0;
    curl_easy_getinfo(s.easy, CURLINFO_OS_ERRNO, &osErrno);
    curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &reply);
    curl_easy_getinfo(s.easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    curl_easy_getinfo(s.easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
    failure.osErrno = static_cast<int>(osErrno);
    failure.replyCode = reply;
    failure.connected = connectTime > 0 || reply > 0;
    failure.verifyResult = verifyResult;
    failure.server = ServerAddress(host_);
    failure.reply = QString::fromLatin1(s.dialogue.lastReply);
    failure.dataTls = tlsInUse_;
    failure.dataStarted = s.dialogue.dataStarted;
    failure.dataAccepted = s.dialogue.dataAccepted;
    failure.dataTlsBegun = s.dialogue.dataTlsBegun;
    failure.dataTlsDone = s.dialogue.dataTlsDone;
    failure.controlLost = s.dialogue.controlLost;
    failure.dataSent = s.dialogue.dataSent;
    const FtpErrorInfo info = FtpErrorOf(failure);
    throw FtpError(info.number, info.description);
}

void FtpTransfer::connectStep() {
    for (QChar c : host_)
        if (c == u'@' || c == u'/' || c == u'?' || c == u'#' || c.isSpace())
            throw FtpError(ftperr::kTransferFailed, QStringLiteral("The server address is not valid"));
    session_.reset();
    tlsInUse_ = false;
    auto s = std::make_unique<Session>();
    s->multi = curl_multi_init();
    s->easy = curl_easy_init();
    if (!s->multi || !s->easy)
        throw FtpError(ftperr::kTransferFailed, QStringLiteral("The transfer could not be set up"));
    s->host = host_.toUtf8();
    s->useSsl = useSslFor(*s);
    applyOptions(*s, UrlOf(host_, QString()), s->useSsl);
    curl_easy_setopt(s->easy, CURLOPT_NOBODY, 1L);  // log in, transfer nothing
    perform(*s);
    tlsInUse_ = s->dialogue.accepted;
    if (tlsInUse_)
        tlsHeldHost_ = s->host;
    char *ip = nullptr;
    curl_easy_getinfo(s->easy, CURLINFO_PRIMARY_IP, &ip);
    curl_easy_getinfo(s->easy, CURLINFO_PRIMARY_PORT, &s->controlPort);
    s->controlIp = ip ? QByteArray(ip) : QByteArray();
    session_ = std::move(s);
}

// The send goes under the connect's TLS setting, so that libcurl reuses the logged-in connection
// and the upload logs in once. Where that setting (TLS when offered) would let a connection made
// anew go without TLS although TLS is in use, the guard refuses a new control connection; only
// then, the first connection being gone, the send is made again over a new one that requires TLS.
void FtpTransfer::sendStep() {
    if (!session_ || session_->host != host_.toUtf8())
        throw FtpError(ftperr::kNotConnected, QStringLiteral("Not connected to the server"));
    Session &s = *session_;
    try {
        if (s.useSsl == CURLUSESSL_TRY && tlsInUse_) {
            SendGuard guard{s.controlIp, s.controlPort};
            try {
                sendOnce(s, s.useSsl, &guard);
                return;
            } catch (const FtpError &) {
                if (!guard.refused)
                    throw;
            }
            sendOnce(s, CURLUSESSL_ALL, nullptr);
            return;
        }
        sendOnce(s, s.useSsl, nullptr);
    } catch (const FtpError &) {
        session_.reset();
        throw;
    }
}

void FtpTransfer::sendOnce(Session &s, long useSsl, SendGuard *guard) {
    // The bytes written, or the file at LocalFile only when it is a regular file of this user's:
    // a link planted there is never followed, a named pipe never waited on.
    QBuffer content;
    QFile named;
    QIODevice *source = &content;
    if (localContent_) {
        content.setData(*localContent_);
        content.open(QIODevice::ReadOnly);
    } else if (platform::OpenOwnFile(named, localFile_, QIODevice::ReadOnly)) {
        source = &named;
    } else {
        throw FtpError(ftperr::kLocalFile, QStringLiteral("The order file could not be read: ") + platform::OwnFileRefusal(errno));
    }
    QIODevice &file = *source;
    applyOptions(s, UrlOf(host_, remoteFile_), useSsl);
    curl_easy_setopt(s.easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(s.easy, CURLOPT_READFUNCTION, &ReadFromFile);
    curl_easy_setopt(s.easy, CURLOPT_READDATA, &file);
    curl_easy_setopt(s.easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    if (guard) {
        curl_easy_setopt(s.easy, CURLOPT_OPENSOCKETFUNCTION, &SendGuard::open);
        curl_easy_setopt(s.easy, CURLOPT_OPENSOCKETDATA, guard);
    }
    StallWatch watch;
    watch.fileSize = file.size();
    watch.timeOutMs = static_cast<int64_t>(timeOut_) * 1000;
    if (useTimeOut_ && timeOut_ > 0) {
        curl_easy_setopt(s.easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(s.easy, CURLOPT_XFERINFOFUNCTION, &WatchProgress);
        curl_easy_setopt(s.easy, CURLOPT_XFERINFODATA, &watch);
    }
    try {
        perform(s);
    } catch (const FtpError &) {
        if (watch.stalled) {
            FtpFailure timedOut;
            timedOut.curlCode = CURLE_OPERATION_TIMEDOUT;
            timedOut.connected = true;
            throw FtpError(ftperr::kNoAnswer, FtpErrorOf(timedOut).description);
        }
        throw;
    }
}

void FtpTransfer::disconnectStep() { session_.reset(); }

}  // namespace order
