// loggen: writes a LOG capture of a small or a large system, as the terminal leaves it (raw) and
// as the LOG preparation must turn it into (prepared), with the faulty variants the tests need.
//
//   loggen --system small --raw small.log
//   loggen --system small --issue 30 --raw survey.log       (release 25.30: the site-survey route)
//   loggen --system large --raw big.log --size 10000000 --noise all
//   loggen --system large --raw loads.log --card-sets 100000000       (loads to the end)
//   loggen --system large --raw nold97.log --omit-block LD97 --omit-block SUP --omit-block XPE
//   loggen --system small --prepared cards.log --card-lists
//   loggen --system large --raw questions.log --shelf-questions
//   loggen --system large --raw rgtp.log --xpe-rgtp
//   loggen --system large --prepared mped.log --mped
//   loggen --system small --raw nonumber.log --cfn-fault no-number:AML
//   loggen --system large --raw short-19.log --short-ld22 19.32
//   loggen --system class33 --raw c33.log
#include "loggen/Capture.h"
#include "loggen/Ld22Captures.h"
#include "loggen/SystemDescription.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTextStream>

#include <cstdio>

namespace {

// Gives main one way out on an error: the message goes to stderr, so it doesn't mix with a capture
// written to stdout, and the result 2 is meant to be returned directly as the exit code.
int Fail(const QString &message) {
    QTextStream(stderr) << "loggen: " << message << '\n';
    return 2;
}

// True when every byte was taken, so a short write counts as a failure just like a file that can't
// be opened. The path - selects stdout; any other path is created, or overwritten from the start.
bool WriteFile(const QString &path, const QByteArray &bytes) {
    if (path == QLatin1String("-")) {
        return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) ==
               static_cast<size_t>(bytes.size());
    }
    QFile f(path);
    // Opened without QIODevice::Text, so the CR LF pairs and the lone CR or LF bytes reach the
    // disk as built on every platform. The flush is part of the test because write may only fill
    // QFile's buffer, and an error on closing would go unnoticed.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// Switches on one flag for each name and leaves the others as they were, so the names add up in
// any order. An empty list changes nothing and succeeds. At an unknown name it stops with error
// set; the names before it have already taken effect, so the caller must not go on with this
// noise.
bool ApplyNoise(const QStringList &names, loggen::Noise &noise, QString &error) {
    for (const QString &name : names) {
        if (name == QLatin1String("all")) {
            // The assignment below replaces the whole object, including the interval main has
            // already stored. Without this copy, --noise all --noise-every 4 would lose its 4.
            const int every = noise.every;
            noise = loggen::Noise::all();
            noise.every = every;
        } else if (name == QLatin1String("page")) {
            noise.pageHeaders = true;
        } else if (name == QLatin1String("patch")) {
            noise.patchMessages = true;
        } else if (name == QLatin1String("timer")) {
            noise.timerMessages = true;
        } else if (name == QLatin1String("bug")) {
            noise.bugMessages = true;
        } else if (name == QLatin1String("idle")) {
            noise.idleDisplay = true;
        } else if (name == QLatin1String("blank")) {
            noise.blankLines = true;
        } else if (name == QLatin1String("tab")) {
            noise.tabs = true;
        } else if (name == QLatin1String("high")) {
            noise.highBytes = true;
        } else if (name == QLatin1String("control")) {
            noise.controlBytes = true;
        } else if (name == QLatin1String("lf")) {
            noise.loneLf = true;
        } else if (name == QLatin1String("cr")) {
            noise.loneCr = true;
        } else {
            error = QStringLiteral("unknown noise kind: %1").arg(name);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a LOG capture of a small or a large system."));
    parser.addHelpOption();
    // The default value makes a call without --system describe the small system, so the lookup
    // after parsing needs no separate case for a missing option.
    const QCommandLineOption system(QStringLiteral("system"), QStringLiteral("small, large or class33 (the large system with a class-33 machine type; default small)."),
                                    QStringLiteral("kind"), QStringLiteral("small"));
    const QCommandLineOption raw(QStringLiteral("raw"), QStringLiteral("Write the raw capture to this file (- for stdout)."),
                                 QStringLiteral("file"));
    const QCommandLineOption prepared(QStringLiteral("prepared"),
                                      QStringLiteral("Write the prepared working copy to this file."), QStringLiteral("file"));
    // The help text takes its block names from BlockNames(), so the list shown follows that
    // function and isn't kept a second time here.
    const QCommandLineOption omitBlock(QStringLiteral("omit-block"),
                                       QStringLiteral("Leave out a printout or dialogue block (repeatable): ") +
                                           loggen::BlockNames().join(QLatin1Char(' ')),
                                       QStringLiteral("block"));
    const QCommandLineOption omitLine(QStringLiteral("omit-line"),
                                      QStringLiteral("Leave out the lines of a block holding a text (repeatable)."),
                                      QStringLiteral("block:text"));
    const QCommandLineOption replaceLine(QStringLiteral("replace-line"),
                                         QStringLiteral("Replace the first line of a block holding a text."),
                                         QStringLiteral("block:text=replacement"));
    const QCommandLineOption omitMarker(QStringLiteral("omit-marker"),
                                        QStringLiteral("Leave a marker out of the prepared copy (repeatable)."),
                                        QStringLiteral("tag"));
    const QCommandLineOption sltFault(QStringLiteral("slt-checksum-fault"),
                                      QStringLiteral("Print an SLT row whose LEFT and USED do not add up to TOTAL."),
                                      QStringLiteral("name"));
    const QCommandLineOption sltCorrupt(QStringLiteral("slt-corrupt"),
                                        QStringLiteral("Print an SLT row whose TOTAL is not a number."), QStringLiteral("name"));
    const QCommandLineOption cntFault(QStringLiteral("cnt-checksum-fault"),
                                      QStringLiteral("Print a first CNT row whose TOTAL is not the sum of its columns."));
    const QCommandLineOption noise(QStringLiteral("noise"),
                                   QStringLiteral("Noise kinds, comma separated: page patch timer bug idle blank tab high "
                                                  "control lf cr, or all."),
                                   QStringLiteral("kinds"));
    const QCommandLineOption every(QStringLiteral("noise-every"), QStringLiteral("One noise item every N lines."),
                                   QStringLiteral("n"), QStringLiteral("7"));
    // A target for the whole capture, while --card-sets below is an amount to add. Both may be
    // given; main then pads to the size first and adds the card sets afterwards.
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Grow the set list of a large system to about this many bytes."),
                                  QStringLiteral("bytes"));
    const QCommandLineOption cardSets(QStringLiteral("card-sets"),
                                      QStringLiteral("Grow the set list of a large system by about this many bytes of sets on "
                                                     "its IPE cards' TNs (a capture that loads to the end)."),
                                      QStringLiteral("bytes"));
    const QCommandLineOption truncate(QStringLiteral("truncate"), QStringLiteral("Cut the raw capture after this many bytes."),
                                      QStringLiteral("bytes"));
    const QCommandLineOption ttadOneLine(QStringLiteral("ttad-one-line"),
                                         QStringLiteral("Print the TTAD answer on the command's line."));
    const QCommandLineOption noWeekday(QStringLiteral("no-weekday"), QStringLiteral("Print the TTAD answer without the weekday."));
    const QCommandLineOption issue(QStringLiteral("issue"), QStringLiteral("The issue number (e.g. 3)."), QStringLiteral("digits"));
    const QCommandLineOption issueLetter(QStringLiteral("issue-letter"), QStringLiteral("A letter after the issue (e.g. B)."),
                                         QStringLiteral("letter"));
    const QCommandLineOption patchMarks(QStringLiteral("patch-marks"),
                                        QStringLiteral("The number of + marks after the issue (default 1; 0 for none)."),
                                        QStringLiteral("n"));
    const QCommandLineOption issueNotes(QStringLiteral("issue-notes"), QStringLiteral("Text at the end of the ISSUE line."),
                                        QStringLiteral("text"));
    const QCommandLineOption siteId(QStringLiteral("site-id"), QStringLiteral("The SITE ID (large) or SYS ID (small)."),
                                    QStringLiteral("id"));
    const QCommandLineOption cartId(QStringLiteral("cart-id"), QStringLiteral("Small systems: add a CART ID line."),
                                    QStringLiteral("id"));
    const QCommandLineOption swId(QStringLiteral("sw-id"), QStringLiteral("Small systems: add an S/W ID line."),
                                  QStringLiteral("id"));
    const QCommandLineOption info(QStringLiteral("info"),
                                  QStringLiteral("Print the system type name and the generic suffix to prepare it with."));
    // Options are registered in several groups, and the grouping has no effect on parsing. What
    // counts is that each one is registered before process() runs, since an option unknown to the
    // parser ends the program there.
    parser.addOptions({system, raw, prepared, omitBlock, omitLine, replaceLine, omitMarker, sltFault, sltCorrupt, cntFault,
                       noise, every, size, cardSets, truncate, ttadOneLine, noWeekday, issue, issueLetter, patchMarks, issueNotes, siteId,
                       cartId, swId, info});
    const QCommandLineOption cardLists(QStringLiteral("card-lists"),
                                       QStringLiteral("Consoles of all three kinds, more power data and a fuller set list."));
    parser.addOption(cardLists);
    const QCommandLineOption mped(QStringLiteral("mped"),
                                  QStringLiteral("An MPED line in place of the CEQU line, an ADAN block after it, the CEQU "
                                                 "block ending at MCFN or MTYP."));
    const QCommandLineOption cfnFault(QStringLiteral("cfn-fault"),
                                      QStringLiteral("A fault of the CFN printout on the first TTY (or the type given): "
                                                     "no-number, card-alone, bps-alone, empty-user (repeatable)."),
                                      QStringLiteral("kind[:type]"));
    const QCommandLineOption phantomSuperloop(QStringLiteral("phantom-superloop"),
                                              QStringLiteral("The loop number of the phantom SUPL loop."),
                                              QStringLiteral("loop"));
    const QCommandLineOption no2000Units(QStringLiteral("no-2000-units"),
                                         QStringLiteral("An empty unit type 2000 list: its heading followed by REQ."));
    parser.addOptions({mped, cfnFault, phantomSuperloop, no2000Units});
    const QCommandLineOption shelfQuestions(QStringLiteral("shelf-questions"),
                                            QStringLiteral("Large system: an ELAN device and the shelf cards that raise the Tal Vox "
                                                           "and media gateway questions."));
    parser.addOption(shelfQuestions);
    const QCommandLineOption xpeRgtp(QStringLiteral("xpe-rgtp"),
                                     QStringLiteral("Large system: the XPE listing under the heading \" S0  S1  S2  S3  LOC     DIS "
                                                    "RGTP\", its value two columns early, no type, an RGTP column."));
    parser.addOption(xpeRgtp);
    const QCommandLineOption sequenceQuestions(QStringLiteral("sequence-questions"),
                                               QStringLiteral("What makes the census sequences ask: a KXRB47BA card; large: a remote "
                                                              "module with slots 10 to 15 empty, IPE applications, an XCT shortage; "
                                                              "small: slot 9 free."));
    parser.addOption(sequenceQuestions);
    const QCommandLineOption shortLd22(QStringLiteral("short-ld22"),
                                       QStringLiteral("Write the short LD 22 capture of the system at this older release "
                                                      "(e.g. 19.32) as the raw capture."),
                                       QStringLiteral("release"));
    parser.addOption(shortLd22);
    // Doesn't return for --help, for an unknown option or for a missing value: Qt prints its text
    // and ends the program itself. The checks below therefore deal with the content of values
    // only.
    parser.process(app);

    // Everything up to BuildCapture edits this description, and the printouts are made from it
    // afterwards. A new option that changes what the system is belongs in this part; one that
    // changes printed lines belongs after BuildCapture.
    loggen::SystemDescription d;
    if (!loggen::SystemByName(parser.value(system), &d))
        return Fail(QStringLiteral("--system must be small, large or class33"));

    d.ttadOnOneLine = parser.isSet(ttadOneLine);
    d.ttadWeekday = !parser.isSet(noWeekday);
    // The isSet test keeps the issue that the chosen system brings along. The letter, the notes,
    // the cartridge and the software identity are assigned without such a test, so leaving out
    // their options makes them empty whatever the description held.
    if (parser.isSet(issue))
        d.issue = parser.value(issue);
    d.issueLetter = parser.value(issueLetter);
    // Guarded because an unset option would read as 0, which means no marks, instead of leaving
    // the description's own number in place.
    if (parser.isSet(patchMarks))
        d.patchMarks = parser.value(patchMarks).toInt();
    d.issueNotes = parser.value(issueNotes);
    // The conditional yields the field itself, not a copy, so the value is stored in sysId for a
    // small system and in siteId for a large one.
    if (parser.isSet(siteId))
        (d.small ? d.sysId : d.siteId) = parser.value(siteId);
    d.cartId = parser.value(cartId);
    d.swId = parser.value(swId);

    if (parser.isSet(cardLists))
        loggen::AddCardListVariety(d);
    if (parser.isSet(mped))
        loggen::UseMped(d);
    if (parser.isSet(phantomSuperloop))
        loggen::SetPhantomSuperloop(d, parser.value(phantomSuperloop).toInt());
    if (parser.isSet(no2000Units))
        d.unused2000.clear();
    // On a small system this option is passed over without an error, as is --xpe-rgtp below.
    // --sequence-questions has a form for both kinds and so has no such test.
    if (parser.isSet(shelfQuestions) && !d.small)
        loggen::AddShelfQuestions(d);
    d.xpeRgtpLayout = parser.isSet(xpeRgtp) && !d.small;
    if (parser.isSet(sequenceQuestions))
        loggen::AddSequenceQuestions(d);
    // Splits kind[:type] at the first colon: no-number:AML gives the kind no-number and the type
    // AML, while card-alone alone gives an empty type, which becomes TTY. The faults are applied
    // in the order given, so several can be combined.
    for (const QString &option : parser.values(cfnFault)) {
        static const QMap<QString, loggen::CfnFault> kinds{{QStringLiteral("no-number"), loggen::CfnFault::NoNumber},
                                                           {QStringLiteral("card-alone"), loggen::CfnFault::CardAlone},
                                                           {QStringLiteral("bps-alone"), loggen::CfnFault::BpsAlone},
                                                           {QStringLiteral("empty-user"), loggen::CfnFault::EmptyUser}};
        const QString kind = option.section(QLatin1Char(':'), 0, 0);
        const QString type = option.section(QLatin1Char(':'), 1);
        // Must come before the lookup: QMap::value answers an unknown key with a default CfnFault,
        // and a misspelt kind would then produce some other fault instead of an error.
        if (!kinds.contains(kind))
            return Fail(QStringLiteral("unknown CFN fault: %1").arg(kind));
        loggen::AddCfnFault(d, kinds.value(kind), type.isEmpty() ? QStringLiteral("TTY") : type);
    }
    // Grows large systems only; on a small one PadSetList leaves the sets as they are. The result
    // is near the size asked, not exact: the tests accept 950,000 to 1,100,000 bytes for
    // 1,000,000.
    if (parser.isSet(size))
        loggen::PadSetList(d, parser.value(size).toLongLong());
    if (parser.isSet(cardSets))
        loggen::GrowSetListOnCards(d, parser.value(cardSets).toLongLong());
    // Both options look a row up by its exact name and change it in place in the description. A
    // name that matches nothing is an error, so a test can't go on with a capture that lacks the
    // fault it asked for.
    if (parser.isSet(sltFault) || parser.isSet(sltCorrupt)) {
        bool found = false;
        for (loggen::SltLimit &l : d.limits) {
            if (parser.isSet(sltFault) && l.name == parser.value(sltFault)) {
                // One more than the value that would add up. With a total of 100 and 40 used, LEFT
                // is printed as 61, and 61 + 40 gives 101.
                l.leftOverride = l.total - l.used + 1;
                found = true;
            }
            if (parser.isSet(sltCorrupt) && l.name == parser.value(sltCorrupt)) {
                l.totalOverride = QStringLiteral("XXXX");
                found = true;
            }
        }
        if (!found)
            return Fail(QStringLiteral("no SLT row of that name"));
    }
    // The false total is the sum of the first row's columns plus 1: columns 2, 3 and 5 add up to
    // 10, so 11 is printed. The isEmpty test is needed because first() may not be called on an
    // empty list; without rows the option has no effect.
    if (parser.isSet(cntFault) && !d.counts.isEmpty())
        d.counts.first().totalOverride = 1 + [&] {
            int sum = 0;
            for (int c : d.counts.first().counts)
                sum += c;
            return sum;
        }();

    // A separate way out of main. The edits made to the description above still count, since
    // AtRelease starts from d, but nothing below is reached: block and line edits, noise,
    // --truncate, --info and --prepared have no effect together with --short-ld22.
    if (parser.isSet(shortLd22)) {
        // A count of 0 means that no package list exists for the release, so it is refused before
        // a capture is built from it.
        if (loggen::ReleasePackageCount(parser.value(shortLd22)) == 0)
            return Fail(QStringLiteral("no package list for release %1").arg(parser.value(shortLd22)));
        const QByteArray bytes = loggen::ShortLd22Capture(loggen::AtRelease(d, parser.value(shortLd22)));
        return WriteFile(parser.isSet(raw) ? parser.value(raw) : QStringLiteral("-"), bytes)
                   ? 0
                   : Fail(QStringLiteral("cannot write the raw capture"));
    }

    // From here on the edits work on finished lines and no longer on d. They run in a fixed order
    // whatever the order on the command line: whole blocks out, then single lines out, then
    // replacements. A later step therefore can't find what an earlier one removed, and naming the
    // same block twice is an error.
    loggen::Capture capture = loggen::BuildCapture(d);
    for (const QString &block : parser.values(omitBlock))
        if (!loggen::OmitBlock(capture, block))
            return Fail(QStringLiteral("no block %1").arg(block));
    for (const QString &option : parser.values(omitLine)) {
        // Only the first colon separates, so the text may hold colons itself.
        const qsizetype colon = option.indexOf(QLatin1Char(':'));
        if (colon < 0 || !loggen::OmitLines(capture, option.left(colon), option.mid(colon + 1)))
            return Fail(QStringLiteral("no line matches %1").arg(option));
    }
    for (const QString &option : parser.values(replaceLine)) {
        const qsizetype colon = option.indexOf(QLatin1Char(':'));
        // The search for the equals sign starts after the colon. In CEQU:CEQU=MPED the colon is at
        // 4 and the sign at 9, so the text is the 9 - 4 - 1 = 4 characters CEQU and the
        // replacement is MPED. The text can't contain an equals sign, but the replacement can.
        const qsizetype equals = option.indexOf(QLatin1Char('='), colon + 1);
        if (colon < 0 || equals < 0 ||
            !loggen::ReplaceLine(capture, option.left(colon), option.mid(colon + 1, equals - colon - 1), option.mid(equals + 1)))
            return Fail(QStringLiteral("no line matches %1").arg(option));
    }

    // Doesn't end the run. With neither --raw nor --prepared the capture follows these two lines
    // on stdout, so a caller who wants the two lines alone must send the capture to a file.
    if (parser.isSet(info))
        QTextStream(stdout) << capture.typeName << '\n' << capture.genericSuffix << '\n';

    loggen::Noise n;
    // Has to be set before ApplyNoise, which carries this interval over when the kind all replaces
    // the object.
    n.every = parser.value(every).toInt();
    QString error;
    if (parser.isSet(noise) && !ApplyNoise(parser.value(noise).split(QLatin1Char(','), Qt::SkipEmptyParts), n, error))
        return Fail(error);

    // The raw capture is the default output: it goes to stdout when no file is named at all. With
    // --prepared alone it is not written, and with both options the two files come from the same
    // edited capture.
    if (parser.isSet(raw) || !parser.isSet(prepared)) {
        QByteArray bytes = loggen::RawBytes(capture, n);
        if (parser.isSet(truncate))
            bytes.truncate(parser.value(truncate).toLongLong());
        if (!WriteFile(parser.isSet(raw) ? parser.value(raw) : QStringLiteral("-"), bytes))
            return Fail(QStringLiteral("cannot write the raw capture"));
    }
    // Noise and truncation don't reach this copy, but the block and line edits do, because they
    // changed the capture itself. The markers to leave out are dropped only here and have no
    // bearing on the raw output.
    if (parser.isSet(prepared) && !WriteFile(parser.value(prepared), loggen::PreparedBytes(capture, parser.values(omitMarker))))
        return Fail(QStringLiteral("cannot write the prepared copy"));
    return 0;
}
