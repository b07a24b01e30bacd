// The Add Features dialog.
#include "ld22/ui/addpkg_scr.h"

#include "ld22/PackageGrid.h"
#include "platform/ErrorText.h"
#include "platform/Prompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <vector>

namespace {

// Shows the release's features with their marks and changes those marks in the grid as the user
// works. The constructor records the grid's cells, then builds the AddFeatures model; the buttons
// and a double click pass a number or row to that model, and show() redraws both lists and gives
// its message. done() is the one way out: OK copies the change log back, and any other result
// writes the recorded cells back. The model can be missing if building it failed, so code that
// uses it tests model_ first.
QFont Courier(double size) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(size);
    font.setBold(true);
    return font;
}

}  // namespace

// The grid and the change list are kept as references, so both must outlive the dialog. The window
// flags give a title bar without a close button.
addpkg_scr::addpkg_scr(ld22::PackageGrid &grid, const QStringList &mnemonics, QStringList &ld22Changes,
                       const QString &release, const QString &appTitle, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), grid_(grid), ld22Changes_(ld22Changes),
      appTitle_(appTitle) {
    setObjectName(QStringLiteral("addpkg_scr"));
    setWindowTitle(QStringLiteral("Add Features"));
    auto *header = new QLabel(QStringLiteral("Feat No.Mne  LD22"), this);
    header->setFont(Courier(8.25));
    package_list_ = new QListWidget(this);
    package_list_->setObjectName(QStringLiteral("package_list"));
    package_list_->setFont(Courier(8.25));
    package_txt_ = new QLineEdit(this);
    package_txt_->setObjectName(QStringLiteral("package_txt"));
    auto *add = new QPushButton(QStringLiteral("&Add"), this);
    add->setObjectName(QStringLiteral("cmd_add_package"));
    auto *remove = new QPushButton(QStringLiteral("R&emove"), this);
    remove->setObjectName(QStringLiteral("cmd_remove_package"));
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmd_ok"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmd_cancel"));
    change_List_ = new QListWidget(this);
    change_List_->setObjectName(QStringLiteral("change_List"));
    change_List_->setFont(Courier(9.75));
    change_List_->setStyleSheet(QStringLiteral("color: blue;"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(header, 0, 0);
    layout->addWidget(package_list_, 1, 0, 5, 1);
    layout->addWidget(package_txt_, 1, 1);
    layout->addWidget(add, 2, 1);
    layout->addWidget(remove, 3, 1);
    auto *logged = new QLabel(QStringLiteral("Changes Logged"), this);
    logged->setBuddy(change_List_);
    header->setBuddy(package_list_);
    package_txt_->setAccessibleName(QStringLiteral("Feature number"));
    layout->addWidget(logged, 0, 2);
    // Four rows high against the feature list's five, which leaves row 5 of this column for OK and
    // Cancel.
    layout->addWidget(change_List_, 1, 2, 4, 1);
    auto *closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(ok);
    closing->addWidget(cancel);
    layout->addLayout(closing, 5, 2);
    // The user types a feature number first: the dialog opens in the number box, the list and
    // the change log after the commands that work on the number.
    const std::vector<QWidget *> order = {package_txt_, add, remove, package_list_, change_List_, ok, cancel};
    // Links neighbours in pairs, so it starts at 1: seven widgets make six links.
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Recorded before the model is built, so that Cancel returns to the grid as it was before the
    // model had it.
    opened_.reserve(static_cast<std::size_t>(grid.cellCount()));
    for (int n = 0; n < grid.cellCount(); ++n)
        opened_.push_back(grid.state(n));

    try {
        // If this throws, model_ stays null: the lists stay empty, Add and Remove do nothing, and
        // the dialog can still be closed.
        model_ = std::make_unique<ld22::AddFeatures>(grid, mnemonics, ld22Changes, release);
    } catch (const std::exception &e) {
        platform::Prompter::instance().message(platform::Caught(e).description);
    }
    refresh();
    connect(add, &QPushButton::clicked, this, &addpkg_scr::cmd_add_package_Click);
    connect(remove, &QPushButton::clicked, this, &addpkg_scr::cmd_remove_package_Click);
    connect(ok, &QPushButton::clicked, this, &addpkg_scr::cmd_ok_Click);
    connect(cancel, &QPushButton::clicked, this, &addpkg_scr::cmd_cancel_Click);
    connect(package_list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { package_list_Click(package_list_->row(item)); });
    // The row number is worked out before the handler runs, because the handler's refresh clears
    // the list and deletes this item.
    connect(package_list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { package_list_DblClick(package_list_->row(item)); });
}

addpkg_scr::~addpkg_scr() = default;

void addpkg_scr::refresh() {
    if (!model_)
        return;
    // clear() loses the current row, so it is kept here and set again once the new rows are in.
    const int current = package_list_->currentRow();
    package_list_->clear();
    package_list_->addItems(model_->rows());
    package_list_->setCurrentRow(current);
    change_List_->clear();
    change_List_->addItems(model_->changes());
}

// Redraws before the message opens, so the lists behind it are already up to date. After a failure
// the focus is left where it was. This overload hides QWidget::show() for callers that hold an
// addpkg_scr.
void addpkg_scr::show(const ld22::SelectionMessage &message) {
    refresh();
    if (message.shown())
        platform::Prompter::instance().message(message.text, platform::Buttons::OK, message.icon, appTitle_);
    if (!message.failure)
        package_list_->setFocus();
}

void addpkg_scr::cmd_add_package_Click() {
    if (!model_)
        return;
    // The entry goes through a local variable and back to the box, so the user sees whatever
    // select() left in it.
    QString entry = package_txt_->text();
    const ld22::SelectionMessage message = model_->select(entry);
    package_txt_->setText(entry);
    show(message);
}

void addpkg_scr::cmd_remove_package_Click() {
    if (!model_)
        return;
    QString entry = package_txt_->text();
    const ld22::SelectionMessage message = model_->deselect(entry);
    package_txt_->setText(entry);
    show(message);
}

void addpkg_scr::package_list_Click(int row) {
    // A row starts with the feature number in three characters: a row beginning "012" puts 012 in
    // the box.
    if (row >= 0 && row < package_list_->count())
        package_txt_->setText(package_list_->item(row)->text().left(3));
    package_list_->setFocus();
}

void addpkg_scr::package_list_DblClick(int row) {
    if (!model_)
        return;
    QString entry;
    const ld22::SelectionMessage message = model_->toggleRow(row, entry);
    package_txt_->setText(entry);
    show(message);
}

void addpkg_scr::done(int result) {
    if (result == QDialog::Accepted) {
        // Unload: the change log goes back to the LD22 screen.
        if (model_)
            ld22Changes_ = model_->closingChanges();
    } else {
        // Lives to the end of this branch, so it is gone before QDialog::done() runs.
        const ld22::PackageGrid::Batch batch(grid_);
        // Stops at the shorter of the grid and the record, and writes only cells that differ: a
        // feature added and then removed again is not touched.
        for (int n = 0; n < grid_.cellCount() && n < static_cast<int>(opened_.size()); ++n)
            if (grid_.state(n) != opened_[static_cast<std::size_t>(n)])
                grid_.setState(n, opened_[static_cast<std::size_t>(n)]);
    }
    // Comes last, because it hides the dialog and sends its signals; by then the grid and the log
    // are settled.
    QDialog::done(result);
}
