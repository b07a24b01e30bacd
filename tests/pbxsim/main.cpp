// pbxsim: a PBX for the terminal's tests (see PbxSim.h).
//   pbxsim --tty /dev/pts/N [--baud B] [--drop-after N] [--transcript FILE]
//   pbxsim --telnet [--negotiate] [--baud B] [--drop-after N] [--transcript FILE]
//   faults and front ends: [--cr-only] [--ovl309 CMD] [--conflict CMD] [--silent-after CMD]
//                          [--modem [--dial-answer TEXT] [--ring-backs N] [--guard-ms MS] [--no-carrier-after CMD]]
//                          [--system small|large|class33 [--pre-extraction|--first-pre-extraction|--data-extraction|--ld22 RELEASE]
//                           [--release RR.II] [--suffix NN] [--earlier-ld22] [--pad-bytes N]] [--server-login]
//                          [--garbage-in CMD] [--words-in CMD] [--split-prompts [--split-pause-ms MS]]
#include <QCoreApplication>
#include <QStringList>

#include "PbxSim.h"
#include "loggen/Ld22Captures.h"
#include "loggen/SystemDescription.h"

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    PbxSimOptions options;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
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
            options.crOnly = true;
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
            std::fprintf(stderr, "pbxsim: unknown argument %s\n", qPrintable(arg));
            return 2;
        }
    }
    if (options.ttyPath.isEmpty() == !options.telnet) {
        std::fprintf(stderr, "pbxsim: give --tty DEVICE or --telnet\n");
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
