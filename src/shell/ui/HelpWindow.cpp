// The help window and the help operations.
#include "shell/ui/HelpWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Version.h"
#include "shell/WaitCursor.h"

HelpWindow::HelpWindow(const QString &folder, QWidget *parent) : QWidget(parent, Qt::Window), folder_(folder) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(platform::AppName() + QStringLiteral(" Help"));

    txtTopic_ = new QTextBrowser(this);
    txtTopic_->setObjectName(QStringLiteral("txtTopic"));
    txtTopic_->setSearchPaths({folder_});
    txtTopic_->setOpenExternalLinks(false);
    cmdContents_ = new QPushButton(QStringLiteral("&Contents"), this);
    cmdContents_->setObjectName(QStringLiteral("cmdContents"));
    cmdBack_ = new QPushButton(QStringLiteral("&Back"), this);
    cmdBack_->setObjectName(QStringLiteral("cmdBack"));
    cmdBack_->setEnabled(false);
    cmdClose_ = new QPushButton(QStringLiteral("C&lose"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdContents_);
    buttons->addWidget(cmdBack_);
    buttons->addStretch();
    buttons->addWidget(cmdClose_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(txtTopic_);
    resize(640, 520);

    connect(cmdContents_, &QPushButton::clicked, this, [this] { showTopic(helpapi::ContentsTopic()); });
    connect(cmdBack_, &QPushButton::clicked, txtTopic_, &QTextBrowser::backward);
    connect(txtTopic_, &QTextBrowser::backwardAvailable, cmdBack_, &QPushButton::setEnabled);
    connect(cmdClose_, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void HelpWindow::showTopic(const QString &fileName) {
    const QString path = folder_ + u'/' + fileName;
    if (QFileInfo::exists(path)) {
        txtTopic_->setSource(QUrl::fromLocalFile(path));
    } else {
        txtTopic_->setHtml(QStringLiteral("<h2>Help topic not found</h2><p>The topic <b>%1</b> is missing from the help "
                                          "folder <b>%2</b>. Reinstalling the program restores it.</p>")
                               .arg(fileName.toHtmlEscaped(), folder_.toHtmlEscaped()));
    }
}

void HelpWindow::belongTo(QWidget *owner) {
    if (parentWidget() == owner)
        return;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    const QRect placed = geometry();
    const bool wasVisible = isVisible();
    setParent(owner, Qt::Window);   // hides the window
    if (owner) {
        owner->installEventFilter(this);
        // In front of its owner, over the middle of it, the first time.
        if (!wasVisible)
            move(owner->frameGeometry().center() - rect().center());
    }
    if (wasVisible) {
        setGeometry(placed);
        show();
    }
}

void HelpWindow::closeEvent(QCloseEvent *event) {
    closed_ = true;
    QWidget::closeEvent(event);
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event) {
    // The owner closes: the help stays open on its own.
    if (watched == parentWidget() && event->type() == QEvent::Hide)
        belongTo(nullptr);
    return QWidget::eventFilter(watched, event);
}

QString HelpWindow::currentTopic() const { return QFileInfo(txtTopic_->source().toLocalFile()).fileName(); }

namespace helpapi {

namespace {

QString &Folder() {
    static QString folder;
    return folder;
}

QPointer<HelpWindow> &Window() {
    static QPointer<HelpWindow> window;
    return window;
}

HelpWindow &ShownWindow() {
    QPointer<HelpWindow> &window = Window();
    if (window && window->closed())
        window = nullptr;   // closed and about to go: a new one
    if (!window) {
        window = new HelpWindow(HelpFolder());
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->belongTo(QApplication::activeModalWidget());
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

}  // namespace

QString ContentsTopic() { return QStringLiteral("index.html"); }

QString TopicOfContext(int contextId) {
    switch (contextId) {
    case 36: return QStringLiteral("set_list.html");
    case 47: return QStringLiteral("cancel_send.html");
    case 100: return QStringLiteral("errors_summary.html");
    case 504: return QStringLiteral("data_extraction.html");
    case 541: return QStringLiteral("view_ld22_file.html");
    case 542: return QStringLiteral("generic_systems.html");
    case 543: return QStringLiteral("error_listing.html");
    default: return ContentsTopic();
    }
}

void SetHelpFolder(const QString &folder) { Folder() = folder; }

QString HelpFolder() {
    return Folder().isEmpty() ? platform::Paths::installFile(QStringLiteral("help")) : Folder();
}

void ShowHelpContext(int contextId) { ShowTopic(TopicOfContext(contextId)); }

void ShowContents() { ShowTopic(ContentsTopic()); }

void ShowTopic(const QString &fileName) {
    {
        shell::WaitCursor wait;
        ShownWindow().showTopic(fileName);
    }
    platform::TurnMessageLoop();
}

void QuitHelp() {
    if (Window())
        Window()->close();
}

HelpWindow *OpenHelpWindow() { return Window() && !Window()->closed() ? Window().data() : nullptr; }

}  // namespace helpapi
