/*
 * Computes the limits and shown texts of the allocation boxes from their texts alone, keeping no
 * state between calls. Figures are read through BoxValue and numbers are written through BoxText,
 * so a limit and a displayed result take the same text alike. BoxTakes joins OwnText, the
 * character test and BoxMaximum to judge one entry, while LimitBroken compares the entered values
 * directly and does not look at whether they are whole or negative.
 */
#include "order/ui/AllocationModel.h"

#include "platform/vb/Conversions.h"

#include <algorithm>
#include <cmath>

namespace upgscreen {

double BoxValue(const QString &text) { return vb::Val(text); }

QString BoxText(double value) { return vb::CStr(value); }

KeyDownResult KeyDown(const QString &text) {
    // "2.5" is kept as 2 and "3.5" as 4.
    const double rounded = std::nearbyint(BoxValue(text));  // the default rounding: half to even
    // The range is tested after rounding, so "32767.4" is kept as 32767 while "32767.5" rounds to
    // 32768 and empties the box. The test also keeps the cast below within 16 bits.
    if (!(rounded >= -32768 && rounded <= 32767))
        return {0, true};
    return {static_cast<int16_t>(rounded), false};
}

bool LimitBroken(AllocBox box, const AllocationTexts &t) {
    const double a = BoxValue(t.analogue);
    switch (box) {
    case AllocBox::Digital:
    case AllocBox::Analogue:
    case AllocBox::CLASS:
        // With T = 10, A = 4, D = 5 and C = 2 the sum 11 breaks the limit; a sum of exactly 10
        // does not.
        return BoxValue(t.quantity) < a + BoxValue(t.digital) + BoxValue(t.classUsers);
    case AllocBox::SplitForAnalog:
        return a * 16 < BoxValue(t.splitAnalog);
    case AllocBox::SplitForCLASS:
        return a * 16 < BoxValue(t.splitClass);
    case AllocBox::AcdAgent:
        return BoxValue(t.acdAgent) > t.maxAcdAgent;
    case AllocBox::AST:
        return BoxValue(t.ast) > t.maxAst;
    }
    return false;
}

namespace {

const QString &OwnText(AllocBox box, const AllocationTexts &t) {
    switch (box) {
    case AllocBox::Digital: return t.digital;
    case AllocBox::Analogue: return t.analogue;
    case AllocBox::CLASS: return t.classUsers;
    case AllocBox::SplitForAnalog: return t.splitAnalog;
    case AllocBox::SplitForCLASS: return t.splitClass;
    case AllocBox::AcdAgent: return t.acdAgent;
    case AllocBox::AST: return t.ast;
    }
    return t.digital;
}

}  // namespace

double BoxMaximum(AllocBox box, const AllocationTexts &t) {
    const double d = BoxValue(t.digital), a = BoxValue(t.analogue), c = BoxValue(t.classUsers);
    double most = 0;
    switch (box) {
    case AllocBox::Digital: most = BoxValue(t.quantity) - a - c; break;
    case AllocBox::Analogue: most = BoxValue(t.quantity) - d - c; break;
    case AllocBox::CLASS: most = BoxValue(t.quantity) - d - a; break;
    case AllocBox::SplitForAnalog:
    case AllocBox::SplitForCLASS: most = a * 16; break;
    case AllocBox::AcdAgent: most = t.maxAcdAgent; break;
    case AllocBox::AST: most = t.maxAst; break;
    }
    // With T = 10, D = 5 and A = 8 the CLASS box would get -3; it offers 0 instead, so 0 stays
    // acceptable.
    return std::max(most, 0.0);
}

namespace {

// A character that writes a number or a sign the box's reading does not take: a digit or fraction
// of another script ("１", "٣", "½"), or a minus sign of any form ("-", "−", "－").
bool ForeignNumberCharacter(QChar c) {
    // A dash is refused wherever it stands: "12-3" would otherwise pass with its leading number
    // 12.
    if (c == u'-' || c == QChar(0x2212) || c.category() == QChar::Punctuation_Dash)
        return true;
    return c.isNumber() && !(c >= u'0' && c <= u'9');
}

}  // namespace

bool BoxTakes(AllocBox box, const AllocationTexts &t) {
    const QString &text = OwnText(box, t);
    if (std::any_of(text.begin(), text.end(), ForeignNumberCharacter))
        return false;
    const double value = BoxValue(text);
    return value >= 0 && value == std::floor(value) && value <= BoxMaximum(box, t);
}

QString RefusedMessage(const QString &refused, double maximum) {
    return QStringLiteral("\"%1\" is not taken: this box takes a whole number from 0 to %2 (Max. %2).").arg(refused, BoxText(maximum));
}

QString Remainder(const AllocationTexts &t) {
    return BoxText(BoxValue(t.quantity) - BoxValue(t.analogue) - BoxValue(t.digital) - BoxValue(t.classUsers));
}

// A = 2 and a share of 10 give 32 - 10 = 22. Nothing is clamped, so a share above A x 16 gives a
// negative text.
QString OtherSplit(const QString &analogue, const QString &share) { return BoxText(BoxValue(analogue) * 16 - BoxValue(share)); }

QString PortTotal(const QString &count, int factor) { return BoxText(BoxValue(count) * factor); }

QString CommittedText(const QString &text) { return BoxText(BoxValue(text)); }

QString SplitCaption(const QString &analogue) {
    return QStringLiteral("Allocate ") + PortTotal(analogue, 16) + QStringLiteral(" wired for analog ports as");
}

}  // namespace upgscreen
