// The line-error texts of the terminal.
#include "terminal/LineTexts.h"

namespace terminaltexts {

// Words the errors of the terminal's lines. Event codes of the receive and transmit queues get
// their text from a switch, with the line's counters filled in for codes it does not name. Telnet
// codes are looked up in one table, which supplies both the text and the TelnetStore value handed
// back with it; a code outside the table still gets an entry. No function here keeps state or
// reports failure, so each can be called in any order.
QString CommEventText(int code, const platform::line::LineCounters &counters) {
    // Codes are compared as whole decimal values, not as bits: 3 is not read as 1 and 2 together
    // but falls to the default, as does 16.
    switch (code) {
    case 0: return {};
    case 1: return QStringLiteral("Receive Queue overflow");
    case 2: return QStringLiteral("Receive OverRun Error");
    case 4: return QStringLiteral("Receive Parity error");
    case 8: return QStringLiteral("Receive Framing error");
    case 10: return QStringLiteral("Break detected");
    case 100: return QStringLiteral("TX queue is full");
    default:
        // The counters go in as P, F and then O (without a blank before "O=").
        return QStringLiteral("Error %1: P=%2 F=%3O=%4").arg(code).arg(counters.parity).arg(counters.framing).arg(counters.overrun);
    }
}

// These are the codes with a fixed sentence in CommEventText, and the two lists must change
// together. Code 0 is not among them, although its text is empty and shows no counters.
bool IsNamedCommEvent(int code) {
    return code == 1 || code == 2 || code == 4 || code == 8 || code == 10 || code == 100;
}

namespace {

// The leading blank parts the mark from the sentence before it.
const QString kFatal = QStringLiteral(" FATAL.");
const QString kInfo = QStringLiteral(" INFO.");

// One known telnet error. The texts are zero-terminated literals, as the conversion in TelnetError
// needs, since it is given no length. The fields fatal and store are independent: fatal only picks
// the closing mark of the text, while store is passed on as it stands. 10060, for example, is
// fatal and yet carries NothingPlainBox.
struct Row {
    int code;
    const char16_t *sentence;
    const char16_t *explanation;   // nullptr: none
    bool fatal;
    TelnetStore store;
};

// ORDER TELNETERRORS
const Row kRows[] = {
    {10042, u"The specified socket option is not supported by the system.", nullptr, false, TelnetStore::TextOnly},
    {10048, u"Address already in use.", u"Only one use of each local address and port is allowed; another program holds the address.", true, TelnetStore::TextAndCode},
    {10049, u"Cannot assign requested address.", u"The address asked for is not valid on this computer, or the remote address or port is 0.", true, TelnetStore::TextAndCode},
    {10050, u"Network is down.", u"The network system, the network interface or the local network failed.", true, TelnetStore::TextAndCode},
    {10051, u"Network is unreachable.", u"This computer knows no route to the remote host's network.", true, TelnetStore::TextAndCode},
    {10052, u"Network dropped connection on reset.", u"The connection was broken because a keep-alive check found a failure while it was in progress.", true, TelnetStore::TextAndCode},
    {10053, u"Software caused connection abort.", u"This computer ended an established connection, for example after a time-out or a protocol error.", true, TelnetStore::TextAndCode},
    {10054, u"Connection reset by peer.", u"The remote host forcibly closed an existing connection, for example because it was restarted or shut down.", true, TelnetStore::TextAndCode},
    {10055, u"No buffer space available.", u"The system lacked buffer space or a queue was full, so the socket operation could not be done.", true, TelnetStore::TextAndCode},
    {10057, u"Socket is not connected.", u"Data was to be sent or received on a connection that is not established.", true, TelnetStore::TextAndCode},
    {10060, u"Timed out.", u"The remote host did not answer in time, or the established connection failed because the host stopped answering.", true, TelnetStore::NothingPlainBox},
    {10061, u"Connection refused.", u"The remote host actively refused the connection: no program is listening on that port of the host.", true, TelnetStore::TextAndCode},
    {10093, u"Network interface could not be initialized.", nullptr, true, TelnetStore::TextAndCode},
    {11001, u"Host not found.", u"No host of that name is known; check the spelling of the name and the name service.", true, TelnetStore::TextAndCode},
    {11002, u"Non-authoritative host not found.", u"The name service could not answer for now; trying again later may succeed.", true, TelnetStore::TextAndCode},
    {11003, u"This is a non-recoverable error.", u"The name service failed in a way that trying again will not mend.", true, TelnetStore::TextAndCode},
    {11004, u"Valid name, no data record of requested type.", u"The name is known to the name service, but it holds no address for it.", true, TelnetStore::TextAndCode},
    {11100, u"Unexpected general error.", nullptr, true, TelnetStore::TextAndCode},
    {11101, u"Unexpected protocol error.", nullptr, true, TelnetStore::TextAndCode},
    {11102, u"Error accessing local file storage.", nullptr, true, TelnetStore::TextAndCode},
    {11103, u"The Abort Method was called.", nullptr, true, TelnetStore::TextAndCode},
    {12011, u"User thread is blocking in another method.", nullptr, false, TelnetStore::NothingBox},
    {12012, u"Authentication with the server failed.", nullptr, true, TelnetStore::CodeOnlyBox},
    {12013, u"MIB file could not be compiled.", nullptr, false, TelnetStore::NothingBox},
};

}  // namespace

// For a code in the table the description is ignored and the text is made of sentence, explanation
// if there is one, and mark: 10093 gives "Network interface could not be initialized. FATAL.".
TelnetErrorEntry TelnetError(int code, const QString &description) {
    for (const Row &row : kRows) {
        if (row.code != code)
            continue;
        QString text = QString::fromUtf16(row.sentence);
        if (row.explanation)
            text += QLatin1Char(' ') + QString::fromUtf16(row.explanation);
        text += row.fatal ? kFatal : kInfo;
        return {code, text, row.store};
    }
    // An unknown code gets neither mark, and the description follows the number directly: code
    // 10099 with " (x)" gives "Undefined Error : 10099 (x)". A separating blank has to come with
    // the description.
    return {code, QStringLiteral("Undefined Error : ") + QString::number(code) + description, TelnetStore::TextAndCode};
}

// Built anew from the table in its order, so a row added there appears here as well. Codes that
// TelnetError answers with the undefined text are not listed.
QList<int> TelnetErrorCodes() {
    QList<int> codes;
    for (const Row &row : kRows)
        codes << row.code;
    return codes;
}

}  // namespace terminaltexts
