// The folder browser: the start folder it passes, the form it disables while the user chooses,
// and the folder or empty text it returns.
#include "dialogs/ui/tlBrowserFolder.h"

#include "support/ScriptedPrompter.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using testsupport::ScriptedPrompter;

namespace {

// A scripted prompter that also notes whether the form was enabled while the folder was asked,
// and can fail the question with an error.
class WatchingPrompter : public ScriptedPrompter {
public:
    explicit WatchingPrompter(const QWidget &form) : form_(form) {}
    QString folder(const platform::FolderRequest &request) override {
        formEnabledWhileAsked = form_.isEnabled();
        if (fail)
            throw std::runtime_error("the dialog failed");
        return ScriptedPrompter::folder(request);
    }
    bool formEnabledWhileAsked = true;
    bool fail = false;

private:
    const QWidget &form_;
};

TEST(BrowseFolder, dropsOneTrailingSeparatorButKeepsTheRoot) {
    const struct {
        const char *path;
        const char *unqualified;
    } cases[] = {
        {"/home/a/", "/home/a"}, {"/home/a", "/home/a"}, {"/", "/"},   {"", ""},
        {"/home/a//", "/home/a/"}, {"C:\\", "C:"},     {"D:\\logs\\", "D:\\logs"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tlBrowserFolder::UnqualifyPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.unqualified));
    }
}

TEST(BrowseFolder, asksWithTheTitleAndStartFolderWhileTheFormIsDisabled) {
    const struct {
        const char *start;
        const char *answer;      // "" cancels
        const char *asked;       // the start folder the dialog gets
    } cases[] = {
        {"/home/a/", "/home/b", "/home/a"},
        {"/", "/srv", "/"},
        {"/home/a", "", "/home/a"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        QWidget form;
        form.show();
        WatchingPrompter prompter(form);
        prompter.answerFolder(QString::fromLatin1(c.answer));
        const QString chosen =
            tlBrowserFolder::BrowseFolder(form, QStringLiteral("Select the folder"), QString::fromLatin1(c.start));
        EXPECT_EQ(chosen, QString::fromLatin1(c.answer));
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].folder.title, QStringLiteral("Select the folder"));
        EXPECT_EQ(prompter.asked()[0].folder.directory, QString::fromLatin1(c.asked));
        EXPECT_FALSE(prompter.formEnabledWhileAsked);
        EXPECT_TRUE(form.isEnabled());
    }
}

TEST(BrowseFolder, theFormIsEnabledAgainWhenTheQuestionFails) {
    QWidget form;
    form.show();
    WatchingPrompter prompter(form);
    prompter.fail = true;
    EXPECT_THROW(tlBrowserFolder::BrowseFolder(form, QStringLiteral("Select"), QStringLiteral("/tmp")),
                 std::runtime_error);
    EXPECT_FALSE(prompter.formEnabledWhileAsked);
    EXPECT_TRUE(form.isEnabled());
}

}  // namespace
