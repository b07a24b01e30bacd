// The release choice window on the offscreen platform.
#include "dialogs/ui/frmReleaseList.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/db/DbError.h"
#include "state/LoadState.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Given out of order so that the sorting by the window is visible. The empty text is a choice of
// its own and sorts first.
const QStringList kReleases{QString(), QStringLiteral("23.00"), QStringLiteral("19.30"), QStringLiteral("21.00"),
                            QStringLiteral("20.00")};

TEST(ReleaseListPreselection, highestListedReleaseNotAboveTheDetectedOne) {
    const QStringList sorted{QString(), QStringLiteral("19.30"), QStringLiteral("20.00"), QStringLiteral("21.00"),
                             QStringLiteral("23.00")};
    const struct {
        const char16_t *detected;
        int line;
    } cases[] = {
        {u"22.10", 3}, {u"18.00", 0}, {u"30.00", -1}, {u"19.30", 1}, {u"21.00", 3}, {u"", 0}, {u"20.001", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(frmReleaseList::PreselectedLine(sorted, QString::fromUtf16(c.detected)), c.line)
            << QString::fromUtf16(c.detected).toStdString();
}

class ReleaseListTest : public ::testing::Test {
protected:
    // The state is filled in before the window is built, because the constructor already reads it
    // for the text and the preselection. The function passed in stands in for the database, and
    // holds its own copy of the releases.
    void open(const QString &detected, const QStringList &releases = kReleases) {
        state_.env.gsVersion = QStringLiteral("6.1");
        state_.identity.gsReleaseIssue = detected;
        form_ = std::make_unique<frmReleaseList>(state_, [releases] { return releases; });
        form_->show();
        QApplication::processEvents();
        combo_ = form_->findChild<QComboBox *>(QStringLiteral("cbRelease"));
        ok_ = form_->findChild<QPushButton *>(QStringLiteral("cmd_ok"));
        ASSERT_NE(combo_, nullptr);
        ASSERT_NE(ok_, nullptr);
    }
    void choose(const QString &line) {
        const int index = combo_->findText(line);
        ASSERT_GE(index, 0) << line.toStdString();
        combo_->setCurrentIndex(index);
    }

    // Declared before form_ and so destroyed after it: the window writes its result into this
    // object.
    LoadState state_;
    std::unique_ptr<frmReleaseList> form_;
    QComboBox *combo_ = nullptr;
    QPushButton *ok_ = nullptr;
};

TEST_F(ReleaseListTest, listsSortedReleasesAndPreselectsTheNearestBelow) {
    open(QStringLiteral("22.10"));
    QStringList items;
    for (int i = 0; i < combo_->count(); ++i)
        items << combo_->itemText(i);
    EXPECT_EQ(items, (QStringList{QString(), QStringLiteral("19.30"), QStringLiteral("20.00"), QStringLiteral("21.00"),
                                  QStringLiteral("23.00")}));
    EXPECT_EQ(combo_->currentText(), QStringLiteral("21.00"));
    EXPECT_EQ(form_->findChild<QLabel *>(QStringLiteral("lbInfo1"))->text(),
              QStringLiteral("Trelvane 6.1 detected Release 22.10\n"
                             "However, no packaging description of this Release is available on this PC\n"
                             "Please, select a valid Release in the following list "));
    EXPECT_NE(form_->findChild<QWidget *>(QStringLiteral("SSPanContain")), nullptr);
}

TEST_F(ReleaseListTest, okWritesTheChosenRelease) {
    // The major part is the first two characters and the issue the two after the point. Choosing
    // the empty line is allowed and blanks the three fields.
    const struct {
        const char16_t *line;
        const char16_t *release, *major, *issue;
    } cases[] = {
        {u"21.00", u"21.00", u"21", u"00"},
        {u"", u"", u"", u""},
        {u"2530", u"2530", u"25", u"25"},  // without a point the issue is taken from the start
    };
    for (const auto &c : cases) {
        // Opened anew for each case, since the OK before it has overwritten the detected release.
        open(QStringLiteral("22.10"), kReleases + QStringList{QStringLiteral("2530")});
        choose(QString::fromUtf16(c.line));
        QTest::mouseClick(ok_, Qt::LeftButton);
        EXPECT_FALSE(form_->isVisible());
        EXPECT_EQ(state_.identity.gsReleaseIssue, QString::fromUtf16(c.release));
        EXPECT_EQ(state_.identity.gsReleaseMajor, QString::fromUtf16(c.major));
        EXPECT_EQ(state_.identity.gsIssue, QString::fromUtf16(c.issue));
    }
}

TEST_F(ReleaseListTest, cannotBeLeftWithoutChoosingALine) {
    // 30.00 is above the highest entry, so nothing is preselected. OK, close and Escape must then
    // leave both the window and the detected release as they are.
    open(QStringLiteral("30.00"));
    EXPECT_EQ(combo_->currentIndex(), -1);
    QTest::mouseClick(ok_, Qt::LeftButton);
    EXPECT_TRUE(form_->isVisible());
    form_->close();
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(state_.identity.gsReleaseIssue, QStringLiteral("30.00"));
    EXPECT_TRUE(form_->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(ReleaseListTest, releasesComeFromTheReleasePackagingTable) {
    state_.env.gsVersion = QStringLiteral("6.1");
    state_.identity.gsReleaseIssue = QStringLiteral("22.10");
    state_.env.gsReleaseDbPath = platform::Paths::installFile(QStringLiteral("TLFiles/TlRelease.mdb"));
    // Without a function for the releases the window reads them from the database named in the
    // state, which is why the path is set first.
    frmReleaseList form(state_);
    auto *combo = form.findChild<QComboBox *>(QStringLiteral("cbRelease"));
    ASSERT_NE(combo, nullptr);
    // The empty line and at least two releases, so that the loop below has a pair to compare.
    ASSERT_GT(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QString());
    // Starts with the first two real releases. The strict comparison also rules out duplicates.
    for (int i = 2; i < combo->count(); ++i)
        EXPECT_LT(combo->itemText(i - 1), combo->itemText(i));
    // The highest listed release not above 22.10.
    const QString chosen = combo->currentText();
    EXPECT_LE(chosen, QStringLiteral("22.10"));
    // Past the last line itemText gives an empty text, so this also needs the table to hold a
    // release above 22.10.
    EXPECT_GT(combo->itemText(combo->currentIndex() + 1), QStringLiteral("22.10"));
    EXPECT_FALSE(state_.env.gbDatabaseOpen);
}

TEST_F(ReleaseListTest, aFailureToReadTheReleasesReachesTheCaller) {
    state_.env.gsReleaseDbPath = QStringLiteral("/nonexistent/TlRelease.mdb");
    // The releases are read in the constructor, so the error comes from there. It is caught by
    // hand because its number is checked as well as its type.
    try {
        frmReleaseList form(state_);
        FAIL() << "no error raised";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.number(), platform::db::dberr::kFileNotFound);
    }
    // The flag must be false after a failed opening just as after a successful read.
    EXPECT_FALSE(state_.env.gbDatabaseOpen);
}

}  // namespace
