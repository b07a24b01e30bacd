// The XOR scrambler and the byte sum on real files, with a scripted prompter for the key message.
#include "order/Scrambler.h"

#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/vb/CodePage.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QTemporaryDir>

#include "support/VbTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using testsupport::ReadBytes;
using testsupport::ScriptedPrompter;
using testsupport::WriteBytes;

using testsupport::ErrorOf;
using testsupport::S;

namespace {

// The key travels as text, not as a number. This is also the value XorKeySetting gives when no key
// has been stored, which readFromTheSettings checks.
const QString kKey = QStringLiteral("219");

// The temporary files a scramble may leave in the work folder.
QStringList encFiles(const QString &folder) {
    // A folder that does not exist gives an empty list too, so an empty result proves cleanup only
    // if the work folder was created first.
    return QDir(folder).entryList({QStringLiteral("ENC*")}, QDir::Files);
}

// The plain text of a scrambled file: without the byte-order mark and the final CR LF, every code
// unit XOR the key.
QString Unscramble(const QByteArray &file, int key) {
    QString text;
    // The loop starts past the two mark bytes and stops before the four bytes of the final CR LF.
    // The size is signed, so a file of 6 bytes gives the bound 2 and the loop does not run.
    for (qsizetype i = 2; i + 1 < file.size() - 4; i += 2) {
        // The low byte comes first. The casts to unsigned char matter where char is signed: byte
        // 0xE9 would otherwise widen to a negative number and set all the high bits of the code
        // unit.
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(file[i]) |
                                                    (static_cast<unsigned char>(file[i + 1]) << 8));
        text += QChar(static_cast<char16_t>(unit ^ key));
    }
    return text;
}

// Every text is scrambled and unscrambled with every key. The size check after the first pass
// would show a lost character even if the second pass hid it.
TEST(XorWide, isItsOwnInverse) {
    ScriptedPrompter prompter;  // no question expected
    const QString texts[] = {
        S(u"password"),
        S(u"Kéy wïth àccents ÿ"),
        S(u"€ ‰ Œ"),                 // characters above 255
        S(u"\u00DB"),               // code 219 equals the key: it becomes the code unit 0 and back
        S(u"line1\r\nline2"),
        S(u"\u4E2D\uFFFF\u8000"),   // code units that read as negative 16-bit numbers
    };
    // The key 32767 flips the low 15 bits and leaves the top one, so U+FFFF becomes 0x8000 and
    // comes back. The key 0 changes nothing, and the blanks around 219 must not disturb the
    // number.
    const QString keys[] = {kKey, S(u"0"), S(u"255"), S(u"32767"), S(u" 219 ")};
    for (const QString &key : keys) {
        for (const QString &text : texts) {
            const QString once = modTools::XorWide(text, key);
            EXPECT_EQ(once.size(), text.size());
            EXPECT_EQ(modTools::XorWide(once, key), text) << key.toStdString();
        }
    }
    // The expected string holds one character of code 0 and is not empty, so a result cut off at
    // the zero would fail here.
    EXPECT_EQ(modTools::XorWide(S(u"\u00DB"), kKey), QString(QChar(0)));
    EXPECT_EQ(modTools::XorWide(S(u"A"), kKey), QString(QChar(65 ^ 219)));
    // 2.5 rounds to 2, so 65 becomes 67; rounding up to 3 would give 66 instead.
    EXPECT_EQ(modTools::XorWide(S(u"A"), S(u"2.5")), QString(QChar(65 ^ 2)));  // halves to even
}

// Follows masked text through its whole path: XorWideAnsi masks it, ToAnsi turns it into one byte
// per character, the file stores the bytes, FromAnsi reads them back and XorAnsi unmasks them.
TEST(XorWideAnsi, masksThroughAnAnsiFileAndBack) {
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bookmark.cfg"));
    struct Case {
        const char16_t *clear;
        const char16_t *restored;
    };
    // The last case comes back changed because the euro sign is code unit 0x20AC and the file has
    // a single byte for it. Only the low part 0xAC survives, which is the character expected.
    const Case cases[] = {
        {u"Secret-123", u"Secret-123"},
        {u"çàé ÿ", u"çàé ÿ"},          // 160..255 come back
        {u"\u00DB\u00DB", u"\u00DB\u00DB"},  // a byte 0 in the file
        {u"€", u"¬"},                  // the euro sign does not: byte 128 comes back as U+00AC
    };
    for (const Case &c : cases) {
        const QString masked = modTools::XorWideAnsi(S(c.clear), kKey);
        WriteBytes(file, vb::ToAnsi(masked));
        const QString readBack = vb::FromAnsi(ReadBytes(file));
        EXPECT_EQ(modTools::XorAnsi(readBack, kKey), S(c.restored)) << S(c.clear).toStdString();
    }
}

TEST(XorWideAnsi, everyByteValueAndKey) {
    ScriptedPrompter prompter;
    // Each masked character is written as the byte (key XOR code unit) mod 256, and unmasking
    // restores every character 0..127 and 160..255 whatever the key 0..255.
    for (int key = 0; key <= 255; ++key) {
        const QString k = QString::number(key);
        QString all;
        // Codes 128 to 159 are left out because there an ANSI byte and the code unit of the same
        // number can differ, as byte 0x80 is the euro sign U+20AC. The remaining 224 characters
        // are tried with each key.
        for (int c = 0; c <= 255; ++c)
            if (c < 128 || c >= 160)
                all += QChar(static_cast<char16_t>(c));
        const QByteArray bytes = vb::ToAnsi(modTools::XorWideAnsi(all, k));
        // This must stop the test on a mismatch, since the loop below indexes the bytes by
        // positions in the text.
        ASSERT_EQ(bytes.size(), all.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            ASSERT_EQ(static_cast<unsigned char>(bytes[i]), (all[i].unicode() ^ key) & 0xFF) << key;
        // With key 219, '[' (91) is written as byte 128, which FromAnsi reads as the euro sign.
        // XorAnsi has to go back to byte 128 before the XOR to arrive at 91 again; an XOR on the
        // code unit 0x20AC would not.
        ASSERT_EQ(modTools::XorAnsi(vb::FromAnsi(bytes), k), all) << key;
    }
}

TEST(Xor, emptyTextAndEmptyKey) {
    {
        ScriptedPrompter prompter;  // an empty text with a key asks nothing
        EXPECT_EQ(modTools::XorWide(QString(), kKey), QString());
        EXPECT_EQ(modTools::XorAnsi(QString(), kKey), QString());
        // The same key with a non-empty text is a type mismatch in badKeys, so the key is not
        // converted until there is a character to scramble.
        EXPECT_EQ(modTools::XorWideAnsi(QString(), S(u"abc")), QString());  // nothing to convert: no error
    }
    using Op = QString (*)(const QString &, const QString &);
    const Op ops[] = {&modTools::XorWide, &modTools::XorWideAnsi, &modTools::XorAnsi};
    for (Op op : ops) {
        // With an empty key even an empty text brings up the message, unlike an empty text with a
        // key. The prompter is created anew for each call, so the count of one message below
        // belongs to that call alone.
        for (const QString &text : {S(u"clear"), QString()}) {
            ScriptedPrompter prompter;
            prompter.answer(platform::Answer::OK, QStringLiteral("Error: Enter a value for XOR"));
            EXPECT_EQ(op(text, QString()), text);
            // An assertion that ends the test, because taking the front of an empty message list
            // would be undefined.
            ASSERT_EQ(prompter.messages().size(), 1u);
            const platform::MessageRequest m = prompter.messages().front();
            EXPECT_EQ(m.text, QStringLiteral("Error: Enter a value for XOR"));
            EXPECT_EQ(m.buttons, platform::Buttons::OK);
            EXPECT_EQ(m.icon, platform::Icon::None);
            EXPECT_EQ(m.title, QStringLiteral("Trelvane"));
        }
    }
}

TEST(Xor, badKeys) {
    ScriptedPrompter prompter;
    struct Case {
        const char *name;
        std::function<void()> call;
        int error;
    };
    // The limits apply to the result of the XOR: 'a' (97) with 70000 gives 69905, above 65535, and
    // with 300 gives 333, above 255. With -1 it gives -98, which still fits 16 bits, so the
    // expected error is 0, meaning none was raised.
    const Case cases[] = {
        {"not a number", [] { modTools::XorWide(S(u"a"), S(u"abc")); }, platform::vberr::kTypeMismatch},
        {"beyond 32 bits", [] { modTools::XorWide(S(u"a"), S(u"1e10")); }, platform::vberr::kOverflow},
        {"wide result beyond a code unit", [] { modTools::XorWide(S(u"a"), S(u"70000")); },
         platform::vberr::kInvalidProcedureCall},
        {"wide-ansi result beyond a code unit", [] { modTools::XorWideAnsi(S(u"a"), S(u"70000")); },
         platform::vberr::kInvalidProcedureCall},
        {"ansi result beyond a byte", [] { modTools::XorAnsi(S(u"a"), S(u"300")); },
         platform::vberr::kInvalidProcedureCall},
        {"negative key stays in range", [] { modTools::XorWide(S(u"a"), S(u"-1")); }, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorOf(c.call), c.error) << c.name;
}

TEST(XorKeySetting, readFromTheSettings) {
    QTemporaryDir dir;
    // Declared after the temporary folder, so it is destroyed first and the settings stop pointing
    // there before the folder is deleted.
    platform::ScopedSettingsFolder settings(dir.path());
    // Has to come before the loop, which stores keys. A key that was never stored yields the
    // default, whereas a stored empty one is rejected below.
    EXPECT_EQ(modTools::XorKeySetting(), kKey);
    struct Case {
        const char16_t *stored;
        const char16_t *expected;  // nullptr: rejected
    };
    // The key comes back as text with the blanks removed but its leading zero kept, so " 042 "
    // gives "042" and not "42".
    const Case cases[] = {
        {u"7", u"7"}, {u"255", u"255"}, {u" 042 ", u"042"},
        {u"256", nullptr}, {u"abc", nullptr}, {u"", nullptr}, {u"-1", nullptr}, {u"1.5", nullptr},
    };
    for (const Case &c : cases) {
        platform::Settings::save(QStringLiteral("Environment"), QStringLiteral("XorKey"), S(c.stored));
        if (c.expected) {
            EXPECT_EQ(modTools::XorKeySetting(), S(c.expected));
        } else {
            // The exception is caught here by hand because the description is checked as well as
            // the number: it must name the setting at fault.
            try {
                modTools::XorKeySetting();
                ADD_FAILURE() << "accepted " << S(c.stored).toStdString();
            } catch (const platform::VbError &e) {
                EXPECT_EQ(e.number(), platform::vberr::kInvalidPropertyValue);
                EXPECT_TRUE(e.description().contains(QStringLiteral("Environment/XorKey")));
            }
        }
    }
}

// The key is up to three decimal digits, blanks around them allowed; the runtime's wider number
// forms (hexadecimal, grouping, exponents, a sign, TABs) are no key.
TEST(XorKeySetting, onlyDecimalDigits) {
    QTemporaryDir dir;
    platform::ScopedSettingsFolder settings(dir.path());
    struct Case {
        const char16_t *stored;
        const char16_t *expected;  // nullptr: rejected
    };
    // Rejection depends on the form and not only on the value: "+1" and "0255" would be within 0
    // to 255 as numbers, yet the first has a sign and the second a fourth digit. Blanks are
    // trimmed, TABs are not.
    const Case cases[] = {
        {u"&H10", nullptr}, {u"1,234567", nullptr}, {u"1D2", nullptr}, {u"1E2", nullptr},
        {u" 12", u"12"},    {u"12\t", nullptr},     {u"\t12", nullptr}, {u"", nullptr},
        {u"+1", nullptr},   {u"-1", nullptr},       {u"007", u"007"},  {u"219", u"219"},
        {u"0", u"0"},       {u"0255", nullptr},
    };
    for (const Case &c : cases) {
        platform::Settings::save(QStringLiteral("Environment"), QStringLiteral("XorKey"), S(c.stored));
        if (c.expected)
            EXPECT_EQ(modTools::XorKeySetting(), S(c.expected)) << S(c.stored).toStdString();
        else
            EXPECT_EQ(ErrorOf([] { modTools::XorKeySetting(); }), platform::vberr::kInvalidPropertyValue)
                << S(c.stored).toStdString();
    }
}

// SumFileBytes adds to the caller's running sum: every byte once, then the last byte again. "AB"
// on a sum of 7 gives 7 + 65 + 66 + 66 = 204, and an empty file has no last byte to repeat.
TEST(SumFileBytes, lastByteCountsTwice) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("order.tli"));
    // 49 x 'd' (100) + 'Z' (90) + LF (10) = 5000.
    const QByteArray fiveThousand = QByteArray(49, 'd') + "Z\n";
    struct Case {
        const char *name;
        QByteArray bytes;
        int32_t start;
        int32_t expected;
    };
    const Case cases[] = {
        {"empty file adds nothing", QByteArray(), 0, 0},
        {"empty file keeps the running sum", QByteArray(), 7, 7},
        {"one byte counts twice", QByteArray("A"), 0, 130},
        {"bytes adding up to 5000, last byte 10", fiveThousand, 0, 5010},
        {"running sum grows", QByteArray("AB"), 7, 7 + 65 + 66 + 66},
        {"high bytes are 0..255", QByteArray("\xFF\x80", 2), 0, 255 + 128 + 128},
        {"just below the limit", QByteArray("\x01", 1), std::numeric_limits<int32_t>::max() - 2,
         std::numeric_limits<int32_t>::max()},
    };
    for (const Case &c : cases) {
        WriteBytes(file, c.bytes);
        // A fresh copy for each case, since the call changes the variable it is given.
        int32_t sum = c.start;
        modTools::SumFileBytes(sum, file);
        EXPECT_EQ(sum, c.expected) << c.name;
    }
}

TEST(SumFileBytes, failuresReachTheCaller) {
    QTemporaryDir dir;
    int32_t sum = 3;
    EXPECT_EQ(ErrorOf([&] { modTools::SumFileBytes(sum, dir.filePath(QStringLiteral("missing.tli"))); }),
              platform::vberr::kFileNotFound);
    EXPECT_EQ(ErrorOf([&] { modTools::SumFileBytes(sum, dir.path()); }), platform::vberr::kPathFileAccessError);
    const QString file = dir.filePath(QStringLiteral("big.tli"));
    WriteBytes(file, QByteArray("\xFF", 1));
    // Only 100 is left below the limit, so adding the single byte 255 already overflows. The
    // caller's sum must then keep its old value and not a partial one.
    sum = std::numeric_limits<int32_t>::max() - 100;
    EXPECT_EQ(ErrorOf([&] { modTools::SumFileBytes(sum, file); }), platform::vberr::kOverflow);
    EXPECT_EQ(sum, std::numeric_limits<int32_t>::max() - 100);  // unchanged
}

TEST(XorFile, wholeModeLayoutAndRoundTrip) {
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    // The work folder must exist beforehand; XorFile does not create it and returns false without
    // it, as failureLeavesTheFileIntact shows.
    QDir().mkpath(work);
    const QString file = dir.filePath(QStringLiteral("SITE_05032024_1407.TLI"));
    // A plain order file with characters above 127 (é, the euro sign's byte 0x80), then its sum line.
    static const char kBody[] = "[HEADER]\r\nSite\tCaf\xE9 \x80\r\n";
    const QByteArray body(kBody, sizeof kBody - 1);
    WriteBytes(file, body);
    int32_t sum = 0;
    // The sum is taken from the file while it holds only the body, before the sum line is
    // appended. Here the bytes add up to 1728 and the final LF counts again, so the line reads
    // 1738.
    modTools::SumFileBytes(sum, file);
    const QByteArray plain = body + QByteArray::number(sum) + "\r\n";
    WriteBytes(file, plain);

    // In whole mode the line breaks inside the text are scrambled like any other character, and
    // one plain CR LF is added at the end. The 29 bytes of this file become 2 + 58 + 4 = 64.
    ASSERT_TRUE(modTools::XorFile(file, kKey, true, work));
    const QByteArray scrambled = ReadBytes(file);
    ASSERT_EQ(scrambled.size(), 2 + 2 * plain.size() + 4);
    EXPECT_EQ(scrambled.left(2), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(scrambled.right(4), QByteArray("\x0D\x00\x0A\x00", 4));
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // Each byte is first turned into its character and then scrambled, so the high byte can be
        // non-zero: 0x80 is U+20AC, XOR 219 gives 0x2077, stored as 0x77 0x20.
        const char16_t unit = vb::AnsiChar(static_cast<unsigned char>(plain[i])).unicode() ^ 219;
        ASSERT_EQ(static_cast<unsigned char>(scrambled[2 + 2 * i]), unit & 0xFF) << i;
        ASSERT_EQ(static_cast<unsigned char>(scrambled[3 + 2 * i]), unit >> 8) << i;
    }
    // The receiver's way back: drop the mark and the final line break, XOR again.
    const QString back = Unscramble(scrambled, 219);
    EXPECT_EQ(back, vb::FromAnsi(plain));
    EXPECT_TRUE(back.endsWith(QString::number(sum) + QStringLiteral("\r\n")));
    EXPECT_TRUE(encFiles(work).isEmpty());
}

TEST(XorFile, lineModeScramblesLinesNotLineEnds) {
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lines.txt"));
    // A lone CR does end a line. The input therefore splits into "ab", "c LF d" and an empty line
    // between the CR and the closing CR LF.
    WriteBytes(file, QByteArray("ab\r\nc\nd\r\r\n"));  // a lone LF stays inside its line
    ASSERT_TRUE(modTools::XorFile(file, QStringLiteral("1"), false, dir.path()));
    QByteArray expected("\xFF\xFE", 2);
    // Each of the three lines is followed by an unscrambled CR LF, while the LF inside the second
    // line is scrambled to 11. The lone CR of the input thus comes out as a full CR LF.
    for (const int u : std::initializer_list<int>{'a' ^ 1, 'b' ^ 1, '\r', '\n', 'c' ^ 1, '\n' ^ 1, 'd' ^ 1, '\r', '\n', '\r', '\n'}) {
        expected.append(static_cast<char>(u & 0xFF));
        expected.append(static_cast<char>(u >> 8));
    }
    EXPECT_EQ(ReadBytes(file), expected);
    EXPECT_TRUE(encFiles(dir.path()).isEmpty());
}

TEST(XorFile, emptyKeyAsksOncePerLineAndWritesUnscrambled) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lines.txt"));
    WriteBytes(file, QByteArray("A\r\nB\r\n"));
    ScriptedPrompter prompter;
    // One answer is queued for each of the two lines, because the empty key is met anew on every
    // line.
    prompter.answer(platform::Answer::OK, QStringLiteral("Enter a value for XOR"));
    prompter.answer(platform::Answer::OK, QStringLiteral("Enter a value for XOR"));
    ASSERT_TRUE(modTools::XorFile(file, QString(), false, dir.path()));
    // The literal is split after \xFE because the A that follows would be read as another hex
    // digit. The length is passed since the data contains zeros: 2 + 6 * 2 = 14, with no extra
    // line break at the end as whole mode adds.
    EXPECT_EQ(ReadBytes(file), QByteArray("\xFF\xFE" "A\0\r\0\n\0B\0\r\0\n\0", 14));
}

TEST(XorFile, emptyFileBecomesMarkAndLineBreak) {
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("empty.tli"));
    WriteBytes(file, QByteArray());
    ASSERT_TRUE(modTools::XorFile(file, kKey, true, dir.path()));
    EXPECT_EQ(ReadBytes(file), QByteArray("\xFF\xFE\x0D\x00\x0A\x00", 6));
}

TEST(XorFile, failureLeavesTheFileIntact) {
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QByteArray plain("Site\tX\r\n1234\r\n");
    const QString file = dir.filePath(QStringLiteral("order.tli"));
    const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
    WriteBytes(notAFolder, "x");
    struct Case {
        const char *name;
        QString path;
        QString key;
        QString workFolder;
    };
    // The keys that make XorWide raise an error make XorFile return false instead. The last case
    // passes the work folder itself as the source.
    const Case cases[] = {
        {"key is not a number (after the temporary file exists)", file, QStringLiteral("abc"), work},
        {"key beyond a code unit", file, QStringLiteral("70000"), work},
        {"work folder missing", file, kKey, dir.filePath(QStringLiteral("no-such-folder"))},
        {"work folder is a file", file, kKey, notAFolder},
        {"source is a folder", work, kKey, work},
    };
    for (const Case &c : cases) {
        // Written again for every case, so that damage done by one case cannot carry over into the
        // next.
        WriteBytes(file, plain);
        EXPECT_FALSE(modTools::XorFile(c.path, c.key, true, c.workFolder)) << c.name;
        EXPECT_EQ(ReadBytes(file), plain) << c.name;
        EXPECT_TRUE(encFiles(work).isEmpty()) << c.name;
    }
    const QString missing = dir.filePath(QStringLiteral("missing.tli"));
    EXPECT_FALSE(modTools::XorFile(missing, kKey, true, work));
    // A failed call must not leave a new file under the missing name either.
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(encFiles(work).isEmpty());
}

}  // namespace
