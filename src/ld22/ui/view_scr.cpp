// The list viewer.
#include "ld22/ui/view_scr.h"

#include "ld22/Ld22File.h"
#include "ld22/ListViewer.h"
#include "platform/FileTools.h"
#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/Prompter.h"
#include "shell/ui/HelpWindow.h"
#include "state/LoadState.h"

#include <QColor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the list, the line below it and the buttons, but lists nothing yet: filling waits for the
// first showing or for chooseFile. The caption is more than a title, since Form_Activate reads the
// mode back from it. The state is held by reference and must outlive the window.
view_scr::view_scr(LoadState &state, const QString &caption, QWidget *parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("view_scr"));
    setWindowTitle(caption);
    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    QFont fixed(QStringLiteral("Courier"));
    // Where Courier is not installed, the hint asks Qt for another typewriter face, so that
    // columns in the lines still align.
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSizeF(9.75);
    List1_->setFont(fixed);
    List1_->setStyleSheet(QStringLiteral("QListWidget#List1 { background-color: #c0c0c0; }"));
    txtLine_ = new QLineEdit(this);
    txtLine_->setObjectName(QStringLiteral("txtLine"));
    txtLine_->setFont(fixed);
    List1_->setAccessibleName(QStringLiteral("Lines"));
    txtLine_->setAccessibleName(QStringLiteral("Selected line"));
    cmd_view_ = new QPushButton(QStringLiteral("&View"), this);
    cmd_view_->setObjectName(QStringLiteral("cmd_view"));
    cmd_ok_ = new QPushButton(QStringLiteral("&OK"), this);
    cmd_ok_->setObjectName(QStringLiteral("cmd_ok"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_view_);
    buttons->addWidget(cmd_ok_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(List1_, 1);
    layout->addWidget(txtLine_);
    layout->addLayout(buttons);
    resize(640, 420);

    // Row -1 means no current line, as after the list is cleared. The field is emptied then,
    // because there is no item to read.
    connect(List1_, &QListWidget::currentRowChanged, this, [this](int row) {
        txtLine_->setText(row >= 0 ? List1_->item(row)->text() : QString());
    });
    connect(cmd_view_, &QPushButton::clicked, this, [this] { ViewTextFile(); });
    connect(cmd_ok_, &QPushButton::clicked, this, &QDialog::accept);
}

// Only the first showing fills the list. The flag is set before the call, since Form_Activate can
// open a file chooser, and a show event arriving meanwhile must not start it again.
void view_scr::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        Form_Activate();
    }
}

// F1 is taken only once a mode has set a help topic; 0 means none. All other keys go to QDialog,
// which handles Escape and Enter.
void view_scr::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F1 && helpContext_ != 0) {
        helpapi::ShowHelpContext(helpContext_);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Chooses the content from the window title. A title that names no mode returns at once and leaves
// the list, the help topic and the button as they are, which is what keeps a file listed by
// chooseFile in place.
void view_scr::Form_Activate() {
    const ld22::ViewMode mode = ld22::ViewModeOf(windowTitle());
    if (mode == ld22::ViewMode::None)
        return;
    helpContext_ = ld22::HelpContextOf(mode);
    cmd_view_->setVisible(mode == ld22::ViewMode::File);
    switch (mode) {
    case ld22::ViewMode::ErrorListing:
        List1_->clear();
        // The error collection may not exist, so the pointer is tested before its lines are added.
        if (state_.errors.gcolLoadErrors)
            List1_->addItems(*state_.errors.gcolLoadErrors);
        // Counting the list's items covers both cases, a collection that does not exist and one
        // without entries.
        if (List1_->count() == 0) {
            // An empty list says so, in a line that cannot be picked.
            auto *none = new QListWidgetItem(QStringLiteral("No error or warning was recorded during the load."), List1_);
            none->setFlags(Qt::NoItemFlags);
            // Not the greyed text of a disabled line, which the grey list all but hides.
            none->setForeground(QColor(Qt::black));
        }
        platform::TurnMessageLoop();
        break;
    case ld22::ViewMode::GenericSystems:
        platform::TurnMessageLoop();
        // Adds to the list without clearing it, which relies on the list still being empty at the
        // first showing.
        List1_->addItems(ld22::GenericSystemLines(state_.features.gaVersionTable));
        break;
    case ld22::ViewMode::File:
        platform::TurnMessageLoop();
        ViewTextFile();
        break;
    case ld22::ViewMode::None: break;
    }
}

// Sets the help topic and the View button itself, because Form_Activate will not do so once the
// caption names a file. On false the caption is unchanged.
bool view_scr::chooseFile() {
    helpContext_ = ld22::HelpContextOf(ld22::ViewMode::File);
    cmd_view_->setVisible(true);
    // Listed, the caption names the file: the first showing adds nothing.
    return ViewTextFile();
}

bool view_scr::ViewTextFile() {
    platform::FileRequest request;
    const QString ext = state_.env.gsDfltExt;
    request.title = QStringLiteral("View LD22 File");
    request.directory = state_.output.gaFavouriteFolders[0];
    request.filter = ext + QStringLiteral(" Files (*.") + ext + QStringLiteral(");;All files (*);;Text Files (*.txt *.TXT)");
    const QString path = platform::Prompter::instance().openFile(request);
    // A cancelled chooser and a path that is not local and absolute both end here without a
    // message, before the cursor is changed.
    if (path.isEmpty() || !modTools::IsLocalAbsolutePath(path))
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The file is read before the caption and the list are touched, so a failed read leaves
        // the earlier listing standing.
        const QStringList lines = ld22::ListedFileLines(path);
        setWindowTitle(ld22::FileCaption(path));
        List1_->clear();
        List1_->addItems(lines);
    } catch (const platform::Error &e) {
        // Restored before the message box opens, so the user does not answer it under a wait
        // cursor.
        QGuiApplication::restoreOverrideCursor();
        platform::Prompter::instance().message(e.description(), platform::Buttons::OK, platform::Icon::Exclamation,
                                               state_.env.gsAppTitle);
        return false;
    }
    QGuiApplication::restoreOverrideCursor();
    return true;
}
