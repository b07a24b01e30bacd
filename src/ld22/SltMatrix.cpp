// The SLT limit readers of the LD22 route.
#include "ld22/SltMatrix.h"

#include "ld22/RawReaders.h"
#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/TextFile.h"
#include "state/Ld22.h"
#include "state/LoadContext.h"

#include <array>
#include <functional>
#include <optional>

namespace ModNonFBP {
namespace {

using platform::ComponentError;
namespace comperr = platform::comperr;

const QString kUnableText = QStringLiteral("Unable to read SLT Matrix");

enum Limit { kRanCon, kMusCon, kTns, kAgnt, kLimitCount };

struct Numbers {
    QString first;
    QString second;
    QString third;
};

using vb::IsDigit;

// The text before the first blank, and the text after it trimmed; no blank: nothing, and the text.
QString TakeWord(QString &rest) {
    const qsizetype blank = rest.indexOf(u' ');
    if (blank < 0)
        return {};
    const QString word = rest.left(blank);
    rest = rest.mid(blank + 1).trimmed();
    return word;
}

// A limit line that does not begin with a number fails as the LD22 file's reader; the raw
// reader gives every failure as its own.
Numbers ParseLimitLine(const QString &line) {
    qsizetype at = 0;
    while (at < line.size() && !IsDigit(line[at]))
        ++at;
    if (at == line.size())
        at = line.size() - 1;  // no digit: the last character
    QString rest = line.mid(at).trimmed();
    if (rest.isEmpty() || !IsDigit(rest[0]))
        throw ComponentError(comperr::kSltMatrixPlain, kUnableText);
    Numbers numbers;
    numbers.first = TakeWord(rest);
    while (rest.size() >= 2 && !IsDigit(rest[0]))  // the label in front of the next number
        rest.remove(0, 1);
    numbers.second = TakeWord(rest);
    while (!rest.isEmpty() && !IsDigit(rest[0]))
        rest.remove(0, 1);
    numbers.third = rest.trimmed();
    return numbers;
}

const std::array<QString, kLimitCount> kWarnings = {
    QStringLiteral("WARNING: ISM Limits - RAN CON Not found"),
    QStringLiteral("WARNING: ISM Limits - MUS CON Not found"),
    QStringLiteral("WARNING: ISM Limits - TNS Not found"),
    QStringLiteral("WARNING: ISM Limits - AGNT Not found"),
};

// The three texts of a limit, as total, left, used.
struct Targets {
    QString *total;
    QString *left;
    QString *used;
};

Targets TargetsOf(Ld22State &ld22, int limit) {
    switch (limit) {
    case kRanCon:
        return {&ld22.gsRanConTotal, &ld22.gsRanConLeft, &ld22.gsRanConUsed};
    case kMusCon:
        return {&ld22.gsMusConTotal, &ld22.gsMusConLeft, &ld22.gsMusConUsed};
    case kTns:
        return {&ld22.gsTnsTotal, &ld22.gsTnsLeft, &ld22.gsTnsUsed};
    default:
        return {&ld22.gsAgntTotal, &ld22.gsAgntLeft, &ld22.gsAgntUsed};
    }
}

// Stores the limits found, in the order RAN CON, MUS CON, TNS, ACD agents, and warns of the
// missing ones. RAN CON and MUS CON only for release 23 on at a U.K. - BT site.
void StoreLimits(const std::array<std::optional<QString>, kLimitCount> &lines, bool rawOrder,
                 const QString &releaseIssue, bool siteUkBt, Ld22State &ld22, LoadContext &context) {
    const bool withConnections = vb::Val(releaseIssue.left(2)) > 22 && siteUkBt;
    for (int limit = withConnections ? kRanCon : kTns; limit < kLimitCount; ++limit) {
        if (!lines[limit]) {
            context.addError(kWarnings[limit]);
            continue;
        }
        const Numbers n = ParseLimitLine(*lines[limit]);
        const Targets t = TargetsOf(ld22, limit);
        *t.total = rawOrder ? n.first : n.third;
        *t.left = rawOrder ? n.second : n.first;
        *t.used = rawOrder ? n.third : n.second;
    }
}

// The last line that meets each limit's test. The raw printout's lines, up to the prompt that
// ends it (a later printout may hold TNS in its own rows), are tested upper-cased and name the
// agents "ACD AGENT" or "AGNT"; the LD22 file's, to its end, as written, "AGENT".
std::array<std::optional<QString>, kLimitCount> FindLimitLines(vb::TextReader &file, bool raw) {
    std::array<std::optional<QString>, kLimitCount> lines;
    while (!file.atEnd()) {
        const QString line = file.readLine();
        if (raw && EndsPrintout(line))
            break;
        const QString t = raw ? line.toUpper() : line;
        if (t.contains(u"RAN") && t.contains(u"CON"))
            lines[kRanCon] = line;
        if (t.contains(u"MUS") && t.contains(u"CON"))
            lines[kMusCon] = line;
        if (t.contains(u"TNS"))
            lines[kTns] = line;
        if (raw ? t.contains(u"ACD AGENT") || t.contains(u"AGNT") : t.contains(u"AGENT"))
            lines[kAgnt] = line;
    }
    file.close();
    return lines;
}

}  // namespace

void ReadSltMatrix(const QString &path, const QString &releaseIssue, bool siteUkBt, Ld22State &ld22,
                   LoadContext &context) {
    try {
        vb::TextReader file(path);
        bool header = false;
        while (!header && !file.atEnd()) {
            const QString upper = file.readLine().toUpper();
            header = upper.contains(u"REQ") && upper.contains(u"SLT");
        }
        if (!header || file.atEnd())
            throw ComponentError(comperr::kSltMatrix, kUnableText);

        StoreLimits(FindLimitLines(file, true), true, releaseIssue, siteUkBt, ld22, context);
    } catch (...) {
        throw ComponentError(comperr::kSltMatrix, kUnableText);
    }
}

void ReadSltMatrixPlain(const QString &path, const QString &releaseIssue, bool siteUkBt, Ld22State &ld22,
                        LoadContext &context) {
    platform::RaisingAs(comperr::kSltMatrixPlain, {}, [&] {
        vb::TextReader file(path);
        StoreLimits(FindLimitLines(file, false), false, releaseIssue, siteUkBt, ld22, context);
    });
}

}  // namespace ModNonFBP
