// pbxsim: the far end of the terminal's line in tests. It speaks as a PBX on a tty device (one end
// of a pty pair that socat makes) or as a telnet server on 127.0.0.1.
//
// What it does with what it receives:
//   - every byte is echoed, paced like the rest of the output;
//   - a CR ends a command line; the answer follows and then the prompt ">":
//       LOGI [user]   "PASS?" (the next line is the password, never echoed)
//       LOGOUT, LOGO  "LOGGED OUT"
//       GARBAGE       escape sequences of every form, C1 controls, 8-bit characters and NUL
//       PRINTOUT n    n numbered lines of a long printout
//       XOFF          an XOFF character (the terminal's output stops, with XON/XOFF on)
//       anything else  the prompt only
//       SAY text      the text as one printout line
//       LONGLINE n    one line of n bytes (a long run of characters without a line end)
//   - faults: --ovl309 CMD answers "OVL309" to the command, --conflict CMD "OVERLAY CONFLICT";
//     --silent-after CMD answers nothing after the command, ever again;
//   - --modem: a modem front end before the PBX (serial path). It starts in command mode, where
//     only "AT..." lines are answered (others are ignored, as a modem does): ATDT with
//     --ring-backs times "RING BACK" and then the --dial-answer text (default "CONNECT 9600"; also
//     BUSY, NO CARRIER, NO DIALTONE, NO ANSWER...), ATH and every other AT command "OK". A CONNECT
//     answer puts the modem online: the PBX gets the line. Online, "+++" is an escape only with
//     --guard-ms (default 1000) of silence from the terminal before it and after it; each "+++"
//     is written to the transcript as "guard before 1.02 s after 1.01 s" (with " escape" or
//     " no escape"); an escape answers "OK" and returns to command mode with the call kept (ATO
//     answers "CONNECT 9600" and goes back online); ATH answers "OK" and hangs up: the PBX session
//     ends (logged out, its dialogue from the start). --no-carrier-after CMD: online, the carrier
//     is lost after the printout that answers the command: "NO CARRIER" in place of the prompt,
//     and the modem hangs up;
//   - --system small|large|class33: the overlay commands are answered from the generator's
//     dialogue of that system (loggen's Dialogue): the first exchange, from the one whose prompt
//     shows, that expects the command gets its printout, then the next exchange's prompt is
//     printed; commands no exchange expects get the answers below. With --pre-extraction the
//     second pre-extraction's dialogue is answered, with --first-pre-extraction the first's, with
//     --data-extraction the three in turn, with --ld22 RELEASE the LD22 Extraction script's
//     dialogue of the system at that older release (its capture is the short LD 22 capture);
//     --release RR.II and --suffix NN change that system's release, issue and generic suffix;
//     with --earlier-ld22 a manual LD 22 ISS session is answered before the Data Extraction;
//     --pad-bytes N adds sets to its set list, about N bytes (a large system only);
//   - --server-login (telnet): a terminal server asks "Username:" and "Password:" (not echoed)
//     before the PBX's prompt;
//   - --line-ends crlf|cr|lf|crnul: how every line of the output ends (CR LF by default; CR NUL is
//     telnet's form of a bare CR); --cr-only is --line-ends cr;
//   - faults inside printouts (--system answers): --garbage-in CMD puts a line of garbage
//     (without its status query) into the printout of the command, --words-in CMD a
//     "LBSY 1 BUSY" and an "ERROR 0102" line;
//     --split-prompts sends every answer in two chunks, the second (which begins inside the
//     prompt) after a pause of --split-pause-ms (default 300);
//   - everything received is written to the transcript, one timestamped line per chunk, bytes
//     outside printable ASCII as <xx>; the telnet negotiation as "recv WILL TTYPE" lines.
// Output is paced at the chosen speed (10 bits a byte). After --drop-after n bytes sent, the
// line is dropped: the telnet connection is closed, on a tty the program ends.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include "loggen/Capture.h"

struct PbxSimOptions {
    QString ttyPath;           // speak on this tty device
    bool telnet = false;       // or serve telnet on 127.0.0.1, port printed as "PORT n"
    bool negotiate = false;    // telnet: ask for TTYPE and NAWS, offer ECHO and SGA
    int baud = 0;              // 0: not paced
    qint64 dropAfter = -1;     // drop the line after this many bytes sent
    QString transcriptPath;
    QByteArray lineEnd = "\r\n"; // how the lines of the output end
    QByteArray ovl309;         // the command answered "OVL309"
    QByteArray conflict;       // the command answered "OVERLAY CONFLICT"
    QByteArray silentAfter;    // after this command nothing is answered
    bool modem = false;        // a modem front end answers "AT" commands
    QByteArray dialAnswer = "CONNECT 9600";
    int ringBacks = 0;
    int guardMs = 1000;        // the modem's escape guard time
    QByteArray noCarrierAfter; // online: the carrier is lost after the answer to this command
    QByteArray garbageIn;      // the printout of this command holds garbage lines
    QByteArray wordsIn;        // the printout of this command holds "BUSY" and "ERROR" lines
    bool splitPrompts = false; // answers go out in two chunks, split inside the prompt
    int splitPauseMs = 300;
    QString system;            // "small", "large" or "class33": answer from the generator's capture
    bool preExtraction = false; // with system: answer from its second pre-extraction capture
    bool firstPreExtraction = false; // with system: answer from its first pre-extraction capture
    QString ld22Release;       // with system: answer the LD22 Extraction script from the short
                               // LD 22 capture of the system at this older release ("19.32")
    bool dataExtraction = false; // with system: answer a whole Data Extraction (LD 22 ISS, the second
                                 // pre-extraction, then the main capture)
    bool serverLogin = false;  // telnet: a terminal server's login first
    QString release;           // with system: "RR.II" in place of the description's release and issue
    QString suffix;            // with system: the generic suffix in place of the description's
    bool earlierLd22 = false;  // with data extraction: a manual LD 22 ISS session is answered first
    qint64 padBytes = 0;       // with system: sets added to its set list, about this many bytes
};

class PbxSim : public QObject {
    Q_OBJECT
public:
    explicit PbxSim(const PbxSimOptions &options);
    // False (with a message on stderr) when the tty cannot be opened or the port not bound.
    bool start();

private:
    void onTtyReadable();
    void onNewConnection();
    void onSocketReadable();
    void received(const QByteArray &bytes);
    QByteArray takeTelnetCommands(const QByteArray &bytes);
    void handleLine(const QByteArray &line);
    void pbxBytes(const QByteArray &bytes);
    void modemBytes(const QByteArray &bytes);
    void modemLine(const QByteArray &command);
    void escapeGuardEnded();
    void hangUp();
    void answer(const QByteArray &bytes);
    bool replay(const QByteArray &command);
    void queue(const QByteArray &bytes);
    void pump();
    void writeOut(const QByteArray &bytes);
    void rawWrite(const QByteArray &bytes);
    void dropLine();
    void record(const QString &what);

    PbxSimOptions options_;
    int ttyFd_ = -1;
    QSocketNotifier *ttyNotifier_ = nullptr;
    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    QFile transcript_;
    QByteArray line_;
    QByteArray pending_;       // output not yet sent
    QByteArray telnetPartial_; // an IAC command cut by a chunk's end
    QTimer pacer_;
    QElapsedTimer clock_;
    double credit_ = 0;        // bytes the pacing allows now
    qint64 lastPump_ = 0;
    qint64 sent_ = 0;
    bool awaitingPassword_ = false;
    bool lastWasCr_ = false;
    bool silent_ = false;
    int serverLogin_ = 0;      // 2: the user name is awaited, 1: the password
    QVector<loggen::Exchange> exchanges_; // --system: the dialogue answered
    QList<qsizetype> segments_;   // --data-extraction: where the second and the third run begin
    qsizetype at_ = 0;         // the exchange whose prompt the PBX shows now
    enum class Modem { None, Command, Online };
    Modem modem_ = Modem::None;
    bool callUp_ = false;      // a call is connected (online, or escaped to command mode)
    QByteArray modemLine_;
    qint64 lastRxNs_ = 0;      // when the terminal's last byte (other than an escape '+') came
    qint64 plusStartNs_ = 0;   // when the first '+' of a possible escape came
    qint64 plusEndNs_ = 0;     // when its third '+' came
    int pluses_ = 0;
    QTimer escapeTimer_;
    QByteArray command_;       // the command line being answered, in upper case
    QByteArray delayed_;       // --split-prompts: output held back until the second chunk goes
    bool splitting_ = false;   // a second chunk is waiting
    bool dropCarrier_ = false; // the answer being made ends with the carrier's loss
};
