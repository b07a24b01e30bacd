// The enabled value of one ISM in the SLT matrix of a LOG file, read by the program's own call.
#include "rules/clsSharedData.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "support/Failures.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using testsupport::OpenDescriptors;

TEST(IsmExtractSltEnabled, readsTheFirstNumberOfTheIsmLineOrFails) {
    struct Case {
        const char *name;
        const char *file;      // LF becomes CR LF
        const char *ism;
        std::optional<int> value;  // none: "Unable to read SLT Matrix"
    };
    const Case cases[] = {
        {"the TOTAL figure", "LD 22\nREQ  SLT\nTNS      32676  LEFT  100  USED  32576\nREQ  ****\nlast\n", "TNS", 32676},
        {"the name in any case", "LD 22\nreq slt\nClass Telephones 32767 LEFT 32767 USED 0 \nREQ\nlast\n", "class telephones", 32767},
        {"request words in any order", "SLT REQ\nTNS 2500 LEFT 2352 USED 148\nlast\n", "TNS", 2500},
        {"the next request comes first", "REQ SLT\nTNS 2500 LEFT 1 USED 2499\nREQ PRT\nAST 5000 LEFT 5000 USED 0\nlast\n", "AST", -1},
        {"the name within a longer word", "REQ SLT\nBROADCAST 12 LEFT 12 USED 0\nAST 5000 LEFT 5000 USED 0\nlast\n", "AST", 12},
        {"a line with the name and REQ is the ISM line", "REQ SLT\nREQ TNS 7 X\nlast\n", "TNS", 7},
        {"digits inside the name", "REQ SLT\nH.323 ACCESS PORTS 32767 LEFT 32767 USED 0\nlast\n", "H.323 ACCESS PORTS", 323},
        {"the ISM line is the file's last line", "REQ SLT\nTNS 2500 LEFT 1 USED 2499\n", "TNS", -1},
        {"no line for the ISM", "REQ SLT\nTNS 2500 LEFT 1 USED 2499\n", "AST", -1},
        {"the request is the last line", "TNS 2500 LEFT 1 USED 2499\nREQ SLT\n", "TNS", std::nullopt},
        {"no request", "TNS 2500 LEFT 1 USED 2499\nlast\n", "TNS", std::nullopt},
        {"the number ends the line", "REQ SLT\nTNS 2500\nlast\n", "TNS", std::nullopt},
        {"no digit on the line", "REQ SLT\nTNS LEFT USED \nlast\n", "TNS", std::nullopt},
        {"beyond an Integer", "REQ SLT\nTNS 40000 LEFT 1 USED 2\nlast\n", "TNS", std::nullopt},
        {"a word glued to the number", "REQ SLT\nTNS 25A0 LEFT 1 USED 2\nlast\n", "TNS", std::nullopt},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteBytes(path, QByteArray(c.file).replace("\n", "\r\n"));
        clsSharedData shared;
        const int before = OpenDescriptors();
        int16_t value = 0;
        QString text;
        const int number = testsupport::FailureOf(
            [&] { value = shared.ism_extractSLTEnabledNC(QString::fromLatin1(c.ism), path); }, &text);
        EXPECT_EQ(OpenDescriptors(), before);
        if (c.value) {
            EXPECT_EQ(number, 0) << text.toStdString();
            EXPECT_EQ(value, *c.value);
        } else {
            EXPECT_EQ(number, platform::ComponentError::numberOf(platform::comperr::kSltEnabled));
            EXPECT_EQ(text, QStringLiteral("Unable to read SLT Matrix"));
        }
    }
    clsSharedData shared;
    QString text;
    EXPECT_EQ(testsupport::FailureOf([&] { shared.ism_extractSLTEnabledNC(QStringLiteral("TNS"), dir.filePath(QStringLiteral("missing.log"))); }, &text),
              platform::ComponentError::numberOf(platform::comperr::kSltEnabled));
    EXPECT_EQ(text, QStringLiteral("Unable to read SLT Matrix"));
}

}  // namespace
