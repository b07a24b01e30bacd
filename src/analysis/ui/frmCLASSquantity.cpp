/*
 * A modal dialog asks for one number, checks it against a bound it computes itself, and hands an
 * accepted entry to the analysis code together with the load state. The constructor builds the
 * widgets and then runs Form_Load, which pushes an arrow pointer, places the window and calls
 * askAgain for question, bound and hint. OK applies the entry and closes, or asks again with the
 * window still open; Cancel and Escape set a flag in the state. Either way out passes through
 * done(), which takes the pointer off.
 */
#include "analysis/ui/frmCLASSquantity.h"

#include "analysis/ClassSets.h"
#include "platform/ErrorText.h"
#include "platform/Prompter.h"
#include "platform/WindowPlacement.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// A rectangle given in twips, in pixels.
QRect twips(int left, int top, int width, int height) {
    constexpr int k = platform::kTwipsPerPixel;
    return QRect(left / k, top / k, width / k, height / k);
}

}  // namespace

frmCLASSquantity::frmCLASSquantity(LoadState &state, LoadContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state), context_(context) {
    setObjectName(QStringLiteral("frmCLASSquantity"));
    setWindowTitle(QStringLiteral("CLASS Sets"));
    setModal(true);
    setFixedSize(twips(0, 0, 7275, 2280).size());

    lbQuestion_ = new QLabel(this);
    lbQuestion_->setObjectName(QStringLiteral("lbQuestion"));
    lbQuestion_->setGeometry(twips(120, 120, 6015, 1815));
    lbQuestion_->setWordWrap(true);
    lbQuestion_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    txtClass_ = new QLineEdit(this);
    txtClass_->setObjectName(QStringLiteral("txtClass"));
    lbQuestion_->setBuddy(txtClass_);
    txtClass_->setGeometry(twips(120, 1920, 6135, 285));

    cmdOK_ = new QPushButton(QStringLiteral("Ok"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setGeometry(twips(6360, 120, 855, 375));
    cmdOK_->setDefault(true);
    cmdOK_->setAutoDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &frmCLASSquantity::cmdOK_Click);

    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setGeometry(twips(6360, 600, 855, 375));
    // Keeps Cancel from becoming the default button when it gets the focus, so Enter still means
    // OK.
    cmdCancel_->setAutoDefault(false);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmCLASSquantity::cmdCancel_Click);

    Form_Load();
}

frmCLASSquantity::~frmCLASSquantity() { restorePointer(); }

int16_t frmCLASSquantity::calculateAnalogISM() const { return analysis::CalculateAnalogIsm(state_); }

void frmCLASSquantity::Form_Load() {
    // Override cursors form a stack: this push needs exactly one pop, and pointerPushed_ remembers
    // that it is still owed.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    pointerPushed_ = true;

    // At the main window's top edge, centred on the screen.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const int top = parentWidget() ? parentWidget()->window()->geometry().top() : 0;
    if (screen)
        move(screen->geometry().left() + (screen->geometry().width() - width()) / 2, top);

    askAgain();
}

void frmCLASSquantity::askAgain() {
    lbQuestion_->setText(platform::Prompter::displayText(analysis::ClassSetsQuestion()));
    // The bound must be fresh before the hint is built from it; cmdOK_Click checks the entry
    // against this same value.
    bound_ = calculateAnalogISM();
    txtClass_->setFocus();
    txtClass_->setText(analysis::ClassSetsHint(bound_));
    txtClass_->selectAll();
}

void frmCLASSquantity::cmdOK_Click() {
    const QString entry = txtClass_->text();
    // Only OutOfRange leads back to the question; any other result goes on to ApplyClassEntry.
    if (analysis::CheckClassEntry(entry, bound_) == analysis::ClassEntry::OutOfRange) {
        askAgain();
        return;
    }
    // A failure while applying is shown and the window stays open, so the user can try again or
    // cancel.
    try {
        analysis::ApplyClassEntry(entry, state_, context_);
    } catch (...) {
        platform::Prompter::instance().message(platform::Caught().description, platform::Buttons::OK,
                                               platform::Icon::Exclamation, state_.env.gsAppTitle);
        return;
    }
    accept();
}

void frmCLASSquantity::cmdCancel_Click() {
    state_.control.gbClassQtyCancelled = true;
    reject();
}

void frmCLASSquantity::done(int result) {
    restorePointer();
    QDialog::done(result);
}

void frmCLASSquantity::closeEvent(QCloseEvent *event) {
    // No close box: only OK and Cancel close the window (through done()).
    event->ignore();
}

void frmCLASSquantity::keyPressEvent(QKeyEvent *event) {
    // Esc is the Cancel button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // The click runs cmdCancel_Click and so sets the cancelled flag; QDialog's own handling of
        // Escape would reject without it.
        cmdCancel_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmCLASSquantity::restorePointer() {
    // Both done() and the destructor come here, so the flag turns the second call into nothing;
    // another pop would take off a pointer set by the caller.
    if (pointerPushed_) {
        pointerPushed_ = false;
        QGuiApplication::restoreOverrideCursor();
    }
}
