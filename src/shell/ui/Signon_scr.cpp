// The splash and About window.
#include "shell/ui/Signon_scr.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/Startup.h"
#include "platform/Version.h"

namespace shell::ui {

namespace {

// The emblem: a blue disc crossed by three connection lines, as a PBX joins its lines.
void DrawEmblem(QPainter &p, const QRectF &r) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, QColor(0x2f, 0x6f, 0xb3));
    fill.setColorAt(1, QColor(0x12, 0x3a, 0x6b));
    p.setPen(QPen(QColor(0x0b, 0x25, 0x45), r.width() / 32));
    p.setBrush(fill);
    p.drawEllipse(r);
    p.setPen(QPen(QColor(0xf2, 0xc1, 0x4e), r.width() / 14, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    const qreal w = r.width() * 0.30;
    p.drawLine(QPointF(c.x() - w, c.y() - w * 0.6), QPointF(c.x() + w, c.y() - w * 0.6));
    p.drawLine(QPointF(c.x(), c.y() - w * 0.6), QPointF(c.x(), c.y() + w));
    p.drawEllipse(QPointF(c.x(), c.y() + w), r.width() / 24, r.width() / 24);
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        DrawEmblem(p, QRectF(1, 1, size - 2, size - 2));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QPixmap SplashPicture(const QSize &size) {
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient back(0, 0, 0, size.height());
    back.setColorAt(0, QColor(0xe9, 0xf0, 0xf8));
    back.setColorAt(1, QColor(0xb9, 0xcc, 0xe2));
    p.fillRect(pm.rect(), back);
    const qreal side = size.height() * 0.42;
    DrawEmblem(p, QRectF((size.width() - side) / 2, size.height() * 0.08, side, side));
    QFont title = QGuiApplication::font();
    title.setPointSizeF(title.pointSizeF() * 2.2);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x12, 0x3a, 0x6b));
    p.drawText(QRectF(0, size.height() * 0.55, size.width(), size.height() * 0.25), Qt::AlignCenter, platform::AppName());
    QFont sub = QGuiApplication::font();
    p.setFont(sub);
    p.setPen(QColor(0x33, 0x44, 0x55));
    p.drawText(QRectF(0, size.height() * 0.78, size.width(), size.height() * 0.18), Qt::AlignCenter,
               QStringLiteral("PBX software upgrade preparation"));
    return pm;
}

}  // namespace shell::ui

Signon_scr::Signon_scr(const LoadState &state, QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Signon_scr"));
    setWindowTitle(platform::AppName());
    setWindowIcon(shell::ui::ProgramIcon());

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picSplash"));
    picture->setPixmap(shell::ui::SplashPicture(QSize(320, 190)));
    Label1_ = new QLabel(this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setAlignment(Qt::AlignCenter);
    QFont bold = Label1_->font();
    bold.setBold(true);
    Label1_->setFont(bold);
    Label2_ = new QLabel(this);
    Label2_->setObjectName(QStringLiteral("Label2"));
    Label2_->setAlignment(Qt::AlignCenter);
    Label2_->setWordWrap(true);
    cmd_OK_ = new QPushButton(QStringLiteral("OK"), this);
    cmd_OK_->setObjectName(QStringLiteral("cmd_OK"));
    cmd_OK_->setDefault(true);
    cmd_OK_->hide();
    connect(cmd_OK_, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addWidget(Label1_);
    layout->addWidget(Label2_);
    layout->addWidget(cmd_OK_, 0, Qt::AlignHCenter);
    setFixedWidth(340);
    Form_Load(state);
}

void Signon_scr::Form_Load(const LoadState &state) {
    Label2_->setText(shell::SignonPatchText());
    Label1_->setText(shell::SignonVersionText(state));
    unsetCursor();
}

void Signon_scr::showCentred() {
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

void Signon_scr::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    // A frame around the borderless window.
    QPainter p(this);
    p.setPen(QColor(0x12, 0x3a, 0x6b));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
