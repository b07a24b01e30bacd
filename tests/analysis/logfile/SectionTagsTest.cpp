// The section tag table: each tag's text and marker texts, and that no other source file of the
// program spells a marker text itself.
#include "analysis/logfile/SectionTags.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <vector>

using analysis::SectionTag;

namespace {

// ORDER SECTIONTAG: walks the enumerators and their texts together.
TEST(SectionTags, everyTagHasItsTextAndComesBackFromIt) {
    const char *const texts[] = {"DATE", "ISS",  "TID",  "SLT",  "PKG", "CFN",     "CEQU",     "CINV", "SUP",
                                 "XPE",  "IDC1", "IDC2", "IDC3", "CAB", "IDCS",    "PERS",     "CNT",  "LUC",
                                 "LUVU500", "LUVU2000", "ATT", "6730", "7730", "PWR", "LST", "END"};
    ASSERT_EQ(std::size(texts), size_t(analysis::kSectionTagCount));
    QSet<QString> seen;
    for (int i = 0; i < analysis::kSectionTagCount; ++i) {
        const SectionTag tag = analysis::AllSectionTags()[size_t(i)];
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(int(tag), i);
        EXPECT_EQ(analysis::TagText(tag), QLatin1String(texts[i]));
        EXPECT_EQ(analysis::TagFromText(analysis::TagText(tag)), tag);
        seen.insert(analysis::TagText(tag));
    }
    EXPECT_EQ(seen.size(), analysis::kSectionTagCount);
}

TEST(SectionTags, otherTextsNameNoTag) {
    for (const QString &text : {QString(), QStringLiteral("cequ"), QStringLiteral("IDC"), QStringLiteral(" CNT"),
                                QStringLiteral("CNT***"), QStringLiteral("LUVU")})
        EXPECT_FALSE(analysis::TagFromText(text)) << text.toStdString();
}

TEST(SectionTags, markerTexts) {
    struct Case {
        SectionTag tag;
        const char *line;
        const char *open;
    };
    const Case cases[] = {
        {SectionTag::Date, "***ISMEXTRACT##DATE***", "***ISMEXTRACT##DATE"},
        {SectionTag::Cequ, "***ISMEXTRACT##CEQU***", "***ISMEXTRACT##CEQU"},
        {SectionTag::R6730, "***ISMEXTRACT##6730***", "***ISMEXTRACT##6730"},
        {SectionTag::Luvu2000, "***ISMEXTRACT##LUVU2000***", "***ISMEXTRACT##LUVU2000"},
        {SectionTag::End, "***ISMEXTRACT##END***", "***ISMEXTRACT##END"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(analysis::MarkerLine(c.tag), QLatin1String(c.line));
        EXPECT_EQ(analysis::OpenMarker(c.tag), QLatin1String(c.open));
    }
    EXPECT_EQ(analysis::EndMarkerLine(), QStringLiteral("***ISMEXTRACT##"));
    EXPECT_EQ(analysis::SectionStopText(), QStringLiteral("***ISMEXTRACT"));
    // Every marker line holds the stop text, so it ends the section before it.
    for (SectionTag tag : analysis::AllSectionTags())
        EXPECT_TRUE(analysis::MarkerLine(tag).startsWith(analysis::SectionStopText()));
}

// A string literal of a C++ source and the line it starts on.
struct Literal {
    int line;
    QString text;
};

// The string literals of a C++ source: ordinary and raw strings, with and without an encoding
// prefix, not those in comments; a quote that separates digits (1'000) opens no literal.
std::vector<Literal> StringLiterals(const QString &source) {
    std::vector<Literal> found;
    const qsizetype n = source.size();
    int line = 1;
    auto at = [&](qsizetype i) { return i < n ? source[i] : QChar(); };
    // A quote inside a number (6'000) rather than one opening a character literal (u'x').
    auto separatesDigits = [&](qsizetype quote) {
        qsizetype word = quote;
        while (word > 0 && (source[word - 1].isLetterOrNumber() || source[word - 1] == u'_'))
            --word;
        return word < quote && source[word].isDigit();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
        } else if (c == u'/' && at(i + 1) == u'/') {
            while (i < n && source[i] != u'\n')
                ++i;
            --i;
        } else if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype close = source.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            line += int(source.mid(i, end - i).count(u'\n'));
            i = end - 1;
        } else if (c == u'R' && at(i + 1) == u'"' && (i == 0 || !source[i - 1].isLetterOrNumber() ||
                                                       QStringLiteral("uUL8").contains(source[i - 1]))) {
            const qsizetype open = source.indexOf(u'(', i + 2);
            const QString close = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = source.indexOf(close, open);
            const QString text = source.mid(open + 1, end - open - 1);
            found.push_back({line, text});
            line += int(text.count(u'\n'));
            i = end + close.size() - 1;
        } else if (c == u'"') {
            QString text;
            for (++i; i < n && source[i] != u'"'; ++i) {
                if (source[i] == u'\\')
                    text += source[i++];
                text += source[i];
            }
            found.push_back({line, text});
        } else if (c == u'\'' && !separatesDigits(i)) {
            for (++i; i < n && source[i] != u'\''; ++i)
                if (source[i] == u'\\')
                    ++i;
        }
    }
    return found;
}

TEST(SectionTags, literalScannerFindsWhatItMust) {
    const QString source = QStringLiteral(
        "// \"in a comment\"\n"
        "auto a = QStringLiteral(\"one \\\" two\");  /* \"also\n a comment\" */\n"
        "int b = 6'000'000; char q = '\"'; char16_t r = u'\"';\n"
        "auto c = R\"x(raw \" text)x\"; auto d = u8\"three\";\n");
    const std::vector<Literal> literals = StringLiterals(source);
    std::vector<std::pair<int, QString>> got;
    for (const Literal &l : literals)
        got.emplace_back(l.line, l.text);
    const std::vector<std::pair<int, QString>> expected{
        {2, QStringLiteral("one \\\" two")}, {5, QStringLiteral("raw \" text")}, {5, QStringLiteral("three")}};
    EXPECT_EQ(got, expected);
}

// Marker texts are spelled in the table's file only: any other file builds them from it, so a
// marker cannot be spelled two ways. The table's own file does hold them, which shows the scan
// finds what it looks for.
TEST(SectionTags, noOtherSourceSpellsAMarker) {
    const QString root = QStringLiteral(TRELVANE_SOURCE_DIR "/src");
    const QString table = QStringLiteral("analysis/logfile/SectionTags.cpp");
    QStringList offending;
    int inTable = 0;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString relative = QDir(root).relativeFilePath(path);
        ++files;
        for (const Literal &literal : StringLiterals(QString::fromUtf8(file.readAll()))) {
            if (!literal.text.contains(QLatin1String("ISMEXTRACT"), Qt::CaseInsensitive))
                continue;
            if (relative == table)
                ++inTable;
            else
                offending << QStringLiteral("%1:%2: \"%3\"").arg(relative).arg(literal.line).arg(literal.text);
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_GT(inTable, 0);
    EXPECT_TRUE(offending.isEmpty()) << offending.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
