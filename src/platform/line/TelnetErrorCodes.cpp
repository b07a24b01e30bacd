// Qt's socket errors and the telnet line's numbers.
#include "platform/line/TelnetErrorCodes.h"

namespace platform::line {

int TelnetErrorCode(QAbstractSocket::SocketError error) {
    using E = QAbstractSocket::SocketError;
    struct Row {
        E error;
        int code;
    };
    static constexpr Row kTable[] = {
        {E::ConnectionRefusedError, telneterror::kConnectionRefused},
        {E::RemoteHostClosedError, telneterror::kConnectionReset},
        {E::HostNotFoundError, telneterror::kHostNotFound},
        {E::SocketAccessError, telneterror::kAddressNotAvailable},
        {E::SocketResourceError, telneterror::kNoBufferSpace},
        {E::SocketTimeoutError, telneterror::kTimedOut},
        {E::DatagramTooLargeError, telneterror::kGeneral},
        {E::NetworkError, telneterror::kNetworkUnreachable},
        {E::AddressInUseError, telneterror::kAddressInUse},
        {E::SocketAddressNotAvailableError, telneterror::kAddressNotAvailable},
        {E::UnsupportedSocketOperationError, telneterror::kOptionNotSupported},
        {E::UnfinishedSocketOperationError, telneterror::kBlocking},
        {E::ProxyAuthenticationRequiredError, telneterror::kAuthentication},
        {E::SslHandshakeFailedError, telneterror::kAuthentication},
        {E::ProxyConnectionRefusedError, telneterror::kConnectionRefused},
        {E::ProxyConnectionClosedError, telneterror::kConnectionAborted},
        {E::ProxyConnectionTimeoutError, telneterror::kTimedOut},
        {E::ProxyNotFoundError, telneterror::kHostNotFound},
        {E::ProxyProtocolError, telneterror::kProtocol},
        {E::OperationError, telneterror::kNotConnected},
        {E::SslInternalError, telneterror::kGeneral},
        {E::SslInvalidUserDataError, telneterror::kGeneral},
        {E::TemporaryError, telneterror::kTryAgain},
        {E::UnknownSocketError, telneterror::kGeneral},
    };
    for (const Row &row : kTable)
        if (row.error == error)
            return row.code;
    return telneterror::kGeneral;
}

}  // namespace platform::line
