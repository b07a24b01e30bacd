#include "order/ui/AllocationModel.h"

#include "platform/vb/Conversions.h"

#include <cmath>

namespace upgscreen {

double BoxValue(const QString &text) { return vb::Val(text); }

QString BoxText(double value) { return vb::CStr(value); }

KeyDownResult KeyDown(const QString &text) {
    const double rounded = std::nearbyint(BoxValue(text));  // the default rounding: half to even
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

QString Remainder(const AllocationTexts &t) {
    return BoxText(BoxValue(t.quantity) - BoxValue(t.analogue) - BoxValue(t.digital) - BoxValue(t.classUsers));
}

QString OtherSplit(const QString &analogue, const QString &share) { return BoxText(BoxValue(analogue) * 16 - BoxValue(share)); }

QString PortTotal(const QString &count, int factor) { return BoxText(BoxValue(count) * factor); }

QString CommittedText(const QString &text) { return BoxText(BoxValue(text)); }

QString SplitCaption(const QString &analogue) {
    return QStringLiteral("Allocate ") + PortTotal(analogue, 16) + QStringLiteral(" wired for analog ports as");
}

}  // namespace upgscreen
