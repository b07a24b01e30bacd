// The window of the topmost OK box.
#include "dialogs/ui/frmMain.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include "dialogs/eMsgBoxStyle.h"
#include "platform/Prompter.h"

namespace {

// Places and sizes of the window, in pixels (the original twips divided by 15).
constexpr QSize kMainClientSize(465, 133);
constexpr QRect kTextRect(48, 8, 409, 89);
// The left edge 188 is (465 - 89) / 2, the same sum that resizeEvent makes, so the button does not
// jump when the window is first shown.
constexpr QRect kMainOkRect(188, 104, 89, 25);
constexpr QPoint kIconCorner(10, 10);
constexpr int kIconSize = 32;

}  // namespace

frmMain::frmMain()
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Form1"));
    setModal(false);
    // Qt holds back the resize event of a hidden window until it is shown, so resizeEvent first
    // runs when cmdOK_ exists.
    setFixedSize(kMainClientSize);

    lbText_ = new QLabel(QStringLiteral("Label1"), this);
    lbText_->setObjectName(QStringLiteral("lbText"));
    lbText_->setGeometry(kTextRect);
    lbText_->setWordWrap(true);
    lbText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message_ = lbText_->text();

    cmdOK_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setGeometry(kMainOkRect);
    cmdOK_->setDefault(true);
    // The button only raises the signal and leaves the window open; the receiver has to call
    // unload to close it.
    connect(cmdOK_, &QPushButton::clicked, this, &frmMain::MyCallBack);
}

frmMain::~frmMain() = default;

// message_ keeps the CR text for messageText, while the label gets the form it can break into
// lines.
void frmMain::setMessage(const QString &text) {
    message_ = text;
    lbText_->setText(platform::Prompter::displayText(text));
}

void frmMain::setTextColor(const QColor &color) {
    QPalette palette = lbText_->palette();
    palette.setColor(QPalette::WindowText, color);
    lbText_->setPalette(palette);
}

QColor frmMain::textColor() const { return lbText_->palette().color(QPalette::WindowText); }

void frmMain::centreOnScreen() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame, not the client area, is centred, because move places the corner of the frame.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void frmMain::unload() {
    // close runs closeEvent before it returns, so the flag covers just that call and a later close
    // from outside reports 0 again.
    closingByProgram_ = true;
    close();
    closingByProgram_ = false;
}

QColor frmMain::TextColorOf(int16_t iFontColor) {
    // Bits 16 to 23 repeat the sign bit, so blue is either 0 or 255: 255 gives (255, 0, 0), while
    // -256 widens to 0xFFFFFF00 and gives (0, 255, 255).
    const auto value = static_cast<uint32_t>(static_cast<int32_t>(iFontColor));
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

std::optional<QStyle::StandardPixmap> frmMain::StandardIconOf(int32_t id) {
    switch (id) {
    case eMsgBoxStyle::kCritical: return QStyle::SP_MessageBoxCritical;
    case eMsgBoxStyle::kQuestion: return QStyle::SP_MessageBoxQuestion;
    case eMsgBoxStyle::kExclamation: return QStyle::SP_MessageBoxWarning;
    case eMsgBoxStyle::kInformation: return QStyle::SP_MessageBoxInformation;
    default: return std::nullopt;
    }
}

void frmMain::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    const auto icon = StandardIconOf(eIcon);
    if (!icon)
        return;
    QPainter painter(this);
    style()->standardIcon(*icon, nullptr, this).paint(&painter, QRect(kIconCorner, QSize(kIconSize, kIconSize)));
}

void frmMain::closeEvent(QCloseEvent *event) {
    const qint16 mode = closingByProgram_ ? 1 : 0;
    // Read before the base call, which hides the window. Closing a window that is already hidden
    // raises no signal.
    const bool wasOpen = isVisible();
    QDialog::closeEvent(event);
    if (event->isAccepted() && wasOpen)
        emit ClosingForm(mode);
}

void frmMain::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // OK stays under the middle of the text when the box grows to hold its lines.
    cmdOK_->move((width() - cmdOK_->width()) / 2, cmdOK_->y());
}

void frmMain::keyPressEvent(QKeyEvent *event) {
    // The box has no cancel: Escape does nothing, only OK ends it.
    if (event->key() == Qt::Key_Escape) {
        // Passed on, Escape would make QDialog hide the window without closeEvent, and ClosingForm
        // would not be raised.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
