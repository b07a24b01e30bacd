// The topmost OK box object, and the caller's wait for it.
#include "dialogs/ui/clsMsgBoxOK.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include "dialogs/ui/WindowHandles.h"
#include "dialogs/ui/frmMain.h"

clsMsgBoxOK::clsMsgBoxOK() : form_(std::make_unique<frmMain>()) {
    connect(form_.get(), &frmMain::MyCallBack, this, &clsMsgBoxOK::form_MyCallBack);
    connect(form_.get(), &frmMain::ClosingForm, this, &clsMsgBoxOK::form_ClosingForm);
}

clsMsgBoxOK::~clsMsgBoxOK() {
    form_->blockSignals(true);
    if (form_->isVisible())
        form_->unload();
}

void clsMsgBoxOK::Show() {
    form_->setWindowTitle(sCaption);
    form_->setMessage(sText);
    form_->setTextColor(frmMain::TextColorOf(iFontColor));
    form_->eIcon = eIcon;
    if (form_->isVisible()) {
        form_->update();
    } else {
        form_->show();
        // Centred once shown, when the size of the window's frame is known.
        form_->centreOnScreen();
    }
    UserInterfacehWnd = dialogs::ui::WindowHandleOf(form_.get());
}

void clsMsgBoxOK::form_MyCallBack() {
    closingByOk_ = true;
    form_->unload();
    closingByOk_ = false;
    acknowledge();
}

void clsMsgBoxOK::form_ClosingForm(qint16 /*UnloadMode*/) {
    // Closed by other means than OK: the box cannot come back, so it counts as acknowledged.
    if (!closingByOk_)
        acknowledge();
}

void clsMsgBoxOK::acknowledge() {
    bAcknowledged = true;
    emit Acknowledged();
}

namespace dialogs::ui {

namespace {
// Enables the owner again however the wait ends.
class OwnerDisabled {
public:
    explicit OwnerDisabled(QWidget *owner) : owner_(owner) {
        if (owner_)
            owner_->setEnabled(false);
    }
    ~OwnerDisabled() {
        if (owner_)
            owner_->setEnabled(true);
    }
    OwnerDisabled(const OwnerDisabled &) = delete;
    OwnerDisabled &operator=(const OwnerDisabled &) = delete;

private:
    QPointer<QWidget> owner_;
};
}  // namespace

void ShowAndWait(clsMsgBoxOK &box, QWidget *owner) {
    if (!ActivateIfOpen(box.UserInterfacehWnd))
        box.Show();
    OwnerDisabled disabled(owner);
    if (box.bAcknowledged)
        return;
    QEventLoop loop;
    QObject::connect(&box, &clsMsgBoxOK::Acknowledged, &loop, &QEventLoop::quit);
    QObject::connect(&box, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace dialogs::ui
