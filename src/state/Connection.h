// The record of a PBX connection: the current one (the load state's gConnection) and the
// address book's working copy. Passwords are held in clear text in memory only; the address book
// masks them before they reach its file.
#pragma once

#include <QString>

#include <cstdint>

// Connection types, as the option arrays of the connection dialog and the address book number them.
namespace conntype {
constexpr int32_t kModem = 0;
constexpr int32_t kDirect = 1;
constexpr int32_t kTelnet = 2;
}  // namespace conntype

struct tConnection {
    QString ServerUser;     // user of the terminal server a telnet connection goes through
    QString ServerPwd;      // that user's password
    QString PbxUser;        // PBX user ID
    QString PbxPwd;         // PBX password
    QString PhoneOrHost;    // Modem: the PBX's phone number; Telnet: host name or address; Direct: unused
    int32_t Emulation = 0;  // index in the terminal's emulation list, 0 = "Auto"
    int32_t TelnetPort = 0; // TCP port of a telnet connection; 0 means 23 at activation
    int32_t ConnType = 0;   // conntype::kModem, kDirect or kTelnet
    QString CustomField1;   // free text kept with a bookmark, handed to user scripts
    QString CustomField2;   // free text kept masked in the bookmark file, handed to user scripts
};

namespace modTools {

// Empties the seven text fields; Emulation, TelnetPort and ConnType stay.
void ClearConnectionRecord(tConnection &record);

}  // namespace modTools
