// The raw LD 22 readers: release, generic, site id and package answers found by words and
// positions in files without markers, and the type text of suffix-21 systems.
#include "ld22/RawReaders.h"

#include "analysis/ReleaseIssue.h"
#include "analysis/SectionReader.h"
#include "analysis/logfile/LogSections.h"
#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/db/Statement.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/NumberSyntax.h"
#include "platform/vb/Strings.h"
#include "platform/vb/TextFile.h"
#include "refdata/RefDatabases.h"
#include "state/Environment.h"

#include <QRegularExpression>

#include <optional>

namespace ModNonFBP {
namespace {

using platform::ComponentError;
namespace comperr = platform::comperr;

// Reads lines until one passes the test: that line, or nothing once the file is at its end.
template <typename Test>
std::optional<QString> ReadUntil(vb::TextReader &file, Test &&test) {
    while (!file.atEnd()) {
        QString line = file.readLine();
        if (test(line))
            return line;
    }
    return std::nullopt;
}

using vb::IsDigit;

// The run of digits that starts at the 0-based position, up to the first other character or the
// end of the line.
QString DigitRun(const QString &line, qsizetype from) {
    qsizetype end = from;
    while (end < line.size() && IsDigit(line[end]))
        ++end;
    return from < line.size() ? line.mid(from, end - from) : QString();
}

// The 0-based position of the first character at or after `from` that is not a blank.
qsizetype SkipBlanks(const QString &line, qsizetype from) {
    while (from < line.size() && line[from] == u' ')
        ++from;
    return from;
}

// Whether the word's first occurrence in the text begins in one of the columns 1 to lastColumn.
bool BeginsWithin(const QString &text, QStringView word, int lastColumn) {
    const int at = vb::InStr(text, word);
    return at >= 1 && at <= lastColumn;
}

[[noreturn]] void RaiseBadSiteId(QString &siteId) {
    siteId = QStringLiteral("N/A");
    throw ComponentError(comperr::kSiteIdRaw, QStringLiteral("Incorrect Site ID Format"));
}

// Letters A to Z in either case and digits only.
void CheckSiteId(QString &siteId) {
    for (QChar c : siteId)
        if (!modTools::IsAlphaNum(c))
            RaiseBadSiteId(siteId);
}

// Small systems: every line until one gives a site id.
void ReadSmallSiteId(vb::TextReader &file, QString &siteId) {
    while (siteId.isEmpty() && !file.atEnd()) {
        const QString line = file.readLine();
        const QString upper = vb::UCase(line);
        const bool holdsId = upper.contains(u"ID");
        if (holdsId && (upper.contains(u"SECURITY") || upper.contains(u"SITE") || upper.contains(u"SYS"))) {
            // "SYS ID: 4711": after "ID" and its separator; "SYS ID = 4711": after the next blank.
            const QString text = vb::Trim(vb::Mid(line, vb::InStr(upper, u"ID") + 3));
            const int blank = vb::InStr(text, u" ");
            siteId = blank > 0 ? vb::Trim(vb::Mid(text, blank + 1)) : text;
            CheckSiteId(siteId);
        } else if (holdsId && upper.contains(u"CART")) {
            const int colon = vb::InStrRev(line, u":");
            if (colon > 0)
                siteId = vb::Trim(vb::Mid(line, colon + 1));
            CheckSiteId(siteId);
        } else if (upper.contains(u"SITE") && !line.contains(u"Location")) {
            siteId = vb::Trim(vb::Mid(line, vb::InStr(upper, u"SITE") + 5));
            CheckSiteId(siteId);
        } else if (BeginsWithin(upper, u"LOADED", 5)) {
            siteId = analysis::TrailingToken(vb::Trim(line));
        }
    }
    if (siteId.isEmpty())
        throw ComponentError(comperr::kSiteIdRaw, QStringLiteral("Site ID not found"));
}

// Other systems: the first qualifying line decides.
void ReadLargeSiteId(vb::TextReader &file, QString &siteId) {
    while (siteId.isEmpty() && !file.atEnd()) {
        const QString line = vb::Trim(file.readLine());
        const QString upper = vb::UCase(line);
        if (BeginsWithin(upper, u"LOADED", 4) || BeginsWithin(upper, u"DISK/TAPE", 4) ||
            BeginsWithin(upper, u"SITE", 4) || (BeginsWithin(upper, u"SYS", 4) && upper.contains(u"ID"))) {
            siteId = analysis::TrailingToken(line);
            break;
        }
    }
    if (siteId.isEmpty())
        RaiseBadSiteId(siteId);
    CheckSiteId(siteId);
}

}  // namespace

void ReadSoftwareRelease(const QString &path, QString &release, int mode, const QString &genericSuffix) {
    platform::RaisingAs(comperr::kSoftwareRelease, {}, [&] {
        release.clear();
        vb::TextReader file(path);
        QString text;
        const std::optional<QString> releaseLine =
            ReadUntil(file, [](const QString &line) { return line.contains(u"RELEASE "); });
        if (releaseLine) {
            text = vb::Trim(vb::Mid(*releaseLine, vb::InStr(*releaseLine, u"RELEASE ") + 8));
            // Suffix-21 systems number their first releases 1 to 5 (24 to 28).
            if (genericSuffix == u"21" && vb::Val(text) < 6)
                text = vb::CStr(vb::Val(text) + 23);
        } else {
            file.seek(0);
        }
        if (mode == 0) {
            if (!releaseLine)
                throw ComponentError(comperr::kSoftwareRelease, QStringLiteral("S\\W Release not found"));
            release = text;
            return;
        }

        const std::optional<QString> issueLine =
            ReadUntil(file, [](const QString &line) { return vb::UCase(line).contains(u"ISSUE"); });
        if (!issueLine)
            throw ComponentError(comperr::kSoftwareRelease, QStringLiteral("S\\W Issue not found"));
        const QString line = vb::Replace(*issueLine, u"+", u"");  // the patch mark
        const qsizetype from = SkipBlanks(line, vb::UCase(line).indexOf(u"ISSUE") + 5);
        QString issue;
        if (releaseLine) {
            issue = DigitRun(line, from);
            const qsizetype at = SkipBlanks(line, from + issue.size());
            if (at < line.size() && line[at] >= u'A' && line[at] <= u'Z' && (at + 1 == line.size() || line[at + 1] == u' '))
                issue += line[at];
        } else {
            // "ISSUE 25.40": release and issue on the one line.
            if (line.indexOf(u'.', from) < 0)
                throw ComponentError(comperr::kSoftwareRelease, QStringLiteral("S\\W Release not found"));
            text = DigitRun(line, from);
            issue = DigitRun(line, from + text.size() + 1);
        }
        const QString result = analysis::WithTwoDigitIssue(text + u'.' + issue);
        if (!analysis::IsReleaseIssueForm(result))
            throw ComponentError(comperr::kSoftwareRelease, QStringLiteral("ERROR: S\\W Release format not recognized"));
        release = result;
    });
}

void ReadSystemVersion(const QString &path, QString &machineType, QString &suffix) {
    platform::RaisingAs(comperr::kSystemVersion, {}, [&] {
        vb::TextReader file(path);
        const std::optional<QString> line =
            ReadUntil(file, [](const QString &l) { return vb::UCase(l).contains(u"VERSION"); });
        if (!line)
            throw ComponentError(comperr::kSystemVersion, QStringLiteral("System VERSION not found"));
        const QString generic = vb::LTrim(vb::Mid(vb::Trim(*line), 8));
        machineType = vb::Left(generic, vb::Len(generic) - 2);  // one character: the run time's error 5
        suffix = vb::Right(generic, 2);
        if (machineType.isEmpty() || !vb::IsNumeric(machineType))
            throw ComponentError(comperr::kSystemVersion, QStringLiteral("Generic Number not recognized"));
    });
}

void ReadSiteIdRaw(const QString &path, const QString &systemType, QString &siteId) {
    platform::RaisingAs(comperr::kSiteIdRaw, {}, [&] {
        vb::TextReader file(path);
        if (systemType.contains(u"34"))
            ReadSmallSiteId(file, siteId);
        else
            ReadLargeSiteId(file, siteId);
    });
}

bool IsPackageUnrestricted(const QString &path, const QString &number, const QString &mnemonic) {
    return platform::RaisingAs(comperr::kPackageUnrestricted, {}, [&] {
        vb::TextReader file(path);
        const QString query = QStringLiteral("PKG ") + vb::Trim(number);
        if (!ReadUntil(file, [&](const QString &line) { return vb::UCase(line).contains(query); }))
            throw ComponentError(comperr::kPackageUnrestricted, QStringLiteral("Command for Feature ") + number +
                                                                    QStringLiteral(" (") + mnemonic +
                                                                    QStringLiteral(") can not be found"));
        file.readLine();  // the line after the query ("PACKAGE 370")
        while (!file.atEnd()) {
            const QString line = vb::UCase(file.readLine());
            if (line.contains(u"IS RESTRICTED"))
                return false;
            if (line.contains(number) && line.contains(mnemonic))
                return true;
        }
        return false;
    });
}

void SetSystemType2(Environment &env, const QString &machineType, QString &typeText, const QString &systemType,
                    const QString &genericSuffix, const QString &releaseMajor) {
    platform::RaisingAs(comperr::kSystemType2, {}, [&] {
        const double release = vb::Val(releaseMajor);
        if (release < 26 || genericSuffix != u"21") {
            typeText = systemType;
            return;
        }
        const QString unsupported = QStringLiteral("\rThe current system type may not be supported by Trelvane");
        QStringView sql;
        if (release == 26)
            sql = u"SELECT SW3 FROM VERSION WHERE VERSION = ? ORDER BY rowid";
        else if (release == 27)
            sql = u"SELECT SW4 FROM VERSION WHERE VERSION = ? ORDER BY rowid";
        else
            throw ComponentError(comperr::kSystemType2,
                                 QStringLiteral("No information found in the database for release ") + releaseMajor +
                                     unsupported);

        refdata::RefDbSession session(env, env.gsMainDbPath, platform::db::Access::ReadOnly);
        platform::db::Statement st(session.database(), sql);
        // The machine type comes from the LOG: compared as a number when it is one, never put into
        // the SQL text (a text that is no number finds no row).
        const std::optional<double> number = vb::ParseNumber(machineType);
        st.bindAll({number ? platform::db::Value(*number) : platform::db::Value(machineType)});
        if (!st.step())
            throw ComponentError(comperr::kSystemType2,
                                 QStringLiteral("No information found in the database for VERSION = ") + machineType +
                                     unsupported);
        const platform::db::Value value = st.column(0);
        typeText = value.isNull() ? systemType : systemType + QStringLiteral(" / ") + value.toText();
    });
}

bool EndsPrintout(const QString &line) {
    const QString t = line.trimmed().toUpper();
    if (t.startsWith(u"REQ") || t.startsWith(u'>') || t.startsWith(u'.'))
        return true;
    static const QRegularExpression overlayLoad(QStringLiteral("^LD *[0-9]+$"));
    return overlayLoad.match(t).hasMatch();
}

}  // namespace ModNonFBP
