// The census readers' failure on a line.
#include "analysis/census/LineFailure.h"

namespace census {

platform::ComponentError LineFailure(int code, QStringView section, const QString &line, const QString &what) {
    return platform::ComponentError(
        code, QStringLiteral("%1 - %2 section, line \"%3\"").arg(what, section.toString(), line.trimmed()));
}

platform::ComponentError ReaderFailure(int code, const QString &text) { return platform::ComponentError(code, text); }

}  // namespace census
