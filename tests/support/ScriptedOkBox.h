// The scripted prompter's twin for the topmost OK box: it presses cmdOK on every OK box window
// (objectName "frmMain") as soon as the box is up, records what the box showed, and fails the
// test on a box nobody expected or an expected box that never came.
//
//   testsupport::ScriptedOkBox boxes;                  // watches from now on
//   boxes.expect(u"ACD agents");                       // the next box's text contains this
//   ... code under test shows its warning and waits for the acknowledgement ...
//   EXPECT_EQ(boxes.shown().at(0).color, QColor(Qt::red));
//                                                      // destructor: every expected box came
//
// The press comes from the event loop, as a user's would: a caller that waits for the box (in a
// local event loop) sees it acknowledged; code that only shows a box is answered at the next turn
// of the loop. The boxes are told apart by their object name and read through their properties
// (sText, eIcon, textColor), so the test support needs no dialog library.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <deque>
#include <vector>

namespace testsupport {

class ScriptedOkBox : public QObject {
public:
    // What one box showed when it came up.
    struct Box {
        QString caption;
        QString text;     // the message as the program wrote it (lines joined by CR)
        QColor color;     // the text colour
        int icon = 0;     // the system icon identifier, 0 for none
    };

    ScriptedOkBox();
    ~ScriptedOkBox() override;
    ScriptedOkBox(const ScriptedOkBox &) = delete;
    ScriptedOkBox &operator=(const ScriptedOkBox &) = delete;

    // Expects one more box; expectText, when given, must be contained in its text.
    ScriptedOkBox &expect(const QString &expectText = QString());

    // Presses OK on a box nobody expected too, without a failure (a test that drives the screen
    // with random values, whose warnings are not its subject, still records every box).
    ScriptedOkBox &acceptUnexpected() {
        acceptUnexpected_ = true;
        return *this;
    }

    // Every box that came up so far, in order.
    const std::vector<Box> &shown() const { return shown_; }
    // Expected boxes that have not come yet.
    std::size_t pending() const { return expected_.size(); }
    // Presses OK on boxes still waiting for it, then fails the test for every expected box that
    // never came and drops them (the destructor calls it).
    void verifyAllShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void boxShown(QWidget *box);

    std::deque<QString> expected_;
    std::vector<Box> shown_;
    bool acceptUnexpected_ = false;
};

}  // namespace testsupport
