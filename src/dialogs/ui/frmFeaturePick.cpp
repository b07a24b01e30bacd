// The window of the optional-features check list.
#include "dialogs/ui/frmFeaturePick.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include "platform/Prompter.h"

namespace {

// Places and sizes of the window, in pixels (the original twips divided by 15).
constexpr QSize kClientSize(391, 244);
constexpr QRect kFrameRect(0, 0, 385, 145);
constexpr QRect kListRect(8, 16, 369, 121);   // within the frame
constexpr QRect kHelpRect(8, 152, 369, 57);
constexpr QRect kOkRect(296, 216, 81, 25);
constexpr int kNumberWidth = 73;
constexpr int kMnemonicWidth = 83;

// The check list: a row's mark changes through the form's click rule only, so the check box
// itself is not user-checkable (a click on it would otherwise toggle the row twice). Space toggles
// the current row as a click does.
class OptionList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(int)> toggle;

protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentItem()) {
            toggle(indexOfTopLevelItem(currentItem()));
            event->accept();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

}  // namespace

QString frmFeaturePick::HelpText() {
    return QStringLiteral("Deselect the optional features you wish to remove from the system.") + u'\r' +
           QStringLiteral("Selected features will be retained.");
}

frmFeaturePick::frmFeaturePick()
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmFeaturePick"));
    setWindowTitle(QString());
    setModal(false);
    setFixedSize(kClientSize);

    fraListOption_ = new QGroupBox(QStringLiteral("Optional Features detected"), this);
    fraListOption_->setObjectName(QStringLiteral("fraListOption"));
    fraListOption_->setGeometry(kFrameRect);

    auto *list = new OptionList(fraListOption_);
    list->toggle = [this](int row) { lstOptions_ItemClick(row); };
    lstOptions_ = list;
    lstOptions_->setObjectName(QStringLiteral("lstOptions"));
    lstOptions_->setAccessibleName(fraListOption_->title());
    lstOptions_->setGeometry(kListRect);
    lstOptions_->setRootIsDecorated(false);
    lstOptions_->setUniformRowHeights(true);
    lstOptions_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstOptions_->setColumnCount(3);
    auto *header = new QTreeWidgetItem;
    const QString keys[] = {QStringLiteral("Number"), QStringLiteral("Mnemonic"), QStringLiteral("Description")};
    for (int column = 0; column < 3; ++column) {
        header->setText(column, keys[column]);
        header->setData(column, Qt::UserRole, keys[column]);
    }
    lstOptions_->setHeaderItem(header);
    lstOptions_->header()->setStretchLastSection(true);
    lstOptions_->header()->setSectionsMovable(false);
    lstOptions_->setColumnWidth(kNumber, kNumberWidth);
    lstOptions_->setColumnWidth(kMnemonic, kMnemonicWidth);
    connect(lstOptions_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int) { lstOptions_ItemClick(lstOptions_->indexOfTopLevelItem(item)); });

    lbHelp_ = new QLabel(this);
    lbHelp_->setObjectName(QStringLiteral("lbHelp"));
    lbHelp_->setGeometry(kHelpRect);
    lbHelp_->setWordWrap(true);
    lbHelp_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label breaks its lines at "\n"; the text itself keeps the program's CR.
    lbHelp_->setText(platform::Prompter::displayText(HelpText()));

    OKButton_ = new QPushButton(QStringLiteral("OK"), this);
    OKButton_->setObjectName(QStringLiteral("OKButton"));
    OKButton_->setGeometry(kOkRect);
    OKButton_->setDefault(true);
    connect(OKButton_, &QPushButton::clicked, this, &frmFeaturePick::OKButton_Click);
}

frmFeaturePick::~frmFeaturePick() = default;

void frmFeaturePick::fitDescriptionColumn() {
    const int rest = lstOptions_->viewport()->width() - lstOptions_->columnWidth(kNumber) -
                     lstOptions_->columnWidth(kMnemonic);
    lstOptions_->setColumnWidth(kDescription, std::max(rest, 0));
}

void frmFeaturePick::unload() {
    closingByProgram_ = true;
    close();
    closingByProgram_ = false;
}

void frmFeaturePick::OKButton_Click() {
    emit MyCallBack(lstOptions_);
    unload();
}

void frmFeaturePick::lstOptions_ItemClick(int row) {
    QTreeWidgetItem *item = lstOptions_->topLevelItem(row);
    if (!item)
        return;
    item->setCheckState(kNumber, item->checkState(kNumber) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    // A changed mark makes its row the selected one.
    lstOptions_->setCurrentItem(item);
}

void frmFeaturePick::closeEvent(QCloseEvent *event) {
    const qint16 mode = closingByProgram_ ? 1 : 0;
    const bool wasOpen = isVisible();
    QDialog::closeEvent(event);
    if (!event->isAccepted() || !wasOpen)
        return;
    // A closed window keeps no rows: the next opening lists the features afresh.
    lstOptions_->clear();
    emit ClosingForm(mode);
}

void frmFeaturePick::keyPressEvent(QKeyEvent *event) {
    // There is no cancel button: Escape closes the window as its close box does, keeping nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
