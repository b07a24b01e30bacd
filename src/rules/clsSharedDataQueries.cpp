// clsSharedData's queries on the LOG file's SLT matrix and on the ISM objects.
//
// The SLT matrix is read once per file: the first query scans the file for the SLT request and
// keeps the lines from there to the next request; later queries on the same file, whatever the
// ISM, answer from those lines. The kept lines belong to one file as it was read (device, inode,
// size, modification and change times); any change to the file makes the next query read it anew.
// A file changed less than two seconds before it is read could change again without its times
// showing it, so its lines are not kept.
#include "rules/clsSharedData.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/script/Variant.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"

#include <QByteArrayView>
#include <QFile>

#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace {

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

// Whether raw bytes of a line hold an ASCII word in any letter case. No character of the LOG
// file's code page upper-cases to an ASCII letter, so this is the test on the upper-cased line.
bool holdsWord(QByteArrayView line, QByteArrayView upperWord) {
    const qsizetype n = upperWord.size();
    for (qsizetype i = 0; i + n <= line.size(); ++i) {
        qsizetype k = 0;
        while (k < n) {
            char c = line[i + k];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            if (c != upperWord[k])
                break;
            ++k;
        }
        if (k == n)
            return true;
    }
    return false;
}

// What the lines after a file's SLT request tell every query.
struct SltMatrix {
    bool requestFound = false;  // a request line that is not the file's last line
    // The lines after the request, up to and including the first that holds "REQ" (the next
    // request), or to the file's end; each with its upper-cased text.
    std::vector<QString> lines;
    std::vector<QString> upperLines;
    bool endsFile = false;  // the last kept line is the file's last line
};

SltMatrix scanMatrix(const QString &path) {
    SltMatrix m;
    vb::TextReader file(path);
    bool request = false;
    while (!file.atEnd() && !request) {
        const QByteArrayView raw = file.readLineView();
        request = holdsWord(raw, "REQ") && holdsWord(raw, "SLT");
    }
    if (file.atEnd())
        return m;
    m.requestFound = true;
    while (!file.atEnd()) {
        QString line = file.readLine();
        QString upper = vb::UCase(line);
        const bool nextRequest = upper.contains(u"REQ");
        m.lines.push_back(std::move(line));
        m.upperLines.push_back(std::move(upper));
        if (nextRequest)
            break;
    }
    m.endsFile = file.atEnd();
    return m;
}

// One file as it was read: any write changes one of these.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp &o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<FileStamp> stampOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Whether the file's last change is far enough in the past for its times to show the next one.
bool settled(const FileStamp &s) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto latest = std::max(std::chrono::seconds(s.modified.tv_sec) + std::chrono::nanoseconds(s.modified.tv_nsec),
                                 std::chrono::seconds(s.changed.tv_sec) + std::chrono::nanoseconds(s.changed.tv_nsec));
    return now - latest >= std::chrono::seconds(2);
}

struct MatrixCache {
    std::mutex lock;
    std::optional<FileStamp> stamp;
    SltMatrix matrix;
    int scans = 0;
};

MatrixCache &cache() {
    static MatrixCache c;
    return c;
}

SltMatrix matrixOf(const QString &path) {
    MatrixCache &c = cache();
    const std::optional<FileStamp> before = stampOf(path);
    {
        const std::lock_guard<std::mutex> guard(c.lock);
        if (before && c.stamp && *c.stamp == *before)
            return c.matrix;
    }
    SltMatrix m = scanMatrix(path);
    const std::optional<FileStamp> after = stampOf(path);
    const std::lock_guard<std::mutex> guard(c.lock);
    ++c.scans;
    if (before && after && *before == *after && settled(*after)) {
        c.stamp = after;
        c.matrix = m;
    } else {
        c.stamp.reset();
    }
    return m;
}

// The numeric value of an ISM object's text property read by name ("N/A" and "" count 0).
double numericMember(const script::Collection &isms, int position, QStringView member) {
    const script::Value &item = isms.at(position);
    const script::ObjectRef object = script::AsObject(item);
    if (!object)
        throw platform::VbError(platform::vberr::kObjectRequired);
    return vb::Val(script::ToString(object->get(member, {})));
}

const script::Collection &ismsOf(const std::shared_ptr<script::Collection> &isms) {
    if (!isms)
        throw platform::VbError(platform::vberr::kObjectRequired);
    return *isms;
}

bool smallSystem(const QString &sysType) { return sysType.contains(u"34"); }

// The release compared as the Double its text converts to ("25.40" gives 25.4).
constexpr double kRelease25_3 = 25.3;
constexpr double kRelease254 = 25.4;
constexpr int16_t kLargeDefault = 32767;
constexpr int16_t kSmallDefault = 2500;
constexpr int16_t kWirelessDefault = 1024;
constexpr int16_t kAstDefault = 5000;
constexpr int16_t kNoLine = -1;
constexpr int32_t kFixedAcdAgentMaximum = 100;
constexpr double kAllocationRelease = 17;
constexpr int kAcdAgentsPosition = 1;
constexpr int kAstPosition = 16;

}  // namespace

int clsSharedData::SltMatrixScans() {
    const std::lock_guard<std::mutex> guard(cache().lock);
    return cache().scans;
}

int16_t clsSharedData::ism_extractSLTEnabledNC(const QString &vNameOfIsm, const QString &vFilename) {
    const QString name = vb::UCase(vNameOfIsm);
    try {
        const SltMatrix m = matrixOf(vFilename);
        if (!m.requestFound)
            unreadable();
        // The ISM's line, unless the next request or the end of the file comes first.
        for (size_t i = 0; i < m.lines.size(); ++i) {
            const bool last = i + 1 == m.lines.size();
            if (m.upperLines[i].contains(name)) {
                if (last && m.endsFile)
                    return kNoLine;
                return firstNumber(m.lines[i]);
            }
            if (last)
                break;  // the next request, or the end of the file
        }
        return kNoLine;
    } catch (const platform::ComponentError &e) {
        if (e.code() == platform::comperr::kSltEnabled)
            throw;
        unreadable();
    } catch (const platform::Error &) {
        unreadable();
    }
}

bool clsSharedData::CLASSDefaulted() {
    const int16_t v = ism_extractSLTEnabledNC(QStringLiteral("CLASS TELEPHONES"), LOGFilename);
    if (Sys_Release != kRelease254)
        return false;
    return v == kNoLine || (!smallSystem(Sys_Type) && v == kLargeDefault) || (smallSystem(Sys_Type) && v == kSmallDefault);
}

bool clsSharedData::ISMsdefaulted() {
    const int16_t a = ism_extractSLTEnabledNC(QStringLiteral("ANALOGUE TELEPHONES"), LOGFilename);
    const int16_t d = ism_extractSLTEnabledNC(QStringLiteral("DIGITAL TELEPHONES"), LOGFilename);
    const int16_t w = ism_extractSLTEnabledNC(QStringLiteral("WIRELESS TELEPHONES"), LOGFilename);
    const int16_t c = ism_extractSLTEnabledNC(QStringLiteral("ACD AGENTS"), LOGFilename);
    const int16_t factory = smallSystem(Sys_Type) ? kSmallDefault : kLargeDefault;
    auto defaulted = [factory](int16_t v) { return v == factory || v == kNoLine; };
    return defaulted(a) && defaulted(d) && defaulted(c) && (defaulted(w) || w == kWirelessDefault);
}

bool clsSharedData::ASTDefaulted() {
    const int16_t t = ism_extractSLTEnabledNC(QStringLiteral("AST"), LOGFilename);
    return Sys_Release == kRelease25_3 && !smallSystem(Sys_Type) && sSiteLocation == u"Australia/NewZealand" &&
           t == kAstDefault;
}

bool clsSharedData::getMaxACDAgentWiredFor(int32_t &lgMaxACDAgentToAlloc) {
    const bool small = smallSystem(Sys_Type);
    const script::Collection &isms = ismsOf(colSystemISMs);
    const double reported = numericMember(isms, kAcdAgentsPosition, u"sReported");
    const bool applies = reported > 0 && b_GotoFbp &&
                         ((!small && (sSiteLocation == u"Canada" || sRegion == u"CALA")) ||
                          (small && (sRegion == u"NA" || sRegion == u"CALA")));
    if (!applies)
        return false;
    if (Sys_Release < kAllocationRelease || (!small && sSiteLocation == u"Canada"))
        lgMaxACDAgentToAlloc = kFixedAcdAgentMaximum;
    else
        lgMaxACDAgentToAlloc = vb::CLng(numericMember(isms, kAcdAgentsPosition, u"sLeft"));
    return true;
}

bool clsSharedData::getMaxASTWiredFor(int32_t &lgMaxASTToAlloc) {
    const script::Collection &isms = ismsOf(colSystemISMs);
    const double reported = numericMember(isms, kAstPosition, u"sReported");
    const bool small = smallSystem(Sys_Type);
    const bool applies = reported > 0 && b_GotoFbp &&
                         ((small && (sRegion == u"NA" || sRegion == u"CALA") && Sys_Release >= kAllocationRelease) ||
                          (!small && sRegion == u"CALA"));
    if (!applies)
        return false;
    lgMaxASTToAlloc = vb::CLng(numericMember(isms, kAstPosition, u"sLeft"));
    return true;
}
