// The upload of a generated order file to the order server (regions CALA and NA): the account is
// read from the main reference database's FTP_DETAILS row 'DMZ' and the passive-mode choice from
// the settings into a clsFTP (InitialiseFTPConnection); SendTLIFile hands them to the transfer
// control, drives it through connect, send and disconnect and tells the user the outcome through
// the prompter. SendTLIFile never passes an error on: its caller sees a normal return every time.
#pragma once

#include "order/FtpTransfer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

struct Environment;

namespace order {

// The settings of one transfer; one object per upload. The server's address and account exist
// only in the reference database.
struct clsFTP {
    bool bPassiveFTP = false;
    bool bUseTimeOut = true;
    int16_t eTransferType = 0;
    int32_t lgBufferSize = 0;
    int32_t lgTimeOut = 0;
    QString sDirectoryLocal;  // the order file's folder, with its closing "/"
    QString sDirectoryHost;   // DIR_REMOTE
    QString sFilename;
    QString sAccount;
    QString sFTPHost;
    QString sPassword;
    QString sUserID;
};

// What the upload does to the screen around the transfer; the upgrade screen implements it.
class FtpUploadScreen {
public:
    virtual ~FtpUploadScreen() = default;
    // Shows (and repaints) or hides the transfer's frame.
    virtual void showFtpFrame(bool visible) = 0;
    virtual void setScreenEnabled(bool enabled) = 0;
    // Whether Esc (the Cancel button) leaves the screen.
    virtual void setEscLeaves(bool leaves) = 0;
    virtual void setHourglass(bool busy) = 0;
};

}  // namespace order

namespace modReport {

// Fills ftp from the database row 'DMZ' and the setting Environment/PassiveFTP, read afresh.
// Raises component error 0: "Server details missing from database" CR "Can not send TLI file to
// Server" without the row, "InitialiseFTPConnection_Error" for any other failure. The database
// is closed on every path.
void InitialiseFTPConnection(Environment &env, order::clsFTP &ftp);

// Sends the order file tliFilePath through the control and reports the outcome. The TLS mode and
// the extra CA file come from the settings. A server that has once accepted TLS (its answer to
// AUTH) is remembered in the settings (TlsServerKey) and held to it: in mode Auto its upload then
// requires TLS, and a server that no longer offers it gets the box of TlsWithdrawnText, before the
// user name and password are sent. Within one upload the same holds from the connect on: once TLS
// is in use, every later connection of the upload requires it. saved: the order file's bytes as
// they were written, which are sent without opening the file again by its name (that name may
// hold something else by now); without them the control reads the file at the path.
void SendTLIFile(Environment &env, const QString &tliFilePath, order::FtpUploadScreen &screen,
                 order::FtpTransfer &control, const std::optional<QByteArray> &saved = std::nullopt);

// How a server is remembered: "host:port" in lower case, port 21 when the address has none.
QString TlsServerKey(const QString &host);

// The box of a remembered TLS server that did not offer TLS; orderFile: the order file, saved all
// the same.
QString TlsWithdrawnText(const QString &serverKey, const QString &orderFile);

// What the box after a failed upload tells.
struct UploadFailure {
    int32_t number = 0;
    QString description;
    bool connecting = false;  // the failure came before the send began (reading the account, connecting)
    bool passive = false;     // Passive FTP was selected
    QString orderFile;        // the order file, saved all the same
};

// The text of the box after a failed upload: the error by its number and description, the advice
// that fits its cause (Passive FTP only for a data connection that active mode could not make),
// and where the order file was saved all the same.
QString UploadFailureText(const UploadFailure &failure);

}  // namespace modReport
