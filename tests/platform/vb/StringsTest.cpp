// The runtime's text functions: 1-based positions, blanks-only trimming, argument errors.
#include "platform/vb/Strings.h"

#include "support/VbTestHelpers.h"

#include "support/CpuClock.h"

#include <gtest/gtest.h>

#include <random>

using namespace vb;
using testsupport::ErrorOf;
using testsupport::S;

namespace {

constexpr int kInvalid = platform::vberr::kInvalidProcedureCall;

TEST(Trim, removesBlanksOnly) {
    struct Case { const char16_t *text, *trim, *ltrim, *rtrim; };
    // Only the space character counts as a blank, unlike QString::trimmed, which also takes tabs
    // and line ends. In the third row the leading space goes, but the one before the line end
    // stays, because the text does not end in a space.
    const Case cases[] = {
        {u"  a b  ", u"a b", u"a b  ", u"  a b"},
        {u"\tx\t", u"\tx\t", u"\tx\t", u"\tx\t"},      // tabs stay
        {u" \t x \r\n", u"\t x \r\n", u"\t x \r\n", u" \t x \r\n"},
        {u"    ", u"", u"", u""},
        {u"", u"", u"", u""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Trim(c.text), S(c.trim)) << S(c.text).toStdString();
        EXPECT_EQ(LTrim(c.text), S(c.ltrim));
        EXPECT_EQ(RTrim(c.text), S(c.rtrim));
    }
}

TEST(LeftRightMid, positionsAndErrors) {
    struct Case {
        const char16_t *name;
        // Each row holds a complete call, so functions with different arguments share one table,
        // and an error is raised only when the loop makes the call inside ErrorOf.
        std::function<QString()> call;
        const char16_t *expected;
        int error;
    };
    // The lambdas hold this text by reference, so it has to live as long as the table.
    const QString t = QStringLiteral("ABCDEF");
    // A length past the end is cut to what is there, and a Mid start past the end gives an empty
    // text. Only arguments that make no sense raise an error: a negative length or count, or a
    // start of 0, since positions begin at 1.
    const Case cases[] = {
        {u"Left 2", [&] { return Left(t, 2); }, u"AB", 0},
        {u"Left 0", [&] { return Left(t, 0); }, u"", 0},
        {u"Left past end", [&] { return Left(t, 99); }, u"ABCDEF", 0},
        {u"Left -1", [&] { return Left(t, -1); }, u"", kInvalid},
        {u"Right 2", [&] { return Right(t, 2); }, u"EF", 0},
        {u"Right past end", [&] { return Right(t, 10); }, u"ABCDEF", 0},
        {u"Right -1", [&] { return Right(t, -1); }, u"", kInvalid},
        {u"Mid 2", [&] { return Mid(t, 2); }, u"BCDEF", 0},
        {u"Mid 2,3", [&] { return Mid(t, 2, 3); }, u"BCD", 0},
        {u"Mid 5,10", [&] { return Mid(t, 5, 10); }, u"EF", 0},
        {u"Mid at last", [&] { return Mid(t, 6, 1); }, u"F", 0},
        {u"Mid past end", [&] { return Mid(t, 7); }, u"", 0},
        {u"Mid past end with length", [&] { return Mid(t, 50, 2); }, u"", 0},
        {u"Mid 0", [&] { return Mid(t, 0); }, u"", kInvalid},
        {u"Mid length -1", [&] { return Mid(t, 1, -1); }, u"", kInvalid},
        {u"Space 3", [] { return Space(3); }, u"   ", 0},
        {u"Space -1", [] { return Space(-1); }, u"", kInvalid},
        {u"String 3 *", [] { return String(3, u'*'); }, u"***", 0},
        {u"String -2", [] { return String(-2, u'*'); }, u"", kInvalid},
    };
    for (const Case &c : cases) {
        QString got;
        // If the call raises, the assignment does not happen and got stays empty, which is why the
        // error rows expect an empty text.
        EXPECT_EQ(ErrorOf([&] { got = c.call(); }), c.error) << S(c.name).toStdString();
        EXPECT_EQ(got, S(c.expected)) << S(c.name).toStdString();
    }
    EXPECT_EQ(Len(u"abc"), 3);
}

TEST(InStr, positionsAndEdgeCases) {
    struct Case {
        int start;
        const char16_t *text;
        const char16_t *find;
        Compare compare;
        int expected;
        int error;
    };
    // An empty find matches at the start itself, up to one place past the last character: in "abc"
    // start 4 gives 4, but start 5 gives 0. Positions are counted in the whole text and not from
    // the start, so searching "abcabc" for "c" from 4 gives 6. In the marker row three stars and
    // ten letters come first, so the find is at 14.
    const Case cases[] = {
        {1, u"abcabc", u"c", Compare::Binary, 3, 0},
        {4, u"abcabc", u"c", Compare::Binary, 6, 0},
        {7, u"abcabc", u"c", Compare::Binary, 0, 0},
        {1, u"abc", u"", Compare::Binary, 1, 0},       // an empty find returns the start
        {3, u"abc", u"", Compare::Binary, 3, 0},
        {4, u"abc", u"", Compare::Binary, 4, 0},
        {5, u"abc", u"", Compare::Binary, 0, 0},       // start beyond the text
        {1, u"", u"", Compare::Binary, 1, 0},
        {1, u"", u"a", Compare::Binary, 0, 0},
        {1, u"ABC", u"b", Compare::Binary, 0, 0},
        {1, u"ABC", u"b", Compare::Text, 2, 0},
        {1, u"ÉCOLE", u"é", Compare::Text, 1, 0},
        {1, u"***ISMEXTRACT##CNT***", u"##CNT", Compare::Binary, 14, 0},
        {0, u"abc", u"a", Compare::Binary, 0, kInvalid},
    };
    for (const Case &c : cases) {
        // InStr gives 0 for not found, so -1 cannot be mistaken for a result if the call never
        // assigns.
        int got = -1;
        const int error = ErrorOf([&] { got = InStr(c.start, c.text, c.find, c.compare); });
        EXPECT_EQ(error, c.error) << S(c.text).toStdString() << " / " << S(c.find).toStdString();
        if (c.error == 0) {
            EXPECT_EQ(got, c.expected) << S(c.text).toStdString() << " / " << S(c.find).toStdString() << " from "
                                       << c.start;
        }
    }
    EXPECT_EQ(InStr(u"hello", u"l"), 3);
}

TEST(InStrRev, searchesBackwardFromStart) {
    struct Case {
        const char16_t *text;
        const char16_t *find;
        int start;
        int expected;
        int error;
    };
    // A start of -1 means the end of the text; 0 and other negative starts are errors. With start
    // 5 in "abcabc" the second "abc" would end at 6, so the first one, at 1, is the answer. A
    // start beyond the text finds nothing rather than being cut to the end. An empty find gives
    // the start, or the length when the start is -1.
    const Case cases[] = {
        {u"a\\b\\c", u"\\", -1, 4, 0},
        {u"a\\b\\c", u"\\", 3, 2, 0},
        {u"abcabc", u"abc", -1, 4, 0},
        {u"abcabc", u"abc", 5, 1, 0},  // the match must end at or before the start
        {u"abcabc", u"x", -1, 0, 0},
        {u"abc", u"", -1, 3, 0},
        {u"abc", u"", 2, 2, 0},
        {u"abc", u"c", 9, 0, 0},       // start beyond the text
        {u"abc", u"a", 0, 0, kInvalid},
        {u"abc", u"a", -2, 0, kInvalid},
    };
    for (const Case &c : cases) {
        int got = -1;
        EXPECT_EQ(ErrorOf([&] { got = InStrRev(c.text, c.find, c.start); }), c.error) << S(c.text).toStdString();
        if (c.error == 0) {
            EXPECT_EQ(got, c.expected) << S(c.text).toStdString() << " / " << S(c.find).toStdString();
        }
    }
    // The lower-case x at 4 is the last match in this text; the next line has only the capital X,
    // so it is found only because case is ignored.
    EXPECT_EQ(InStrRev(u"aXbx", u"x", -1, Compare::Text), 4);
    EXPECT_EQ(InStrRev(u"aXb", u"x", -1, Compare::Text), 2);
}

TEST(Replace, occurrencesStartAndCount) {
    struct Case {
        const char16_t *text, *find, *with;
        int start, count;
        Compare compare;
        const char16_t *expected;
        int error;
    };
    // Matches are taken from the left and do not overlap: in "aaa" the first two letters become
    // "b" and the third stays, giving "ba". The result begins at start, so start 3 in "a-b-c"
    // works on "b-c" alone and gives "b+c", and a start past the end gives an empty text. A count
    // of -1 replaces all matches, and a lower count is an error.
    const Case cases[] = {
        {u"a-b-c", u"-", u"+", 1, -1, Compare::Binary, u"a+b+c", 0},
        {u"a-b-c", u"-", u"", 1, -1, Compare::Binary, u"abc", 0},
        {u"a-b-c", u"-", u"+", 1, 1, Compare::Binary, u"a+b-c", 0},
        {u"a-b-c", u"-", u"+", 3, -1, Compare::Binary, u"b+c", 0},   // the text before start is dropped
        {u"a-b-c", u"", u"+", 1, -1, Compare::Binary, u"a-b-c", 0},
        {u"aaa", u"aa", u"b", 1, -1, Compare::Binary, u"ba", 0},
        {u"Tab TAB tab", u"tab", u"x", 1, -1, Compare::Text, u"x x x", 0},
        {u"Tab TAB tab", u"tab", u"x", 1, -1, Compare::Binary, u"Tab TAB x", 0},
        {u"abc", u"a", u"b", 9, -1, Compare::Binary, u"", 0},
        {u"abc", u"a", u"b", 0, -1, Compare::Binary, u"", kInvalid},
        {u"abc", u"a", u"b", 1, -2, Compare::Binary, u"", kInvalid},
    };
    for (const Case &c : cases) {
        QString got;
        EXPECT_EQ(ErrorOf([&] { got = Replace(c.text, c.find, c.with, c.start, c.count, c.compare); }), c.error)
            << S(c.text).toStdString();
        EXPECT_EQ(got, S(c.expected)) << S(c.text).toStdString() << " / " << S(c.find).toStdString();
    }
}

// The searches against a plain position-by-position search, on many small texts of few letters
// (so that matches overlap and repeat) and finds both shorter and longer than 16 characters.
TEST(Searches, agreeWithAPlainSearch) {
    // Works with 0-based positions and gives -1 for not found, so adding 1 turns its result into
    // the runtime's form, where 0 means not found.
    auto plainFirst = [](const QString &text, const QString &find, qsizetype from) -> qsizetype {
        for (qsizetype at = from; at + find.size() <= text.size(); ++at)
            if (QStringView(text).mid(at, find.size()) == find)
                return at;
        return -1;
    };
    // The end is exclusive and 0-based, which is the same number as the 1-based last position a
    // match may reach, so InStrRev's start can be passed in unchanged. In "abcabc" with end 5 the
    // search for "abc" begins at 2 and finds 0.
    auto plainLast = [](const QString &text, const QString &find, qsizetype end) -> qsizetype {
        for (qsizetype at = end - find.size(); at >= 0; --at)
            if (QStringView(text).mid(at, find.size()) == find)
                return at;
        return -1;
    };
    // A fixed seed makes each run use the same texts, so a failure can be repeated. The raw
    // generator is used because the standard fixes its sequence, while the library's distributions
    // may differ between implementations.
    std::mt19937 random(20240305);
    auto word = [&](int length) {
        // Half of the letters are "a", which makes overlaps frequent, and the capital A makes text
        // and binary compare give different results. The remainder by 4 keeps the index off the
        // terminating zero.
        static const char16_t kLetters[] = u"aabA";
        QString w;
        for (int i = 0; i < length; ++i)
            w += QChar(kLetters[random() % 4]);
        return w;
    };
    for (int round = 0; round < 3000; ++round) {
        const QString text = word(static_cast<int>(random() % 48));
        // The find has 1 to 22 letters and is never empty; the counting loop below would not
        // advance on an empty one.
        QString find = word(1 + static_cast<int>(random() % 22));
        // Random finds of many letters would rarely occur in the text, so even rounds cut one out
        // of it. The check for an empty text also prevents a remainder by zero. A piece that runs
        // past the end is cut short but keeps at least one letter, because it begins inside the
        // text.
        if (round % 2 == 0 && !text.isEmpty()) {  // a piece of the text, so that it is found
            const qsizetype at = static_cast<qsizetype>(random() % text.size());
            find = text.mid(at, 1 + static_cast<qsizetype>(random() % 22));
        }
        // For these letters lower case does not change the length, so positions in the folded
        // texts are also positions in the original ones.
        for (const Compare compare : {Compare::Binary, Compare::Text}) {
            // Text compare folds letter case: the plain search runs on lower-cased texts.
            const QString t = compare == Compare::Text ? text.toLower() : text;
            const QString f = compare == Compare::Text ? find.toLower() : find;
            const std::string label = text.toStdString() + " / " + find.toStdString() +
                                      (compare == Compare::Text ? " (text)" : " (binary)");
            // Start goes one past the last character, where the search must report 0 without
            // reading beyond the text. Subtracting 1 gives the plain search its 0-based position.
            for (int start = 1; start <= text.size() + 1; start += 5)
                EXPECT_EQ(InStr(start, text, find, compare), static_cast<int>(plainFirst(t, f, start - 1) + 1))
                    << label << " from " << start;
            // For an empty text this loop does not run, since 0 is not a valid start; the call
            // with -1 below covers that case.
            for (int start = 1; start <= text.size(); start += 5)
                EXPECT_EQ(InStrRev(text, find, start, compare), static_cast<int>(plainLast(t, f, start) + 1))
                    << label << " to " << start;
            EXPECT_EQ(InStrRev(text, find, -1, compare), static_cast<int>(plainLast(t, f, text.size()) + 1)) << label;
            int expected = 0;
            // Going on after the whole match counts matches that do not overlap, as Replace and
            // Split take them: "aaa" holds "aa" once.
            for (qsizetype at = plainFirst(t, f, 0); at >= 0; at = plainFirst(t, f, at + f.size()))
                ++expected;
            // Replacing with nothing removes the find's length once for each match, so the size
            // alone shows how many were replaced: ten letters with two matches of three leave
            // four.
            EXPECT_EQ(Replace(text, find, u"", 1, -1, compare).size(), text.size() - expected * find.size()) << label;
            // Splitting gives one part more than there are delimiters, except that an empty text
            // gives no parts at all.
            EXPECT_EQ(Split(text, find, -1, compare).size(), text.isEmpty() ? 0 : expected + 1) << label;
        }
    }
}

// A long find in a long text of one repeated letter is the worst case of a position-by-position
// search (every position matches almost all of the find): some 5e10 character compares for these
// sizes, minutes even in an optimised build; a linear search takes a moment, sanitizers included.
TEST(Searches, takeLinearTimeOnLongRepetitiveTexts) {
    // The text is exactly four times as long as the run of "a" below, which the check with four
    // replacements relies on.
    const QString text(4 * 128 * 1024, u'a');
    const QString run(128 * 1024, u'a');
    // The differing letter sits where it costs a simple search most: at the end for one that
    // compares forward, at the front for one that compares from the end backward. Both finds are
    // tried in both directions of search.
    const QString endsInB = run + u'b';
    const QString startsWithB = u'b' + run;
    // The clock starts after the long texts are built, so the limit at the end covers the searches
    // and the few texts made in their arguments.
    testsupport::CpuClock cpu;   // the work done, which a busy machine does not stretch
    EXPECT_EQ(InStr(text, endsInB), 0);
    EXPECT_EQ(InStr(1, text, endsInB, Compare::Text), 0);
    // A capital find against a small-letter text makes the search fold case throughout, which must
    // not bring back the slow path.
    EXPECT_EQ(InStr(1, text, QString(run).toUpper() + u'B', Compare::Text), 0);
    // Here the find does occur, but only at the very end: the text has 4 * 128K + 1 characters and
    // the find 128K + 1, so it begins at 3 * 128K + 1.
    EXPECT_EQ(InStr(text + u'b', endsInB), 3 * 128 * 1024 + 1);
    EXPECT_EQ(InStrRev(text, startsWithB), 0);
    EXPECT_EQ(InStrRev(text, endsInB, -1, Compare::Text), 0);
    EXPECT_EQ(InStrRev(u'b' + text, startsWithB), 1);
    EXPECT_EQ(Replace(text, endsInB, u"x"), text);
    EXPECT_EQ(Replace(text, startsWithB, u"x", 1, -1, Compare::Text), text);
    // The run fits exactly four times without overlap, so four replacements must come out with
    // nothing left over.
    EXPECT_EQ(Replace(text, run, u"x", 1, -1, Compare::Text), QStringLiteral("xxxx"));
    EXPECT_EQ(Split(text, endsInB).size(), 1);
    // One limit for all the searches together. It leaves ample room for slow builds and is still
    // far below the minutes a quadratic search would need.
    EXPECT_LT(cpu.elapsedMs(), 5000);
}

TEST(Replace, aResultLongerThanTheLimitIsRefusedBeforeItIsMade) {
    constexpr int kOutOfStringSpace = platform::vberr::kOutOfStringSpace;
    struct Case {
        const char16_t *text, *find, *with;
        qsizetype maxLength;
        const char16_t *expected;
        int error;
    };
    // The limit is passed in so that a few letters can reach it. Four letters doubled make 8,
    // which a limit of 8 allows and 7 refuses. What counts is the length of the result: removing
    // all four letters fits a limit of 0, while an unchanged text of four is refused at 3.
    const Case cases[] = {
        {u"aaaa", u"a", u"bb", 8, u"bbbbbbbb", 0},
        {u"aaaa", u"a", u"bb", 7, u"", kOutOfStringSpace},
        {u"aaaa", u"a", u"", 0, u"", 0},
        {u"abcd", u"x", u"y", 4, u"abcd", 0},
        {u"abcd", u"x", u"y", 3, u"", kOutOfStringSpace},
        {u"abcd", u"", u"y", 3, u"", kOutOfStringSpace},  // nothing replaced, still too long
    };
    for (const Case &c : cases) {
        QString got;
        EXPECT_EQ(ErrorOf([&] { got = Replace(c.text, c.find, c.with, 1, -1, Compare::Binary, c.maxLength); }),
                  c.error)
            << S(c.text).toStdString() << " max " << c.maxLength;
        // A refused call must leave nothing behind, so got is still empty in those rows.
        EXPECT_EQ(got, S(c.expected)) << S(c.text).toStdString() << " max " << c.maxLength;
    }
}

TEST(StrComp, binaryAndText) {
    struct Case {
        const char16_t *a, *b;
        int binary, text;
    };
    // Binary compare goes by character code, so all capitals come before small letters: "a" (97)
    // is after "B" (66). Text compare goes by letter first and gives the opposite answer for that
    // pair. A text that is the beginning of the other comes first in both.
    const Case cases[] = {
        {u"abc", u"abc", 0, 0},
        {u"A", u"a", -1, 0},
        {u"a", u"B", 1, -1},
        {u"ab", u"abc", -1, -1},
        {u"", u"", 0, 0},
        {u"_", u"a", -1, -1},  // punctuation before letters in text compare
        {u"É", u"é", -1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StrComp(c.a, c.b, Compare::Binary), c.binary) << S(c.a).toStdString() << " " << S(c.b).toStdString();
        EXPECT_EQ(StrComp(c.a, c.b, Compare::Text), c.text) << S(c.a).toStdString() << " " << S(c.b).toStdString();
        // Exchanging the two texts must exactly reverse the sign, or sorting with this function
        // would not give a consistent order.
        EXPECT_EQ(StrComp(c.b, c.a, Compare::Text), -c.text);
    }
}

TEST(Characters, codePageAndUnicode) {
    EXPECT_EQ(Asc(u"A"), 65);
    // The same sign has two numbers: 128 is its place in the code page, which Asc and Chr use, and
    // 8364 is its Unicode value, which AscW and ChrW use.
    EXPECT_EQ(Asc(u"€"), 128);            // through the code page
    EXPECT_EQ(AscW(u"€"), 8364);
    EXPECT_EQ(Chr(128), S(u"€"));
    EXPECT_EQ(ChrW(8364), S(u"€"));
    // Negative numbers are taken as signed 16-bit values, so -1 stands for 65535, the last code;
    // 65536 below is already out of range.
    EXPECT_EQ(ChrW(-1), S(u"\uFFFF"));
    // An empty text has no first character whose code could be returned, so this is an error and
    // not 0.
    EXPECT_EQ(ErrorOf([] { Asc(u""); }), kInvalid);
    EXPECT_EQ(ErrorOf([] { Chr(256); }), kInvalid);
    EXPECT_EQ(ErrorOf([] { ChrW(65536); }), kInvalid);
    EXPECT_EQ(StrReverse(u"abc"), S(u"cba"));
}

TEST(SplitJoin, partsAndLimits) {
    struct Case {
        const char16_t *text, *delimiter;
        int limit;
        QStringList expected;
    };
    // Two delimiters in a row give an empty part between them. With a limit of 2 the last part
    // keeps the rest, delimiters included, so "a,b,c" gives "a" and "b,c". An empty text and a
    // limit of 0 give an empty list, not a list with one empty part. An empty delimiter does not
    // split at all.
    const Case cases[] = {
        {u"a b c", u" ", -1, {S(u"a"), S(u"b"), S(u"c")}},
        {u"a  b", u" ", -1, {S(u"a"), S(u""), S(u"b")}},
        {u"a,b,c", u",", 2, {S(u"a"), S(u"b,c")}},
        {u"", u",", -1, {}},
        {u"abc", u"", -1, {S(u"abc")}},
        {u"a,b", u",", 0, {}},
        {u"aXbxc", u"x", -1, {S(u"aXb"), S(u"c")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Split(c.text, c.delimiter, c.limit), c.expected) << S(c.text).toStdString();
    EXPECT_EQ(Split(u"aXbxc", u"x", -1, Compare::Text), QStringList({S(u"a"), S(u"b"), S(u"c")}));
    EXPECT_EQ(Join({S(u"a"), S(u"b")}, u", "), S(u"a, b"));
}

TEST(Like, patterns) {
    struct Case {
        const char16_t *text, *pattern;
        bool binary, text_;
    };
    // "?" needs exactly one character and "#" exactly one digit, while "*" may also match nothing.
    // Inside brackets "*" is an ordinary character. The last two rows need a second try: in "abab"
    // the pattern "*ab" first fits at the front but leaves "ab" over, so "*" has to take more
    // before the match reaches the end.
    const Case cases[] = {
        {u"abc", u"abc", true, true},
        {u"abc", u"a?c", true, true},
        {u"abc", u"a*", true, true},
        {u"abc", u"*c", true, true},
        {u"abc", u"*b*", true, true},
        {u"abc", u"*x*", false, false},
        {u"", u"*", true, true},
        {u"", u"?", false, false},
        {u"a1", u"a#", true, true},
        {u"ab", u"a#", false, false},
        {u"b", u"[a-c]", true, true},
        {u"d", u"[a-c]", false, false},
        {u"d", u"[!a-c]", true, true},
        {u"B", u"[a-c]", false, true},
        {u"ABC", u"abc", false, true},
        {u"a*b", u"a[*]b", true, true},
        {u"ab", u"a[]b", true, true},            // "[]" stands for the empty text
        {u"XDLC  KX8P46AA", u"XDLC*KX*", true, true},
        {u"aaab", u"*a*b", true, true},
        {u"abab", u"*ab", true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Like(c.text, c.pattern, Compare::Binary), c.binary) << S(c.text).toStdString() << " Like "
                                                                      << S(c.pattern).toStdString();
        EXPECT_EQ(Like(c.text, c.pattern, Compare::Text), c.text_) << S(c.text).toStdString() << " Like "
                                                                   << S(c.pattern).toStdString() << " (text)";
    }
    // A malformed pattern, with an open bracket or a range running backward, raises its own error
    // instead of simply not matching.
    EXPECT_EQ(ErrorOf([] { Like(u"a", u"[a"); }), platform::vberr::kInvalidPatternString);
    EXPECT_EQ(ErrorOf([] { Like(u"a", u"[z-a]"); }), platform::vberr::kInvalidPatternString);
}

}  // namespace
