// The captures of the LD22 route, built from the lines of the full capture where they are the same.
#include "loggen/Ld22Captures.h"

#include <QMap>

#include <algorithm>

namespace loggen {
namespace {

CaptureLine Line(const QString &text, const QString &block = QStringLiteral("LD22")) {
    return CaptureLine{text, block, QString(), QByteArray()};
}

// The lines of a block of the full capture.
QVector<CaptureLine> BlockLines(const Capture &capture, const QString &block) {
    QVector<CaptureLine> lines;
    for (const CaptureLine &line : capture.lines)
        if (line.block == block)
            lines.append(CaptureLine{line.text, line.block, QString(), line.raw});
    return lines;
}

QString SltRowText(const QString &name, int total, int left, int used) {
    const QString t = QString::number(total);
    return name + t.rightJustified(std::max<qsizetype>(28 - name.size(), t.size() + 1)) + QStringLiteral("    LEFT") +
           QString::number(left).rightJustified(6) + QStringLiteral("    USED") + QString::number(used).rightJustified(6) +
           QLatin1Char(' ');
}

QByteArray Bytes(const SystemDescription &system, const QVector<CaptureLine> &lines) {
    Capture capture;
    capture.typeName = system.typeName;
    capture.genericSuffix = system.genericSuffix;
    capture.small = system.small;
    capture.lines = lines;
    return RawBytes(capture);
}

}  // namespace

int ReleasePackageCount(const QString &releaseIssue) {
    static const QMap<QString, int> counts = {
        {QStringLiteral("15.30"), 220}, {QStringLiteral("16.20"), 240}, {QStringLiteral("17.00"), 250},
        {QStringLiteral("18.00"), 270}, {QStringLiteral("19.32"), 300}, {QStringLiteral("20.00"), 320},
        {QStringLiteral("21.00"), 340}, {QStringLiteral("22.46"), 360}, {QStringLiteral("23.00"), 380},
        {QStringLiteral("24.00"), 390}, {QStringLiteral("25.00"), 395}, {QStringLiteral("25.40"), 399},
    };
    return counts.value(releaseIssue, 0);
}

SystemDescription AtRelease(const SystemDescription &system, const QString &releaseIssue) {
    SystemDescription d = system;
    d.release = releaseIssue.section(QLatin1Char('.'), 0, 0);
    d.issue = releaseIssue.section(QLatin1Char('.'), 1);
    const int count = ReleasePackageCount(releaseIssue);
    // Packages 3, 7 and 11 exist on none of the older releases.
    d.packages.erase(std::remove_if(d.packages.begin(), d.packages.end(),
                                    [count](const Package &p) {
                                        return p.number >= count || p.number == 3 || p.number == 7 || p.number == 11;
                                    }),
                     d.packages.end());
    return d;
}

const SltLimit *FindLimit(const SystemDescription &system, const QString &name) {
    for (const SltLimit &limit : system.limits)
        if (limit.name == name)
            return &limit;
    return nullptr;
}

QString SiteIdOf(const SystemDescription &system) { return system.small ? system.sysId : system.siteId; }

QByteArray ShortLd22Capture(const SystemDescription &system, Ld22Fault fault) {
    const Capture full = BuildCapture(system);
    QVector<CaptureLine> lines = BlockLines(full, QStringLiteral("HEADER"));
    lines.append(Line(QStringLiteral(">LD 22")));
    const QVector<CaptureLine> iss = BlockLines(full, QStringLiteral("ISS"));
    for (const CaptureLine &line : iss)
        if (line.text.startsWith(u"REQ") || line.text.startsWith(u"VERSION") || line.text.startsWith(u"RELEASE") ||
            line.text.startsWith(u"ISSUE"))
            lines.append(line);

    QString siteId = SiteIdOf(system);
    if (fault == Ld22Fault::HyphenatedSiteId)
        siteId.insert(2, QLatin1Char('-'));
    lines.append(Line((system.small ? QStringLiteral("SYS ID: ") : QStringLiteral("SITE ID: ")) + siteId));

    // The package list: bare mnemonics, each with a trailing blank.
    lines.append(Line(QStringLiteral("REQ  PRT")));
    lines.append(Line(QStringLiteral("TYPE PKG")));
    const qsizetype listStart = lines.size();
    for (const Package &p : system.packages)
        lines.append(Line(p.mnemonic + QLatin1Char(' '), QStringLiteral("PKG")));
    const qsizetype middle = listStart + (lines.size() - listStart) / 2;
    switch (fault) {
    case Ld22Fault::UnknownMnemonic:
        lines.insert(middle, Line(QStringLiteral("XYZQ "), QStringLiteral("PKG")));
        break;
    case Ld22Fault::OutOfOrder:
        lines.append(Line(QStringLiteral("CUST "), QStringLiteral("PKG")));
        break;
    case Ld22Fault::PageHeaderAndMark:
        lines[listStart + 2].text = lines[listStart + 2].text.trimmed() + QLatin1Char('.');
        lines.insert(middle, Line(QStringLiteral("PAGE 002"), QStringLiteral("PKG")));
        break;
    default:
        break;
    }
    if (fault == Ld22Fault::ListWithoutReq)
        return Bytes(system, lines);
    lines.append(Line(QStringLiteral("REQ  PRT")));

    // The SLT printout, last.
    const QVector<CaptureLine> slt = BlockLines(full, QStringLiteral("SLT"));
    for (const CaptureLine &line : slt) {
        if (fault == Ld22Fault::NoReqSlt && line.text.startsWith(u"REQ"))
            continue;
        if (fault == Ld22Fault::NoTnsRow && line.text.startsWith(u"TNS"))
            continue;
        if (fault == Ld22Fault::TwoTnsRows && line.text.startsWith(u"TNS"))
            lines.append(Line(SltRowText(QStringLiteral("TNS"), 11, 7, 4), QStringLiteral("SLT")));
        lines.append(line);
    }
    lines.append(Line(QStringLiteral("REQ  PRT")));
    if (fault == Ld22Fault::TnsInLaterPrintout) {
        lines.append(Line(QStringLiteral("TYPE TNS")));
        lines.append(Line(SltRowText(QStringLiteral("TNS"), 99, 98, 1)));
        lines.append(Line(QStringLiteral("REQ  PRT")));
    }
    lines.append(Line(QStringLiteral("REQ  ****")));
    return Bytes(system, lines);
}

QByteArray FullCaptureAt(const SystemDescription &system, const QString &releaseIssue) {
    return RawBytes(BuildCapture(AtRelease(system, releaseIssue)));
}

QByteArray PreExtraction1(const SystemDescription &system) {
    QVector<CaptureLine> lines{Line(QStringLiteral(">LD 22"))};
    for (const CaptureLine &line : BlockLines(BuildCapture(system), QStringLiteral("ISS")))
        if (line.text.startsWith(u"REQ") || line.text.startsWith(u"VERSION") || line.text.startsWith(u"RELEASE") ||
            line.text.startsWith(u"ISSUE"))
            lines.append(line);
    lines.append(Line(QStringLiteral("REQ  ****")));
    lines.append(Line(QStringLiteral(">")));
    return Bytes(system, lines);
}

QStringList IpeShelvesOf(const SystemDescription &system) {
    QStringList shelves;
    if (!system.small)
        for (const XpeController &c : system.controllers)
            if (!c.disabled)
                shelves.append(QString::number(c.number).rightJustified(2, QLatin1Char('0')));
    return shelves;
}

QByteArray PreExtraction2(const SystemDescription &system, Pe2Fault fault) {
    if (fault == Pe2Fault::Empty)
        return QByteArray();
    const Capture full = BuildCapture(system);
    QVector<CaptureLine> lines{Line(QStringLiteral(">LD 22")), Line(QStringLiteral("REQ  PRT")),
                               Line(QStringLiteral("TYPE PKG 370")), Line(QStringLiteral("PACKAGE 370"))};
    lines.append(Line(fault == Pe2Fault::PackageRestricted ? QStringLiteral("370 IS RESTRICTED")
                                                           : QStringLiteral("MSMN   370")));
    lines.append(Line(QStringLiteral("REQ  ****")));

    // LD 81 with FEAT SETS only.
    lines.append(Line(QStringLiteral(">LD 81")));
    for (const CaptureLine &line : BlockLines(full, QStringLiteral("CNT"))) {
        const QString &t = line.text;
        if (t.startsWith(u"FEAT CUST")) {
            lines.append(Line(QStringLiteral("FEAT SETS")));
            lines.append(Line(QStringLiteral("FEAT")));
            if (fault != Pe2Fault::NoFeatCust)
                lines.append(line);
        } else if (t.startsWith(u"SETS")) {
            QString row = t;
            if (fault == Pe2Fault::Sets40000)
                row.replace(QStringLiteral("SETS     0"), QStringLiteral("SETS 40000"));
            if (fault == Pe2Fault::CntRowEndsAtNumber) {
                // Up to the end of the number after CNT.
                qsizetype end = row.indexOf(u"CNT") + 3;
                while (end < row.size() && row[end] == u' ')
                    ++end;
                while (end < row.size() && row[end] != u' ')
                    ++end;
                row.truncate(end);
            }
            lines.append(Line(row));
        } else if (t.startsWith(u"REQ") || t == u"NACT") {
            lines.append(line);
        }
    }
    lines.append(Line(QStringLiteral("REQ  ****")));

    // LD 97 XPE (large systems).
    if (!system.small) {
        lines.append(Line(QStringLiteral(">LD 97")));
        lines.append(Line(QStringLiteral("REQ  PRT")));
        QVector<CaptureLine> xpe = BlockLines(full, QStringLiteral("XPE"));
        if (fault == Pe2Fault::XpecOnLastLine) {
            lines.append(xpe[0]);
            lines.append(xpe[1]);
            return Bytes(system, lines);
        }
        if (fault == Pe2Fault::YesRow && xpe.size() > 2)
            xpe[2].text.replace(QStringLiteral(" NO"), QStringLiteral(" YES"));
        if (fault == Pe2Fault::OneDigitShelf && xpe.size() > 2)
            xpe[2].text = QLatin1Char(' ') + xpe[2].text.mid(1);  // " 1 016 ..."
        lines += xpe;
        lines.append(Line(QStringLiteral("REQ  ****")));
    }

    // LD 20 unused units.
    lines.append(Line(QStringLiteral(">LD 20")));
    for (const QString &tag : {QStringLiteral("LUVU500"), QStringLiteral("LUVU2000")}) {
        lines.append(Line(QStringLiteral("REQ  LUVU")));
        lines += BlockLines(full, tag);
    }
    lines.append(Line(QStringLiteral("REQ  ****")));
    if (fault == Pe2Fault::SetsAfterMatrix) {
        lines.append(Line(QStringLiteral(">LD 81")));
        lines.append(Line(QStringLiteral("SETS     9              CNT    99     0     0")));
        lines.append(Line(QStringLiteral("NACT")));
    }

    // LD 22 CEQU, last.
    lines.append(Line(QStringLiteral(">LD 22")));
    lines.append(Line(QStringLiteral("REQ  PRT")));
    lines.append(Line(QStringLiteral("TYPE CEQU")));
    lines += BlockLines(full, QStringLiteral("CEQU"));
    lines.append(Line(QStringLiteral("REQ  ****")));
    lines.append(Line(QStringLiteral(">")));
    return Bytes(system, lines);
}

QByteArray Ld22File(const SystemDescription &system, const QString &releaseIssue, bool ukBt) {
    const SystemDescription d = AtRelease(system, releaseIssue);
    QStringList lines{QStringLiteral("BASIC  0")};
    long sum = 0;
    for (const Package &p : d.packages) {
        lines.append(p.mnemonic.leftJustified(5) + QStringLiteral("  ") + QString::number(p.number));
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
        const SltLimit *limit = FindLimit(d, name);
        if (!limit)
            continue;
        const auto five = [](int n) { return QString::number(n).rightJustified(5, QLatin1Char('0')); };
        lines.append(name + QStringLiteral(" AVAIL: ") + five(limit->total - limit->used) + QStringLiteral("    USED: ") +
                     five(limit->used) + QStringLiteral("    TOT: ") + five(limit->total));
    }
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

}  // namespace loggen
