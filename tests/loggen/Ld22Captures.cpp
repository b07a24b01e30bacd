// The captures of the LD22 route, written from dialogues that take the full dialogue's exchanges
// and printouts where they are the same.
#include "loggen/Ld22Captures.h"

#include <QMap>

#include <algorithm>

namespace loggen {
namespace {

// Turns a system description into the dialogues and raw bytes of LD 22 sessions and of the two
// pre-extractions, borrowing exchanges from BuildDialogue where the printouts agree. The functions
// that return a Dialogue put the exchanges in session order and apply the requested fault as they
// go, and their byte-returning partners pass the result through CaptureOf and RawBytes. Ld22File
// takes another way and writes its text lines straight from the packages and limits. The release
// is moved by AtRelease, which Ld22File and FullCaptureAt call themselves, while the other
// functions use the description as it stands.
CaptureLine Line(const QString &text, const QString &block = QStringLiteral("LD22")) {
    return CaptureLine{text, block, QString(), QByteArray()};
}

// The total is right-justified so that name and total together fill 28 columns: for "TNS" and 11
// the figure gets 25 columns. A name too long for that still keeps one blank before its total, as
// the width never falls below the digits plus one.
QString SltRowText(const QString &name, int total, int left, int used) {
    const QString t = QString::number(total);
    return name + t.rightJustified(std::max<qsizetype>(28 - name.size(), t.size() + 1)) + QStringLiteral("    LEFT") +
           QString::number(left).rightJustified(6) + QStringLiteral("    USED") + QString::number(used).rightJustified(6) +
           QLatin1Char(' ');
}

}  // namespace

// A release outside the table gives 0, and AtRelease then keeps no package, since no package
// number lies below 0.
int ReleasePackageCount(const QString &releaseIssue) {
    static const QMap<QString, int> counts = {
        {QStringLiteral("15.30"), 220}, {QStringLiteral("16.20"), 240}, {QStringLiteral("17.00"), 250},
        {QStringLiteral("18.00"), 270}, {QStringLiteral("19.32"), 300}, {QStringLiteral("20.00"), 320},
        {QStringLiteral("21.00"), 340}, {QStringLiteral("22.46"), 360}, {QStringLiteral("23.00"), 380},
        {QStringLiteral("24.00"), 390}, {QStringLiteral("25.00"), 395}, {QStringLiteral("25.40"), 399},
    };
    return counts.value(releaseIssue, 0);
}

// Works on a copy, so the caller's system is untouched. "19.32" splits at the dot into release 19
// and issue 32; limits, loops and cards stay those of the newer system.
SystemDescription AtRelease(const SystemDescription &system, const QString &releaseIssue) {
    SystemDescription d = system;
    d.release = releaseIssue.section(QLatin1Char('.'), 0, 0);
    d.issue = releaseIssue.section(QLatin1Char('.'), 1);
    const int count = ReleasePackageCount(releaseIssue);
    // Packages 3, 7 and 11 exist on none of the older releases.
    d.packages.erase(std::remove_if(d.packages.begin(), d.packages.end(),
                                    [count](const Package &p) {
                                        // The count is the END row's position, so a package with
                                        // exactly that number is already outside. At 19.32 (300)
                                        // package 298 stays and 370 goes; at 18.00 (270) both go.
                                        return p.number >= count || p.number == 3 || p.number == 7 || p.number == 11;
                                    }),
                     d.packages.end());
    return d;
}

// The pointer leads into system.limits, so it holds only while that description lives and its
// limits are not changed. The search uses name, not printedName, and so still finds rows whose
// printed text differs.
const SltLimit *FindLimit(const SystemDescription &system, const QString &name) {
    for (const SltLimit &limit : system.limits)
        if (limit.name == name)
            return &limit;
    return nullptr;
}

QString SiteIdOf(const SystemDescription &system) { return system.small ? system.sysId : system.siteId; }

namespace {

// The echo is the prompt and the answer run together, so a prompt has to bring its own trailing
// blanks. Lines made here fall in the LD22 block.
Exchange Ask(const QString &prompt, const QString &answer, const QVector<CaptureLine> &printout = {}) {
    Exchange exchange;
    exchange.prompt = prompt;
    exchange.answer = answer;
    exchange.echo = Line(prompt + answer);
    exchange.printout = printout;
    return exchange;
}

// The VERSION, RELEASE and ISSUE lines of the ISS printout.
QVector<CaptureLine> IdentityLines(const Dialogue &main) {
    QVector<CaptureLine> lines;
    // Lines are picked by how their text starts and keep their printed order and raw bytes, while
    // the third field is emptied. The rest of the ISS printout is left behind.
    for (const Exchange &exchange : BlockDialogue(main, QStringLiteral("ISS")).exchanges)
        for (const CaptureLine &line : exchange.printout)
            if (line.text.startsWith(u"VERSION") || line.text.startsWith(u"RELEASE") || line.text.startsWith(u"ISSUE"))
                lines.append(CaptureLine{line.text, line.block, QString(), line.raw});
    return lines;
}

}  // namespace

// Exchanges are added in the order they are typed, so an early return cuts the session at that
// point. To get an older release, the caller applies AtRelease first.
Dialogue ShortLd22Dialogue(const SystemDescription &system, Ld22Fault fault) {
    const Dialogue main = BuildDialogue(system);
    Dialogue d;
    d.typeName = main.typeName;
    d.genericSuffix = main.genericSuffix;
    d.small = main.small;
    for (const CaptureLine &line : main.header)
        d.header.append(CaptureLine{line.text, line.block, QString(), line.raw});
    const QString req = QStringLiteral("REQ  ");
    d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 22")) << Ask(req, QStringLiteral("ISS"), IdentityLines(main));
    QString siteId = SiteIdOf(system);
    // The dash goes in after the second character: "123456" becomes "12-3456" and "4711" becomes
    // "47-11".
    if (fault == Ld22Fault::HyphenatedSiteId)
        siteId.insert(2, QLatin1Char('-'));
    // The older capture does not keep the TID request line.
    Exchange tid = Ask(req, QStringLiteral("TID"), {Line((system.small ? QStringLiteral("SYS ID: ") : QStringLiteral("SITE ID: ")) + siteId)});
    // The exchange stays in the dialogue, so its site id line is still printed; only the request
    // line is kept out of the capture.
    tid.echoInCapture = false;
    d.exchanges << tid << Ask(req, QStringLiteral("PRT"));
    // The package list: bare mnemonics, each with a trailing blank.
    Exchange pkg = Ask(QStringLiteral("TYPE "), QStringLiteral("PKG"));
    for (const Package &p : system.packages)
        pkg.printout.append(Line(p.mnemonic + QLatin1Char(' '), QStringLiteral("PKG")));
    // Taken before anything is inserted, so the extra line of either fault lands between real
    // packages.
    const qsizetype middle = pkg.printout.size() / 2;
    switch (fault) {
    case Ld22Fault::UnknownMnemonic:
        pkg.printout.insert(middle, Line(QStringLiteral("XYZQ "), QStringLiteral("PKG")));
        break;
    case Ld22Fault::OutOfOrder:
        // CUST carries number 2 in the presets, so after the last package it breaks the ascending
        // order of the list.
        pkg.printout.append(Line(QStringLiteral("CUST "), QStringLiteral("PKG")));
        break;
    case Ld22Fault::PageHeaderAndMark:
        // Needs at least three packages. With a preset the third is CDR, whose trailing blank is
        // trimmed first to give "CDR.". This comes before the insertion so that index 2 still
        // means the third package.
        pkg.printout[2].text = pkg.printout[2].text.trimmed() + QLatin1Char('.');
        pkg.printout.insert(middle, Line(QStringLiteral("PAGE 002"), QStringLiteral("PKG")));
        break;
    default:
        break;
    }
    d.exchanges << pkg;
    // Nothing follows the package list here, neither the next REQ nor the closing "****".
    if (fault == Ld22Fault::ListWithoutReq)
        return d;
    d.exchanges << Ask(req, QStringLiteral("PRT"));
    // The SLT printout, last.
    for (Exchange slt : BlockDialogue(main, QStringLiteral("SLT")).exchanges) {
        // The loop variable is a copy, so changes to the exchange leave the full dialogue as it
        // was.
        slt.echo.marker.clear();
        // Without this echo the SLT rows follow directly on the PRT request line before them.
        slt.echoInCapture = fault != Ld22Fault::NoReqSlt;
        QVector<CaptureLine> rows;
        for (const CaptureLine &line : slt.printout) {
            if (fault == Ld22Fault::NoTnsRow && line.text.startsWith(u"TNS"))
                continue;
            // The false row comes before the real one, which is appended below. Its figures agree
            // with one another (11 = 7 + 4), so only its position and values tell the two apart.
            if (fault == Ld22Fault::TwoTnsRows && line.text.startsWith(u"TNS"))
                rows.append(Line(SltRowText(QStringLiteral("TNS"), 11, 7, 4), QStringLiteral("SLT")));
            rows.append(line);
        }
        slt.printout = rows;
        d.exchanges << slt;
    }
    d.exchanges << Ask(req, QStringLiteral("PRT"));
    // This row sits in the LD22 block under a TYPE TNS request after the SLT printout has ended,
    // with 99 = 98 + 1 so that it is well formed.
    if (fault == Ld22Fault::TnsInLaterPrintout)
        d.exchanges << Ask(QStringLiteral("TYPE "), QStringLiteral("TNS"), {Line(SltRowText(QStringLiteral("TNS"), 99, 98, 1))})
                    << Ask(req, QStringLiteral("PRT"));
    d.exchanges << Ask(req, QStringLiteral("****"));
    return d;
}

QByteArray ShortLd22Capture(const SystemDescription &system, Ld22Fault fault) {
    return RawBytes(CaptureOf(ShortLd22Dialogue(system, fault)));
}

// Moves the description to the release itself, whereas ShortLd22Capture takes the release already
// set in it.
QByteArray FullCaptureAt(const SystemDescription &system, const QString &releaseIssue) {
    return RawBytes(BuildCapture(AtRelease(system, releaseIssue)));
}

// No header lines are copied from the full dialogue, unlike in the short capture, and the session
// ends back at the ">" prompt.
Dialogue PreExtraction1Dialogue(const SystemDescription &system) {
    const Dialogue main = BuildDialogue(system);
    Dialogue d;
    d.typeName = main.typeName;
    d.genericSuffix = main.genericSuffix;
    d.small = main.small;
    d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 22")) << Ask(QStringLiteral("REQ  "), QStringLiteral("ISS"), IdentityLines(main))
                << Ask(QStringLiteral("REQ  "), QStringLiteral("****"));
    d.closingPrompt = QStringLiteral(">");
    return d;
}

QByteArray PreExtraction1(const SystemDescription &system) {
    return RawBytes(CaptureOf(PreExtraction1Dialogue(system)));
}

// A small system gives an empty list. For the large preset the result is 01, 02, 03, 04, 05, 07,
// 08 and 10, in the order of its controllers.
QStringList IpeShelvesOf(const SystemDescription &system) {
    QStringList shelves;
    if (!system.small)
        for (const XpeController &c : system.controllers)
            if (!c.disabled)
                shelves.append(QString::number(c.number).rightJustified(2, QLatin1Char('0')));
    return shelves;
}

// The sessions run in a fixed order: LD 22, LD 81, LD 97 on large systems, LD 20 and LD 22 again.
// The Empty and XpecOnLastLine faults return before the end, so no closing prompt is set for them.
Dialogue PreExtraction2Dialogue(const SystemDescription &system, Pe2Fault fault) {
    const Dialogue main = BuildDialogue(system);
    Dialogue d;
    d.typeName = main.typeName;
    d.genericSuffix = main.genericSuffix;
    d.small = main.small;
    if (fault == Pe2Fault::Empty)
        return d;
    const QString req = QStringLiteral("REQ  "), type = QStringLiteral("TYPE "), end = QStringLiteral("****");
    // The answer for package 370 is fixed text and does not depend on whether the description
    // lists that package.
    d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 22")) << Ask(req, QStringLiteral("PRT"))
                << Ask(type, QStringLiteral("PKG 370"),
                       {Line(QStringLiteral("PACKAGE 370")),
                        Line(fault == Pe2Fault::PackageRestricted ? QStringLiteral("370 IS RESTRICTED") : QStringLiteral("MSMN   370"))})
                << Ask(req, end);
    // LD 81 with FEAT SETS only: the matrix heading, the SETS rows and NACT.
    d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 81")) << Ask(req, QStringLiteral("CNT"))
                << Ask(QStringLiteral("FEAT "), QStringLiteral("SETS"));
    // The second FEAT prompt gets no answer, so the echo is set to the bare word, without the
    // blank that Ask would leave at its end.
    Exchange matrix = Ask(QStringLiteral("FEAT "), QString());
    matrix.echo.text = QStringLiteral("FEAT");
    for (const Exchange &e : BlockDialogue(main, QStringLiteral("CNT")).exchanges) {
        for (const CaptureLine &line : e.printout) {
            const QString &t = line.text;
            if (t.startsWith(u"FEAT CUST")) {
                if (fault != Pe2Fault::NoFeatCust)
                    matrix.printout.append(Line(t));
            } else if (t.startsWith(u"SETS")) {
                QString row = t;
                // Both texts are ten characters long, so the columns after the customer number
                // stay where they were. Rows of other customers do not match and pass through
                // unchanged.
                if (fault == Pe2Fault::Sets40000)
                    row.replace(QStringLiteral("SETS     0"), QStringLiteral("SETS 40000"));
                if (fault == Pe2Fault::CntRowEndsAtNumber) {
                    // Up to the end of the number after CNT.
                    qsizetype stop = row.indexOf(u"CNT") + 3;
                    // The first loop steps over the blanks after CNT and the second over the
                    // digits, so a row ending "CNT    99     0     0" is cut right after 99.
                    while (stop < row.size() && row[stop] == u' ')
                        ++stop;
                    while (stop < row.size() && row[stop] != u' ')
                        ++stop;
                    row.truncate(stop);
                }
                matrix.printout.append(Line(row));
            } else if (t == u"NACT") {
                matrix.printout.append(Line(t));
            }
        }
    }
    d.exchanges << matrix << Ask(req, end);
    // LD 97 XPE (large systems).
    if (!system.small) {
        d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 97")) << Ask(req, QStringLiteral("PRT"));
        for (Exchange xpe : BlockDialogue(main, QStringLiteral("XPE")).exchanges) {
            xpe.echo.marker.clear();
            if (fault == Pe2Fault::XpecOnLastLine) {
                // Keeps the heading alone; the minimum stops resize from adding a line to an empty
                // printout. The return that follows makes the heading the last thing in the
                // capture.
                xpe.printout.resize(std::min<qsizetype>(1, xpe.printout.size()));
                d.exchanges << xpe;
                return d;
            }
            if (fault == Pe2Fault::YesRow && xpe.printout.size() > 1)
                xpe.printout[1].text.replace(QStringLiteral(" NO"), QStringLiteral(" YES"));
            // The first character of the shelf number is swapped for a blank instead of being
            // removed, so the later columns do not shift.
            if (fault == Pe2Fault::OneDigitShelf && xpe.printout.size() > 1)
                xpe.printout[1].text = QLatin1Char(' ') + xpe.printout[1].text.mid(1);  // " 1 016 ..."
            d.exchanges << xpe;
        }
        d.exchanges << Ask(req, end);
    }
    // LD 20 unused units.
    d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 20"));
    // Each of the two lists gets its own LUVU request before the exchanges borrowed for it.
    for (const QString &tag : {QStringLiteral("LUVU500"), QStringLiteral("LUVU2000")}) {
        d.exchanges << Ask(req, QStringLiteral("LUVU"));
        d.exchanges += BlockDialogue(main, tag).exchanges;
    }
    d.exchanges << Ask(req, end);
    if (fault == Pe2Fault::SetsAfterMatrix)
        d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 81"),
                           {Line(QStringLiteral("SETS     9              CNT    99     0     0")), Line(QStringLiteral("NACT"))});
    // LD 22 CEQU, last.
    Exchange cequ = Ask(type, QStringLiteral("CEQU"));
    // Gathers the CEQU lines by their block tag across the whole dialogue, because here they stand
    // under a single TYPE CEQU request.
    for (const Exchange &e : main.exchanges)
        for (const CaptureLine &line : e.printout)
            if (line.block == QLatin1String("CEQU"))
                cequ.printout.append(CaptureLine{line.text, line.block, QString(), line.raw});
    d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 22")) << Ask(req, QStringLiteral("PRT")) << cequ << Ask(req, end);
    d.closingPrompt = QStringLiteral(">");
    return d;
}

QByteArray PreExtraction2(const SystemDescription &system, Pe2Fault fault) {
    // Returns no bytes at all, without passing a dialogue that has no exchanges through CaptureOf.
    if (fault == Pe2Fault::Empty)
        return QByteArray();
    return RawBytes(CaptureOf(PreExtraction2Dialogue(system, fault)));
}

QByteArray Ld22File(const SystemDescription &system, const QString &releaseIssue, bool ukBt) {
    const SystemDescription d = AtRelease(system, releaseIssue);
    QStringList lines{QStringLiteral("BASIC  0")};
    long sum = 0;
    for (const Package &p : d.packages) {
        // The mnemonic is padded to five columns and two blanks follow, so OPTF gives "OPTF   1",
        // in line with the BASIC row.
        lines.append(p.mnemonic.leftJustified(5) + QStringLiteral("  ") + QString::number(p.number));
        // Only the packages left by AtRelease are counted, so the total matches the rows above it.
        // The small preset at 19.32 gives ZZZZZ4533, and BASIC adds 0.
        sum += p.number;
    }
    lines.append(QStringLiteral("ZZZZZ") + QString::number(sum));
    lines.append(QStringLiteral("RELEASE ") + releaseIssue);
    lines.append(QStringLiteral("VERSION ") + d.machineType + d.genericSuffix);
    lines.append(QStringLiteral("SITE ") + SiteIdOf(d));
    lines.append(QStringLiteral("CLIENT Sample customer"));
    lines.append(QStringLiteral("MODEL ") + d.typeName);
    lines.append(QStringLiteral("Date Of Listing ") + d.captureStart.toString(QStringLiteral("dd/MM/yyyy")));
    lines.append(QStringLiteral("CUSTOMER 0"));
    QStringList names{QStringLiteral("TNS"), QStringLiteral("ACD AGENTS")};
    if (ukBt)
        names << QStringLiteral("RAN CON") << QStringLiteral("MUS CON");
    for (const QString &name : names) {
        // A limit the description does not hold leaves its line out instead of printing zeros.
        const SltLimit *limit = FindLimit(d, name);
        if (!limit)
            continue;
        // Each figure is padded with zeros to five digits, and the available one is derived: a
        // total of 32767 with 1667 used prints 31100.
        const auto five = [](int n) { return QString::number(n).rightJustified(5, QLatin1Char('0')); };
        lines.append(name + QStringLiteral(" AVAIL: ") + five(limit->total - limit->used) + QStringLiteral("    USED: ") +
                     five(limit->used) + QStringLiteral("    TOT: ") + five(limit->total));
    }
    QByteArray bytes;
    // Every line ends in CR LF, the last one too, and the text is written as Latin-1.
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

}  // namespace loggen
