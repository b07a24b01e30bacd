// The scripted OK box: presses OK on every box, records it, fails the test on surprises.
#include "support/ScriptedOkBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

namespace {
const QString kBoxName = QStringLiteral("frmMain");

QString Visible(QString text) {
    text.replace(u'\r', QStringLiteral("<CR>"));
    text.replace(u'\n', QStringLiteral("<LF>"));
    return text;
}
}  // namespace

ScriptedOkBox::ScriptedOkBox() { qApp->installEventFilter(this); }

ScriptedOkBox::~ScriptedOkBox() {
    qApp->removeEventFilter(this);
    verifyAllShown();
}

ScriptedOkBox &ScriptedOkBox::expect(const QString &expectText) {
    expected_.push_back(expectText);
    return *this;
}

void ScriptedOkBox::verifyAllShown() {
    // The presses still queued for this watcher.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    for (const QString &text : expected_) {
        ADD_FAILURE() << "an expected OK box never came"
                      << (text.isEmpty() ? std::string() : " (expected text: " + Visible(text).toStdString() + ")");
    }
    expected_.clear();
}

bool ScriptedOkBox::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show && watched->objectName() == kBoxName) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow())
            boxShown(widget);
    }
    return QObject::eventFilter(watched, event);
}

void ScriptedOkBox::boxShown(QWidget *box) {
    Box seen;
    seen.caption = box->windowTitle();
    seen.text = box->property("sText").toString();
    seen.color = box->property("textColor").value<QColor>();
    seen.icon = box->property("eIcon").toInt();
    shown_.push_back(seen);

    const QString described = QStringLiteral("OK box \"") + Visible(seen.caption) + QStringLiteral(": ") +
                              Visible(seen.text) + u'"';
    if (expected_.empty()) {
        if (!acceptUnexpected_)
            ADD_FAILURE() << "unexpected " << described.toStdString();
    } else {
        const QString expectText = expected_.front();
        expected_.pop_front();
        if (!expectText.isEmpty() && !seen.text.contains(expectText))
            ADD_FAILURE() << described.toStdString() << " does not contain the expected text \""
                          << Visible(expectText).toStdString() << '"';
    }

    // Press OK from the event loop, as the user would, once the code that showed the box is back.
    QPointer<QAbstractButton> ok = box->findChild<QAbstractButton *>(QStringLiteral("cmdOK"));
    if (!ok) {
        ADD_FAILURE() << described.toStdString() << " has no cmdOK button";
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [ok] {
            if (ok && ok->isVisible())
                ok->click();
        },
        Qt::QueuedConnection);
}

}  // namespace testsupport
