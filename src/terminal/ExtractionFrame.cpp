// Data Extraction's decisions and the LOG file's header and trailer.
#include "terminal/ExtractionFrame.h"

#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"

namespace extraction {

namespace {

// Builds the records that open and close a LOG file, and judges from the first pre-extraction
// which system class applies and whether to go on. Header and trailer share the same small text
// fields, which are then turned into code page bytes, with a length prefix for typed records and
// without one for plain lines. SystemClass and CheckSystem compare numbers read from the start of
// a text, so "08" equals 8. Nothing is kept between calls, and nothing is shown or written here:
// the caller gets bytes, a text or a Verdict to act on.
const QChar kCr(u'\r');

// The number read from the start of the text (of its first `length` characters), as it is compared.
double LeadingNumber(const QString &text, int length = -1) {
    return vb::Val(length < 0 ? QStringView(text) : QStringView(text).left(length));
}

QString Two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

QByteArray TypedRecord(const QString &text) {
    // The count is taken after the conversion, so it is the number of bytes that follow it in the
    // record.
    const QByteArray chars = vb::ToAnsi(text);
    const auto n = static_cast<quint16>(chars.size());
    QByteArray out;
    out.reserve(chars.size() + 4);
    out.append('\x08').append('\x00');
    // Low byte first: 300 characters are 0x012C and give 2C 01.
    out.append(static_cast<char>(n & 0xff)).append(static_cast<char>(n >> 8));
    out.append(chars);
    return out;
}

QString Banner(const QString &version, int revision) {
    return QStringLiteral("~~~~~~~~~Trelvane v") + version + u'.' + QString::number(revision) +
           QStringLiteral("~~~~~~~~~");
}

QString DateField(const QDateTime &at, const QLocale &locale) {
    // Only the names follow the locale. The day is not padded, so the field's length varies with
    // the date.
    const QDate d = at.date();
    return locale.dayName(d.dayOfWeek(), QLocale::ShortFormat) + u' ' + QString::number(d.day()) + u' ' +
           locale.monthName(d.month(), QLocale::ShortFormat) + u' ' + QString::number(d.year());
}

QString TimeField(const QDateTime &at) {
    // The leading blank belongs to the field; after " at " the record therefore shows two blanks
    // before the hour.
    const QTime t = at.time();
    return u' ' + Two(t.hour()) + u':' + Two(t.minute()) + u':' + Two(t.second());
}

QString DurationField(qint64 seconds) {
    // Clamped before the remainder is taken, because % keeps the sign of a negative count. 90061
    // seconds lose one day, leaving 3661, which reads "01:01:01".
    if (seconds < 0)
        seconds = 0;
    seconds %= 86400;
    return Two(static_cast<int>(seconds / 3600)) + u':' + Two(static_cast<int>(seconds / 60 % 60)) + u':' +
           Two(static_cast<int>(seconds % 60));
}

QByteArray HeaderBytes(const QString &version, int revision, const QDateTime &at, const QString &site,
                       const QLocale &locale) {
    const QDate d = at.date();
    const QTime t = at.time();
    // Every part has a fixed width, so the reference can be split by position: day 5 of month 3
    // starts it with "0503", and 09:05:07 ends it with "090507".
    const QString reference = Two(d.day()) + Two(d.month()) + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) +
                              Two(t.hour()) + Two(t.minute()) + Two(t.second());
    QByteArray out = TypedRecord(kCr + Banner(version, revision) + DateField(at, locale) + QStringLiteral(" at ") +
                                 TimeField(at) + QStringLiteral("~~~~~Ref: ") + reference + kCr);
    out.append(vb::ToAnsi(kCr + QStringLiteral("~~~~~~~~~Site Location: ") + site + kCr));
    return out;
}

QByteArray TrailerBytes(const QString &version, int revision, const QDateTime &at, qint64 elapsedSeconds,
                        int32_t bauds, const QLocale &locale) {
    // The CR is part of the banner here, so all three trailer records start with one. The duration
    // comes from elapsedSeconds alone and is not worked out from at.
    const QString banner = kCr + Banner(version, revision);
    QByteArray out = TypedRecord(banner + DateField(at, locale) + QStringLiteral(" at ") + TimeField(at) + kCr);
    out.append(TypedRecord(banner + QStringLiteral("Total extraction duration : ") + DurationField(elapsedSeconds) + kCr));
    out.append(vb::ToAnsi(banner + QString(28, u' ') + QString::number(bauds) + QStringLiteral(" bauds") + kCr));
    return out;
}

QString SystemClass(const state::Array2D<QVariant> &versionTable, const QString &machineType) {
    if (versionTable.isEmpty())
        return QStringLiteral("00");
    // Both sides are compared as numbers: machine type "2111" is cut to "21" and matches a cell
    // holding "21". The first matching row wins.
    const double wanted = LeadingNumber(machineType, 2);
    for (int i = 0; i <= versionTable.ubound(1); ++i) {
        const QVariant &cell = versionTable(i, 0);
        // A null cell would otherwise read as 0 and match a machine type without leading digits.
        if (!cell.isNull() && LeadingNumber(cell.toString()) == wanted)
            return versionTable(i, 4).toString();
    }
    return QStringLiteral("00");
}

Verdict CheckSystem(const QString &release, const QString &suffix, const QString &version) {
    const QString abort = QString(kCr) + kCr + QStringLiteral("Trelvane will abort this extraction");
    // A release shorter than two characters skips this test; an empty one would read as 0 and be
    // refused. "14.50" is refused, "15.01" passes.
    if (release.size() >= 2 && LeadingNumber(release, 2) <= 14)
        return {Verdict::Refused, QStringLiteral("Trelvane ") + version + QStringLiteral(" doesn't support pre-Release 15 systems.") +
                                      kCr + QStringLiteral("Trelvane has detected Release ") + release +
                                      QStringLiteral(" on this system.") + abort};
    if (suffix.size() >= 2) {
        const double n = LeadingNumber(suffix, 2);
        if (n != 11 && n != 8 && n != 21)
            return {Verdict::Refused, QStringLiteral("Trelvane has detected Software X") + suffix +
                                          QStringLiteral(" on this system.") + kCr + QStringLiteral("Trelvane ") + version +
                                          QStringLiteral(" doesn't support this software.") + abort};
        // The release is read whole here, so "25.99" still asks. A release too short for the first
        // test gets this far, and an empty one counts as 0 and asks too.
        if (n == 21 && vb::Val(release) < 26)
            return {Verdict::Ask, QStringLiteral("Trelvane ") + version + QStringLiteral(" doesn't support QXE8500 ") +
                                      QStringLiteral("Release 1 or 2 upgrades to QX 8500 Rls 3.0 or later.") + kCr + kCr +
                                      QStringLiteral("Do you wish to resume the extraction for system inventory purposes only ?")};
    }
    return {};
}

QString NoScriptForClassText(const QString &systemClass) {
    return QStringLiteral("Sorry, Trelvane cannot extract any data") + kCr + QStringLiteral("from this System Type: ") +
           systemClass;
}

QString InterruptedText() {
    return QStringLiteral("Extraction interrupted. Please make sure to come back to") + kCr +
           QStringLiteral(" '>' prompt and try again");
}

// The reason is set inside a sentence and a full stop is added after it, so it should come without
// one.
QString StoppedText(const QString &reason) {
    return QStringLiteral("The extraction stopped before its end: ") + reason +
           QStringLiteral(". The LOG file keeps what was received up to then.");
}

}  // namespace extraction
