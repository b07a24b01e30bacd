// Writing a capture from a system description, editing it into faulty variants, and its raw and
// prepared byte forms.
#include "loggen/Capture.h"

#include "platform/vb/CodePage.h"

#include <algorithm>
#include <stdexcept>

namespace loggen {

namespace {

// The line ending of the ordinary lines in the raw and prepared forms; the noise kinds that test a
// lone CR or LF leave it out on purpose.
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// Two is the least width, not a limit: 7 gives "07" and 123 stays "123".
QString Pad2(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Loop numbers, segments and page numbers use this width: 4 gives "004".
QString Pad3(int n) {
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Day and month names as the PBX and the capture header print them, whatever the locale.
QString WeekdayName(const QDate &date) {
    static const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // Qt counts the days from Monday as 1 to Sunday as 7, hence the minus 1. The date must be
    // valid, since an invalid one has day 0 and would index before the table.
    return QString::fromLatin1(names[date.dayOfWeek() - 1]);
}

QString MonthName(const QDate &date) {
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months run from 1 to 12, so December reads index 11; here too the date must be valid.
    return QString::fromLatin1(names[date.month() - 1]);
}

// "Tue 5 Dec 2006 at  14:29:58": the date and time fields of the capture banners.
QString BannerDateTime(const QDateTime &when) {
    // The day is not padded, so the length varies: "Tue 5 Dec 2006 at  14:29:58" has 27 characters
    // and the 15th would give 28. CountLine measures the finished text, so the count follows by
    // itself.
    return QStringLiteral("%1 %2 %3 %4 at  %5")
        .arg(WeekdayName(when.date()))
        .arg(when.date().day())
        .arg(MonthName(when.date()))
        .arg(when.date().year())
        .arg(when.time().toString(QStringLiteral("HH:mm:ss")));
}

// Plays one extraction session from a system description. ask() opens an exchange with a prompt
// and its echo, and add() attaches printed lines to the exchange opened last, so a method's calls
// must stand in the order of the session. The description is held by reference and must outlive
// the builder. A builder serves for one build(), as a second would append to the same dialogue.
class Builder {
public:
    explicit Builder(const SystemDescription &system) : d_(system) {}

    // The order of these calls is the order of the lines in the capture. The LD 97 part is left
    // out for a small system, so its SUP and XPE lines do not exist there and PreparedBytes has to
    // place those markers elsewhere.
    Dialogue build() {
        dialogue_.typeName = d_.typeName;
        dialogue_.genericSuffix = d_.genericSuffix;
        dialogue_.small = d_.small;
        header();
        date();
        ld22();
        if (!d_.small)
            ld97();
        ld20();
        ld81();
        ld32();
        ld83();
        trailer();
        return dialogue_;
    }

private:
    // A line the PBX prints: a header or trailer line, or a line of the printout that answers the
    // last exchange.
    void add(const QString &block, const QString &text, const QString &marker = QString(),
             const QByteArray &raw = QByteArray()) {
        const CaptureLine line{text, block, marker, raw};
        // The block name decides where a line goes. A name other than HEADER or TRAILER needs an
        // exchange already opened by ask(), because last() on an empty list is not allowed.
        if (block == QLatin1String("HEADER"))
            dialogue_.header.append(line);
        else if (block == QLatin1String("TRAILER"))
            dialogue_.trailer.append(line);
        else
            dialogue_.exchanges.last().printout.append(line);
    }

    // The PBX prints the prompt and waits for the answer; the capture line is the prompt with the
    // echoed answer, unless the echo text says otherwise.
    void ask(const QString &block, const QString &prompt, const QString &answer, const QString &marker = QString(),
             const QString &echoText = QString()) {
        // The marker is put on the echo, which is how AnchorOf later finds the command line of a
        // section. Only a null echo text means prompt plus answer; an empty text that is not null
        // would be taken as the echo itself.
        Exchange exchange;
        exchange.prompt = prompt;
        exchange.answer = answer;
        exchange.echo = CaptureLine{echoText.isNull() ? prompt + answer : echoText, block, marker, QByteArray()};
        dialogue_.exchanges.append(exchange);
    }

    QString banner() const { return QStringLiteral("~~~~~~~~~Trelvane v%1~~~~~~~~~").arg(d_.programVersion); }

    // A typed text record of the capture header or trailer: after the terminal's closing pass its
    // count bytes stand as a BS and the count character on their own line (the 0 bytes are gone).
    static QString CountLine(const QString &prefix, const QString &recordText) {
        // The count must fit one printable character, so a record text may have 30 to 124
        // characters. A text of 68 gives 70, which stands in the line as "F". A description whose
        // texts make the banner too long ends in the exception.
        const int count = recordText.size() + 2;  // the record's leading and trailing CR
        if (count < 32 || count > 126)
            throw std::invalid_argument("capture banner length out of the printable range");
        return prefix + QChar(8) + QChar(count);
    }

    // The count line is built from the very text that follows it, so any change to the banner must
    // be made in h1 before both calls. The site line is a plain record and has no count line.
    void header() {
        // The reference is the capture start as 14 digits: 5 December 2006 at 14:29:58 gives
        // 05122006142958.
        const QString h1 = banner() + BannerDateTime(d_.captureStart) + QStringLiteral("~~~~~Ref: ") +
                           d_.captureStart.toString(QStringLiteral("ddMMyyyyHHmmss"));
        add(QStringLiteral("HEADER"), CountLine(QString(), h1));
        // H1 ends with CR and the plain H2 record begins with one: the closing pass gives the
        // first CR its LF and leaves the second alone, a lone CR that the cleaning makes a blank line.
        add(QStringLiteral("HEADER"), h1, {}, vb::ToAnsi(h1) + kCrLf + '\r');
        add(QStringLiteral("HEADER"), QStringLiteral("~~~~~~~~~Site Location: ") + d_.siteLocation);
    }

    void date() {
        static const char *const days[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
        const QDateTime &t = d_.systemDate;
        // The parts are separated by blanks and padded except for the year: 5 December 2006 at
        // 14:29:58 gives "05 12 2006 14 29 58", with "TUE " before it when the weekday is wanted.
        QString answer = QStringLiteral("%1 %2 %3 %4 %5 %6")
                             .arg(Pad2(t.date().day()))
                             .arg(Pad2(t.date().month()))
                             .arg(t.date().year())
                             .arg(Pad2(t.time().hour()))
                             .arg(Pad2(t.time().minute()))
                             .arg(Pad2(t.time().second()));
        if (d_.ttadWeekday)
            answer = QString::fromLatin1(days[t.date().dayOfWeek() - 1]) + QLatin1Char(' ') + answer;
        // The echo is given without its ">" prompt, unlike the other LD commands, and it carries
        // the DATE marker because this is the first command of the session.
        ask(QStringLiteral("DATE"), QStringLiteral(">"), QStringLiteral("LD 2"), QStringLiteral("DATE"), QStringLiteral("LD 2"));
        // On one line the date is part of the echo and the exchange has no printout; otherwise the
        // echo is ".TTAD" and the date follows as a printed line. Code that looks for the date
        // must cope with both.
        if (d_.ttadOnOneLine) {
            ask(QStringLiteral("DATE"), QStringLiteral("."), QStringLiteral("TTAD"), {}, QStringLiteral(".TTAD ") + answer);
        } else {
            ask(QStringLiteral("DATE"), QStringLiteral("."), QStringLiteral("TTAD"));
            add(QStringLiteral("DATE"), answer);
        }
        ask(QStringLiteral("DATE"), QStringLiteral("."), QStringLiteral("****"));
    }

    // "ISSUE     40 +": the issue, its letter, the patch marks and any notes after them.
    QString IssueLine() const {
        // Each optional part brings its own leading blank, so a missing one leaves no double blank
        // behind. Issue 40 with no letter, two patch marks and no notes gives "ISSUE     40 ++".
        QString text = QStringLiteral("ISSUE     ") + d_.issue;
        if (!d_.issueLetter.isEmpty())
            text += QLatin1Char(' ') + d_.issueLetter;
        if (d_.patchMarks > 0)
            text += QLatin1Char(' ') + QString(d_.patchMarks, QLatin1Char('+'));
        if (!d_.issueNotes.isEmpty())
            text += QLatin1Char(' ') + d_.issueNotes;
        return text;
    }

    // The connecting prompts, such as "LD 22", "PRT" and "****", belong to the block LD22, while
    // the sections have blocks of their own. Omitting ISS or PKG from a capture therefore leaves
    // the frame around it standing.
    void ld22() {
        const QString o = QStringLiteral("LD22");
        ask(o, QStringLiteral(">"), QStringLiteral("LD 22"));

        ask(QStringLiteral("ISS"), QStringLiteral("REQ  "), QStringLiteral("ISS"), QStringLiteral("ISS"));
        add(QStringLiteral("ISS"), QStringLiteral("VERSION   ") + d_.machineType + d_.genericSuffix);
        add(QStringLiteral("ISS"), QStringLiteral("RELEASE   ") + d_.release);
        add(QStringLiteral("ISS"), IssueLine());
        if (d_.small) {
            // A cabinet gives two lines, its name and its link state. ipCabinetsDown only changes
            // the state of cabinets listed in ipCabinets; a number found in the down list alone
            // prints nothing.
            for (int c : d_.ipCabinets) {
                add(QStringLiteral("ISS"), QStringLiteral("IP EXP CAB %1").arg(c));
                add(QStringLiteral("ISS"), d_.ipCabinetsDown.contains(c) ? QStringLiteral("   LINK STATE  DOWN")
                                                                        : QStringLiteral("   LINK STATE  1"));
            }
        }

        ask(QStringLiteral("TID"), QStringLiteral("REQ  "), QStringLiteral("TID"), QStringLiteral("TID"));
        if (d_.small) {
            add(QStringLiteral("TID"), QStringLiteral("SYS ID: ") + d_.sysId);
            if (!d_.cartId.isEmpty())
                add(QStringLiteral("TID"), QStringLiteral("CART ID: ") + d_.cartId);
            add(QStringLiteral("TID"), QStringLiteral("AUX ID: ") + d_.auxId);
            if (!d_.swId.isEmpty())
                add(QStringLiteral("TID"), QStringLiteral("S/W ID: ") + d_.swId);
        } else {
            add(QStringLiteral("TID"), QStringLiteral("SITE ID: ") + d_.siteId);
        }

        ask(QStringLiteral("SLT"), QStringLiteral("REQ  "), QStringLiteral("SLT"), QStringLiteral("SLT"));
        // Interruptions are keyed by the row's index from 0 and come out before that row: an entry
        // under 2 stands between the second and third limit. An entry at or beyond the number of
        // limits is not printed.
        for (qsizetype i = 0; i < d_.limits.size(); ++i) {
            for (const QString &line : d_.sltInterruptions.value(static_cast<int>(i)))
                add(QStringLiteral("SLT"), line);
            add(QStringLiteral("SLT"), SltRow(d_.limits[i]));
        }
        ask(o, QStringLiteral("REQ  "), QStringLiteral("PRT"));

        ask(QStringLiteral("PKG"), QStringLiteral("TYPE "), QStringLiteral("PKG"), QStringLiteral("PKG"));
        // The number ends at column 10 for mnemonics of up to four characters: MSMN and 370 give
        // "MSMN   370". A longer mnemonic is not cut and pushes the number to the right.
        for (const Package &p : d_.packages)
            add(QStringLiteral("PKG"), p.mnemonic.leftJustified(4) + QString::number(p.number).rightJustified(6));
        ask(o, QStringLiteral("REQ  "), QStringLiteral("PRT"));

        ask(QStringLiteral("CFN"), QStringLiteral("TYPE "), QStringLiteral("CFN"), QStringLiteral("CFN"));
        for (const IoDevice &dev : d_.ioDevices)
            device(QStringLiteral("CFN"), dev);
        // The common equipment is printed in answer to the CFN question and has no command of its
        // own. It still gets the block CEQU, so that it can be omitted or edited apart from the
        // devices above it.
        if (d_.mped) {
            // No CEQU line: the commenting puts the CEQU marker before the MPED line.
            add(QStringLiteral("CEQU"), QStringLiteral("MPED"));
            // These devices are printed with the block CEQU, so omitting CEQU from the capture
            // takes them away as well, while the devices of the CFN block stay.
            for (const IoDevice &dev : d_.mpedDevices)
                device(QStringLiteral("CEQU"), dev);
        } else {
            // The marker sits on a printed line here, not on an echo, because no prompt introduces
            // this section.
            add(QStringLiteral("CEQU"), QStringLiteral("CEQU"), QStringLiteral("CEQU"));
        }
        // The same list is read again by ld97, which turns the flagged loops of its SUPL lines
        // into VIRTUAL and PHANTOM rows. A change here thus shows in two sections.
        for (const CequLine &line : d_.commonEquipment)
            for (const QString &text : CequText(line))
                add(QStringLiteral("CEQU"), text);
        for (const QString &line : d_.memoryLines)
            add(QStringLiteral("CEQU"), line);

        if (d_.small) {
            ask(o, QStringLiteral("REQ  "), QStringLiteral("PRT"));
            ask(QStringLiteral("CINV"), QStringLiteral("TYPE "), QStringLiteral("CINV"), QStringLiteral("CINV"));
            for (const QString &line : d_.cardInventory)
                add(QStringLiteral("CINV"), line);
        }
        ask(o, QStringLiteral("REQ  "), QStringLiteral("****"));
    }

    static QString SltRow(const SltLimit &l) {
        const QString total = l.totalOverride.value_or(QString::number(l.total));
        // The figure left is worked out from the numeric total even when the printed total is
        // overridden, so a row can be made whose figures do not agree. With total 500 and used 120
        // it is 380.
        const int left = l.leftOverride.value_or(l.total - l.used);
        const QString name = l.printedName.isEmpty() ? l.name : l.printedName;
        // The total ends at column 28: "TNS" with 500 is padded to a field of 25. For a long name
        // the field is one wider than the total, so at least one blank stays between them: a name
        // of 27 characters gets " 500" and the rest of the row moves right.
        return name + total.rightJustified(std::max<qsizetype>(28 - name.size(), total.size() + 1)) +
               QStringLiteral("    LEFT") + QString::number(left).rightJustified(6) + QStringLiteral("    USED") +
               QString::number(l.used).rightJustified(6) + QLatin1Char(' ');
    }

    // An ADAN block: the ADAN line, the DES lines, the card, USER and BPS lines.
    void device(const QString &block, const IoDevice &dev) {
        QString adan = QStringLiteral("ADAN     ") + dev.type;
        if (dev.number != kNoFigure)
            adan += QLatin1Char(' ') + QString::number(dev.number);
        add(block, adan);
        for (const QString &text : dev.descriptions)
            add(block, QStringLiteral("  DES      ") + text);
        // The slot is padded to two digits only when a suffix follows: slot 4 prints as "4" alone
        // and as "04X" with the suffix X. Without a slot the line holds just the card word.
        add(block, dev.cardSlot == kNoFigure
                       ? QStringLiteral("  ") + dev.cardWord
                       : QStringLiteral("  %1     %2%3").arg(dev.cardWord).arg(dev.cardSlot, dev.cardSuffix.isEmpty() ? 1 : 2, 10, QLatin1Char('0')).arg(dev.cardSuffix));
        add(block, dev.user.isEmpty() ? QStringLiteral("  USER") : QStringLiteral("  USER     ") + dev.user);
        // The missing figure is tested first, so bpsText has no effect unless bps is set. When
        // both are set, the text is printed in place of the number.
        if (dev.bps == kNoFigure)
            add(block, QStringLiteral("  BPS"));
        else
            add(block, QStringLiteral("  BPS      ") + (dev.bpsText.isEmpty() ? QString::number(dev.bps) : dev.bpsText));
    }

    // A keyword line, and its continuation lines when the numbers are spread over several.
    static QStringList CequText(const CequLine &line) {
        // A DLOP line prints only its heading; the loops, flags and tail of the description are
        // ignored for this keyword.
        if (line.keyword == QLatin1String("DLOP"))
            return {QStringLiteral("  DLOP     NUM  DCH  FRM")};
        QStringList numbers;
        // A plain loop 4 gives "004". With the flag V it gives "V004" when joined and "V 004" when
        // not; the two parts still count as one number when the lines are split.
        for (const LoopRef &ref : line.loops) {
            if (ref.flag.isNull())
                numbers.append(Pad3(ref.loop));
            else
                numbers.append(QString(ref.flag) + (ref.joined ? QString() : QStringLiteral(" ")) + Pad3(ref.loop));
        }
        // With no line length given, all the numbers go on one line. The minimum of 1 matters for
        // a keyword without loops: a step of 0 would keep the loop below from ending.
        const qsizetype perLine = line.perLine > 0 ? line.perLine : std::max<qsizetype>(1, numbers.size());
        QStringList lines;
        // The bound is at least 1, so a keyword without numbers still yields its line, and
        // lines.first() below has something to refer to. Five numbers with two to a line give
        // lines of two, two and one.
        for (qsizetype i = 0; i < std::max<qsizetype>(1, numbers.size()); i += perLine) {
            // Both leads are 11 characters wide, two blanks and nine for the keyword, so continued
            // numbers stand under the first ones.
            const QString lead = i == 0 ? QStringLiteral("  ") + line.keyword.leftJustified(9) : QString(11, QLatin1Char(' '));
            lines.append(lead + numbers.mid(i, perLine).join(QLatin1Char(' ')));
        }
        // The tail goes on the first line even when the numbers run on to others.
        if (!line.tail.isEmpty())
            lines.first() += QStringLiteral("  ") + line.tail;
        return lines;
    }

    // The command answered is SUPL but block and marker are SUP, the name MarkerTags lists. The
    // answer text and the tag must not be mixed up when either changes.
    void ld97() {
        const QString o = QStringLiteral("LD97");
        ask(o, QStringLiteral(">"), QStringLiteral("LD 97"));
        ask(o, QStringLiteral("REQ  "), QStringLiteral("PRT"));
        ask(QStringLiteral("SUP"), QStringLiteral("TYPE "), QStringLiteral("SUPL"), QStringLiteral("SUP"));
        add(QStringLiteral("SUP"), QStringLiteral("SUPL  TYPE  SIDE  CTL1  SEGS  CTL2  SEGS"));
        for (const Superloop &s : d_.superloops) {
            QString text = Pad3(s.loop) + QStringLiteral("   ");
            // Without a type the side moves into the type's column and six blanks fill the rest.
            // Both forms take 12 characters, so the controller columns keep their place.
            if (s.type.isEmpty())
                text += s.side.leftJustified(6) + QString(6, QLatin1Char(' '));
            else
                text += s.type.leftJustified(6) + s.side.leftJustified(6);
            text += Pad2(s.controller1) + QStringLiteral("    %1 %2   ").arg(s.firstSegment1).arg(s.lastSegment1);
            // A negative number means there is no second controller: a single dash stands for it
            // and its segments are not printed.
            if (s.controller2 < 0)
                text += QLatin1Char('-');
            else
                text += Pad2(s.controller2) + QStringLiteral("    %1 %2").arg(s.firstSegment2).arg(s.lastSegment2);
            add(QStringLiteral("SUP"), text);
        }
        for (const CequLine &line : d_.commonEquipment) {
            if (line.keyword != QLatin1String("SUPL"))
                continue;
            // Loops without a flag are passed over here. V gives a VIRTUAL row and whatever other
            // flag is set gives a PHANTOM row.
            for (const LoopRef &ref : line.loops) {
                if (ref.flag == QLatin1Char('V'))
                    add(QStringLiteral("SUP"), Pad3(ref.loop) + QStringLiteral("   VIRTUAL"));
                else if (!ref.flag.isNull())
                    add(QStringLiteral("SUP"), Pad3(ref.loop) + QStringLiteral("   PHANTOM"));
            }
        }
        ask(o, QStringLiteral("REQ  "), QStringLiteral("PRT"));
        ask(QStringLiteral("XPE"), QStringLiteral("TYPE "), QStringLiteral("XPE"), QStringLiteral("XPE"));
        // The two layouts differ in heading, in the rows below and in the empty line after the
        // heading, which only this one has. The controller's type is printed only in the other
        // layout.
        if (d_.xpeRgtpLayout) {
            add(QStringLiteral("XPE"), QStringLiteral(" S0  S1  S2  S3  LOC     DIS RGTP"));
            add(QStringLiteral("XPE"), QString());
        } else {
            add(QStringLiteral("XPE"), QStringLiteral("XPEC SEG SEG SEG SEG TYPE    DIS"));
        }
        for (const XpeController &c : d_.controllers) {
            QString text = (d_.xpeRgtpLayout ? QStringLiteral(" ") : QString()) + Pad2(c.number);
            // A negative segment prints as three blanks, as wide as a number, so that the later
            // columns do not move.
            for (int seg : c.segments)
                text += QLatin1Char(' ') + (seg < 0 ? QStringLiteral("   ") : Pad3(seg));
            const QString value = c.disabled ? QStringLiteral("YES") : QStringLiteral("NO");
            if (d_.xpeRgtpLayout)
                text += QString(7, QLatin1Char(' ')) + value.leftJustified(4) + QStringLiteral("08");
            else
                text += QLatin1Char(' ') + c.type.leftJustified(7) + QLatin1Char(' ') + value;
            add(QStringLiteral("XPE"), text);
        }
        ask(o, QStringLiteral("REQ  "), QStringLiteral("****"));
    }

    // The tag and the type are separate because the answer to the prompt is "500" or "2000", while
    // block and marker need the distinct names LUVU500 and LUVU2000.
    void unitList(const QString &tag, const QString &type, const QVector<Unit> &units) {
        ask(tag, QStringLiteral("TYPE "), type, tag);
        add(tag, QStringLiteral("   TN              STATUS"));
        for (const Unit &u : units)
            add(tag, QStringLiteral("UNIT TYPE %1 %2 %3 UNUSED").arg(type, u.tn, Pad2(u.unit)));
        // Phantom units are listed after the unused ones and only for type 500. ld32 does not read
        // them, so a card that has nothing but phantom units gets no IDC command.
        if (type == QLatin1String("500"))
            for (const Unit &u : d_.phantomUnits500)
                add(tag, QStringLiteral("UNIT TYPE %1 %2 %3 PHANTOM").arg(type, u.tn, Pad2(u.unit)));
    }

    // One name serves as block, answer and marker. A list without TNs still gives the command
    // line, so its marker has a place.
    void tnList(const QString &tag, const QStringList &tns) {
        ask(tag, QStringLiteral("TYPE "), tag, tag);
        for (const QString &tn : tns)
            add(tag, d_.tnLabel.leftJustified(5) + tn);
    }

    // Both unit lists are reached by the same LUVU answer, which belongs to the block LD20; the
    // type asked next is what tells them apart. LUC follows them on a small system only.
    void ld20() {
        const QString o = QStringLiteral("LD20");
        ask(o, QStringLiteral(">"), QStringLiteral("LD 20"));
        ask(o, QStringLiteral("REQ  "), QStringLiteral("LUVU"));
        unitList(QStringLiteral("LUVU500"), QStringLiteral("500"), d_.unused500);
        ask(o, QStringLiteral("REQ  "), QStringLiteral("LUVU"));
        unitList(QStringLiteral("LUVU2000"), QStringLiteral("2000"), d_.unused2000);
        if (d_.small) {
            ask(QStringLiteral("LUC"), QStringLiteral("REQ  "), QStringLiteral("LUC"), QStringLiteral("LUC"));
            for (int slot : d_.freeSlots())
                add(QStringLiteral("LUC"), Pad2(slot) + QStringLiteral("   UNUSED"));
        }
        const QVector<std::pair<QString, QStringList>> lists{{QStringLiteral("ATT"), d_.attendantTns},
                                                             {QStringLiteral("6730"), d_.tns6730},
                                                             {QStringLiteral("7730"), d_.tns7730},
                                                             {QStringLiteral("PWR"), d_.powerTns}};
        for (const auto &[tag, tns] : lists) {
            ask(o, QStringLiteral("REQ  "), QStringLiteral("PRT"));
            tnList(tag, tns);
        }
        ask(o, QStringLiteral("REQ  "), QStringLiteral("****"));
    }

    void ld81() {
        static const char *const prompts[] = {"ACD",  "SETS", "DTA",  "DCFW", "WRLS", "VCE",  "FLXA",
                                              "AGTA", "VMA",  "MMA",  "CNUA", "CNUS", "CNAA", "VSIT"};
        static const char *const labels[] = {"TOTAL", "ZT4", "500", "2500", "8400", "5270", "7400", "6500", "DCS", "ISET"};
        const QString t = QStringLiteral("CNT");
        // This command line has the block LD81, but the questions below have CNT. BlockDialogue
        // can therefore lift the count questions out and PreExtractionDialogue can set them
        // between commands of its own.
        ask(QStringLiteral("LD81"), QStringLiteral(">"), QStringLiteral("LD 81"));
        ask(t, QStringLiteral("REQ  "), QStringLiteral("CNT"), t);
        for (const char *p : prompts)
            ask(t, QStringLiteral("FEAT "), QString::fromLatin1(p));
        // An empty answer ends the list of features. The echo is given as "FEAT" because prompt
        // plus answer would leave a trailing blank in the line.
        ask(t, QStringLiteral("FEAT "), QString(), {}, QStringLiteral("FEAT"));
        // The heading gives 27 characters to the key and customer and 6 to each label. The rows
        // below use the same widths (5, 5, 14 and 3 for "CNT"), so the figures stand under their
        // labels. Change both together.
        QString head = QStringLiteral("FEAT CUST").leftJustified(27);
        for (const char *l : labels)
            head += QString::fromLatin1(l).rightJustified(6);
        add(t, head);
        for (const CntRow &row : d_.counts) {
            // The printed total is the sum of the row's counts unless it is overridden, which lets
            // a test have a row whose total disagrees: counts adding up to 12 print 12, or the
            // override.
            int sum = 0;
            for (int c : row.counts)
                sum += c;
            QString text = row.key.leftJustified(5) + QString::number(row.customer).rightJustified(5) +
                           QString(14, QLatin1Char(' ')) + QStringLiteral("CNT") +
                           QString::number(row.totalOverride.value_or(sum)).rightJustified(6);
            QString rest;
            // With a wrap after 5, columns 0 to 4 stay on the first line and the others go to the
            // second, which repeats neither key nor customer. A wrap of 0 keeps the whole row
            // together.
            for (int i = 0; i < kCntTypeColumns; ++i)
                (d_.cntWrapAfter > 0 && i >= d_.cntWrapAfter ? rest : text) += QString::number(row.counts[i]).rightJustified(6);
            add(t, text);
            if (!rest.isEmpty())
                add(t, rest);  // the row wrapped onto a second line
        }
        add(t, QStringLiteral("NACT"));
        ask(QStringLiteral("LD81"), QStringLiteral("REQ  "), QStringLiteral("****"));
    }

    // The card TN as the terminal's IDC command gives it: the whole card TN on a large system, the
    // slot field on a small one.
    QString idcTn(const QString &cardTn) const {
        // section() takes the first field up to a blank: "12 0" becomes "12" on a small system and
        // stays "12 0" on a large one.
        return d_.small ? cardTn.section(QLatin1Char(' '), 0, 0) : cardTn;
    }

    // An empty code still prints the arrow, so the command is seen to be answered; there is no
    // blank after the arrow then.
    static QString CardAnswer(const QString &code) {
        return code.isEmpty() ? QStringLiteral("   =>") : QStringLiteral("   => ") + code;
    }

    // LD 32 is entered anew for each section, and each entry has its own block and marker. The
    // command text is the same every time, so only the marker tells the sections apart.
    void ld32() {
        // IDC1: one IDC per row of the unconfigured-units table (first appearance per list, the
        // 500 list first), then the table's empty last row.
        ask(QStringLiteral("IDC1"), QStringLiteral(">"), QStringLiteral("LD 32"), QStringLiteral("IDC1"));
        for (const QVector<Unit> *list : {&d_.unused500, &d_.unused2000}) {
            // The list of TNs seen starts empty for each unit list. Several units on one card give
            // one IDC within a list, but a card found in both lists is asked twice.
            QStringList seen;
            for (const Unit &u : *list) {
                if (seen.contains(u.tn))
                    continue;
                seen.append(u.tn);
                ask(QStringLiteral("IDC1"), QStringLiteral("."), QStringLiteral("IDC ") + idcTn(u.tn));
                add(QStringLiteral("IDC1"), CardAnswer(d_.cardCode(u.tn)));
            }
        }
        // The answer has no TN and nothing is printed after it, so a reader must not take the
        // number of IDC commands for the number of cards.
        ask(QStringLiteral("IDC1"), QStringLiteral("."), QStringLiteral("IDC "));
        ask(QStringLiteral("IDC1"), QStringLiteral("."), QStringLiteral("****"));

        if (d_.small) {
            ask(QStringLiteral("IDC2"), QStringLiteral(">"), QStringLiteral("LD 32"), QStringLiteral("IDC2"));
            for (auto it = d_.ipeSlots.cbegin(); it != d_.ipeSlots.cend(); ++it) {
                ask(QStringLiteral("IDC2"), QStringLiteral("."), QStringLiteral("IDC %1").arg(it.key()));
                add(QStringLiteral("IDC2"), d_.answersWithoutArrow.contains(it.key()) ? QStringLiteral("   ") + it.value()
                                                                                      : CardAnswer(it.value()));
            }
            ask(QStringLiteral("IDC2"), QStringLiteral("."), QStringLiteral("****"));

            ask(QStringLiteral("IDC3"), QStringLiteral(">"), QStringLiteral("LD 32"), QStringLiteral("IDC3"));
            ask(QStringLiteral("IDC3"), QStringLiteral("."), QStringLiteral("IDC 4"));
            // A slot missing from ipeSlots gives an empty code and so a bare arrow. The command is
            // asked even when slot 4 is not described.
            add(QStringLiteral("IDC3"), CardAnswer(d_.ipeSlots.value(4)));
            ask(QStringLiteral("IDC3"), QStringLiteral("."), QStringLiteral("****"));

            ask(QStringLiteral("CAB"), QStringLiteral(">"), QStringLiteral("LD 32"), QStringLiteral("CAB"));
            // Both conditions must hold for four cabinets; otherwise two are asked. A release that
            // is not a number converts to 0 and so counts as an old one.
            const int cabinetCommands = d_.release.toInt() >= 24 && d_.machineType == QLatin1String("21") ? 4 : 2;
            static const char *const commands[][2] = {{"LIDL", "IDLE"}, {"LDIS", "DSBL"}, {"LBSY", "BUSY"}};
            // This counter runs on over all commands and cabinets, so the answers for absent
            // cabinets rotate. With two answers and cabinet 2 absent, its three commands get the
            // first, the second and the first again. The list must have an entry when a cabinet is
            // absent, because its size is the divisor.
            int absentAnswer = 0;
            for (int c = 1; c <= cabinetCommands; ++c) {
                for (const auto &command : commands) {
                    ask(QStringLiteral("CAB"), QStringLiteral("."), QStringLiteral("%1 %2").arg(QString::fromLatin1(command[0])).arg(c));
                    // A cabinet that is present answers with one card, numbered ten times the
                    // cabinet plus 1: cabinet 2 prints "CARD 21" with the word paired with the
                    // command.
                    if (d_.cabinets.contains(c))
                        add(QStringLiteral("CAB"),
                            QStringLiteral("CARD %1  %2").arg(10 * c + 1).arg(QString::fromLatin1(command[1])));
                    else
                        add(QStringLiteral("CAB"), d_.absentCabinetAnswers.value(absentAnswer++ % d_.absentCabinetAnswers.size()));
                }
            }
            ask(QStringLiteral("CAB"), QStringLiteral("."), QStringLiteral("****"));
        } else {
            ask(QStringLiteral("IDCS"), QStringLiteral(">"), QStringLiteral("LD 32"), QStringLiteral("IDCS"));
            for (const XpeController &c : d_.controllers) {
                // A disabled controller gets no IDCS command at all, so the cards of its shelves
                // do not appear in the capture.
                if (c.disabled)
                    continue;
                ask(QStringLiteral("IDCS"), QStringLiteral("."), QStringLiteral("IDCS ") + Pad2(c.number));
                // Shelves are matched by controller number and their cards run on under the one
                // command, with no line between shelves. A controller without a shelf leaves a
                // command with no printout.
                for (const ShelfCards &shelf : d_.shelves) {
                    if (shelf.controller != c.number)
                        continue;
                    for (auto it = shelf.cards.cbegin(); it != shelf.cards.cend(); ++it)
                        add(QStringLiteral("IDCS"), QStringLiteral("CARD %1  =>").arg(Pad2(it.key())) +
                                                        (it.value().isEmpty() ? QString() : QLatin1Char(' ') + it.value()));
                }
            }
            ask(QStringLiteral("IDCS"), QStringLiteral("."), QStringLiteral("****"));

            ask(QStringLiteral("PERS"), QStringLiteral(">"), QStringLiteral("LD 32"), QStringLiteral("PERS"));
            // Shelves 0 to 15 are asked whatever the system holds, so networkShelves must have 16
            // entries. Two of the states print DSBL and differ only in the text after it.
            for (int s = 0; s < 16; ++s) {
                ask(QStringLiteral("PERS"), QStringLiteral("."), QStringLiteral("STAT PER %1").arg(s));
                switch (d_.networkShelves[s]) {
                case ShelfState::Enabled:
                    add(QStringLiteral("PERS"), QStringLiteral("SHELF %1  ENBL").arg(s));
                    break;
                case ShelfState::NotResponding:
                    add(QStringLiteral("PERS"), QStringLiteral("SHELF %1  DSBL  NOT RESPONDING").arg(s));
                    break;
                case ShelfState::Unequipped:
                    add(QStringLiteral("PERS"), QStringLiteral("SHELF %1  UNEQ").arg(s));
                    break;
                case ShelfState::Responding:
                    add(QStringLiteral("PERS"), QStringLiteral("SHELF %1  DSBL  RESPONDING").arg(s));
                    break;
                }
            }
            ask(QStringLiteral("PERS"), QStringLiteral("."), QStringLiteral("****"));
        }
    }

    void ld83() {
        ask(QStringLiteral("LD83"), QStringLiteral(">"), QStringLiteral("LD 83"));
        // The terminal asks for the set list only when there are phantom loops to account for.
        const bool listSets = d_.hasPhantomLoops() && d_.release.toInt() >= 19 && d_.genericSuffix != QLatin1String("21");
        // Without the set list there is no line with the LST marker; PreparedBytes then puts that
        // marker before the END line.
        if (listSets) {
            const QString t = QStringLiteral("LST");
            ask(t, QStringLiteral("REQ  "), QStringLiteral("LST"), t);
            ask(t, QStringLiteral("CUST "), QStringLiteral("0"));
            add(t, QStringLiteral("TELEPHONES EQUIPPED LIST                      PAGE 001"));
            const QString heading = QStringLiteral("DES       DATE          CUST  TN            TYPE   ACTIVE");
            if (d_.setListDataHeading)
                add(t, QStringLiteral("DATA NOT UPDATED SINCE 01 DEC 2006   CUST 0"));
            add(t, heading);
            int listed = 0;
            for (const SetEntry &s : d_.sets) {
                // The heading is repeated before an entry, not after one: with 20, it comes before
                // the 21st and the 41st. The test for listed above 0 keeps it from being printed
                // twice at the top.
                if (d_.setListHeadingEvery > 0 && listed > 0 && listed % d_.setListHeadingEvery == 0)
                    add(t, heading);
                ++listed;
                add(t, s.designation.leftJustified(10) + s.date.leftJustified(15) + QString::number(s.customer) +
                           QStringLiteral("   ") + s.tn + QLatin1Char(' ') + Pad2(s.unit) + QStringLiteral("   ") +
                           s.type.leftJustified(7) + QStringLiteral("YES"));
            }
            add(t, QStringLiteral("NACT"));
        }
        // The session ends with this command, not with "****". Its line also matters to
        // PreparedBytes, as the fallback place of the LST marker.
        ask(QStringLiteral("END"), QStringLiteral("REQ  "), QStringLiteral("END"), QStringLiteral("END"));
    }

    void trailer() {
        const QDateTime end = d_.captureStart.addSecs(d_.extractionSeconds);
        const QString t1 = banner() + BannerDateTime(end);
        // The duration shows hours, minutes and seconds only, so whole days drop out: 90061
        // seconds leave 3661 and print 01:01:01. The end date in the first trailer line does count
        // the full time.
        const int s = d_.extractionSeconds % 86400;
        const QString t2 = banner() + QStringLiteral("Total extraction duration : %1:%2:%3")
                                          .arg(Pad2(s / 3600))
                                          .arg(Pad2(s / 60 % 60))
                                          .arg(Pad2(s % 60));
        const QString t3 = banner() + QString(28, QLatin1Char(' ')) + QStringLiteral("%1 bauds").arg(d_.bauds);
        const QString b = QStringLiteral("TRAILER");
        add(b, CountLine(QStringLiteral(">"), t1));  // after the PBX's ">" prompt
        add(b, t1);
        add(b, CountLine(QString(), t2));
        // The lone CR has the same cause as in the header: the record that follows is a plain one,
        // without a count line, and begins with a CR.
        add(b, t2, {}, vb::ToAnsi(t2) + kCrLf + '\r');
        add(b, t3);
    }

    const SystemDescription &d_;
    Dialogue dialogue_;
};

}  // namespace

// The order here is the order in which PreparedBytes places markers, which shows when several fall
// before the same line. It is not the order of the capture: LUC comes after CNT here but is
// printed before it.
QStringList MarkerTags(bool small) {
    QStringList tags{QStringLiteral("DATE"), QStringLiteral("ISS"), QStringLiteral("TID"),
                     QStringLiteral("SLT"),  QStringLiteral("PKG"), QStringLiteral("CFN"), QStringLiteral("CEQU")};
    if (small)
        tags << QStringLiteral("CINV");
    tags << QStringLiteral("SUP") << QStringLiteral("XPE") << QStringLiteral("IDC1");
    if (small)
        tags << QStringLiteral("IDC2") << QStringLiteral("IDC3") << QStringLiteral("CAB");
    else
        tags << QStringLiteral("IDCS") << QStringLiteral("PERS");
    tags << QStringLiteral("CNT");
    if (small)
        tags << QStringLiteral("LUC");
    tags << QStringLiteral("LUVU500") << QStringLiteral("LUVU2000") << QStringLiteral("ATT") << QStringLiteral("6730")
         << QStringLiteral("7730") << QStringLiteral("PWR") << QStringLiteral("LST") << QStringLiteral("END");
    return tags;
}

namespace {

// The first line with the marker wins, and -1 means there is none. Tags must not be empty, because
// ordinary lines have an empty marker and would match.
int AnchorOf(const Capture &capture, const QString &tag) {
    for (int i = 0; i < capture.lines.size(); ++i)
        if (capture.lines[i].marker == tag)
            return i;
    return -1;
}

// The line before which the CEQU marker goes when no CEQU line is found: the first line holding
// MPED after the CFN command line, else none (-1).
int MpedLine(const Capture &capture) {
    const int cfn = AnchorOf(capture, QStringLiteral("CFN"));
    if (cfn < 0)
        return -1;
    // The search begins at the CFN command, so MPED in an earlier section is not taken for the
    // heading. The word may stand anywhere in the line, but its case must match.
    for (int i = cfn; i < capture.lines.size(); ++i)
        if (capture.lines[i].text.contains(QLatin1String("MPED")))
            return i;
    return -1;
}

QByteArray RawLine(const CaptureLine &line) {
    // A byte form of its own takes the place of the text, ending included. Whoever changes a
    // line's text must clear raw, as ReplaceLine does, or the raw capture keeps the old content.
    return line.raw.isEmpty() ? vb::ToAnsi(line.text) + kCrLf : line.raw;
}

bool IsSpecialBlock(const QString &block) {
    return block == QLatin1String("HEADER") || block == QLatin1String("TRAILER");
}

// A piece of a split row must not look like anything the cleaning removes or rewrites on its own.
bool Harmless(const QString &piece) {
    // Trimming and upper case make the tests blind to indentation and case. PAT is refused
    // anywhere in the piece, so a half holding "Pattern" is turned down as well.
    const QString t = piece.trimmed().toUpper();
    static const char *const starts[] = {"TIM", "DTC", "IOD", "BSD", "BUG", "PAGE", "IDLE_SET_DISPLAY"};
    for (const char *s : starts)
        if (t.startsWith(QLatin1String(s)))
            return false;
    return !t.contains(QLatin1String("PAT")) && !t.contains(QLatin1String("TYPE 2000 DES"));
}

// The kinds up to Blank add lines, Timer by splitting the row in two; Tab, HighBytes and
// ControlBytes change the line's own bytes; the last two change its ending.
enum class NoiseKind {
    PageHeader, Patch, Timer, Bug, Idle, Blank, Tab, HighBytes, ControlBytes, LoneLf, LoneCr
};

// Applies one kind of noise to a line's raw bytes; false when the line does not lend itself to it.
bool ApplyNoise(NoiseKind kind, const CaptureLine &line, int serial, bool distinct, QByteArray &raw) {
    // The bytes are built from the text, not from line.raw, so a byte form of its own would be
    // lost. RawBytes keeps the header and trailer lines, which have such forms, away from here.
    const QByteArray body = vb::ToAnsi(line.text);
    switch (kind) {
    case NoiseKind::PageHeader:
        // Odd serials give the indented form with a fixed page, even ones the flush form with a
        // running number: serial 12 gives "PAGE 012".
        raw = body + kCrLf +
              (serial % 2 ? vb::ToAnsi(QStringLiteral("   PAGE   7   ")) : vb::ToAnsi(QStringLiteral("PAGE %1").arg(Pad3(serial % 1000)))) +
              kCrLf;
        return true;
    case NoiseKind::Patch: {
        // The same two messages every time, or a number of their own (repeating after 10,000).
        const QByteArray number = distinct ? QByteArray::number((serial * 7919) % 10000).rightJustified(4, '0')
                                           : QByteArray(serial % 2 ? "0815" : "1234");
        raw = body + kCrLf + "PATCH " + number + (serial % 2 ? " REMOVED" : " INSERTED") + kCrLf;
        return true;
    }
    case NoiseKind::Timer: {
        if (line.text.size() < 2)
            return false;
        // The message goes into the middle of the row: 7 characters split into 3 and 4, each half
        // on a line of its own. Under two characters there would be an empty half, so such a line
        // is refused.
        const qsizetype half = line.text.size() / 2;
        const QString first = line.text.left(half);
        const QString second = line.text.mid(half);
        if (!Harmless(first) || !Harmless(second))
            return false;
        raw = vb::ToAnsi(first) + kCrLf + QByteArrayLiteral("TIM101 10:15:00 05/12/2006 SYSTEM TIMER") + kCrLf +
              vb::ToAnsi(second) + kCrLf;
        return true;
    }
    case NoiseKind::Bug:
        raw = body + kCrLf + QByteArrayLiteral("BUG4001 0000ABCD 0000EF01 :") + kCrLf;
        return true;
    case NoiseKind::Idle:
        raw = body + kCrLf + QByteArrayLiteral("IDLE_SET_DISPLAY 016 0 00 00") + kCrLf;
        return true;
    case NoiseKind::Blank:
        // Two lines are added, one empty and one of five blanks, so both forms of a blank line are
        // tried.
        raw = body + kCrLf + kCrLf + QByteArrayLiteral("     ") + kCrLf;
        return true;
    case NoiseKind::Tab: {
        // The line must hold three blanks in a row, and only the first such run is replaced. Other
        // lines are refused, and RawBytes then tries the same kind on the next one.
        const qsizetype at = body.indexOf("   ");
        if (at < 0)
            return false;
        // A TAB, or the TAB with its eighth bit set (137): both become three blanks.
        raw = body.left(at) + char(serial % 2 ? 9 : 137) + body.mid(at + 3) + kCrLf;
        return true;
    }
    case NoiseKind::HighBytes: {
        raw = body;
        bool any = false;
        for (char &c : raw) {
            const auto u = static_cast<unsigned char>(c);
            // Only visible characters get the eighth bit: "A" goes from 65 to 193. Blanks, control
            // bytes and bytes already above 126 stay as they are, which keeps the result within
            // one byte.
            if (u >= 33 && u <= 126) {
                c = static_cast<char>(u + 128);
                any = true;
            }
        }
        raw += kCrLf;
        // A line without visible characters is reported as unsuitable although raw has been
        // filled; the caller then ignores raw and writes the plain line.
        return any;
    }
    case NoiseKind::ControlBytes: {
        if (body.isEmpty())
            return false;
        const qsizetype mid = body.size() / 2;
        // The length is passed explicitly because the second byte is 0, which would otherwise end
        // the string after the first.
        raw = body.left(mid) + QByteArray("\x07\x00\x1b", 3) + body.mid(mid) + kCrLf;
        return true;
    }
    case NoiseKind::LoneLf:
        raw = body + '\n';
        return true;
    case NoiseKind::LoneCr:
        raw = body + '\r';
        return true;
    }
    return false;
}

}  // namespace

// Covers small and large systems together, so some names have no line in a given capture;
// OmitBlock returns false for those.
QStringList BlockNames() {
    return {QStringLiteral("HEADER"), QStringLiteral("DATE"),     QStringLiteral("LD22"),  QStringLiteral("ISS"),
            QStringLiteral("TID"),    QStringLiteral("SLT"),      QStringLiteral("PKG"),   QStringLiteral("CFN"),
            QStringLiteral("CEQU"),   QStringLiteral("CINV"),     QStringLiteral("LD97"),  QStringLiteral("SUP"),
            QStringLiteral("XPE"),    QStringLiteral("LD20"),     QStringLiteral("LUVU500"), QStringLiteral("LUVU2000"),
            QStringLiteral("LUC"),    QStringLiteral("ATT"),      QStringLiteral("6730"),  QStringLiteral("7730"),
            QStringLiteral("PWR"),    QStringLiteral("LD81"),     QStringLiteral("CNT"),   QStringLiteral("IDC1"),
            QStringLiteral("IDC2"),   QStringLiteral("IDC3"),     QStringLiteral("CAB"),   QStringLiteral("IDCS"),
            QStringLiteral("PERS"),   QStringLiteral("LD83"),     QStringLiteral("LST"),   QStringLiteral("END"),
            QStringLiteral("TRAILER")};
}

Dialogue BuildDialogue(const SystemDescription &system) {
    return Builder(system).build();
}

// Flattens the dialogue into the order of the terminal: header, then the echo and printout of each
// exchange, then the closing prompt and the trailer.
Capture CaptureOf(const Dialogue &dialogue) {
    Capture capture;
    capture.typeName = dialogue.typeName;
    capture.genericSuffix = dialogue.genericSuffix;
    capture.small = dialogue.small;
    capture.lines = dialogue.header;
    for (const Exchange &exchange : dialogue.exchanges) {
        // When the echo is left out, its marker goes with it, so AnchorOf no longer finds that
        // section by its command.
        if (exchange.echoInCapture)
            capture.lines.append(exchange.echo);
        capture.lines += exchange.printout;
    }
    if (!dialogue.closingPrompt.isEmpty())
        capture.lines.append(CaptureLine{dialogue.closingPrompt, QStringLiteral("LD22"), QString(), QByteArray()});
    capture.lines += dialogue.trailer;
    return capture;
}

Capture BuildCapture(const SystemDescription &system) {
    return CaptureOf(BuildDialogue(system));
}

// Header, trailer and closing prompt are not carried over, so the part can be set into another
// dialogue.
Dialogue BlockDialogue(const Dialogue &dialogue, const QString &block) {
    Dialogue part;
    part.typeName = dialogue.typeName;
    part.genericSuffix = dialogue.genericSuffix;
    part.small = dialogue.small;
    for (const Exchange &exchange : dialogue.exchanges) {
        // An exchange is chosen by the block of its echo, and its printout is filtered afterwards.
        // CEQU lines stand in the CFN exchange, so asking for CEQU finds nothing;
        // PreExtractionDialogue gathers them itself for that reason.
        if (exchange.echo.block != block)
            continue;
        Exchange kept = exchange;
        kept.printout.clear();
        for (const CaptureLine &line : exchange.printout)
            if (line.block == block)
                kept.printout.append(line);
        part.exchanges.append(kept);
    }
    return part;
}

QStringList DialogueText(const Dialogue &dialogue) {
    QStringList lines;
    for (const CaptureLine &line : CaptureOf(dialogue).lines)
        lines << line.text;
    return lines;
}

bool OmitBlock(Capture &capture, const QString &block) {
    const auto before = capture.lines.size();
    // The markers go with the lines, so PreparedBytes later falls back to another place for the
    // tag or leaves it out. The result tells whether anything was removed.
    capture.lines.removeIf([&](const CaptureLine &l) { return l.block == block; });
    return capture.lines.size() != before;
}

bool OmitLines(Capture &capture, const QString &block, const QString &text) {
    const auto before = capture.lines.size();
    capture.lines.removeIf([&](const CaptureLine &l) { return l.block == block && l.text.contains(text); });
    return capture.lines.size() != before;
}

// Only the first match is replaced and the search stops there; the line keeps its block, so later
// edits of that block still reach it.
bool ReplaceLine(Capture &capture, const QString &block, const QString &text, const QString &replacement) {
    for (CaptureLine &line : capture.lines) {
        if (line.block == block && line.text.contains(text)) {
            line.text = replacement;
            line.raw.clear();
            line.marker.clear();  // no longer the command line the marker was meant for
            return true;
        }
    }
    return false;
}

Noise Noise::all() {
    // Only the kinds are switched on; the spacing and the choice of distinct patch numbers keep
    // their defaults and can be set on the result.
    Noise n;
    n.pageHeaders = n.patchMessages = n.timerMessages = n.bugMessages = n.idleDisplay = n.blankLines = true;
    n.tabs = n.highBytes = n.controlBytes = n.loneLf = n.loneCr = true;
    return n;
}

QByteArray RawBytes(const Capture &capture, const Noise &noise) {
    QVector<NoiseKind> kinds;
    // The order of this table is the order in which the kinds take turns, so moving a row changes
    // the bytes produced for the same settings.
    const std::pair<bool, NoiseKind> wanted[] = {
        {noise.pageHeaders, NoiseKind::PageHeader}, {noise.patchMessages, NoiseKind::Patch},
        {noise.timerMessages, NoiseKind::Timer},    {noise.bugMessages, NoiseKind::Bug},
        {noise.idleDisplay, NoiseKind::Idle},       {noise.blankLines, NoiseKind::Blank},
        {noise.tabs, NoiseKind::Tab},               {noise.highBytes, NoiseKind::HighBytes},
        {noise.controlBytes, NoiseKind::ControlBytes}, {noise.loneLf, NoiseKind::LoneLf},
        {noise.loneCr, NoiseKind::LoneCr}};
    for (const auto &[on, kind] : wanted)
        if (on)
            kinds.append(kind);

    QByteArray out;
    qsizetype total = 0;
    for (const CaptureLine &line : capture.lines)
        total += line.text.size() + 2;
    // Room for the texts with their line endings and an eighth more for the noise. It only saves
    // reallocations; the result may grow beyond it.
    out.reserve(total + total / 8);

    // A spacing under 2 is raised to 2, so two disturbed lines never stand side by side.
    const int every = std::max(2, noise.every);
    int sinceLast = 0;
    int serial = 0;
    // The last lines of the capture stay untouched: the timer-message rule of the cleaning needs
    // text after a message line, and the trailer keeps its own byte form.
    const qsizetype quietFrom = capture.lines.size() - 2;
    for (qsizetype i = 0; i < capture.lines.size(); ++i) {
        const CaptureLine &line = capture.lines[i];
        QByteArray raw;
        // The count runs on over header lines and refused lines. With a spacing of 5, the fifth
        // line is tried first; if it refuses, the sixth gets the same kind, as neither counter is
        // reset. With an even number of kinds on, a kind sees only even or only odd serials, and
        // so just one of its two forms.
        if (!kinds.isEmpty() && ++sinceLast >= every && i < quietFrom && !IsSpecialBlock(line.block) &&
            ApplyNoise(kinds[serial % kinds.size()], line, serial, noise.distinctPatches, raw)) {
            sinceLast = 0;
            ++serial;
            out += raw;
        } else {
            out += RawLine(line);
        }
    }
    return out;
}

QByteArray PreparedBytes(const Capture &capture, const QStringList &omitMarkers) {
    const qsizetype count = capture.lines.size();
    // Markers are collected per line first and written in one pass afterwards, because a later tag
    // may belong before an earlier line.
    QVector<QStringList> before(count);
    const qsizetype last = count - 1;
    auto place = [&](qsizetype line, const QString &marker) {
        // An index of -1 is dropped quietly, so a tag without a line and without a fallback simply
        // has no marker in the result.
        if (line >= 0 && line < count)
            before[line].append(marker);
    };
    for (const QString &tag : MarkerTags(capture.small)) {
        if (omitMarkers.contains(tag))
            continue;
        qsizetype at = AnchorOf(capture, tag);
        // A marker found on the last line counts as not found for the four tags below, while the
        // remaining tags keep that place. The CEQU marker tries the MPED line before it settles
        // for the last one.
        if (at < 0 || at == last) {
            if (tag == QLatin1String("CEQU")) {
                at = MpedLine(capture);
                if (at < 0)
                    at = last;
            } else if (tag == QLatin1String("SUP") || tag == QLatin1String("XPE")) {
                at = last;
            } else if (tag == QLatin1String("LST")) {
                // LST comes before END in MarkerTags, so when both fall on the END line the LST
                // marker is written first. Without an END line there is no LST marker either.
                at = AnchorOf(capture, QStringLiteral("END"));
            }
        }
        place(at, QStringLiteral("***ISMEXTRACT##%1***").arg(tag));
    }
    // The closing marker has no tag, so an empty string in the list stands for it; CleanedBytes
    // uses that to leave it out.
    if (!omitMarkers.contains(QString()))
        place(last, QStringLiteral("***ISMEXTRACT##"));

    QByteArray out;
    for (qsizetype i = 0; i < count; ++i) {
        for (const QString &marker : before[i])
            out += vb::ToAnsi(marker) + kCrLf;
        QString text = capture.lines[i].text;
        // Only the captured text is changed, not the markers written above it, so a "***" of the
        // capture becomes "****" and the command "****" becomes "*****".
        text.replace(QStringLiteral("***"), QStringLiteral("****"));
        out += vb::ToAnsi(text) + kCrLf;
    }
    return out;
}

QByteArray CleanedBytes(const Capture &capture) {
    // All the tags and the empty string are omitted, which leaves the text without markers. The
    // asterisks are still lengthened, as in the prepared form.
    return PreparedBytes(capture, MarkerTags(capture.small) << QString());
}

bool UsesMped(const Capture &capture) {
    // The test mirrors the fallback in PreparedBytes, so the two must be changed together.
    return AnchorOf(capture, QStringLiteral("CEQU")) < 0 && MpedLine(capture) >= 0;
}

namespace {

// The counterpart of Builder::ask for lines outside the main session: everything gets the block
// LD22 and no marker.
Exchange Ask(const QString &prompt, const QString &answer, const QStringList &printout = {}) {
    Exchange exchange;
    exchange.prompt = prompt;
    exchange.answer = answer;
    exchange.echo = CaptureLine{prompt + answer, QStringLiteral("LD22"), QString(), QByteArray()};
    for (const QString &line : printout)
        exchange.printout.append(CaptureLine{line, QStringLiteral("LD22"), QString(), QByteArray()});
    return exchange;
}

}  // namespace

Dialogue PreExtractionDialogue(const SystemDescription &system, PreExtractionCequ form) {
    // The full session is built first and its blocks are borrowed, so the short session shows the
    // same figures as the main capture of that system.
    const Dialogue main = BuildDialogue(system);
    Dialogue d;
    d.typeName = main.typeName;
    d.genericSuffix = main.genericSuffix;
    d.small = main.small;
    d.closingPrompt = QStringLiteral(">");
    // Only the exchanges of the block are taken over. The commands that enter and leave a program
    // must be added around them by hand, except for CAB, whose block includes its own "LD 32" and
    // "****".
    auto block = [&](const QString &name) { d.exchanges += BlockDialogue(main, name).exchanges; };
    const QString req = QStringLiteral("REQ  "), type = QStringLiteral("TYPE "), end = QStringLiteral("****");
    d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 22")) << Ask(req, QStringLiteral("PRT"))
                << Ask(type, QStringLiteral("PKG 370"), {QStringLiteral("PACKAGE 370"), QStringLiteral("MSMN   370")});
    if (system.small)
        block(QStringLiteral("ISS"));
    d.exchanges << Ask(req, end) << Ask(QStringLiteral(">"), QStringLiteral("LD 81"));
    block(QStringLiteral("CNT"));
    d.exchanges << Ask(req, end);
    if (!system.small) {
        d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 97")) << Ask(req, QStringLiteral("PRT"));
        block(QStringLiteral("XPE"));
        d.exchanges << Ask(req, end);
    }
    d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 20")) << Ask(req, QStringLiteral("LUVU"));
    block(QStringLiteral("LUVU500"));
    d.exchanges << Ask(req, QStringLiteral("LUVU"));
    block(QStringLiteral("LUVU2000"));
    if (system.small)
        block(QStringLiteral("LUC"));
    d.exchanges << Ask(req, end);
    if (system.small)
        block(QStringLiteral("CAB"));
    d.exchanges << Ask(QStringLiteral(">"), QStringLiteral("LD 22")) << Ask(req, QStringLiteral("PRT"));
    // The form decides the answer given as well as the heading printed: only Cequ asks for CEQU
    // directly, the others ask for CFN.
    Exchange cequ = Ask(type, form == PreExtractionCequ::Cequ ? QStringLiteral("CEQU") : QStringLiteral("CFN"));
    for (const Exchange &exchange : main.exchanges) {
        for (const CaptureLine &line : exchange.printout) {
            if (line.block != QLatin1String("CEQU"))
                continue;
            // The heading of the main session is replaced by the one the form calls for, whichever
            // the system itself prints. A form other than Cequ or Mped gets no heading, just the
            // lines under it.
            if (line.text == QLatin1String("CEQU") || line.text == QLatin1String("MPED")) {
                if (form == PreExtractionCequ::Cequ)
                    cequ.printout.append(CaptureLine{QStringLiteral("CEQU"), line.block, QString(), QByteArray()});
                else if (form == PreExtractionCequ::Mped)
                    cequ.printout.append(CaptureLine{QStringLiteral("MPED"), line.block, QString(), QByteArray()});
                continue;
            }
            cequ.printout.append(CaptureLine{line.text, line.block, QString(), QByteArray()});
        }
    }
    d.exchanges << cequ << Ask(req, end);
    return d;
}

QByteArray PreExtractionBytes(const SystemDescription &system, PreExtractionCequ form) {
    QByteArray bytes;
    // The lines come from the text alone, as Latin-1 and with the closing ">" on a line of its
    // own; the byte forms kept in raw are not used.
    for (const QString &line : DialogueText(PreExtractionDialogue(system, form)))
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

}  // namespace loggen
