// The identity readers: system date, generic, release and issue, site ID and auxiliary ID.
#include "analysis/Identity.h"

#include "analysis/LogHeaderDate.h"
#include "analysis/ReleaseIssue.h"
#include "analysis/SectionReader.h"
#include "analysis/logfile/LogSections.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/Strings.h"
#include "state/Identity.h"
#include "state/LoadContext.h"

#include <algorithm>
#include <array>

namespace modFBPRls {
namespace {

using analysis::SectionReader;
using analysis::SectionTag;
namespace comperr = platform::comperr;

using vb::IsDigit;
bool IsCapital(QChar c) { return c >= u'A' && c <= u'Z'; }

// Whether the word's first occurrence in the line begins in one of the columns 1 to lastColumn.
bool BeginsWithin(QStringView line, QStringView word, int lastColumn) {
    const int at = vb::InStr(line, word);
    return at >= 1 && at <= lastColumn;
}

// A site or auxiliary ID the program can use: letters A-Z, a-z and digits, at least one.
bool IsUsableId(QStringView id) {
    if (id.isEmpty())
        return false;
    for (QChar c : id)
        if (!modTools::IsAlphaNum(c))
            return false;
    return true;
}

// ---- system date ----

// The LD 2 command as typed, with or without the prompt: "LD 2" or ">LD 2" (any case).
bool IsLd2Command(const QString &line) {
    if (!vb::UCase(line).contains(u"LD 2"))
        return false;
    const QString typed = vb::Trim(line);
    const bool prompt = typed.contains(u'>');
    return (typed.size() == 4 && !prompt) || (typed.size() == 5 && prompt);
}

// Positions the section after its LD 2 command line; error 206 when the section has none or
// nothing follows it in the file.
void SkipLd2Command(SectionReader &section) {
    while (std::optional<QString> line = section.nextLine()) {
        if (!IsLd2Command(*line))
            continue;
        if (section.file().atEnd())
            break;
        return;
    }
    throw platform::ComponentError(comperr::kSystemDate, QStringLiteral("Error reading 'LD 2' command"));
}

// The next line of the section that is not blank, trimmed; empty at the section's end.
QString NextValueLine(SectionReader &section) {
    while (std::optional<QString> line = section.nextLine()) {
        QString values = vb::Trim(*line);
        if (!values.isEmpty())
            return values;
    }
    return {};
}

// The TTAD values "TUE 05 12 2006 14 30 22" as the date text "05/12/2006 14:30:22": leading
// characters that are not digits (a weekday) dropped, then five blank-separated tokens and the
// rest. Empty when the values hold no digit.
QString DateText(const QString &values) {
    qsizetype first = 0;
    while (first < values.size() && !IsDigit(values[first]))
        ++first;
    if (first == values.size())
        return {};
    QString rest = values.mid(first);
    std::array<QString, 5> tokens;
    for (QString &token : tokens) {
        const qsizetype blank = rest.indexOf(u' ');
        if (blank < 0) {
            token.clear();  // no blank: the token is empty and the rest stays whole
            rest = vb::Trim(rest);
        } else {
            token = vb::Trim(QStringView(rest).left(blank));
            rest = vb::Trim(QStringView(rest).mid(blank + 1));
        }
    }
    // Each of the six fields is a number (or a word); a sign or another mark makes no date field:
    // the date reading takes "-" for a separator and would read "-1" as hour 1.
    for (const QString *field : {&tokens[0], &tokens[1], &tokens[2], &tokens[3], &tokens[4], &rest})
        if (!std::all_of(field->cbegin(), field->cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            return {};
    return tokens[0] + u'/' + tokens[1] + u'/' + tokens[2] + u' ' + tokens[3] + u':' + tokens[4] + u':' + rest;
}

// The last TTAD answer of the section as a date text; empty when there is none.
QString ReadTtad(SectionReader &section) {
    QString dateText;
    while (std::optional<QString> line = section.nextLine()) {
        const int p = vb::InStr(vb::UCase(*line), u"TTAD");
        if (p == 0)
            continue;
        // "TTAD" alone (or with a few characters after it) leaves the values to the next line.
        const QString values = line->size() < p + 10 ? NextValueLine(section) : vb::Trim(vb::Mid(*line, p + 5));
        dateText = DateText(values);
    }
    return dateText;
}

// Now, to the second.
QDateTime NowToTheSecond() {
    const QDateTime now = vb::Now();
    const QTime t = now.time();
    return vb::DateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

// ---- release and issue ----

// The issue on an ISSUE line from the 1-based column i: digits, then optionally blanks and one
// capital letter that ends the line or is followed by a blank ("40", "3B"). The digits run to the
// line's end: "ISSUE 40" with nothing after it is issue 40, not 4.
QString ScanIssue(const QString &line, int i) {
    const int last = static_cast<int>(line.size());
    auto at = [&](int k) { return k >= 1 && k <= last ? line[k - 1] : QChar(); };
    while (at(i) == u' ' && i < last)
        ++i;
    QString issue;
    while (i <= last && IsDigit(at(i))) {
        issue += at(i);
        ++i;
    }
    while (at(i) == u' ' && i < last)
        ++i;
    if ((i < last && IsCapital(at(i)) && at(i + 1) == u' ') || (i == last && IsCapital(at(i))))
        issue += at(i);
    return issue;
}

// The releases and issues of the fixed list, some only with a patch mark on the ISSUE line
// (marks compared as written).
bool IsIssueInList(const QString &releaseIssue, const QString &issueLine) {
    static const QStringList listed{QStringLiteral("18.31"), QStringLiteral("18.33"), QStringLiteral("18.37"),
                                    QStringLiteral("18.70"), QStringLiteral("18.71"), QStringLiteral("18.72"),
                                    QStringLiteral("18.74"), QStringLiteral("18.77")};
    static const QStringList marks2246{QStringLiteral("ISR-14"), QStringLiteral("ISR-16"), QStringLiteral("ISR-59"),
                                       QStringLiteral("ISR-60"), QStringLiteral("ISR-62"), QStringLiteral("ISR-64"),
                                       QStringLiteral("ISR-90")};
    const QString head = releaseIssue.left(5);
    if (listed.contains(head))
        return true;
    if (head == u"22.08")
        return issueLine.contains(u"ISR-08");
    if (head == u"22.46")
        return std::any_of(marks2246.begin(), marks2246.end(), [&](const QString &mark) { return issueLine.contains(mark); });
    if (head == u"25.30")
        return issueLine.contains(u"ISR-11");
    return false;
}

// Reads lines from the file until one holds the word (upper-cased) or the file ends, past the
// section's end if need be; `line` is the last line read (as it was when nothing was left to read).
bool ReadUntil(vb::TextReader &file, QStringView word, QString &line) {
    while (!file.atEnd()) {
        line = file.readLine();
        if (vb::UCase(line).contains(word))
            return true;
    }
    return false;
}

// ---- site and auxiliary IDs ----

// The ID after "ID" on an ID line: the trailing token of the text from the second character after
// "ID" on, trimmed. None when the line ends with "ID" and so holds no ID.
std::optional<QString> IdAfter(const QString &line, const QString &upper, int q) {
    if (upper.endsWith(u"ID"))
        return std::nullopt;
    return analysis::TrailingToken(vb::Trim(vb::Mid(line, q + 3)));
}

// The text of the error raised for an ID line without an ID.
QString NoIdText(const QString &what, const QString &line) {
    return QStringLiteral("ERROR: %1 not found on line '%2'").arg(what, line);
}

// A small system's site ID: every SYS, SITE, SECURITY or CART ID line of the section puts its ID
// in front of the site ID so far ("SYS ID: AB1", then "CART ID: C2" give "C2AB1"); while it is
// still empty, a LOADED line gives its trailing token.
void ReadSmallSiteId(SectionReader &section, QString &site) {
    while (std::optional<QString> raw = section.nextLine()) {
        const QString line = vb::Trim(*raw);
        const QString upper = vb::UCase(line);
        const int q = vb::InStr(upper, u"ID");
        if (q > 0 && (BeginsWithin(upper, u"SYS", 4) || BeginsWithin(upper, u"SITE", 4) ||
                      BeginsWithin(upper, u"SECURITY", 4) || BeginsWithin(upper, u"CART", 4))) {
            const std::optional<QString> id = IdAfter(line, upper, q);
            if (!id)
                throw platform::ComponentError(comperr::kSiteId, NoIdText(QStringLiteral("Site ID"), line));
            site = *id + site;
        } else if (site.isEmpty() && BeginsWithin(upper, u"LOADED", 5)) {
            site = analysis::TrailingToken(line);
        }
    }
}

// A large system's site ID: the trailing token of the first LOADED, DISK/TAPE, SITE or SYS ... ID line.
void ReadLargeSiteId(SectionReader &section, QString &site) {
    while (std::optional<QString> raw = section.nextLine()) {
        const QString line = vb::Trim(*raw);
        const QString upper = vb::UCase(line);
        if (BeginsWithin(upper, u"LOADED", 4) || BeginsWithin(upper, u"DISK/TAPE", 4) || BeginsWithin(upper, u"SITE", 4) ||
            (BeginsWithin(upper, u"SYS", 4) && upper.contains(u"ID"))) {
            site = analysis::TrailingToken(line);
            return;
        }
    }
}

}  // namespace

void GetSystemDate(const analysis::SectionIndex &index, SiteIdentity &identity, LoadContext &context) {
    analysis::Reading(comperr::kSystemDate, [&] {
        SectionReader section(index, SectionTag::Date, comperr::kSystemDate, QStringLiteral("determine System Date"));
        SkipLd2Command(section);
        std::optional<QDateTime> date = vb::ParseDateDayFirst(ReadTtad(section));
        if (!date) {
            // The header's extraction date: the same file, read again from its top.
            section.file().seek(0);
            date = vb::ParseDateDayFirst(ModNonFBP::ReadLogHeaderDate(section.file()));
        }
        if (!date) {
            context.addError(QStringLiteral("WARNING: System Date is not recognized - Current date will be used instead"));
            date = NowToTheSecond();
        }
        identity.gdtSystemDate = *date;
    });
}

void GetGenericNumber(const analysis::SectionIndex &index, SiteIdentity &identity) {
    analysis::Reading(comperr::kGenericNumber, [&] {
        SectionReader section(index, SectionTag::Iss, comperr::kGenericNumber, QStringLiteral("get Generic Number"));
        const QString formatText = QStringLiteral("ERROR: Generic Number format not recognized");
        QString line;
        ReadUntil(section.file(), u"VERSION", line);
        // "VERSION   2111": the word and the blanks after it dropped, the generic is the rest.
        const QString generic = vb::LTrim(vb::Mid(vb::Trim(line), 8));
        if (generic.size() < 2)
            throw platform::ComponentError(comperr::kGenericNumber, formatText);
        identity.gsGeneric = generic.left(generic.size() - 2);
        identity.gsGenericSuffix = generic.right(2);
        const double head = vb::Val(vb::Left(identity.gsGeneric, 2));
        if (!vb::IsNumeric(identity.gsGeneric) || head < 10 || head > 33)
            throw platform::ComponentError(comperr::kGenericNumber, formatText);
    });
}

void GetSWRelease(const analysis::SectionIndex &index, SiteIdentity &identity) {
    analysis::Reading(comperr::kSwRelease, [&] {
        SectionReader section(index, SectionTag::Iss, comperr::kSwRelease, QStringLiteral("get S\\W Release"));
        vb::TextReader &file = section.file();
        // "RELEASE   25": the lines are taken as read, the word is the line's first seven characters.
        QString line;
        ReadUntil(file, u"RELEASE", line);
        QString release = vb::Trim(vb::Mid(line, 8));
        // Without an ISSUE line, the last line read is scanned from its fifth column.
        const bool found = ReadUntil(file, u"ISSUE", line);
        int p = 0;
        if (found) {
            line.remove(u'+');  // the patch marks
            p = vb::InStr(vb::UCase(line), u"ISSUE");
        }
        const QString issue = ScanIssue(line, p + 5);

        identity.gsIssue = issue;
        identity.gsReleaseText = release + u'.' + issue;
        if (identity.gsGenericSuffix == u"21" && vb::Val(release) < 6)
            release = vb::CStr(vb::Val(release) + 23);  // releases 1 to 5 of suffix 21 are 24 to 28
        identity.gsReleaseMajor = release;
        identity.gsReleaseIssue = analysis::WithTwoDigitIssue(release + u'.' + issue);
        if (!analysis::IsReleaseIssueForm(identity.gsReleaseIssue))
            throw platform::ComponentError(comperr::kSwRelease, QStringLiteral("ERROR: S\\W Release format not recognized"));
        if (IsIssueInList(identity.gsReleaseIssue, line))
            identity.gbIssueInList = true;
    });
}

void GetSiteID(const analysis::SectionIndex &index, SiteIdentity &identity, LoadContext &context) {
    analysis::Reading(comperr::kSiteId, [&] {
        SectionReader section(index, SectionTag::Tid, comperr::kSiteId, QStringLiteral("get Site ID"));
        if (identity.gsSysType.contains(u"34"))
            ReadSmallSiteId(section, identity.gsSiteID);
        else
            ReadLargeSiteId(section, identity.gsSiteID);
        if (!IsUsableId(identity.gsSiteID)) {
            context.addError(QStringLiteral("WARNING: Site ID format not recognized"));
            identity.gsSiteID = QStringLiteral("N/A");
        }
    });
}

void GetAuxID(const analysis::SectionIndex &index, SiteIdentity &identity, LoadContext &context) {
    analysis::Reading(comperr::kAuxId, [&] {
        if (!identity.gsSysType.contains(u"34")) {
            identity.gsAuxID = QStringLiteral("N/A");
            return;
        }
        if (!identity.gsSysType.contains(u"34C")) {
            identity.gsAuxID = identity.gsSiteID;
            return;
        }
        SectionReader section(index, SectionTag::Tid, comperr::kAuxId, QStringLiteral("determine Aux ID"));
        QString &aux = identity.gsAuxID;
        while (std::optional<QString> raw = section.nextLine()) {
            const QString line = vb::Trim(*raw);
            const QString upper = vb::UCase(line);
            const int q = vb::InStr(upper, u"ID");
            if (q > 0 && (BeginsWithin(upper, u"AUX", 4) || BeginsWithin(upper, u"S/W", 4))) {
                const std::optional<QString> id = IdAfter(line, upper, q);
                if (!id)
                    throw platform::ComponentError(comperr::kAuxId, NoIdText(QStringLiteral("Aux ID"), line));
                aux = *id + aux;
            }
        }
        if (!IsUsableId(aux)) {
            context.addError(QStringLiteral("WARNING: Aux ID not recognized"));
            aux = QStringLiteral("N/A");
        }
    });
}

}  // namespace modFBPRls
