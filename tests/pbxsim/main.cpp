// pbxsim: a PBX for the terminal's tests (see PbxSim.h).
//   pbxsim --tty /dev/pts/N [--baud B] [--drop-after N] [--transcript FILE]
//   pbxsim --telnet [--negotiate] [--baud B] [--drop-after N] [--transcript FILE]
//   faults and front ends: [--line-ends crlf|cr|lf|crnul] [--cr-only] [--ovl309 CMD] [--conflict CMD] [--silent-after CMD]
//                          [--modem [--dial-answer TEXT] [--ring-backs N] [--guard-ms MS] [--no-carrier-after CMD]]
//                          [--system small|large|class33 [--pre-extraction|--first-pre-extraction|--data-extraction|--ld22 RELEASE]
//                           [--release RR.II] [--suffix NN] [--earlier-ld22] [--pad-bytes N]] [--server-login]
//                          [--garbage-in CMD] [--words-in CMD] [--split-prompts [--split-pause-ms MS]]
#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include "PbxSim.h"
#include "loggen/Ld22Captures.h"
#include "loggen/SystemDescription.h"

#include <cstdio>

namespace {

const char kUsage[] =
    "Usage: pbxsim --tty DEVICE | --telnet [options]\n"
    "Plays a PBX on one end of a pty (made by socat) or as a telnet server on 127.0.0.1.\n"
    "\n"
    "Line:\n"
    "  --tty DEVICE            speak on this tty device (the other end of a socat pty pair)\n"
    "  --telnet                serve telnet on 127.0.0.1; the port is printed as \"PORT n\"\n"
    "  --negotiate             telnet: ask for TTYPE and NAWS, offer ECHO and SGA\n"
    "  --server-login          telnet: a terminal server asks \"Username:\" and \"Password:\" first\n"
    "  --baud B                pace the output at B bits per second (10 bits a byte)\n"
    "  --drop-after N          drop the line after N bytes sent\n"
    "  --transcript FILE       write everything received to FILE, one timestamped line per chunk\n"
    "  --line-ends E           end every output line with E: crlf (the default), cr, lf or crnul\n"
    "  --cr-only               the same as --line-ends cr\n"
    "\n"
    "Answers from a generated system (without --system only LOGI, LOGO, LOGOUT, SAY, PRINTOUT, LONGLINE,\n"
    "GARBAGE and XOFF are answered; every other line gets the prompt \">\"):\n"
    "  --system small|large|class33   answer the overlay commands from that system's dialogue\n"
    "  --first-pre-extraction  the first pre-extraction's dialogue\n"
    "  --pre-extraction        the second pre-extraction's dialogue\n"
    "  --data-extraction       a whole Data Extraction (both pre-extractions, then the capture)\n"
    "  --ld22 RELEASE          the LD22 Extraction of the system at an older release (19.32)\n"
    "  --release RR.II         the system's release and issue\n"
    "  --suffix NN             the system's generic suffix\n"
    "  --earlier-ld22          answer a manual LD 22 ISS session before the Data Extraction\n"
    "  --pad-bytes N           add about N bytes of sets to the set list (large system)\n"
    "\n"
    "Modem front end (with --tty):\n"
    "  --modem                 answer AT commands first; CONNECT hands the line to the PBX\n"
    "  --dial-answer TEXT      the answer to ATDT (default \"CONNECT 9600\")\n"
    "  --ring-backs N          \"RING BACK\" N times before the dial answer\n"
    "  --guard-ms MS           the escape guard time around \"+++\" (default 1000)\n"
    "  --no-carrier-after CMD  lose the carrier after the answer to CMD\n"
    "\n"
    "Faults:\n"
    "  --ovl309 CMD            answer \"OVL309\" to CMD\n"
    "  --conflict CMD          answer \"OVERLAY CONFLICT\" to CMD\n"
    "  --silent-after CMD      answer nothing after CMD, ever again\n"
    "  --garbage-in CMD        a line of garbage inside the printout of CMD\n"
    "  --words-in CMD          \"BUSY\" and \"ERROR\" lines inside the printout of CMD\n"
    "  --split-prompts         send every answer in two chunks, split inside the prompt\n"
    "  --split-pause-ms MS     the pause between the two chunks (default 300)\n"
    "\n"
    "  -h, --help              print this help and end\n"
    "\n"
    "Prints \"READY\" on standard output once the tty is open, or \"PORT n\" once the telnet server\n"
    "listens.\n";

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    PbxSimOptions options;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == QLatin1String("--tty")) {
            options.ttyPath = next;
            ++i;
        } else if (arg == QLatin1String("--telnet")) {
            options.telnet = true;
        } else if (arg == QLatin1String("--negotiate")) {
            options.negotiate = true;
        } else if (arg == QLatin1String("--baud")) {
            options.baud = next.toInt();
            ++i;
        } else if (arg == QLatin1String("--drop-after")) {
            options.dropAfter = next.toLongLong();
            ++i;
        } else if (arg == QLatin1String("--transcript")) {
            options.transcriptPath = next;
            ++i;
        } else if (arg == QLatin1String("--system")) {
            options.system = next;
            ++i;
        } else if (arg == QLatin1String("--release")) {
            options.release = next;
            ++i;
        } else if (arg == QLatin1String("--suffix")) {
            options.suffix = next;
            ++i;
        } else if (arg == QLatin1String("--earlier-ld22")) {
            options.earlierLd22 = true;
        } else if (arg == QLatin1String("--pad-bytes")) {
            options.padBytes = next.toLongLong();
            ++i;
        } else if (arg == QLatin1String("--server-login")) {
            options.serverLogin = true;
        } else if (arg == QLatin1String("--pre-extraction")) {
            options.preExtraction = true;
        } else if (arg == QLatin1String("--first-pre-extraction")) {
            options.firstPreExtraction = true;
        } else if (arg == QLatin1String("--ld22")) {
            options.ld22Release = next;
            ++i;
        } else if (arg == QLatin1String("--data-extraction")) {
            options.dataExtraction = true;
        } else if (arg == QLatin1String("--cr-only")) {
            options.lineEnd = "\r";
        } else if (arg == QLatin1String("--line-ends")) {
            const QHash<QString, QByteArray> ends = {{QStringLiteral("crlf"), "\r\n"},
                                                     {QStringLiteral("cr"), "\r"},
                                                     {QStringLiteral("lf"), "\n"},
                                                     {QStringLiteral("crnul"), QByteArray("\r\0", 2)}};
            if (!ends.contains(next)) {
                std::fprintf(stderr, "pbxsim: --line-ends must be crlf, cr, lf or crnul\n");
                return 2;
            }
            options.lineEnd = ends.value(next);
            ++i;
        } else if (arg == QLatin1String("--ovl309")) {
            options.ovl309 = next.toLatin1();
            ++i;
        } else if (arg == QLatin1String("--conflict")) {
            options.conflict = next.toLatin1();
            ++i;
        } else if (arg == QLatin1String("--silent-after")) {
            options.silentAfter = next.toLatin1();
            ++i;
        } else if (arg == QLatin1String("--modem")) {
            options.modem = true;
        } else if (arg == QLatin1String("--dial-answer")) {
            options.dialAnswer = next.toLatin1();
            ++i;
        } else if (arg == QLatin1String("--ring-backs")) {
            options.ringBacks = next.toInt();
            ++i;
        } else if (arg == QLatin1String("--guard-ms")) {
            options.guardMs = next.toInt();
            ++i;
        } else if (arg == QLatin1String("--no-carrier-after")) {
            options.noCarrierAfter = next.toLatin1();
            ++i;
        } else if (arg == QLatin1String("--garbage-in")) {
            options.garbageIn = next.toLatin1();
            ++i;
        } else if (arg == QLatin1String("--words-in")) {
            options.wordsIn = next.toLatin1();
            ++i;
        } else if (arg == QLatin1String("--split-prompts")) {
            options.splitPrompts = true;
        } else if (arg == QLatin1String("--split-pause-ms")) {
            options.splitPauseMs = next.toInt();
            ++i;
        } else {
            std::fprintf(stderr, "pbxsim: unknown argument %s (pbxsim --help lists them)\n", qPrintable(arg));
            return 2;
        }
    }
    if (options.ttyPath.isEmpty() == !options.telnet) {
        std::fprintf(stderr, "pbxsim: give --tty DEVICE or --telnet (pbxsim --help lists the options)\n");
        return 2;
    }
    loggen::SystemDescription known;
    if (!options.system.isEmpty() && !loggen::SystemByName(options.system, &known)) {
        std::fprintf(stderr, "pbxsim: --system must be small, large or class33\n");
        return 2;
    }
    if (!options.ld22Release.isEmpty() && loggen::ReleasePackageCount(options.ld22Release) == 0) {
        std::fprintf(stderr, "pbxsim: --ld22 needs a release of the release database, e.g. 19.32\n");
        return 2;
    }
    PbxSim sim(options);
    if (!sim.start())
        return 1;
    return app.exec();
}
