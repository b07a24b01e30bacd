// The normalised release and issue.
#include "analysis/ReleaseIssue.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/Strings.h"

namespace analysis {
namespace {

using vb::IsDigit;

}  // namespace

QString WithTwoDigitIssue(const QString &releaseIssue) {
    QString digits;
    for (QChar c : releaseIssue)
        if (IsDigit(c) || c == u'.')
            digits += c;
    // "25.3B" leaves "25.3" and goes on; "25.03" leaves five characters and comes back unchanged.
    // An empty text also returns here, so back() below has a character to read.
    if (digits.size() != 4 || digits.indexOf(u'.') != 2)
        return releaseIssue;
    QString result = digits.left(3) + u'0' + digits.right(1);
    if (!IsDigit(releaseIssue.back()))
        result += releaseIssue.back();
    return result;
}

bool IsReleaseIssueForm(const QString &text) {
    if (text.size() == 5)
        return vb::IsNumeric(vb::Left(text, 2)) && vb::IsNumeric(vb::Right(text, 2));
    // Mid counts from 1, so "25.03B" is tested on "25" and "03"; the third and sixth characters
    // may be anything.
    if (text.size() == 6)
        return vb::IsNumeric(vb::Left(text, 2)) && vb::IsNumeric(vb::Mid(text, 4, 2));
    return false;
}

}  // namespace analysis
