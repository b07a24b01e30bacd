// The extraction date of the LOG header: the reference field of the terminal's banner line.
#include "analysis/LogHeaderDate.h"

#include "support/Fixtures.h"
#include "support/PrintTexts.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::OpenDescriptors;
using testsupport::Texts;

// The case texts use bare line feeds and become CR LF here, as in the work file. A text without a
// final line feed stays without one, so a case can still end in mid-line.
QByteArray Prepared(const char *text) { return QByteArray(text).replace("\n", "\r\n"); }

TEST(ReadLogHeaderDate, readsTheReferenceOfTheFirstBanner) {
    struct Case {
        const char *name;
        const char *file;
        const char *date;
    };
    // The reference counts as fourteen digits: day, month, four-digit year, hour, minute, second.
    // 31012024235959 therefore gives 31/01/2024 23:59:59, while one digit more or less gives an
    // empty text.
    const std::vector<Case> cases = {
        {"the header as the terminal writes it",
         "\bV\n~~~~~~~~~Trelvane v6.1.4~~~~~~~~~Tue 5 Dec 2006 at  14:29:58~~~~~Ref: 05122006142958\n"
         "~~~~~~~~~Site Location: France\nLD 2\n",
         "05/12/2006 14:29:58"},
        {"blanks around the line, any case", "   ~~~~~~~~~TRELVANE v6.1.4~~~~~~~~~~~~~~ref: 31012024235959   \nx\n",
         "31/01/2024 23:59:59"},
        {"the last line of the file", "x\n~~~~~~~~~Trelvane v6~~~Ref: 05122006142958", "05/12/2006 14:29:58"},
        {"the first banner decides", "~~~~~~~~~Trelvane v6~~~Ref: 0512200614295\n~~~~~~~~~Trelvane v6~~~Ref: 05122006142958\n", ""},
        {"a reference of 13 characters", "~~~~~~~~~Trelvane v6~~~Ref: 0512200614295\nx\n", ""},
        {"a reference of 15 characters", "~~~~~~~~~Trelvane v6~~~Ref: 051220061429580\nx\n", ""},
        {"no blank after the colon", "~~~~~~~~~Trelvane v6~~~Ref:05122006142958\nx\n", ""},
        {"no reference", "~~~~~~~~~Trelvane v6.1.4~~~~~~~~~Tue 5 Dec 2006 at  14:29:58\nx\n", ""},
        {"a banner with fewer tildes", "~~~~~~~~Trelvane v6~~~Ref: 05122006142958\nx\n", ""},
        {"no header", "LD 2\n.TTAD\n", ""},
        {"an empty file", "", ""},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteBytes(path, Prepared(c.file));
        // Counted after the work file is written, so a difference below can come only from the
        // reader.
        const int before = OpenDescriptors();
        EXPECT_EQ(ModNonFBP::ReadLogHeaderDate(path), QLatin1String(c.date));
        EXPECT_EQ(OpenDescriptors(), before);
    }
}

// Failure to open shows as an empty text, the same answer as for a file without a header. A null
// and an empty QString compare equal, so the test does not tell them apart.
TEST(ReadLogHeaderDate, raisesNothingForAFileThatCannotBeRead) {
    QTemporaryDir dir;
    const int before = OpenDescriptors();
    EXPECT_EQ(ModNonFBP::ReadLogHeaderDate(dir.filePath(QStringLiteral("missing.log"))), QString());
    // The folder exists, so this covers a path that is there but has no lines to read.
    EXPECT_EQ(ModNonFBP::ReadLogHeaderDate(dir.path()), QString()) << "a folder";
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
