// The numbers the telnet line reports its socket errors with: Qt's socket errors mapped, in one
// table, onto the numbers the terminal's error handler knows (10042 ... 12013).
#pragma once

#include <QAbstractSocket>

namespace platform::line {

namespace telneterror {
inline constexpr int kOptionNotSupported = 10042;
inline constexpr int kAddressInUse = 10048;
inline constexpr int kAddressNotAvailable = 10049;
inline constexpr int kNetworkDown = 10050;
inline constexpr int kNetworkUnreachable = 10051;
inline constexpr int kConnectionAborted = 10053;
inline constexpr int kConnectionReset = 10054;
inline constexpr int kNoBufferSpace = 10055;
inline constexpr int kNotConnected = 10057;
inline constexpr int kTimedOut = 10060;
inline constexpr int kConnectionRefused = 10061;
inline constexpr int kHostNotFound = 11001;
inline constexpr int kTryAgain = 11002;
inline constexpr int kGeneral = 11100;
inline constexpr int kProtocol = 11101;
inline constexpr int kAborted = 11103;
inline constexpr int kBlocking = 12011;
inline constexpr int kAuthentication = 12012;
}  // namespace telneterror

// The number of a socket error (kGeneral for errors without a number of their own).
int TelnetErrorCode(QAbstractSocket::SocketError error);

}  // namespace platform::line
