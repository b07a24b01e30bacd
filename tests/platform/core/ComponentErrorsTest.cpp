// ORDER COMPERR: the registry of component error codes, and every raise under src/ through it.
#include "platform/ComponentErrors.h"

#include "platform/Errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace platform;

namespace {

QString SourceDir() { return QStringLiteral(TRELVANE_SOURCE_DIR "/src"); }

QString ReadText(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The registry as its header writes it: name -> code, from every "constexpr int kName = n;" and
// every second name of a shared number.
QHash<QString, int> RegistryCodes(QStringList *duplicates = nullptr) {
    static const QRegularExpression constant(QStringLiteral(R"(constexpr\s+int\s+(k\w+)\s*=\s*(\d+)\s*;)"));
    QHash<QString, int> codes;
    QHash<int, QString> names;
    const QString text = ReadText(SourceDir() + QStringLiteral("/platform/ComponentErrors.h"));
    for (auto it = constant.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const int code = m.captured(2).toInt();
        if (duplicates && names.contains(code))
            *duplicates << QStringLiteral("%1 = %2 = %3").arg(names.value(code), m.captured(1)).arg(code);
        names.insert(code, m.captured(1));
        codes.insert(m.captured(1), code);
    }
    // A second name of a shared number: "constexpr int kLater = kEarlier;".
    static const QRegularExpression alias(QStringLiteral(R"(constexpr\s+int\s+(k\w+)\s*=\s*(k\w+)\s*;)"));
    for (auto it = alias.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (codes.contains(m.captured(2)))
            codes.insert(m.captured(1), codes.value(m.captured(2)));
        else if (duplicates)
            *duplicates << QStringLiteral("%1 names %2, which is not a code above it").arg(m.captured(1), m.captured(2));
    }
    return codes;
}

// The text with comments and the contents of string and character literals blanked out, line
// breaks kept, so that what is left is code and its line numbers still hold.
QString CodeOnly(const QString &text) {
    QString out = text;
    const qsizetype n = text.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            const qsizetype end = text.indexOf(u'\n', i);
            blank(i, end < 0 ? n : end);
            i = end < 0 ? n : end;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            blank(i, end < 0 ? n : end + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'R' && next == u'"' && (i == 0 || !(text[i - 1].isLetterOrNumber() || text[i - 1] == u'_'))) {
            const qsizetype open = text.indexOf(u'(', i);
            const QString close = u')' + text.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = text.indexOf(close, open);
            blank(open + 1, end < 0 ? n : end);
            i = end < 0 ? n : end + close.size();
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && text[i - 1].isDigit()))) {
            qsizetype k = i + 1;
            while (k < n && text[k] != c && text[k] != u'\n')
                k += text[k] == u'\\' ? 2 : 1;
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The raises of one source whose code is not a registry name: "line: first argument". A raise is
// a call of ComponentError, HelpError, RaiseAs or RaisingAs; a declaration ("int code") is not
// one. `code` may be passed on only where the error layer itself forwards its parameter.
QStringList StrayRaises(const QString &source, const QHash<QString, int> &registry, bool mayForwardCode) {
    static const QRegularExpression call(QStringLiteral(R"(\b(ComponentError|HelpError|RaiseAs|RaisingAs)\s*\()"));
    static const QRegularExpression declaration(QStringLiteral(R"(^(const\s+)?[A-Za-z_][\w:<>]*\s*[&*]*\s+\w+$)"));
    static const QRegularExpression name(QStringLiteral(R"(^(?:(?:::)?platform::)?(?:comperr::)?(k\w+)$)"));
    const QString code = CodeOnly(source);
    QStringList stray;
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        qsizetype k = m.capturedEnd();
        int depth = 0;
        for (; k < code.size(); ++k) {
            const QChar c = code[k];
            if (c == u'(' || c == u'{' || c == u'[')
                ++depth;
            else if ((c == u')' || c == u'}' || c == u']') && depth > 0)
                --depth;
            else if ((c == u',' || c == u')') && depth == 0)
                break;
        }
        const QString argument = code.mid(m.capturedEnd(), k - m.capturedEnd()).simplified();
        if (declaration.match(argument).hasMatch())
            continue;
        if (mayForwardCode && argument == u"code")
            continue;
        const auto named = name.match(argument);
        if (named.hasMatch() && registry.contains(named.captured(1)))
            continue;
        const int line = static_cast<int>(code.left(m.capturedStart()).count(u'\n')) + 1;
        stray << QStringLiteral("%1: %2(%3)").arg(line).arg(m.captured(1), argument);
    }
    return stray;
}

// Every .h and .cpp under src/, relative to it.
QStringList Sources() {
    QStringList files;
    QDirIterator it(SourceDir(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(SourceDir()).relativeFilePath(it.next());
    files.sort();
    return files;
}

}  // namespace

TEST(ComponentErrors, registryHasOneNameForEachCode) {
    QStringList duplicates;
    const QHash<QString, int> codes = RegistryCodes(&duplicates);
    EXPECT_TRUE(duplicates.isEmpty()) << duplicates.join(u'\n').toStdString();
    // The header as read is the header as compiled.
    ASSERT_FALSE(codes.isEmpty());
    EXPECT_EQ(codes.value(QStringLiteral("kCancel"), -1), comperr::kCancel);
    EXPECT_EQ(codes.value(QStringLiteral("kCleanLog"), -1), comperr::kCleanLog);
    EXPECT_EQ(codes.value(QStringLiteral("kPrintRtf"), -1), comperr::kPrintRtf);
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        EXPECT_EQ(ComponentError::codeOf(ComponentError::numberOf(it.value())), it.value()) << it.key().toStdString();
}

TEST(ComponentErrors, everyRaiseUnderSrcUsesARegistryName) {
    const QHash<QString, int> registry = RegistryCodes();
    // The error layer's own files (HelpError among them), the LOG readers' section reader and the
    // census readers' line failure pass a `code` parameter on.
    const QStringList forwarders{QStringLiteral("platform/Errors.cpp"), QStringLiteral("platform/ErrorText.h"),
                                 QStringLiteral("platform/ErrorText.cpp"), QStringLiteral("platform/StorageError.cpp"),
                                 QStringLiteral("shell/ErrorReporting.cpp"), QStringLiteral("analysis/SectionReader.h"),
                                 QStringLiteral("analysis/SectionReader.cpp"),
                                 QStringLiteral("analysis/census/LineFailure.h"), QStringLiteral("analysis/census/LineFailure.cpp")};
    QStringList stray;
    QString everything;
    for (const QString &file : Sources()) {
        const QString text = ReadText(SourceDir() + u'/' + file);
        for (const QString &raise : StrayRaises(text, registry, forwarders.contains(file)))
            stray << file + u':' + raise;
        if (file != u"platform/ComponentErrors.h")
            everything += CodeOnly(text);
    }
    EXPECT_TRUE(stray.isEmpty()) << "raise through a name of platform/ComponentErrors.h:\n"
                                 << stray.join(u'\n').toStdString();

    // Every code of the registry is used somewhere.
    for (auto it = registry.cbegin(); it != registry.cend(); ++it) {
        const QRegularExpression use(QStringLiteral(R"(\b%1\b)").arg(it.key()));
        EXPECT_TRUE(use.match(everything).hasMatch()) << it.key().toStdString() << " is never used";
    }
}

// The scan itself: what it takes for a raise through the registry, and what it reports.
TEST(ComponentErrors, scanTellsNamedRaisesFromStrayOnes) {
    const QHash<QString, int> registry{{QStringLiteral("kCleanLog"), 200}, {QStringLiteral("kCancel"), 1}};
    struct Case {
        const char *source;
        bool mayForwardCode;
        QStringList stray;
    };
    const std::vector<Case> cases = {
        {"throw platform::ComponentError(platform::comperr::kCleanLog, text);", false, {}},
        {"throw ComponentError(comperr::kCancel, QString());", false, {}},
        {"platform::RaisingAs(comperr::kCleanLog, {.prefix = f(a, b)}, [&] { g(); });", false, {}},
        {"throw platform::ComponentError(212, text);", false, {QStringLiteral("1: ComponentError(212)")}},
        {"\n\nthrow shell::HelpError(kSetListError, t, f, 36);", false, {QStringLiteral("3: HelpError(kSetListError)")}},
        {"platform::RaiseAs(comperr::kUnknown);", false, {QStringLiteral("1: RaiseAs(comperr::kUnknown)")}},
        {"throw ComponentError(code, text);", false, {QStringLiteral("1: ComponentError(code)")}},
        {"throw ComponentError(code, text);", true, {}},
        {"ComponentError(int code, QString description, QString source = QString());", false, {}},
        {"ComponentError::ComponentError(int code, QString d)", false, {}},
        {"// throw ComponentError(212, text);\nx = \"ComponentError(212, \";", false, {}},
        {"/* RaiseAs(1) */ c = '\"'; RaiseAs(2);", false, {QStringLiteral("1: RaiseAs(2)")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(StrayRaises(QString::fromUtf8(c.source), registry, c.mayForwardCode), c.stray);
    }
}
