// The transfer control on libcurl: one easy handle in one multi handle per session, so the
// logged-in connection stays in the multi handle's cache between the steps and is reused by the
// send; the disconnect cleans the multi handle up, which sends QUIT.
#include "order/FtpTransfer.h"

#include "platform/MessageLoop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <curl/curl.h>

#include <strings.h>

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
    const qint64 n = static_cast<QFile *>(file)->read(buffer, static_cast<qint64>(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

}  // namespace

FtpErrorInfo FtpErrorOf(const FtpFailure &f) {
    using namespace ftperr;
    switch (f.curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return {kNoNetwork, Described("No network: the server's address cannot be resolved")};
    case CURLE_COULDNT_CONNECT:
        if (f.osErrno == ENETUNREACH || f.osErrno == ENETDOWN)
            return {kNoNetwork, Described("No network connection")};
        return {kUnreachable, Described("The server cannot be reached (connection refused or host unreachable)")};
    case CURLE_OPERATION_TIMEDOUT:
        if (!f.connected)
            return {kUnreachable, Described("No connection to the server within the time-out")};
        return {kNoAnswer, Described("The server did not answer in time")};
    case CURLE_LOGIN_DENIED:
        return {kLoginRefused, Described("The server refused the login (user name or password)")};
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
        if (f.replyCode == 421 || f.replyCode == 425 || f.replyCode == 426)
            return {kConnectionLost, Described("The connection to the server was lost while sending")};
        return {kFolderNotWritable, Described("The server refused to store the file in its folder")};
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        return {kConnectionLost, Described("The connection to the server was lost while sending")};
    case CURLE_USE_SSL_FAILED:
        return {kTlsNotOffered, Described("The server does not offer TLS, which the settings require")};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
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
        return {kTransferFailed, Described("The data connection to the server could not be made")};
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
// and replies to other commands, say nothing about TLS.
struct AuthWatch {
    bool awaitingAuthReply = false;
    bool accepted = false;
};

struct FtpTransfer::Session {
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    QByteArray host;  // the host the session is logged in to
    AuthWatch auth;
    ~Session() {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);  // closes the cached connection, with QUIT
    }
};

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every command sent and every reply line received comes here. Of a command only its verb is
// looked at: it may carry the password, which is neither kept nor shown.
int WatchDialogue(CURL *, curl_infotype type, char *data, size_t size, void *watchData) {
    auto *watch = static_cast<AuthWatch *>(watchData);
    if (type == CURLINFO_HEADER_OUT) {
        watch->awaitingAuthReply = size >= 5 && strncasecmp(data, "AUTH ", 5) == 0;
    } else if (type == CURLINFO_HEADER_IN && watch->awaitingAuthReply && size > 3 && IsDigit(data[0]) &&
               IsDigit(data[1]) && IsDigit(data[2]) && data[3] == ' ') {
        watch->awaitingAuthReply = false;
        if (std::memcmp(data, "234", 3) == 0 || std::memcmp(data, "334", 3) == 0)
            watch->accepted = true;
    }
    return 0;
}

}  // namespace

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

void FtpTransfer::applyOptions(Session &s, const QByteArray &url) {
    CURL *e = s.easy;
    curl_easy_reset(e);
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The dialogue goes to WatchDialogue only; nothing of it is printed.
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &WatchDialogue);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &s.auth);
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
    // Once a connection of this transfer was secured, every later one to that server must be:
    // a reset connection answered anew without TLS must not receive the user name and password.
    const TlsMode mode = !tlsHeldHost_.isEmpty() && tlsHeldHost_ == s.host ? TlsMode::Require : tls_;
    switch (mode) {
    case TlsMode::Auto: curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY)); break;
    case TlsMode::Require: curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL)); break;
    case TlsMode::Off: curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE)); break;
    }
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = caFile_.toLocal8Bit();
    if (!ca.isEmpty())
        curl_easy_setopt(e, CURLOPT_CAINFO, ca.constData());  // beside the system's CA folder
}

// Runs the easy handle in the session's multi handle, giving the message loop a turn every 50 ms.
void FtpTransfer::perform(Session &s) {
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
    curl_multi_remove_handle(s.multi, s.easy);
    if (result == CURLE_OK)
        return;
    FtpFailure failure;
    failure.curlCode = result;
    long osErrno = 0, reply = 0;
    curl_off_t connectTime = 0;
    curl_easy_getinfo(s.easy, CURLINFO_OS_ERRNO, &osErrno);
    curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &reply);
    curl_easy_getinfo(s.easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    failure.osErrno = static_cast<int>(osErrno);
    failure.replyCode = reply;
    failure.connected = connectTime > 0 || reply > 0;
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
    applyOptions(*s, UrlOf(host_, QString()));
    curl_easy_setopt(s->easy, CURLOPT_NOBODY, 1L);  // log in, transfer nothing
    perform(*s);
    tlsInUse_ = s->auth.accepted;
    if (tlsInUse_)
        tlsHeldHost_ = s->host;
    session_ = std::move(s);
}

void FtpTransfer::sendStep() {
    if (!session_ || session_->host != host_.toUtf8())
        throw FtpError(ftperr::kNotConnected, QStringLiteral("Not connected to the server"));
    QFile file(localFile_);
    if (!file.open(QIODevice::ReadOnly)) {
        session_.reset();
        throw FtpError(ftperr::kLocalFile, QStringLiteral("The order file could not be read"));
    }
    Session &s = *session_;
    applyOptions(s, UrlOf(host_, remoteFile_));
    curl_easy_setopt(s.easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(s.easy, CURLOPT_READFUNCTION, &ReadFromFile);
    curl_easy_setopt(s.easy, CURLOPT_READDATA, &file);
    curl_easy_setopt(s.easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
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
        session_.reset();
        if (watch.stalled)
            throw FtpError(ftperr::kNoAnswer, FtpErrorOf({CURLE_OPERATION_TIMEDOUT, 0, 0, true}).description);
        throw;
    }
}

void FtpTransfer::disconnectStep() { session_.reset(); }

}  // namespace order
