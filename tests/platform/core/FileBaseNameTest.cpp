// The file-name part of a path, with and without its extension.
#include "platform/FileBaseName.h"

#include <gtest/gtest.h>

namespace {

TEST(GetFileBaseName, pathsOfBothPlatforms) {
    struct Case {
        const char16_t *path;
        bool keep;
        const char16_t *expected;
    };
    const Case cases[] = {
        {u"C:\\logs\\site.a.log", false, u"site.a"},
        {u"C:\\logs\\site.a.log", true, u"site.a.log"},
        {u"C:\\my.dir\\file", false, u"file"},         // a dot in the folder is no extension
        {u"D:/x/.profile", false, u""},
        {u"D:/x/.profile", true, u".profile"},
        {u"plain.log", false, u"plain"},
        {u"/home/me/site one.LOG", false, u"site one"},
        {u"/home/me/dir/", false, u""},
        {u"", false, u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModNonFBP::GetFileBaseName(QString::fromUtf16(c.path), c.keep), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.path).toStdString() << " keep=" << c.keep;
}

}  // namespace
