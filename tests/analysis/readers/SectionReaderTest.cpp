// The section reader every LOG reader uses: the section's lines, its end, the missing marker, the
// reader's error and the closed file.
#include "analysis/SectionReader.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "support/Fixtures.h"
#include "support/Failures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::OpenDescriptors;

using analysis::SectionIndex;
using analysis::SectionReader;
using analysis::SectionTag;
// The code of the site-ID reader, which raises through the section reader here.
constexpr int kGetSiteId = platform::comperr::kSiteId;

// Gives the text the CR LF line ends of a LOG file. The lines the reader returns are compared
// without them, so it has to strip both characters.
QByteArray Prepared(const char *body) { return QByteArray(body).replace("\n", "\r\n"); }

TEST(SectionReader, readsTheSectionUpToTheNextMarker) {
    // A line in front of the first marker and a second section behind it: neither may appear among
    // the lines of the first section.
    const SectionIndex index = SectionIndex::fromBytes(Prepared(
        "header\n***ISMEXTRACT##TID***\nREQ TID\nSITE 12AB\n***ISMEXTRACT##SLT***\nREQ SLT\n***ISMEXTRACT##\nend\n"));
    SectionReader section(index, SectionTag::Tid, kGetSiteId, QStringLiteral("get Site ID"));
    QStringList lines;
    // nextLine gives an empty optional at the end of the section, which ends the loop. An empty
    // line would still be a value, so the two cannot be confused.
    while (std::optional<QString> line = section.nextLine())
        lines << *line;
    EXPECT_EQ(lines, (QStringList{QStringLiteral("REQ TID"), QStringLiteral("SITE 12AB")}));
    // The line that stopped the reading is kept apart and not returned as part of the section. It
    // is available once nextLine has come back empty.
    EXPECT_EQ(section.endingLine(), QStringLiteral("***ISMEXTRACT##SLT***"));
    // Asking again after the end stays empty and does not run on into the SLT section.
    EXPECT_FALSE(section.nextLine());

    // The last section ends at the end marker; a file without one ends at its end.
    SectionReader last(index, SectionTag::Slt, kGetSiteId, QStringLiteral("x"));
    EXPECT_EQ(last.nextLine(), QStringLiteral("REQ SLT"));
    EXPECT_FALSE(last.nextLine());
    EXPECT_EQ(last.endingLine(), QStringLiteral("***ISMEXTRACT##"));
    // Without any later marker the file's last line still belongs to the section and is returned.
    // As no marker stopped the reading, endingLine is empty, which is how a caller can tell a
    // section that was cut off from one that was closed.
    const SectionIndex open = SectionIndex::fromBytes(Prepared("***ISMEXTRACT##TID***\nSITE 1\n"));
    SectionReader toEnd(open, SectionTag::Tid, kGetSiteId, QStringLiteral("x"));
    EXPECT_EQ(toEnd.nextLine(), QStringLiteral("SITE 1"));
    EXPECT_FALSE(toEnd.nextLine());
    EXPECT_FALSE(toEnd.endingLine());
}

TEST(SectionReader, aMissingMarkerIsTheReadersErrorNamingWhatItLookedFor) {
    // The first text has no marker at all, the second has it on the last line with nothing after
    // it. Both count as not found.
    for (const char *text : {"REQ TID\nSITE 1\n", "x\n***ISMEXTRACT##TID***\n"}) {
        const SectionIndex index = SectionIndex::fromBytes(Prepared(text));
        QString description;
        // Constructing the reader is enough to raise the error; no line has to be asked for. The
        // code passed in decides the number, and the last argument is placed after "unable to" in
        // the text.
        EXPECT_EQ(testsupport::FailureOf([&] { SectionReader(index, SectionTag::Tid, kGetSiteId, QStringLiteral("get Site ID")); },
                                         &description),
                  platform::ComponentError::numberOf(kGetSiteId))
            << text;
        EXPECT_EQ(description, QStringLiteral("***ISMEXTRACT##TID*** not found - unable to get Site ID"));
    }
}

TEST(SectionReader, aFailingReadLeavesAsTheReadersErrorAndClosesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Prepared("***ISMEXTRACT##TID***\nSITE 1\n***ISMEXTRACT##\nlast\n"));
    // Closed before the index is built and the descriptors are counted, so that the content is on
    // disk and this handle does not count.
    file.close();
    const SectionIndex index(path);
    const int before = OpenDescriptors();
    struct Case {
        const char *name;
        // What the case does with an open reader. Each body ends in a failure, so the reader is
        // always left by an exception.
        std::function<void(SectionReader &)> body;
        QString description;
    };
    // Both failures come out under the number of the site-ID reader, but each keeps its text. The
    // first starts as a run time error with another number: the loop uses up the whole file, and
    // one further read fails.
    const std::vector<Case> cases = {
        {"a read past the end of the file keeps the run time's text",
         [](SectionReader &s) {
             while (!s.file().atEnd())
                 s.file().readLine();
             s.file().readLine();
         },
         platform::VbError::standardText(platform::vberr::kInputPastEndOfFile)},
        {"the reader's own raise keeps its text",
         [](SectionReader &) { throw platform::ComponentError(kGetSiteId, QStringLiteral("own text")); },
         QStringLiteral("own text")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString description;
        EXPECT_EQ(testsupport::FailureOf(
                      [&] {
                          analysis::Reading(kGetSiteId, [&] {
                              // The reader lives inside the callback, so it is destroyed while the
                              // exception is on its way out. That is why the descriptor count
                              // below must be back at its old value.
                              SectionReader section(index, SectionTag::Tid, kGetSiteId, QStringLiteral("get Site ID"));
                              c.body(section);
                          });
                      },
                      &description),
                  platform::ComponentError::numberOf(kGetSiteId));
        EXPECT_EQ(description, c.description);
        EXPECT_EQ(OpenDescriptors(), before);
    }
    // The cancel passes unchanged.
    EXPECT_EQ(testsupport::FailureOf([&] {
                  // Reading gives other errors the reader's number but must leave this one alone,
                  // since the cancel is recognised by its number.
                  analysis::Reading(kGetSiteId, [] { throw platform::ComponentError(platform::comperr::kCancel, QString()); });
              }),
              platform::ComponentError::numberOf(platform::comperr::kCancel));
}

TEST(SectionReader, trailingToken) {
    // The token is what follows the last blank or colon, whichever comes later: "A:B C" and "A
    // B:C" both give "C". Without either the whole line is the token, as with "LOADED". A line
    // that ends in one of them gives an empty token, so "SITE 12 " does not give 12.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"SITE: 123ABC", "123ABC"}, {"SYS ID AB1", "AB1"}, {"LOADED", "LOADED"}, {"SITE 12 ", ""},
        {"SITE:", ""},              {"", ""},              {"A:B C", "C"},       {"A B:C", "C"}};
    for (const auto &[line, token] : cases)
        EXPECT_EQ(analysis::TrailingToken(QString::fromLatin1(line)), QString::fromLatin1(token)) << line;
}

}  // namespace
