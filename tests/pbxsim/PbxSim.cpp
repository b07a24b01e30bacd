// pbxsim: the PBX end of the terminal's line in tests.
#include "PbxSim.h"

#include <QCoreApplication>
#include <QDateTime>

#include "loggen/Capture.h"
#include "loggen/Ld22Captures.h"
#include "loggen/SystemDescription.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The four negotiation verbs run without a gap from WILL (251) to DONT (254); takeTelnetCommands
// relies on that when it tests for a three-byte command with a single range check.
constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
constexpr unsigned char kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31;

QString optionName(unsigned char option) {
    switch (option) {
    case kEcho: return QStringLiteral("ECHO");
    case kSga: return QStringLiteral("SGA");
    case kTtype: return QStringLiteral("TTYPE");
    case kNaws: return QStringLiteral("NAWS");
    default: return QString::number(option);
    }
}

// The last case stands for 254 as well as anything else, so callers pass only a byte already known
// to lie between kWill and kDont.
QString verbName(unsigned char verb) {
    switch (verb) {
    case kWill: return QStringLiteral("WILL");
    case kWont: return QStringLiteral("WONT");
    case kDo: return QStringLiteral("DO");
    default: return QStringLiteral("DONT");
    }
}

// Bytes as a transcript shows them: printable ASCII as is, others as <xx>.
QString shown(const QByteArray &bytes) {
    QString out;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // '<' is itself written as <3c>, so that an angle bracket in a transcript always opens a
        // hex byte. CR LF comes out as <0d><0a>.
        if (b >= 0x20 && b < 0x7f && b != '<')
            out += QLatin1Char(ch);
        else
            out += QStringLiteral("<%1>").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Escape sequences of every form, C1 controls, 8-bit characters and NUL.
QByteArray garbage() {
    QByteArray g;
    g += "\x1b[2J\x1b[H";                 // CSI erase, home
    g += "\x1b[1;31mRED\x1b[0m";          // SGR
    g += "\x1b]0;title\x07";              // OSC ended by BEL
    g += "\x1b]2;other\x1b\\";            // OSC ended by ST
    g += "\x1bP1$r0m\x1b\\";              // DCS
    g += "\x1b(0qqq\x1b(B";               // character sets
    // The literals are cut after \x1b because a hex escape takes in every hex digit that follows:
    // "\x1b7" would be one character, not ESC and 7.
    g += "\x1b" "7\x1b" "8";              // save and restore cursor
    g += "\x1b[?25l\x1b[?25h";            // cursor off and on
    g += "\x1b[5n";                       // status query
    g += '\x9b';                          // C1 CSI
    g += "1m";
    g += '\x85';                          // C1 NEL
    g += "\xe9\xfc\xa3";                  // 8-bit characters
    // NUL has to be added as a counted array, since appending the literal "\0" would stop at its
    // terminator and add nothing.
    g += QByteArray(1, '\0');             // NUL
    g += "\x1b[";                         // an unfinished CSI, ended by the text after it
    g += "0mGARBAGE END";
    return g;
}

}  // namespace

PbxSim::PbxSim(const PbxSimOptions &options) : options_(options) {
    // Without a system name exchanges_ stays empty, and handleLine then answers from its built-in
    // commands alone.
    if (!options_.system.isEmpty()) {
        loggen::SystemDescription system;
        if (!loggen::SystemByName(options_.system, &system))
            system = loggen::LargeSystem();
        // A release given as "7.65" becomes release 7 and issue 65. Without a dot the issue
        // becomes empty.
        if (!options_.release.isEmpty()) {
            system.release = options_.release.section(u'.', 0, 0);
            system.issue = options_.release.section(u'.', 1, 1);
        }
        if (!options_.suffix.isEmpty())
            system.genericSuffix = options_.suffix;
        loggen::PadSetList(system, options_.padBytes);
        const QVector<loggen::Exchange> main = loggen::BuildDialogue(system).exchanges;
        // When several dialogue options are set the first in this chain wins: the short LD 22
        // dialogue, then either single pre-extraction, then the whole extraction. With none of
        // them the main dialogue is used alone.
        if (!options_.ld22Release.isEmpty()) {
            exchanges_ = loggen::ShortLd22Dialogue(loggen::AtRelease(system, options_.ld22Release)).exchanges;
        } else if (options_.firstPreExtraction) {
            exchanges_ = loggen::PreExtraction1Dialogue(system).exchanges;
        } else if (options_.preExtraction) {
            exchanges_ = loggen::PreExtractionDialogue(system).exchanges;
        } else if (options_.dataExtraction) {
            // The two pre-extractions, then the main extraction.
            if (options_.earlierLd22) {
                // A user's own LD 22 ISS session before the extraction, answered as the main
                // extraction's is.
                qsizetype from = 0;
                // The session is found from its middle: forward to the first ISS answer, back from
                // there to the LD 22 that opened the overlay, then forward to the **** that leaves
                // it. Both ends are copied.
                while (from < main.size() && main.at(from).answer.trimmed() != QLatin1String("ISS"))
                    ++from;
                qsizetype to = from;
                while (from > 0 && main.at(from).answer.trimmed() != QLatin1String("LD 22"))
                    --from;
                while (to + 1 < main.size() && main.at(to).answer.trimmed() != QLatin1String("****"))
                    ++to;
                if (to < main.size())
                    exchanges_ = main.mid(from, to - from + 1);
                segments_ << exchanges_.size();
            }
            exchanges_ += loggen::PreExtraction1Dialogue(system).exchanges;
            // segments_ holds the index at which each following run starts, which replay uses as
            // the end of the current one. Runs of 3, 5 and 40 exchanges give 3 and 8, and the last
            // run ends at exchanges_.size().
            segments_ << exchanges_.size();
            exchanges_ += loggen::PreExtractionDialogue(system).exchanges;
            segments_ << exchanges_.size();
            exchanges_ += main;
        } else {
            exchanges_ = main;
        }
    }
    pacer_.setInterval(5);
    connect(&pacer_, &QTimer::timeout, this, &PbxSim::pump);
    escapeTimer_.setSingleShot(true);
    // The guard time is measured and compared in milliseconds, and Qt's default coarse timer may
    // be several percent off.
    escapeTimer_.setTimerType(Qt::PreciseTimer);
    connect(&escapeTimer_, &QTimer::timeout, this, &PbxSim::escapeGuardEnded);
    clock_.start();
    // With a modem the line starts in command mode, so nothing reaches the PBX side until a dial
    // command has been answered with CONNECT.
    if (options_.modem)
        modem_ = Modem::Command;
}

// Opens the transcript and then one line, a TCP port or a tty. Once the line is open, PORT or
// READY on stdout tells the caller so; false means that the reason went to stderr and no such line
// was printed.
bool PbxSim::start() {
    if (!options_.transcriptPath.isEmpty()) {
        transcript_.setFileName(options_.transcriptPath);
        if (!transcript_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "pbxsim: cannot write %s\n", qPrintable(options_.transcriptPath));
            return false;
        }
    }
    if (options_.telnet) {
        connect(&server_, &QTcpServer::newConnection, this, &PbxSim::onNewConnection);
        // Port 0 lets the system choose a free port, which is why the number has to be printed for
        // the caller.
        if (!server_.listen(QHostAddress::LocalHost, 0)) {
            std::fprintf(stderr, "pbxsim: cannot listen: %s\n", qPrintable(server_.errorString()));
            return false;
        }
        std::printf("PORT %d\n", server_.serverPort());
        // stdout is fully buffered when it is a pipe, so without the flush a waiting parent
        // process would not see the line.
        std::fflush(stdout);
        return true;
    }
    // O_NOCTTY keeps the device from becoming this process's controlling terminal. O_NONBLOCK lets
    // a read without data return EAGAIN instead of stalling the event loop.
    ttyFd_ = ::open(options_.ttyPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (ttyFd_ < 0) {
        std::fprintf(stderr, "pbxsim: cannot open %s\n", qPrintable(options_.ttyPath));
        return false;
    }
    termios tio{};
    // Raw mode turns off the tty's own echo, line buffering and CR/LF translation, which would
    // otherwise mix with the echo made in pbxBytes.
    if (::tcgetattr(ttyFd_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(ttyFd_, TCSANOW, &tio);
    }
    ttyNotifier_ = new QSocketNotifier(ttyFd_, QSocketNotifier::Read, this);
    connect(ttyNotifier_, &QSocketNotifier::activated, this, &PbxSim::onTtyReadable);
    std::printf("READY\n");
    std::fflush(stdout);
    // A directly wired PBX shows its prompt at once; a modem stays quiet until it gets a command.
    if (modem_ == Modem::None)
        queue(">");
    return true;
}

void PbxSim::record(const QString &what) {
    if (!transcript_.isOpen())
        return;
    const QString line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + what + QLatin1Char('\n');
    transcript_.write(line.toUtf8());
    // Flushing after each entry keeps the transcript readable while the simulator runs and
    // complete up to the last entry if it is killed.
    transcript_.flush();
}

void PbxSim::onTtyReadable() {
    char buffer[4096];
    const ssize_t n = ::read(ttyFd_, buffer, sizeof buffer);
    if (n > 0) {
        received(QByteArray(buffer, static_cast<qsizetype>(n)));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // The other end is gone.
        ttyNotifier_->setEnabled(false);
        // The terminal closing its end is the normal end of a run, hence exit code 0.
        QCoreApplication::exit(0);
    }
}

void PbxSim::onNewConnection() {
    QTcpSocket *next = server_.nextPendingConnection();
    // There is one line, so a second caller is turned away while the first is still connected.
    if (client_) {
        next->abort();
        next->deleteLater();
        return;
    }
    client_ = next;
    client_->setSocketOption(QAbstractSocket::LowDelayOption, 1);   // a paced line: each chunk goes at once
    connect(client_, &QTcpSocket::readyRead, this, &PbxSim::onSocketReadable);
    connect(client_, &QTcpSocket::disconnected, client_, &QObject::deleteLater);
    record(QStringLiteral("connected"));
    // Half a line or unsent output of the previous connection must not reach this one. Setting
    // sent_ to zero makes dropAfter count from the start of each connection.
    line_.clear();
    pending_.clear();
    sent_ = 0;
    if (options_.negotiate) {
        const char offers[] = {char(kIac), char(kDo), char(kTtype), char(kIac), char(kDo), char(kNaws),
                               char(kIac), char(kWill), char(kEcho), char(kIac), char(kWill), char(kSga)};
        // The offers are written straight to the socket, past queue and writeOut, so they are
        // neither paced nor counted in sent_, and their IAC bytes are not doubled.
        client_->write(offers, sizeof offers);
    }
    // serverLogin_ counts down: 2 waits for the user name, 1 for the password, 0 means that lines
    // go to the PBX.
    serverLogin_ = options_.serverLogin ? 2 : 0;
    if (modem_ == Modem::None)
        queue(options_.serverLogin ? QByteArray("Username: ") : QByteArray(">"));
}

void PbxSim::onSocketReadable() {
    if (!client_)
        return;
    QByteArray bytes = client_->readAll();
    if (options_.negotiate)
        bytes = takeTelnetCommands(bytes);
    if (!bytes.isEmpty())
        received(bytes);
}

// Takes the telnet commands out of a chunk, records them and answers a WILL TTYPE with the
// request for the type; returns the application bytes (CR NUL as CR, IAC IAC as 0xFF).
QByteArray PbxSim::takeTelnetCommands(const QByteArray &chunk) {
    // A command cut off at the end of a chunk is kept and put before the next one. If IAC WILL
    // arrives alone it stays in telnetPartial_, and a following 24 completes it to WILL TTYPE.
    const QByteArray in = telnetPartial_ + chunk;
    telnetPartial_.clear();
    QByteArray data;
    qsizetype i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in.at(i));
        // Drops the NUL of a CR NUL pair. lastWasCr_ is a member, so the pair is also recognised
        // when CR ends one chunk and NUL starts the next.
        if (b == 0 && lastWasCr_) {
            lastWasCr_ = false;
            ++i;
            continue;
        }
        lastWasCr_ = false;
        if (b != kIac) {
            data += in.at(i);
            lastWasCr_ = b == '\r';
            ++i;
            continue;
        }
        if (i + 1 >= in.size())
            break;
        const auto verb = static_cast<unsigned char>(in.at(i + 1));
        if (verb == kIac) {
            data += in.at(i);
            i += 2;
        } else if (verb >= kWill && verb <= kDont) {
            if (i + 2 >= in.size())
                break;
            const auto option = static_cast<unsigned char>(in.at(i + 2));
            record(QStringLiteral("recv ") + verbName(verb) + QLatin1Char(' ') + optionName(option));
            if (verb == kWill && option == kTtype && client_) {
                // The 1 after TTYPE is the SEND code: the terminal is to answer with its type in a
                // subnegotiation of its own.
                const char ask[] = {char(kIac), char(kSb), char(kTtype), 1, char(kIac), char(kSe)};
                client_->write(ask, sizeof ask);
            }
            i += 3;
        } else if (verb == kSb) {
            // Searches for IAC SE, the end of the subnegotiation. Until it has arrived, the whole
            // command stays in telnetPartial_.
            const qsizetype end = in.indexOf(QByteArray("\xff\xf0"), i + 2);
            if (end < 0)
                break;
            const QByteArray sb = in.mid(i + 2, end - i - 2);
            const auto option = sb.isEmpty() ? 0 : static_cast<unsigned char>(sb.at(0));
            QString what = QStringLiteral("recv SB ") + optionName(option);
            // A 0 after TTYPE is the IS code, with the name behind it. NAWS carries width and
            // height as two 16-bit numbers, high byte first: 0, 80, 0, 24 is recorded as "80 24".
            if (option == kTtype && sb.size() > 1 && sb.at(1) == 0)
                what += QStringLiteral(" IS ") + QString::fromLatin1(sb.mid(2));
            else if (option == kNaws && sb.size() == 5)
                what += QStringLiteral(" %1 %2").arg((static_cast<unsigned char>(sb.at(1)) << 8) | static_cast<unsigned char>(sb.at(2)))
                            .arg((static_cast<unsigned char>(sb.at(3)) << 8) | static_cast<unsigned char>(sb.at(4)));
            else
                what += QLatin1Char(' ') + shown(sb.mid(1));
            record(what);
            i = end + 2;
        } else {
            // Other commands are two bytes long and are dropped without a record.
            i += 2;
        }
    }
    // Each break above leaves i at the IAC of the unfinished command, so exactly that command is
    // kept.
    if (i < in.size())
        telnetPartial_ = in.mid(i);
    return data;
}

// Passes input on by modem state: in command mode to the modem, without a modem straight to the
// PBX, and online through the escape filter below.
void PbxSim::received(const QByteArray &bytes) {
    record(QStringLiteral("recv ") + shown(bytes));
    const qint64 now = clock_.nsecsElapsed();
    if (modem_ == Modem::Command) {
        lastRxNs_ = now;
        modemBytes(bytes);
        return;
    }
    if (modem_ != Modem::Online) {
        pbxBytes(bytes);
        return;
    }
    // Online: up to three '+' are held back until it is known whether they are an escape.
    QByteArray pass;
    for (char ch : bytes) {
        // A fourth '+' is not held. It releases the three before it and goes on as data, so "++++"
        // is no escape.
        if (ch == '+' && pluses_ < 3) {
            if (pluses_ == 0)
                plusStartNs_ = now;
            if (++pluses_ == 3) {
                plusEndNs_ = now;
                // Only the third '+' starts the timer; one or two are kept until another byte
                // releases them.
                escapeTimer_.start(options_.guardMs);
            }
            continue;
        }
        if (pluses_ > 0) {
            if (pluses_ == 3) {
                escapeTimer_.stop();
                record(QStringLiteral("guard before %1 s after %2 s no escape")
                           .arg(static_cast<double>(plusStartNs_ - lastRxNs_) * 1e-9, 0, 'f', 2)
                           .arg(static_cast<double>(now - plusEndNs_) * 1e-9, 0, 'f', 2));
            }
            pass += QByteArray(pluses_, '+');
            pluses_ = 0;
        }
        pass += ch;
    }
    // lastRxNs_ moves only when data passes, so a "+++" arriving alone is measured from the data
    // before it. With "a+++" in one chunk both times are equal, the silence before is 0, and no
    // escape follows.
    if (!pass.isEmpty()) {
        lastRxNs_ = now;
        pbxBytes(pass);
    }
}

// The silence after a "+++" has lasted the guard time: an escape when there was as much before it.
void PbxSim::escapeGuardEnded() {
    const qint64 now = clock_.nsecsElapsed();
    const qint64 left = static_cast<qint64>(options_.guardMs) * 1000000 - (now - plusEndNs_);
    if (left > 0) {
        // A timer that fired early: the silence after is not over yet.
        escapeTimer_.start(static_cast<int>(left / 1000000) + 1);
        return;
    }
    // With a guard time of 1000 ms, 1.20 s of silence before the pluses makes an escape, while
    // 0.40 s sends them to the PBX as typed text.
    const double before = static_cast<double>(plusStartNs_ - lastRxNs_) * 1e-9;
    const double after = static_cast<double>(now - plusEndNs_) * 1e-9;
    const bool escape = before * 1000.0 >= options_.guardMs;
    record(QStringLiteral("guard before %1 s after %2 s %3")
               .arg(before, 0, 'f', 2)
               .arg(after, 0, 'f', 2)
               .arg(escape ? QStringLiteral("escape") : QStringLiteral("no escape")));
    pluses_ = 0;
    if (escape) {
        // callUp_ and the PBX's line and dialogue position stay as they are, so that ATO can take
        // up the same session again.
        modem_ = Modem::Command;
        modemLine_.clear();
        lastRxNs_ = now;
        queue("OK\r\n");
        return;
    }
    // The pluses were data after all, so the silence before a next "+++" counts from them.
    lastRxNs_ = plusEndNs_;
    pbxBytes("+++");
}

// Command mode: the modem echoes and answers the AT lines.
void PbxSim::modemBytes(const QByteArray &bytes) {
    for (char ch : bytes) {
        if (ch == '\r') {
            const QByteArray command = modemLine_.trimmed().toUpper();
            modemLine_.clear();
            // The line break is queued before the command is carried out, so that the answer
            // starts on a new line.
            queue("\r\n");
            modemLine(command);
            continue;
        }
        if (ch == '\n' || ch == '\0')
            continue;
        modemLine_ += ch;
        queue(QByteArray(1, ch));
    }
}

void PbxSim::modemLine(const QByteArray &command) {
    if (!command.startsWith("AT"))
        return;   // a modem ignores what is not a command
    if (command.startsWith("ATD")) {
        QByteArray answer;
        for (int k = 0; k < options_.ringBacks; ++k)
            answer += "RING BACK\r\n";
        queue(answer + options_.dialAnswer + "\r\n");
        // Any other dial answer, such as BUSY, leaves the modem in command mode.
        if (options_.dialAnswer.startsWith("CONNECT")) {
            modem_ = Modem::Online;
            callUp_ = true;
            record(QStringLiteral("online"));
        }
    } else if (command.startsWith("ATH")) {
        hangUp();
        queue("OK\r\n");
    } else if (command.startsWith("ATO")) {
        // ATO goes back online only while a call is held, that is after an escape and before a
        // hang-up.
        if (callUp_) {
            modem_ = Modem::Online;
            queue("CONNECT 9600\r\n");
        } else {
            queue("NO CARRIER\r\n");
        }
    } else {
        queue("OK\r\n");
    }
}

// The call ends: the modem is back in command mode and the PBX's session is over.
void PbxSim::hangUp() {
    // ATH also comes here when there is no call; then the state is cleared without a record.
    if (callUp_)
        record(QStringLiteral("hung up"));
    callUp_ = false;
    modem_ = Modem::Command;
    escapeTimer_.stop();
    pluses_ = 0;
    line_.clear();
    awaitingPassword_ = false;
    // The next call starts the dialogue from its first exchange.
    at_ = 0;
}

// The PBX's side of the line: echo, and a line for every CR.
void PbxSim::pbxBytes(const QByteArray &bytes) {
    for (char ch : bytes) {
        if (ch == '\r') {
            const QByteArray line = line_;
            line_.clear();
            queue("\r\n");
            // This must be set before handleLine, because answer reads it to put NO CARRIER in
            // place of the prompt. The hang-up waits until that answer has been queued.
            dropCarrier_ = modem_ == Modem::Online && !options_.noCarrierAfter.isEmpty() &&
                           line.trimmed().toUpper() == options_.noCarrierAfter.toUpper();
            handleLine(line.trimmed());
            if (dropCarrier_) {
                dropCarrier_ = false;
                hangUp();
                return;   // what else came is lost with the carrier
            }
            continue;
        }
        if (ch == '\n' || ch == '\0')
            continue;
        line_ += ch;
        // Passwords are not echoed, neither the PBX's nor the server's; the server's user name is.
        if (!awaitingPassword_ && serverLogin_ != 1)
            queue(QByteArray(1, ch));
    }
}

// Login steps take the line first, whatever it contains. Then come the faults asked for, then the
// dialogue, and last the built-in commands, so that a fault can replace an answer which the
// dialogue also holds.
void PbxSim::handleLine(const QByteArray &line) {
    if (silent_)
        return;
    if (serverLogin_ == 2) {
        serverLogin_ = 1;
        answer("Password: ");
        return;
    }
    if (serverLogin_ == 1) {
        serverLogin_ = 0;
        answer("\r\n>");
        return;
    }
    if (awaitingPassword_) {
        awaitingPassword_ = false;
        answer("\r\nTTY #01  LOGGED IN\r\n>");
        return;
    }
    const QByteArray command = line.toUpper();
    // Kept for answer, which compares it with garbageIn and wordsIn.
    command_ = command;
    if (!options_.silentAfter.isEmpty() && command == options_.silentAfter.toUpper()) {
        // From here on lines get no answer, though pbxBytes still echoes what is typed.
        silent_ = true;
        return;
    }
    if (!options_.ovl309.isEmpty() && command == options_.ovl309.toUpper()) {
        answer("OVL309\r\n>");
        return;
    }
    if (!options_.conflict.isEmpty() && command == options_.conflict.toUpper()) {
        answer("OVERLAY CONFLICT\r\n>");
        return;
    }
    // The dialogue gets the line as typed, since its answers are compared with case; the commands
    // below use the upper-case copy.
    if (!exchanges_.isEmpty() && replay(line))
        return;
    if (command.startsWith("SAY ")) {
        answer(line.mid(4) + "\r\n>");
        return;
    }
    if (command.startsWith("LONGLINE ")) {
        const qint64 n = command.mid(9).trimmed().toLongLong();
        QByteArray text(n, 'x');
        // Every 4096 bytes a ten-digit offset overwrites the x's: a length of 10000 gets marks at
        // 0, 4096 and 8192. The loop condition keeps a mark from running past the end.
        for (qint64 k = 0; k + 10 <= n; k += 4096)   // numbered, so that a loss shows
            std::memcpy(text.data() + k, QByteArray::number(k).rightJustified(10, '0').constData(), 10);
        answer(text + "\r\n>");
        return;
    }
    if (command == "LOGI" || command.startsWith("LOGI ")) {
        awaitingPassword_ = true;
        answer("PASS? ");
    } else if (command == "LOGOUT" || command == "LOGO") {
        answer("\r\nTTY #01  LOGGED OUT\r\n>");
    } else if (command == "XOFF") {
        // Stops the terminal's output (its XON/XOFF flow control) until it is closed.
        answer("\x13");
    } else if (command == "GARBAGE") {
        answer(garbage() + "\r\n>");
    } else if (command.startsWith("PRINTOUT")) {
        // A missing or unreadable count gives 0, and then only the end line is printed.
        const int count = command.mid(8).trimmed().toInt();
        QByteArray printout;
        for (int k = 1; k <= count; ++k)
            printout += "LINE " + QByteArray::number(k).rightJustified(6, '0') + " TN 004 0 00 00 DN 2201 KEY 00 SCR\r\n";
        answer(printout + "END OF PRINTOUT\r\n>");
    } else {
        // Anything unknown, a blank line included, just gets the prompt again.
        answer(">");
    }
}

// Answers a command from the dialogue: the first exchange from the one shown now whose answer it
// is gets its printout, followed by the next exchange's prompt (">" after the last).
bool PbxSim::replay(const QByteArray &command) {
    const QString sent = QString::fromLatin1(command).trimmed();
    // Gives the first run start beyond at_, or the end of the dialogue. It reads at_ at each call,
    // so it can be asked again after at_ has moved.
    auto segmentEnd = [this] {
        for (qsizetype start : segments_)
            if (start > at_)
                return start;
        return exchanges_.size();
    };
    auto answers = [&](qsizetype j) { return exchanges_.at(j).answer.trimmed() == sent; };
    // A whole Data Extraction answers from one run at a time; an overlay that the current run
    // does not hold any more starts the next.
    qsizetype end = segmentEnd();
    if (end < exchanges_.size() && sent.toUpper().startsWith(QStringLiteral("LD "))) {
        bool here = false;
        for (qsizetype j = at_; j < end && !here; ++j)
            here = answers(j);
        if (!here) {
            // With runs starting at 0, 3 and 8 and at_ at 2, an LD command not found at index 2
            // moves at_ to 3 and the end to 8. One command moves on by one run at most.
            at_ = end;
            end = segmentEnd();
        }
    }
    // A blank answer where the dialogue expects a feature (the package was not known yet) gets
    // the feature prompt again.
    if (sent.isEmpty() && !segments_.isEmpty() && at_ < end && exchanges_.at(at_).prompt == QLatin1String("FEAT ") &&
        !exchanges_.at(at_).answer.isEmpty()) {
        // The exchange that expected the feature is used up without its printout, and the next
        // answer is looked for after it.
        ++at_;
        answer("\r\nFEAT ");
        return true;
    }
    // The search only goes forward, and exchanges passed over cannot be answered later. If at_ is
    // 1 and index 2 matches, its printout goes out with the prompt of index 3, and at_ becomes 3.
    for (qsizetype j = at_; j < end; ++j) {
        if (!answers(j))
            continue;
        QByteArray out;
        for (const loggen::CaptureLine &line : exchanges_.at(j).printout)
            out += line.text.toLatin1() + "\r\n";
        out += j + 1 < end ? exchanges_.at(j + 1).prompt.toLatin1() : QByteArray(">");
        at_ = j + 1;
        answer(out);
        return true;
    }
    // The caller then tries the line as a built-in command.
    return false;
}

// A PBX answer: the printout faults asked for are put into it, and with --split-prompts it goes
// out in two chunks, the second beginning inside its last line (the prompt).
void PbxSim::answer(const QByteArray &bytes) {
    QByteArray out = bytes;
    auto insert = [&](const QByteArray &lines) {
        // Added lines go after the first line of the answer, past a leading line break. An answer
        // without any line break, such as a bare prompt, gets them in front.
        const qsizetype firstEnd = out.indexOf("\r\n", out.startsWith("\r\n") ? 2 : 0);
        out.insert(firstEnd < 0 ? 0 : firstEnd + 2, lines);
    };
    // Line noise, not a query: the status request would make the terminal answer on the line.
    if (!options_.garbageIn.isEmpty() && command_ == options_.garbageIn.toUpper())
        insert(garbage().replace("\x1b[5n", "") + "\r\n");
    if (!options_.wordsIn.isEmpty() && command_ == options_.wordsIn.toUpper())
        insert("LBSY 1 BUSY\r\nERROR 0102\r\n");
    if (dropCarrier_) {
        // The carrier goes after the printout, before the prompt.
        out = out.left(out.lastIndexOf('\n') + 1) + "NO CARRIER\r\n";
    }
    // While a second chunk is held back, further answers join it, so that the order on the line is
    // kept.
    if (!options_.splitPrompts || splitting_) {
        if (splitting_)
            delayed_ += out;
        else
            queue(out);
        return;
    }
    // The cut falls in the middle of the prompt: "PASS? " goes out as "PAS" and "S? ". After a
    // line break, ">" alone forms the second chunk; a bare ">" gives a cut of 0 and is sent whole.
    const qsizetype lf = out.lastIndexOf('\n');
    const qsizetype promptLength = out.size() - lf - 1;
    const qsizetype cut = lf + 1 + promptLength / 2;
    if (cut <= 0 || cut >= out.size()) {
        queue(out);
        return;
    }
    queue(out.left(cut));
    delayed_ = out.mid(cut);
    // Set only after the first chunk is queued, because queue would otherwise add that chunk to
    // delayed_. The timer clears it before queueing the rest for the same reason.
    splitting_ = true;
    QTimer::singleShot(options_.splitPauseMs, this, [this] {
        splitting_ = false;
        const QByteArray rest = delayed_;
        delayed_.clear();
        record(QStringLiteral("second chunk ") + shown(rest.left(16)));
        queue(rest);
    });
}

void PbxSim::queue(const QByteArray &bytes) {
    if (splitting_) {
        delayed_ += bytes;   // nothing overtakes the held-back chunk
        return;
    }
    // The replacement works on a copy and covers echoes, modem answers and PBX answers alike, as
    // all of them pass through here.
    if (options_.lineEnd != "\r\n")
        pending_ += QByteArray(bytes).replace("\r\n", options_.lineEnd);
    else
        pending_ += bytes;
    // A speed of 0 or less means no pacing: the bytes are written at once.
    if (options_.baud <= 0) {
        writeOut(pending_);
        pending_.clear();
        return;
    }
    if (!pacer_.isActive()) {
        lastPump_ = clock_.nsecsElapsed();
        // One byte of credit lets a single echoed character leave without waiting for a tick. The
        // timer is started before pump, so that pump can stop it again when that byte was all
        // there was.
        credit_ = 1;
        pacer_.start();
        pump();
    }
}

// Sends as many bytes as the speed allows since the last pass (10 bits a byte).
void PbxSim::pump() {
    const qint64 now = clock_.nsecsElapsed();
    // At 9600 baud a 5 ms tick earns 4.8 bytes: 4 are sent and 0.8 is carried over, so the next
    // tick has 5.6 and sends 5. Using measured time makes up for late ticks.
    credit_ += static_cast<double>(now - lastPump_) * 1e-9 * options_.baud / 10.0;
    lastPump_ = now;
    const qsizetype n = std::min<qsizetype>(pending_.size(), static_cast<qsizetype>(credit_));
    if (n > 0) {
        writeOut(pending_.left(n));
        // If writeOut dropped the line, pending_ is already empty and this removes nothing.
        pending_.remove(0, n);
        credit_ -= static_cast<double>(n);
    }
    if (pending_.isEmpty()) {
        pacer_.stop();
        // Credit is not kept over an idle line, or the next output would start with a burst.
        credit_ = 0;
    }
}

void PbxSim::writeOut(const QByteArray &bytes) {
    // A negative dropAfter turns this off. With 1000, 990 bytes sent and 25 to go, 10 more are
    // written and then the line drops.
    if (options_.dropAfter >= 0 && sent_ + bytes.size() >= options_.dropAfter) {
        rawWrite(bytes.left(static_cast<qsizetype>(options_.dropAfter - sent_)));
        dropLine();
        return;
    }
    rawWrite(bytes);
}

void PbxSim::rawWrite(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return;
    // Counted before 0xFF is doubled, so dropAfter refers to the PBX's own bytes.
    sent_ += bytes.size();
    QByteArray out = bytes;
    if (client_) {
        if (options_.negotiate)
            out.replace(QByteArray(1, '\xff'), QByteArray(2, '\xff'));
        client_->write(out);
    } else if (ttyFd_ >= 0) {
        qsizetype done = 0;
        while (done < out.size()) {
            // A non-blocking write may take only part of the data, so the loop goes on from done.
            // A full buffer or a signal is tried again; any other error gives up the rest.
            const ssize_t n = ::write(ttyFd_, out.constData() + done, static_cast<size_t>(out.size() - done));
            if (n > 0)
                done += n;
            else if (errno != EAGAIN && errno != EINTR)
                break;
        }
    }
}

void PbxSim::dropLine() {
    record(QStringLiteral("dropped"));
    pending_.clear();
    pacer_.stop();
    if (client_) {
        // Bytes sent just before the drop may still be in the socket's buffer, so they are pushed
        // out before the disconnect.
        client_->flush();
        client_->disconnectFromHost();
        // Clearing client_ lets onNewConnection accept the next caller; a tty has no such second
        // chance, so there the process ends.
        client_ = nullptr;
        return;
    }
    QCoreApplication::exit(0);
}
