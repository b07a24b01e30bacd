// The order file's plain lines and its finishing on real files: the byte-sum line, the scrambled
// UTF-16 form and its layout, the failures, and the path rule of the output commands.
#include "order/OrderFile.h"

#include "OrderTestSupport.h"

#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/StorageError.h"
#include "platform/vb/TextFile.h"
#include "reports/ReportFrame.h"
#include "support/FileSizeLimit.h"
#include "support/Failures.h"
#include "support/Fixtures.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

class OrderFileFinish : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folders_.emplace(dir_.filePath(QStringLiteral("user")));
        settings_.emplace(dir_.filePath(QStringLiteral("settings")));  // the scrambling key of this test alone
        path_ = dir_.filePath(QStringLiteral("order.tli"));
    }
    QTemporaryDir dir_;
    std::optional<platform::ScopedUserFolders> folders_;
    std::optional<platform::ScopedSettingsFolder> settings_;
    QString path_;
};

// The folder and cause a failed step raised, or nothing.
std::optional<platform::StorageFault> FaultOf(const std::function<void()> &step) {
    try {
        step();
    } catch (const platform::StorageFault &fault) {
        return fault;
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace

TEST(OrderFileLines, versionTypeSectionsAndValues) {
    EXPECT_EQ(order::VersionText(), QStringLiteral("06.01.04"));
    struct {
        const char *operation;
        const char *type;
    } const types[] = {{"Upgrade to Release 27.00", "NONFBP"}, {"upgrade to Release 27.00", "FBP"}, {"", "FBP"},
                       {"QX 8500 Rls Upgrade", "FBP"}};
    for (const auto &t : types)
        EXPECT_EQ(order::FileType(QString::fromLatin1(t.operation)), QString::fromLatin1(t.type)) << t.operation;

    order::TextStream ts;
    ts.openSection(QStringLiteral("HEADER"));
    ts.keyLine(QStringLiteral("UserName"), QStringLiteral("Ann\tB\r\nC"));  // no value breaks its line
    ts.keyLine(QStringLiteral("Site Location"), QStringLiteral("Zürich €"));  // through the code page
    ts.WriteLine(QStringLiteral("\u4E2D"));                                   // not in the code page
    ts.closeSection(QStringLiteral("HEADER"));
    ts.emptyHardwareSections();
    EXPECT_EQ(ts.bytes(), QByteArray("HEADER:\t \r\nUserName\tAnn B  C\r\nSite Location\tZ\xFCrich \x80\r\n?\r\n"
                                     "END OF HEADER:\t \r\n"
                                     "REMOTES:\t \r\nEND OF REMOTES:\t \r\nLAYOUT:\t \r\nEND OF LAYOUT:\t \r\n"
                                     "MSDL CONFIG:\t \r\nEND OF MSDL CONFIG:\t \r\n"
                                     "LOOP ASSIGNMENT:\t \r\nEND OF LOOP ASSIGNMENT:\t \r\n"));
    EXPECT_EQ(order::TimeAndDate(QDateTime(QDate(2006, 12, 5), QTime(14, 30, 22))), QStringLiteral("05122006_1430"));
}

TEST_F(OrderFileFinish, sumLineCountsTheLastByteTwice) {
    // 50 lines "1234567" CR LF: 50 x (49+50+51+52+53+54+55 + 13 + 10) = 50 x 387 = 19350.
    QByteArray plain;
    for (int i = 0; i < 50; ++i)
        plain += "1234567\r\n";
    // Bytes that add up to 5000, the final CR LF included.
    const QByteArray fiveThousand = QByteArray(49, char(100)) + QByteArray(1, char(77)) + "\r\n";
    const struct {
        QByteArray plain;
        const char *sumLine;
    } cases[] = {{fiveThousand, "5010"}, {plain, "19360"}, {QByteArray("A\r\n"), "98"}};
    for (const auto &c : cases) {
        WriteBytes(path_, c.plain);
        order::FinishOrderFile(path_, platform::Paths::workFolder());
        const QByteArray finished = ReadBytes(path_);
        EXPECT_EQ(ordertest::Unscramble(finished, 219), c.plain + c.sumLine + "\r\n") << c.sumLine;
        // BOM, two bytes per character of the plain text and its sum line, the plain CR LF.
        EXPECT_EQ(finished.size(), 2 + 2 * (c.plain.size() + qstrlen(c.sumLine) + 2) + 4);
        EXPECT_TRUE(finished.startsWith("\xFF\xFE"));
        EXPECT_TRUE(finished.endsWith(QByteArray("\r\0\n\0", 4)));
    }
    EXPECT_TRUE(QDir(platform::Paths::workFolder()).entryList({QStringLiteral("ENC*")}, QDir::Files).isEmpty());
}

TEST_F(OrderFileFinish, scramblesWithTheProgramsKey) {
    platform::Settings::save(QStringLiteral("Environment"), QStringLiteral("XorKey"), QStringLiteral("123"));
    WriteBytes(path_, "A\r\n");
    order::FinishOrderFile(path_, platform::Paths::workFolder());
    EXPECT_EQ(ReadBytes(path_), QByteArray::fromHex("FFFE3A00760071004200430076007100" "0D000A00"));
}

TEST_F(OrderFileFinish, failuresAreReportedNeverSilent) {
    const QString failed = QString(platform::comperr::kOrderFileFailedText);
    QString text;
    // No file to sum.
    EXPECT_EQ(testsupport::FailureOf([&] { order::FinishOrderFile(path_, platform::Paths::workFolder()); }, &text),
              platform::ComponentError::numberOf(platform::comperr::kOrderFile));
    EXPECT_EQ(text, failed);
    // A scramble that cannot write its temporary file: the file keeps its plain text and sum line.
    WriteBytes(path_, "A\r\n");
    EXPECT_EQ(testsupport::FailureOf(
                  [&] { order::FinishOrderFile(path_, dir_.filePath(QStringLiteral("no/such/folder"))); }, &text),
              platform::ComponentError::numberOf(platform::comperr::kOrderFile));
    EXPECT_EQ(text, failed);
    EXPECT_EQ(ReadBytes(path_), QByteArray("A\r\n98\r\n"));
}

// A finishing that fails for want of room or of a folder tells which folder and why.
TEST_F(OrderFileFinish, aFinishingThatCannotWriteNamesTheFolderAndTheCause) {
    WriteBytes(path_, "A\r\n");
    const QString missing = dir_.filePath(QStringLiteral("no/such/folder"));
    std::optional<platform::StorageFault> fault = FaultOf([&] { order::FinishOrderFile(path_, missing); });
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->text(), platform::StorageFault(missing, ENOENT).text()) << fault->text().toStdString();

    // The plain file and its sum line fit; its scrambled form, twice as large, does not: the
    // scrambler's own temporary file in the work folder is the write that fails.
    const QByteArray plain = QByteArray("1234567\r\n").repeated(150);
    WriteBytes(path_, plain);
    {
        testsupport::FileSizeLimit full(static_cast<rlim_t>(plain.size() + 100));
        fault = FaultOf([&] { order::FinishOrderFile(path_, platform::Paths::workFolder()); });
    }
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->text(), platform::StorageFault(platform::Paths::workFolder(), EFBIG).text())
        << fault->text().toStdString();
    EXPECT_TRUE(ReadBytes(path_).startsWith(plain)) << "the file is not scrambled in part";
}

// On a really full disk (8 KiB free) the order file's writers tell the error their own write met,
// with the folder it failed in, and leave nothing half-written behind.
TEST_F(OrderFileFinish, aFullDiskIsToldWithTheErrorTheWriteMet) {
    const testsupport::SmallDisk disk(64, 8);
    if (!disk.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString orders = disk.folder(QStringLiteral("orders"));
    const QString target = orders + QStringLiteral("/site.tli");
    const QByteArray plain = QByteArray("Site ID\tS1\r\n").repeated(600);  // 6.6 KB plain, 13 KB scrambled
    std::optional<platform::StorageFault> fault = FaultOf([&] { order::WriteFinishedOrderFile(target, plain); });
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->text(), platform::StorageFault(orders, ENOSPC).text()) << fault->text().toStdString();
    EXPECT_TRUE(QDir(orders).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Finishing a file in place: the plain file and its sum line fit, the scrambler's temporary
    // file in the work folder on the same disk does not.
    const QByteArray small = QByteArray("Site ID\tS1\r\n").repeated(300);
    WriteBytes(target, small);
    const QString work = disk.folder(QStringLiteral("work"));
    fault = FaultOf([&] { order::FinishOrderFile(target, work); });
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->text(), platform::StorageFault(work, ENOSPC).text()) << fault->text().toStdString();
    EXPECT_TRUE(QDir(work).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(ReadBytes(target).startsWith(small));
}

// A replacing writer whose content is cut short (a disk that fills) tells the cause its own write
// met, with the target's folder: the limit lets the folder's own test write (4 KiB) through, so
// only the writer's error number can tell it. The target keeps its earlier content and nothing is
// left beside it.
TEST_F(OrderFileFinish, aReplacingWriteCutShortTellsTheCauseItMet) {
    const QString line = QString(100, u'x');
    const struct {
        const char *name;
        std::function<void()> write;
    } writers[] = {
        {"order file lines",
         [&] {
             order::TextStream ts;
             for (int i = 0; i < 200; ++i)
                 ts.WriteLine(line);
             ts.save(path_);
         }},
        {"report",
         [&] {
             modReport::ReportFile report(path_);
             for (int i = 0; i < 200; ++i)
                 report.writer().raw(line).endLine();
             report.commit();
         }},
        {"text file",
         [&] {
             vb::TextWriter out(path_, vb::TextWriter::Mode::Replace);
             for (int i = 0; i < 200; ++i)
                 out.writeLine(line);
             out.close();
         }},
    };
    const QByteArray earlier("earlier\r\n");
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        WriteBytes(path_, earlier);
        std::optional<platform::StorageFault> fault;
        {
            testsupport::FileSizeLimit full(8000);
            fault = FaultOf(w.write);
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->text(), platform::StorageFault(dir_.path(), EFBIG).text()) << fault->text().toStdString();
        EXPECT_EQ(ReadBytes(path_), earlier);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"order.tli"_qs});
    }
}

TEST(OrderFilePaths, onlyAbsoluteLocalPaths) {
    const struct {
        const char *path;
        bool accepted;
    } cases[] = {
        {"/home/engineer/orders/site.tli", true},
        {"/site.tli", true},
        {"", false},
        {"site.tli", false},
        {"orders/site.tli", false},
        {"//server/x", false},             // a network share
        {"//server/share/site.tli", false},
        {"smb://server/share/site.tli", false},
        {"file:///home/engineer/site.tli", false},
        {"C:\\orders\\site.tli", false},
        {"\\\\server\\share\\site.tli", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(order::IsLocalAbsolutePath(QString::fromLatin1(c.path)), c.accepted) << c.path;
}
