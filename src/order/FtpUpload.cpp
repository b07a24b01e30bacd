#include "order/FtpUpload.h"

#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/db/Statement.h"
#include "platform/vb/Conversions.h"
#include "refdata/RefDatabases.h"
#include "state/Environment.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace modReport {

namespace {

const QString kNotSent = QStringLiteral("TLI file has not been sent to remote server.");

// The last lines of every failed upload's box: the order file stays where it was saved.
QString SavedAllTheSame(const QString &orderFile) {
    return QStringLiteral("\r\rThe TLI file has been saved all the same as ") +
           QDir::toNativeSeparators(QFileInfo(orderFile).absoluteFilePath());
}

// A numeric column: Null gives the default; a number or a numeric text is converted with the
// runtime's rounding and overflow rules.
double NumberOf(const platform::db::Value &v) {
    if (const QString *text = v.text())
        return vb::CDbl(*text);
    return v.toDouble();
}

void FillFromRow(platform::db::Statement &st, order::clsFTP &ftp) {
    // select HOST_IP 0, USER_ID 1, USER_PWD 2, USER_ACCT 3, TIME_OUT 4, DIR_REMOTE 5,
    //        BUFFER_SIZE 6, USE_TIMEOUT 7, TX_TYPE 8
    ftp.sUserID = st.column(1).toText();
    ftp.sPassword = st.column(2).toText();
    ftp.sAccount = st.column(3).toText();
    ftp.sFTPHost = st.column(0).toText();
    ftp.sDirectoryHost = st.column(5).toText();
    ftp.lgBufferSize = st.column(6).isNull() ? 0 : vb::CLng(NumberOf(st.column(6)));
    ftp.lgTimeOut = st.column(4).isNull() ? 0 : vb::CLng(NumberOf(st.column(4)));
    ftp.bUseTimeOut = st.column(7).isNull() ? true : NumberOf(st.column(7)) != 0;
    // A Null transfer type gives 0; the control sends binary whatever the type says.
    ftp.eTransferType = st.column(8).isNull() ? 0 : vb::CInt(NumberOf(st.column(8)));
}

QStringList TlsServers() {
    return platform::Settings::get(settingskeys::kEnvironment, settingskeys::environment::kFtpTlsServers)
        .split(u' ', Qt::SkipEmptyParts);
}

// Remembers a server that secured its connection. Best effort: an upload never fails for it.
void RememberTlsServer(const QString &key) {
    QStringList servers = TlsServers();
    if (servers.contains(key))
        return;
    servers << key;
    try {
        platform::Settings::save(settingskeys::kEnvironment, settingskeys::environment::kFtpTlsServers, servers.join(u' '));
    } catch (const platform::Error &) {
    }
}

}  // namespace

QString TlsServerKey(const QString &host) { return order::ServerAddress(host.toLower()); }

QString TlsWithdrawnText(const QString &serverKey, const QString &orderFile) {
    return kNotSent + u'\r' +
           QStringLiteral("The order server %1 has offered a secure connection (TLS) before and did not offer it this "
                          "time, so the user name and password were not sent.")
               .arg(serverKey) +
           QStringLiteral("\r\r") +
           QStringLiteral("Something between this computer and the server may be removing the offer. Try again from "
                          "another network, or ask your administrator; if the server was changed on purpose, the "
                          "administrator removes it from the setting Environment/FtpTlsServers.") +
           SavedAllTheSame(orderFile);
}

void InitialiseFTPConnection(Environment &env, order::clsFTP &ftp) {
    bool missing = false;
    try {
        refdata::RefDbSession session(env, env.gsMainDbPath, platform::db::Access::ReadOnly);
        platform::db::Statement st(session.database(),
                                   u"select HOST_IP, USER_ID, USER_PWD, USER_ACCT, TIME_OUT, DIR_REMOTE, BUFFER_SIZE, "
                                   u"USE_TIMEOUT, TX_TYPE from FTP_DETAILS where SHORTNAME = ? order by rowid");
        st.bindAll({QStringLiteral("DMZ")});
        if (!st.step()) {
            missing = true;
        } else {
            FillFromRow(st, ftp);
            const QString passive = platform::Settings::get(settingskeys::kEnvironment,
                                                            settingskeys::environment::kPassiveFTP,
                                                            QStringLiteral("0"));
            ftp.bPassiveFTP = vb::CDbl(passive) != 0;
        }
    } catch (...) {
        throw platform::ComponentError(platform::comperr::kGeneral, QStringLiteral("InitialiseFTPConnection_Error"));
    }
    if (missing)
        throw platform::ComponentError(platform::comperr::kGeneral,
                                       QStringLiteral("Server details missing from database\rCan not send TLI file to Server"));
}

QString UploadFailureText(const UploadFailure &f) {
    const QString saved = SavedAllTheSame(f.orderFile);
    // No network and an unreachable server: their own line, then what the transfer found (which
    // names the server).
    const auto own = [&](const QString &line) {
        return kNotSent + u'\r' + line + (f.description.isEmpty() ? QString() : u'\r' + f.description) + saved;
    };
    if (f.number == order::ftperr::kNoNetwork)
        return own(QStringLiteral("You must re-load the LOG file once connected to the internet"));
    if (f.number == order::ftperr::kUnreachable)
        return own(QStringLiteral("Remote Server may be down or can not be reached from your location"));
    QString text = kNotSent + u'\r' + QStringLiteral("Error# %1 : ").arg(f.number) + f.description;
    if (f.connecting)
        text += QStringLiteral("\rUnable to connect to remote server. ");
    // Passive mode can help only where active mode's data connection could not be made; in
    // passive mode the server was reached and only the data connection (or its TLS) failed.
    if (f.number == order::ftperr::kDataConnection && !f.passive)
        text += QStringLiteral("\r\rSelecting Passive FTP Transfer on the System Defaults screen may resolve this error.");
    else if (f.number == order::ftperr::kDataConnection)
        text += QStringLiteral("\r\rThe connection to the server itself worked: a firewall or proxy between this computer and "
                               "the server may be stopping the data connection. Try again from another network, or ask your "
                               "administrator.");
    return text + QStringLiteral("\r\rIf the problem persists, please refer to the Trelvane user guide for alternate options.") +
           saved;
}

void SendTLIFile(Environment &env, const QString &tliFilePath, order::FtpUploadScreen &screen,
                 order::FtpTransfer &control, const std::optional<QByteArray> &saved) {
    // The closing steps, run after success and after every failure. The transfer's frame goes
    // with the result, so that the box of the outcome never stands over a finished transfer.
    struct Closing {
        order::FtpUploadScreen &screen;
        bool frameHidden = false;
        void hideFrame() {
            if (!std::exchange(frameHidden, true))
                screen.showFtpFrame(false);
        }
        ~Closing() {
            hideFrame();
            screen.setHourglass(false);
            screen.setEscLeaves(true);
            screen.setScreenEnabled(true);
        }
    } closing{screen};
    QString server;
    bool held = false;
    bool connecting = true;
    bool passive = false;
    try {
        order::clsFTP ftp;
        InitialiseFTPConnection(env, ftp);
        passive = ftp.bPassiveFTP;

        screen.showFtpFrame(true);
        screen.setScreenEnabled(false);
        screen.setEscLeaves(false);
        screen.setHourglass(true);

        control.setBufferSize(ftp.lgBufferSize);
        control.setTimeOut(ftp.lgTimeOut);
        control.setUseTimeOut(ftp.bUseTimeOut);
        control.setTransferType(ftp.eTransferType);
        control.setPassive(ftp.bPassiveFTP);
        control.setHost(ftp.sFTPHost);
        control.setUserID(ftp.sUserID);
        control.setPassword(ftp.sPassword);
        control.setAccount(ftp.sAccount);
        // A server that has offered TLS before must offer it again: a plain answer now may be an
        // attacker's, who would read the password.
        order::TlsMode tls = order::TlsModeOf(platform::Settings::get(settingskeys::kEnvironment,
                                                                      settingskeys::environment::kFtpTls));
        server = TlsServerKey(ftp.sFTPHost);
        held = tls == order::TlsMode::Auto && TlsServers().contains(server);
        control.setTls(held ? order::TlsMode::Require : tls);
        control.setCaFile(platform::Settings::get(settingskeys::kEnvironment, settingskeys::environment::kFtpCaFile));
        control.Execute(order::FtpTransfer::kConnect, QStringLiteral("Connecting..."));
        if (control.tlsInUse()) {
            // Known only from the server's acceptance of AUTH. The rest of the upload requires TLS:
            // a connection made anew for the send must not carry the password in plain.
            RememberTlsServer(server);
            held = true;
            control.setTls(order::TlsMode::Require);
        }

        const qsizetype slash = tliFilePath.lastIndexOf(u'/');
        ftp.sFilename = tliFilePath.mid(slash + 1);
        ftp.sDirectoryLocal = slash < 0 ? QString() : tliFilePath.left(slash + 1);
        control.setRemoteFile(ftp.sDirectoryHost + ftp.sFilename);
        control.setLocalFile(ftp.sDirectoryLocal + ftp.sFilename);
        if (saved)
            control.setLocalContent(*saved);
        connecting = false;
        control.Execute(order::FtpTransfer::kSend, QStringLiteral("Sending TLI file to Server..."));
        control.Execute(order::FtpTransfer::kDisconnect, QStringLiteral("Deconnection..."));

        closing.hideFrame();
        // The box also says where the order file was saved.
        platform::Prompter::instance().message(ftp.sFilename + QStringLiteral(" file has been sent successfully to remote server.") +
                                                   QStringLiteral("\rIt is saved as ") + QDir::toNativeSeparators(tliFilePath),
                                               platform::Buttons::OK, platform::Icon::Information, env.gsAppTitle);
    } catch (...) {
        const platform::CaughtError error = platform::Caught();
        const int32_t number = error.numberOr(0);
        const bool own = number == order::ftperr::kNoNetwork || number == order::ftperr::kUnreachable;
        closing.hideFrame();
        const QString text = held && number == order::ftperr::kTlsNotOffered
                                 ? TlsWithdrawnText(server, tliFilePath)
                                 : UploadFailureText({number, error.description, connecting, passive, tliFilePath});
        platform::Prompter::instance().message(text, platform::Buttons::OK,
                                               own ? platform::Icon::Exclamation : platform::Icon::Critical,
                                               env.gsAppTitle);
    }
}

}  // namespace modReport
