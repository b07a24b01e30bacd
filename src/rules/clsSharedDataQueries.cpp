// clsSharedData's queries on the LOG file's SLT matrix and on the ISM objects. The enabled value
// of one ISM is read here; the default tests and the allocation maxima are not built yet: each
// raises "Object doesn't support this property or method" (438), so that a rule calling one fails
// visibly instead of answering wrongly.
#include "rules/clsSharedData.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"

namespace {

[[noreturn]] void notBuilt() { throw platform::VbError(platform::vberr::kObjectDoesntSupportProperty); }

// Any failure to read the matrix.
[[noreturn]] void unreadable() {
    throw platform::ComponentError(platform::comperr::kSltEnabled, QStringLiteral("Unable to read SLT Matrix"));
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The first number of an ISM line, counted from the line's first character (digits inside the
// name count): it must be followed by a blank and fit a 16-bit Integer.
int16_t firstNumber(const QString &line) {
    qsizetype at = 0;
    while (at < line.size() - 1 && !isDigit(line[at]))
        ++at;
    const QString rest = vb::Trim(line.mid(at));
    if (rest.isEmpty() || !isDigit(rest[0]))
        unreadable();
    const qsizetype blank = rest.indexOf(u' ');
    if (blank < 0)
        unreadable();
    return vb::CInt(QStringView(rest).left(blank));
}

}  // namespace

bool clsSharedData::CLASSDefaulted() { notBuilt(); }

bool clsSharedData::ISMsdefaulted() { notBuilt(); }

bool clsSharedData::ASTDefaulted() { notBuilt(); }

int16_t clsSharedData::ism_extractSLTEnabledNC(const QString &vNameOfIsm, const QString &vFilename) {
    const QString name = vb::UCase(vNameOfIsm);
    try {
        vb::TextReader file(vFilename);
        // The SLT request: a line holding both "REQ" and "SLT"; one on the file's last line is none.
        bool request = false;
        while (!file.atEnd() && !request) {
            const QString upper = vb::UCase(file.readLine());
            request = upper.contains(u"REQ") && upper.contains(u"SLT");
        }
        if (file.atEnd())
            unreadable();
        // The ISM's line, unless the next request or the end of the file comes first.
        QString line;
        bool named = false;
        while (!file.atEnd()) {
            line = file.readLine();
            const QString upper = vb::UCase(line);
            if (upper.contains(name)) {
                named = true;
                break;
            }
            if (upper.contains(u"REQ"))
                break;
        }
        if (!named || file.atEnd())
            return -1;
        return firstNumber(line);
    } catch (const platform::ComponentError &e) {
        if (e.code() == platform::comperr::kSltEnabled)
            throw;
        unreadable();
    } catch (const platform::Error &) {
        unreadable();
    }
}

bool clsSharedData::getMaxACDAgentWiredFor(int32_t &) { notBuilt(); }

bool clsSharedData::getMaxASTWiredFor(int32_t &) { notBuilt(); }
