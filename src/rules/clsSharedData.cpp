// clsSharedData: the helpers of the rule expressions and the object's face to the scripts.
#include "rules/clsSharedData.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/script/ScriptError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

#include <QFileInfo>

#include <cmath>

using script::Args;
using script::Value;

clsSharedData::clsSharedData() : colSystemISMs(std::make_shared<script::Collection>()) {}

QString clsSharedData::typeName() const { return QStringLiteral("clsSharedData"); }

// ---- helpers ----

namespace {

// A Variant parameter may take any value but must be given.
void requireGiven(const Value &v) {
    if (v.isMissing())
        throw script::DispatchError(script::err::kArgumentNotOptional);
}

// The language's IsNumeric on a Variant: numbers, Booleans and Empty are numeric, a text when
// the whole of it is a number, an object by its default value; Null and Nothing are not.
bool isNumericValue(const Value &v) {
    switch (v.type()) {
    case Value::Type::Empty:
    case Value::Type::Boolean:
    case Value::Type::Integer:
    case Value::Type::Long:
    case Value::Type::Double:
        return true;
    case Value::Type::String:
        return vb::IsNumeric(v.string());
    case Value::Type::Object:
        if (!v.object())
            return false;
        try {
            return isNumericValue(script::Resolve(v));
        } catch (const platform::Error &) {
            return false;  // an object without a default value is no number
        }
    default:
        return false;
    }
}

// A script may read the paths of the files the program named but not change them.
[[noreturn]] void refusePath() { throw platform::VbError(platform::vberr::kPermissionDenied); }

// Whether a path a script gives names the load's LOG working copy: the same text, or the same
// existing file however it is spelled (a relative path, "..", a link).
bool isLogWorkingCopy(const QString &path, const QString &logFilename) {
    if (path == logFilename)
        return true;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(logFilename).canonicalFilePath();
}

// A finite sum or product, or overflow (6) as the runtime reports a result beyond its range.
double withinRange(double value) {
    if (!std::isfinite(value))
        throw platform::VbError(platform::vberr::kOverflow);
    return value;
}

}  // namespace

Value clsSharedData::Str2Int(const Value &vString) {
    requireGiven(vString);
    return isNumericValue(vString) ? vString : Value::String(QStringLiteral("0"));
}

Value clsSharedData::overwrite(const Value &initValue, const Value &vOverWrite) {
    requireGiven(initValue);
    requireGiven(vOverWrite);
    if (vOverWrite.isEmpty())
        return initValue;
    if (vOverWrite.isNull())
        return vOverWrite;  // Trim(Null) is Null, which is not the empty text
    const QString text = script::ToString(vOverWrite.isObject() ? script::Resolve(vOverWrite) : vOverWrite);
    return vb::Trim(text).isEmpty() ? initValue : vOverWrite;
}

QString clsSharedData::getMinOf(const QString &sValue1, int32_t sValue2) {
    const QString result = sValue2 < vb::Val(sValue1) ? vb::CStr(sValue2) : sValue1;
    return vb::Trim(result);
}

QString clsSharedData::getMaxOf(const QString &sValue1, int32_t sValue2) {
    return sValue2 < vb::Val(sValue1) ? sValue1 : vb::CStr(sValue2);
}

QString clsSharedData::getPrefered(const QString &value1, const QString &value2) {
    return value1 == QStringLiteral("N/A") ? value2 : value1;
}

QString clsSharedData::getRoundUp(const QString &sValue1, const QString &sValue2) {
    const double step = vb::Val(sValue2);
    // Both round half to even to a Long first (overflow outside its range); the arithmetic is
    // done on 64 bits so that the smallest Long divided by -1 stays defined.
    const int64_t n = vb::CLng(vb::Val(sValue1));
    const int64_t s = vb::CLng(step);
    if (s == 0)
        throw platform::VbError(platform::vberr::kDivisionByZero);
    if (n % s == 0)
        return sValue1;
    const int64_t q = n / s;  // truncates toward zero, as the integer division of the runtime
    return vb::Trim(vb::CStr(withinRange(static_cast<double>(q + 1) * step)));
}

QString clsSharedData::getSum(const QString &sValue1, const QString &sValue2) {
    return vb::CStr(withinRange(vb::Val(sValue1) + vb::Val(sValue2)));
}

QString clsSharedData::IIFzero(const QString &sCompare, const QString &sTruePart, const QString &sFalsePart) {
    return vb::Val(sCompare) == 0 ? sTruePart : sFalsePart;
}

// ---- the scripts' view ----

const script::MemberTable *clsSharedData::memberTable() const {
    using S = clsSharedData;
    using script::AsLong;
    using script::AsString;
    static const script::MemberTable table = script::Members<S>()
        .field(QStringLiteral("i_VMailTotal"), &S::i_VMailTotal)
        .field(QStringLiteral("Sys_Generic"), &S::Sys_Generic)
        .field(QStringLiteral("sSLOTalloc_Analog"), &S::sSLOTalloc_Analog)
        .field(QStringLiteral("sSLOTalloc_Digital"), &S::sSLOTalloc_Digital)
        .field(QStringLiteral("i_IP_set"), &S::i_IP_set)
        .field(QStringLiteral("i_wireless_visitors"), &S::i_wireless_visitors)
        .field(QStringLiteral("i_class_sets"), &S::i_class_sets)
        .field(QStringLiteral("i_DCS_wireless_set"), &S::i_DCS_wireless_set)
        .field(QStringLiteral("i_mail_agent"), &S::i_mail_agent)
        .field(QStringLiteral("i_pilot_agent"), &S::i_pilot_agent)
        .field(QStringLiteral("i_acd_IP_set"), &S::i_acd_IP_set)
        .field(QStringLiteral("i_analog_phantom_port"), &S::i_analog_phantom_port)
        .field(QStringLiteral("i_unconfig_Wrls"), &S::i_unconfig_Wrls)
        .field(QStringLiteral("i_unconfig_units2000"), &S::i_unconfig_units2000)
        .field(QStringLiteral("i_unconfig_units500"), &S::i_unconfig_units500)
        .field(QStringLiteral("i_digital_phantom_port"), &S::i_digital_phantom_port)
        .field(QStringLiteral("i_analogue_wireless_sets"), &S::i_analogue_wireless_sets)
        .field(QStringLiteral("i_acd_analogue_set"), &S::i_acd_analogue_set)
        .field(QStringLiteral("i_acd_digital_set"), &S::i_acd_digital_set)
        .field(QStringLiteral("i_analogue_set"), &S::i_analogue_set)
        .field(QStringLiteral("i_digital_voice_set"), &S::i_digital_voice_set)
        .field(QStringLiteral("sNotAvailableValue"), &S::sNotAvailableValue)
        .field(QStringLiteral("sTNalloc_Digital"), &S::sTNalloc_Digital)
        .field(QStringLiteral("sTNalloc_CLASS"), &S::sTNalloc_CLASS)
        .field(QStringLiteral("sSLOTalloc_CLASS"), &S::sSLOTalloc_CLASS)
        .field(QStringLiteral("sISMalloc_ACDAGENT"), &S::sISMalloc_ACDAGENT)
        .field(QStringLiteral("sISMalloc_AST"), &S::sISMalloc_AST)
        .field(QStringLiteral("sTNalloc_Analog"), &S::sTNalloc_Analog)
        .field(QStringLiteral("sCurrentReport"), &S::sCurrentReport)
        .field(QStringLiteral("sMsgDialogTitle"), &S::sMsgDialogTitle)
        .field(QStringLiteral("rtfTabChar"), &S::rtfTabChar)
        .field(QStringLiteral("rtfEOL"), &S::rtfEOL)
        .field(QStringLiteral("sRegion"), &S::sRegion)
        .property(
            QStringLiteral("colSystemISMs"), [](S &self) { return Value::Object(self.colSystemISMs); },
            [](S &self, const Value &v) {
                const script::ObjectRef object = script::AsObject(v);
                auto collection = std::dynamic_pointer_cast<script::Collection>(object);
                if (object && !collection)
                    throw script::DispatchError(script::err::kTypeMismatch);
                self.colSystemISMs = std::move(collection);
            })
        .property(
            QStringLiteral("LOGFilename"), [](S &self) { return Value::String(self.LOGFilename); },
            [](S &, const Value &) { refusePath(); })
        .field(QStringLiteral("Sys_Type"), &S::Sys_Type)
        .property(
            QStringLiteral("sDatabasePass"),
            [](S &) -> Value { throw platform::VbError(platform::vberr::kPermissionDenied); },
            [](S &self, const Value &v) { self.sDatabasePass = AsString(v); })
        .property(
            QStringLiteral("sDatabaseName"), [](S &self) { return Value::String(self.sDatabaseName); },
            [](S &, const Value &) { refusePath(); })
        .field(QStringLiteral("bProceedWithLD22"), &S::bProceedWithLD22)
        .field(QStringLiteral("sSiteLocation"), &S::sSiteLocation)
        .field(QStringLiteral("i_ACDAgentCalculatedTemp"), &S::i_ACDAgentCalculatedTemp)
        .method(QStringLiteral("CLASSDefaulted"), 0, 0,
                [](S &self, Args) { return Value::Boolean(self.CLASSDefaulted()); })
        .method(QStringLiteral("ISMsdefaulted"), 0, 0,
                [](S &self, Args) { return Value::Boolean(self.ISMsdefaulted()); })
        .method(QStringLiteral("ASTDefaulted"), 0, 0, [](S &self, Args) { return Value::Boolean(self.ASTDefaulted()); })
        .method(QStringLiteral("ism_extractSLTEnabledNC"), 2, 2,
                [](S &self, Args a) {
                    const QString name = AsString(a[0]);
                    const QString file = AsString(a[1]);
                    // A script queries the load's working copy and no other file.
                    if (!isLogWorkingCopy(file, self.LOGFilename))
                        throw platform::VbError(platform::vberr::kPermissionDenied);
                    return Value::Integer(self.ism_extractSLTEnabledNC(name, file));
                })
        .field(QStringLiteral("s_operationDescription"), &S::s_operationDescription)
        .field(QStringLiteral("b_GotoFbp"), &S::b_GotoFbp)
        .field(QStringLiteral("s_TargetRelease"), &S::s_TargetRelease)
        .field(QStringLiteral("FBPRelease_Ref"), &S::FBPRelease_Ref)
        .field(QStringLiteral("Sys_Release"), &S::Sys_Release)
        .method(QStringLiteral("Str2Int"), 1, 1, [](S &, Args a) { return S::Str2Int(a[0]); })
        .method(QStringLiteral("overwrite"), 2, 2, [](S &, Args a) { return S::overwrite(a[0], a[1]); })
        .method(QStringLiteral("getMinOf"), 2, 2,
                [](S &, Args a) {
                    const QString v1 = AsString(a[0]);
                    return Value::String(S::getMinOf(v1, AsLong(a[1])));
                })
        .method(QStringLiteral("getMaxOf"), 2, 2,
                [](S &, Args a) {
                    const QString v1 = AsString(a[0]);
                    return Value::String(S::getMaxOf(v1, AsLong(a[1])));
                })
        .method(QStringLiteral("getPrefered"), 2, 2,
                [](S &, Args a) {
                    const QString v1 = AsString(a[0]);
                    return Value::String(S::getPrefered(v1, AsString(a[1])));
                })
        .method(QStringLiteral("getRoundUp"), 2, 2,
                [](S &, Args a) {
                    const QString v1 = AsString(a[0]);
                    return Value::String(S::getRoundUp(v1, AsString(a[1])));
                })
        .method(QStringLiteral("getSum"), 2, 2,
                [](S &, Args a) {
                    const QString v1 = AsString(a[0]);
                    return Value::String(S::getSum(v1, AsString(a[1])));
                })
        .method(QStringLiteral("IIFzero"), 3, 3,
                [](S &, Args a) {
                    const QString compare = AsString(a[0]);
                    const QString truePart = AsString(a[1]);
                    return Value::String(S::IIFzero(compare, truePart, AsString(a[2])));
                })
        // The maximum goes back through the by-reference argument, only when the result is True.
        .method(QStringLiteral("getMaxACDAgentWiredFor"), 1, 1,
                [](S &self, Args a) {
                    int32_t max = AsLong(a[0]);
                    const bool applies = self.getMaxACDAgentWiredFor(max);
                    if (applies)
                        a[0] = Value::Long(max);
                    return Value::Boolean(applies);
                })
        .method(QStringLiteral("getMaxASTWiredFor"), 1, 1, [](S &self, Args a) {
            int32_t max = AsLong(a[0]);
            const bool applies = self.getMaxASTWiredFor(max);
            if (applies)
                a[0] = Value::Long(max);
            return Value::Boolean(applies);
        });
    return &table;
}
