// The single-choice window.
#include "dialogs/ui/FrmUserChoice.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Prompter.h"
#include "state/LoadState.h"

namespace {

// A list whose lines carry check boxes, of which exactly the current line is checked after every
// key or mouse-button release, however the current line got there (arrows, click, space bar).
class ChoiceList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent *event) override {
        // Taking the focus does not make a line current: the list has none until the user picks one.
        const bool hadCurrent = currentIndex().isValid();
        QListWidget::focusInEvent(event);
        if (!hadCurrent)
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    void keyReleaseEvent(QKeyEvent *event) override {
        QListWidget::keyReleaseEvent(event);
        checkCurrentLineOnly();
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The base class may toggle a check box under the pointer; the rule below has the last word.
        QListWidget::mouseReleaseEvent(event);
        checkCurrentLineOnly();
    }

private:
    void checkCurrentLineOnly() {
        const int current = currentRow();
        for (int i = 0; i < count(); ++i)
            item(i)->setCheckState(i == current ? Qt::Checked : Qt::Unchecked);
    }
};

}  // namespace

void FrmUserChoice::Ask(LoadState &state) {
    FrmUserChoice form(state);
    form.exec();
}

FrmUserChoice::FrmUserChoice(LoadState &state, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state) {
    setObjectName(QStringLiteral("FrmUserChoice"));
    // The normal pointer while the window is open; the caller's comes back when it closes.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    pointerPushed_ = true;

    QFont font(QStringLiteral("Times New Roman"), 12);
    font.setBold(true);

    lbHeader_ = new QLabel(this);
    lbHeader_->setObjectName(QStringLiteral("lbHeader"));
    lbHeader_->setFont(font);
    lbHeader_->setWordWrap(true);

    lstChoice_ = new ChoiceList(this);
    lbHeader_->setBuddy(lstChoice_);
    lstChoice_->setObjectName(QStringLiteral("lstChoice"));
    lstChoice_->setFont(font);

    cmdOk_ = new QPushButton(QStringLiteral("&OK"), this);
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdOk_->setDefault(true);
    connect(cmdOk_, &QPushButton::clicked, this, &FrmUserChoice::cmdOk_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbHeader_);
    layout->addWidget(lstChoice_);
    layout->addWidget(cmdOk_, 0, Qt::AlignHCenter);

    const Question q = QuestionOf(static_cast<int>(state_.control.glUserChoiceMode));
    setWindowTitle(q.caption);
    lstChoice_->clear();
    if (!q.line0.isEmpty()) {
        for (const QString &line : {q.line0, q.line1}) {
            auto *item = new QListWidgetItem(line, lstChoice_);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    lbHeader_->setText(q.header);
    lstChoice_->setCurrentRow(-1);
    state_.control.giUserChoice = -1;

    setFixedSize(sizeHint().expandedTo(QSize(320, 200)));
}

FrmUserChoice::~FrmUserChoice() {
    restorePointer();
}

void FrmUserChoice::cmdOk_Click() {
    for (int i = 0; i < lstChoice_->count(); ++i) {
        if (lstChoice_->item(i)->checkState() == Qt::Checked) {
            state_.control.giUserChoice = static_cast<decltype(state_.control.giUserChoice)>(i);
            accept();
            return;
        }
    }
    platform::Prompter::instance().message(QStringLiteral("please, select an option first"), platform::Buttons::OK,
                                           platform::Icon::Exclamation, state_.env.gsAppTitle);
}

void FrmUserChoice::done(int result) {
    restorePointer();
    QDialog::done(result);
}

void FrmUserChoice::closeEvent(QCloseEvent *event) {
    // Only the close box gets here (OK closes through accept()): no choice was made.
    state_.control.giUserChoice = -1;
    QDialog::closeEvent(event);
}

void FrmUserChoice::keyPressEvent(QKeyEvent *event) {
    // There is no cancel: Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmUserChoice::restorePointer() {
    if (pointerPushed_) {
        pointerPushed_ = false;
        QGuiApplication::restoreOverrideCursor();
    }
}
