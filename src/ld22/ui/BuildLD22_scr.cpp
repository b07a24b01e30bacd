// The LD22 screen.
#include "ld22/ui/BuildLD22_scr.h"

#include "analysis/ui/frmISMValues.h"
#include "ld22/Ld22Screen.h"
#include "ld22/PackageGrid.h"
#include "ld22/ui/addpkg_scr.h"
#include "ld22/ui/capacity_scr.h"
#include "ld22/ui/print_screen.h"
#include "ld22/ui/view_scr.h"
#include "refdata/StartupTables.h"
#include "reports/ui/pkgdiffscr.h"
#include "platform/ErrorText.h"
#include "platform/Prompter.h"
#include "platform/Version.h"
#include "state/LoadState.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

namespace ld22::ui {

// The grid's texts: the mnemonics as the grid holds them, or every feature's number, centred.
class GridTextModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    bool showsNumbers() const { return numbers_; }
    // The grid's own data does not change on a switch, so the view has to be told to read the
    // texts again. An empty grid has no corner cells to name, and nothing is sent for it.
    void setShowNumbers(bool numbers) {
        numbers_ = numbers;
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

    QVariant data(const QModelIndex &index, int role) const override {
        if (numbers_ && (role == Qt::DisplayRole || role == Qt::TextAlignmentRole)) {
            // The cast is unchecked: the source model must be a PackageGrid, as the screen's
            // constructor sets it.
            const auto *grid = static_cast<const PackageGrid *>(sourceModel());
            // Features are numbered down the columns: with 25 rows, the cell at row 3 of column 2
            // is 25 * 2 + 3 = 53.
            const int n = grid->rows() * index.column() + index.row();
            // A cell without a feature gets no number; it falls through to the grid's own text and
            // alignment, as do all other roles.
            if (grid->state(n) != CellState::NoFeature)
                return role == Qt::DisplayRole ? QVariant(QString::number(n)) : QVariant(Qt::AlignCenter);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    bool numbers_ = false;
};

PackageGridView::PackageGridView(QWidget *parent) : QTableView(parent) {
    // Without tracking, move events come only while a button is down, and the feature marker would
    // not follow the pointer.
    setMouseTracking(true);
    // Contiguous selection makes a drag or a Shift selection a rectangle, the shape
    // toggleRequested carries.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->hide();
    verticalHeader()->hide();
}

void PackageGridView::mousePressEvent(QMouseEvent *event) {
    QTableView::mousePressEvent(event);
    // The pressed cell is one corner of the rectangle that the release toggles. A press beside the
    // cells gives an invalid index, and the release then toggles nothing.
    anchor_ = indexAt(event->position().toPoint());
}

void PackageGridView::mouseReleaseEvent(QMouseEvent *event) {
    QTableView::mouseReleaseEvent(event);
    const QModelIndex end = indexAt(event->position().toPoint());
    if (editable_ && anchor_.isValid()) {
        // A drag that ends beside the cells toggles the pressed cell alone. The corners go out in
        // the order of the drag, not sorted: from row 5, column 2 up to row 3, column 1 sends 5,
        // 2, 3, 1.
        const QModelIndex last = end.isValid() ? end : anchor_;
        emit toggleRequested(anchor_.row(), anchor_.column(), last.row(), last.column());
        // The current cell returns to where the drag began, so the keyboard goes on from there.
        setCurrentIndex(anchor_);
    }
    // Forgotten after each release, so that a release without a press of its own cannot toggle
    // with an old corner.
    anchor_ = QModelIndex();
}

void PackageGridView::mouseMoveEvent(QMouseEvent *event) {
    QTableView::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    // Beside the rows or columns the value is -1, and the receiver has to cope with that.
    emit hovered(rowAt(pos.y()), columnAt(pos.x()));
}

// Space is the keyboard's way to toggle; every other key keeps the table's own handling. In a view
// that is not editable Space is swallowed.
void PackageGridView::keyPressEvent(QKeyEvent *event) {
    if (event->key() != Qt::Key_Space) {
        QTableView::keyPressEvent(event);
        return;
    }
    if (!editable_)
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.size() > 1) {
        // The selected cells come in no promised order, so the smallest and largest row and column
        // are collected. Cells (4,2), (3,1), (3,2) and (4,1) give 3, 1, 4, 2, the upper left
        // corner first.
        int r0 = selected.first().row(), r1 = r0, c0 = selected.first().column(), c1 = c0;
        for (const QModelIndex &i : selected) {
            r0 = std::min(r0, i.row());
            r1 = std::max(r1, i.row());
            c0 = std::min(c0, i.column());
            c1 = std::max(c1, i.column());
        }
        emit toggleRequested(r0, c0, r1, c1);
    } else if (currentIndex().isValid()) {
        // With one selected cell or none, the current cell is toggled, sent as a rectangle of one
        // cell.
        emit toggleRequested(currentIndex().row(), currentIndex().column(), currentIndex().row(), currentIndex().column());
    }
}

}  // namespace ld22::ui

namespace {

// A frame around one control, whose caption names the control.
QGroupBox *Frame(const QString &caption, QWidget *content, QWidget *parent) {
    auto *box = new QGroupBox(caption, parent);
    content->setAccessibleName(caption);
    auto *layout = new QVBoxLayout(box);
    // Adding the control to the layout makes the box its parent, whatever parent it was created
    // with; it is then destroyed with the box.
    layout->addWidget(content);
    return box;
}

}  // namespace

// The grid and the fields stay the caller's and are changed in place, so they must outlive the
// screen. The widgets are created before the menus and connections that use them, and showFields
// comes last because it writes to nearly all of them.
BuildLD22_scr::BuildLD22_scr(LoadState &state, ld22::PackageGrid &grid, ld22::ScreenFields &fields, Hooks hooks,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state), grid_(grid), fields_(fields), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("BuildLD22_scr"));
    setWindowTitle(QStringLiteral("LD22 Screen"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    // The text model stands between the grid and the view, so the change between mnemonics and
    // numbers never touches the grid's contents.
    text_ = new ld22::ui::GridTextModel(this);
    text_->setSourceModel(&grid_);
    grdPkg_ = new ld22::ui::PackageGridView(this);
    grdPkg_->setObjectName(QStringLiteral("grdPkg"));
    grdPkg_->setAccessibleName(QStringLiteral("Features"));
    grdPkg_->setModel(text_);
    grdPkg_->horizontalHeader()->setDefaultSectionSize(56);
    // Read once, when the screen is built; toggle tests the site again on each request.
    grdPkg_->setEditable(state_.region.gbSiteUkBt);
    grdPkg_->setVisible(grid_.isVisible());

    name_panel_ = new QTextEdit(this);
    name_panel_->setObjectName(QStringLiteral("name_panel"));
    // Disabled because it only shows the file name, unlike the release field below, which the user
    // can edit.
    name_panel_->setEnabled(false);
    name_panel_->setFixedHeight(56);
    lbrelease_ = new QLineEdit(this);
    lbrelease_->setObjectName(QStringLiteral("lbrelease"));
    lbrelease_->setFrame(false);
    lbrelease_->setStyleSheet(QStringLiteral("color: blue;"));
    PkgIndexMarker_ = new QLabel(this);
    PkgIndexMarker_->setObjectName(QStringLiteral("PkgIndexMarker"));
    total_pkgs_panel_ = new QLabel(this);
    total_pkgs_panel_->setObjectName(QStringLiteral("total_pkgs_panel"));
    change_list_ = new QListWidget(this);
    change_list_->setObjectName(QStringLiteral("change_list"));
    // Stays hidden; showFields still keeps its rows equal to the change list of the fields.
    change_list_->hide();

    cmd_load_ = new QPushButton(QStringLiteral("&Load"), this);
    cmd_load_->setObjectName(QStringLiteral("cmd_load"));
    cmd_save_ = new QPushButton(QStringLiteral("&Save"), this);
    cmd_save_->setObjectName(QStringLiteral("cmd_save"));
    // Alt+F opens the File menu: the button's key is N (M for the mnemonics), on both its captions.
    cmd_toggle_ = new QPushButton(QStringLiteral("Feat &No."), this);
    cmd_toggle_->setObjectName(QStringLiteral("cmd_toggle"));
    cmd_exit_ = new QPushButton(QStringLiteral("E&xit"), this);
    cmd_exit_->setObjectName(QStringLiteral("cmd_exit"));

    auto *side = new QVBoxLayout;
    side->addWidget(Frame(QStringLiteral("File Name"), name_panel_, this));
    side->addWidget(Frame(QStringLiteral("Release"), lbrelease_, this));
    side->addWidget(Frame(QStringLiteral("Feature"), PkgIndexMarker_, this));
    side->addWidget(Frame(QStringLiteral("Total Feat."), total_pkgs_panel_, this));
    side->addStretch();
    for (QPushButton *button : {cmd_load_, cmd_save_, cmd_toggle_, cmd_exit_})
        side->addWidget(button);
    side->addWidget(change_list_);

    // The last save, said here at once (the main window says it too, once the screen is left).
    save_info_ = new QPlainTextEdit(this);
    save_info_->setObjectName(QStringLiteral("save_info"));
    save_info_->setAccessibleName(QStringLiteral("Saved file"));
    save_info_->setReadOnly(true);
    save_info_->setFocusPolicy(Qt::NoFocus);
    save_info_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Room for three lines of text, the frame on both sides and 8 pixels more; longer texts
    // scroll.
    save_info_->setFixedHeight(save_info_->fontMetrics().lineSpacing() * 3 + 2 * save_info_->frameWidth() + 8);
    save_info_->hide();
    // The caller's function is moved out before the hook is replaced, and the new hook keeps its
    // own copy. Calling hooks_.save.showSaveInfo from inside the new hook would make it call
    // itself without end.
    auto mainWindowInfo = std::move(hooks_.save.showSaveInfo);
    hooks_.save.showSaveInfo = [this, mainWindowInfo](const QString &text) {
        if (mainWindowInfo)
            mainWindowInfo(text);
        showSaveInfo(text);
    };

    // The save's box under the grid, whose rows scroll: the window keeps its height (on a low
    // screen the commands beside the grid already take all of it).
    auto *left = new QVBoxLayout;
    left->addWidget(grdPkg_, 1);
    left->addWidget(save_info_);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(side);
    auto *whole = new QVBoxLayout(this);
    whole->addLayout(body, 1);

    auto *menus = new QMenuBar(this);
    whole->setMenuBar(menus);
    QMenu *file = menus->addMenu(QStringLiteral("&File"));
    action(file, QStringLiteral("&Load"), "fil_load", [this] { cmd_load_Click(); });
    fil_save_ = action(file, QStringLiteral("&Save"), "fil_save", [this] { cmd_save_Click(); });
    action(file, QStringLiteral("&Print..."), "fil_print", [this] {
        // A print hook takes the place of the print dialog. The refresh after it is done by hand
        // here, since this path does not pass through runDialog.
        if (hooks_.print) {
            hooks_.print();
            fields_.recount(grid_);
            showFields();
            return;
        }
        print_screen printing(state_, &grid_, &fields_.changeList, customerName(), this);
        runDialog(printing);
    });
    action(file, QStringLiteral("&Clear"), "fil_clear", [this] { fil_clear_Click(); });
    file->addSeparator();
    action(file, QStringLiteral("E&xit"), "fil_exit", [this] { cmd_exit_Click(); });
    QMenu *options = menus->addMenu(QStringLiteral("&Options"));
    action(options, QStringLiteral("&Add Features"), "opt_add", [this] {
        // The dialog gets the release as it stands in the field, including what the user has typed
        // over the loaded one.
        addpkg_scr adding(grid_, state_.ld22.gaFeatureMne, fields_.changeList, lbrelease_->text(), state_.env.gsAppTitle, this);
        runDialog(adding);
    });
    options->addSeparator();
    action(options, QStringLiteral("&Compare Releases"), "fil_compare",
           [this] { fil_compare_Click(); });
    options->addSeparator();
    action(options, QStringLiteral("&Memory\\Data Records Check"), "opt_memory", [this] { mnuMemoryCheck_Click(); });
    options->addSeparator();
    // The empty caption is the sign for viewList to ask for a file first; the two entries below
    // pass a caption and open at once.
    action(options, QStringLiteral("&View Order File"), "opt_vieworder", [this] { viewList(QString()); });
    action(options, QStringLiteral("View &Generic Systems"), "opt_viewgeneric",
           [this] { viewList(QStringLiteral("Generic Systems")); });
    action(options, QStringLiteral("View &Errors Features"), "opt_viewerrors",
           [this] { viewList(fields_.fileName + QStringLiteral("  Error Listing")); });
    mnuISM_ = menus->addMenu(QStringLiteral("&ISM"));
    mnuISM_->menuAction()->setObjectName(QStringLiteral("mnuISM"));
    action(mnuISM_, QStringLiteral("&View ISM"), "ism_view", [this] {
        frmISMValues editor(state_, this);
        runDialog(editor);
    });

    connect(cmd_load_, &QPushButton::clicked, this, [this] { cmd_load_Click(); });
    connect(cmd_save_, &QPushButton::clicked, this, [this] { cmd_save_Click(); });
    connect(cmd_toggle_, &QPushButton::clicked, this, [this] { cmd_toggle_Click(); });
    connect(cmd_exit_, &QPushButton::clicked, this, [this] { cmd_exit_Click(); });
    connect(grdPkg_, &ld22::ui::PackageGridView::toggleRequested, this, &BuildLD22_scr::toggle);
    connect(grdPkg_, &ld22::ui::PackageGridView::hovered, this, &BuildLD22_scr::hover);
    // The view follows the grid's own visible flag. Code that hides or shows the grid calls
    // grid_.setVisible, not the view, or the two would disagree.
    connect(&grid_, &ld22::PackageGrid::visibleChanged, grdPkg_, &QWidget::setVisible);
    connect(&fields_, &ld22::ScreenFields::changed, this, &BuildLD22_scr::showFields);
    // textEdited comes only from the user's typing, not from setText, so showFields can write the
    // field without starting a loop.
    connect(lbrelease_, &QLineEdit::textEdited, this, [this](const QString &text) { fields_.release = text; });

    resize(760, 520);
    showFields();
}

BuildLD22_scr::~BuildLD22_scr() = default;

// The menu owns the action, and the connection keeps the function, so a lambda passed here may
// capture the screen but no local variable by reference. The object name makes the action
// findable.
QAction *BuildLD22_scr::action(QMenu *menu, const QString &text, const char *name, std::function<void()> run) {
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return a;
}

void BuildLD22_scr::showFields() {
    name_panel_->setPlainText(fields_.fileName);
    // Written only when different: setText moves the cursor to the end, which would disturb a user
    // typing in the middle of the release.
    if (lbrelease_->text() != fields_.release)
        lbrelease_->setText(fields_.release);
    PkgIndexMarker_->setText(fields_.featureMarker);
    total_pkgs_panel_->setText(fields_.total);
    change_list_->clear();
    change_list_->addItems(fields_.changeList);
    mnuISM_->menuAction()->setVisible(fields_.ismMenuVisible);
    // The button and the menu entry take the same flag, so neither way to save stays open when the
    // other is closed.
    cmd_save_->setEnabled(fields_.saveEnabled);
    fil_save_->setEnabled(fields_.saveEnabled);
}

void BuildLD22_scr::toggle(int row0, int column0, int row1, int column1) {
    // Only U.K. - BT sites may change features by hand. The test stands here as well as in the
    // view, so the rule does not depend on the view's editable flag.
    if (!state_.region.gbSiteUkBt)
        return;
    ld22::ToggleRectangle(grid_, row0, column0, row1, column1);
    // The fields derived from the grid, such as the total, are old after a toggle; recount brings
    // them up to date before they are shown.
    fields_.recount(grid_);
    showFields();
}

void BuildLD22_scr::hover(int row, int column) {
    // The button's caption serves as the mode: "Feat &No." offers the numbers, so the last
    // argument is true while mnemonics are shown, and "Feat &Mne" gives false. A new caption has
    // to keep this difference.
    const ld22::HoverText shown =
        ld22::HoverAt(grid_, state_.ld22.gaFeatureMne, row, column, cmd_toggle_->text().contains(u"No"));
    if (grid_.rows() > 0 && grid_.cols() > 0) {
        // The marker is kept in the fields too, or the next showFields would put back an older
        // one. Only the label is written here, because a full refresh on each mouse move would
        // rebuild the change list. An empty grid leaves the last marker standing.
        fields_.featureMarker = shown.marker;
        PkgIndexMarker_->setText(shown.marker);
    }
    grdPkg_->setToolTip(shown.toolTip);
}

void BuildLD22_scr::showSaveInfo(const QString &text) {
    // The text arrives with CR LF line ends; a copy with plain line feeds goes into the box, and
    // the main window's text is left as it came.
    save_info_->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    save_info_->show();
}

void BuildLD22_scr::cmd_toggle_Click() {
    if (!grid_.isVisible())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Hidden during the switch through the grid's flag, which the view follows by visibleChanged.
    grid_.setVisible(false);
    const bool toNumbers = !text_->showsNumbers();
    // The caption names what the next click will show, not what is shown now: once the numbers are
    // on, it offers the mnemonics.
    cmd_toggle_->setText(toNumbers ? QStringLiteral("Feat &Mne") : QStringLiteral("Feat &No."));
    text_->setShowNumbers(toNumbers);
    // The grid comes back also when the switch failed.
    grid_.setVisible(true);
    QGuiApplication::restoreOverrideCursor();
}

void BuildLD22_scr::cmd_load_Click() {
    // Nothing is loaded here. The flag is left in the state for after the screen, and close() goes
    // through closeEvent, so the close step comes before any reload.
    state_.control.gbReloadLog = true;
    close();
}

void BuildLD22_scr::cmd_save_Click() {
    ld22::SaveLd22File(state_, grid_, fields_, hooks_.save);
    // Saving works on the same grid and fields that the screen shows, so both are read again
    // afterwards.
    fields_.recount(grid_);
    showFields();
    cmd_exit_->setFocus();
}

void BuildLD22_scr::fil_clear_Click() {
    if (hooks_.clear)
        hooks_.clear();
    // Nothing to save until the next load: the mnemonic table is empty now.
    fields_.saveEnabled = false;
    showFields();
}

void BuildLD22_scr::mnuMemoryCheck_Click() {
    // The release field decides, not the loaded identity, so a release typed over it counts for
    // the check.
    if (!ld22::MemoryCheckApplies(lbrelease_->text())) {
        platform::Prompter::instance().message(platform::AppName() + QStringLiteral(" checks memory on Release 15 and 16 only"),
                                               platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
        return;
    }
    capacity_scr check(state_, grid_, fields_.changeList, lbrelease_->text(), customerName(), this);
    // Over the title of the dialog's load step, until the user switches the release option.
    check.setWindowTitle(QStringLiteral("Memory \\ Data Records Check"));
    runDialog(check);
}

QString BuildLD22_scr::customerName() const {
    // The hook may be unset; the dialogs then get an empty customer name.
    return hooks_.save.customerName ? hooks_.save.customerName() : QString();
}

// Common end of the dialogs that work on the screen's data: they may have changed the grid or the
// change list, so the totals are counted again however the dialog was left. A new dialog of that
// kind should be run through here.
void BuildLD22_scr::runDialog(QDialog &dialog) {
    dialog.exec();
    fields_.recount(grid_);
    showFields();
}

void BuildLD22_scr::viewList(const QString &caption) {
    view_scr viewer(state_, caption, this);
    // A file to view is asked for first: a cancelled chooser opens no empty viewer.
    if (caption.isEmpty() && !viewer.chooseFile())
        return;
    runDialog(viewer);
}

void BuildLD22_scr::notAvailable(const QString &function) {
    platform::Prompter::instance().message(function + QStringLiteral(" is not available in this build of ") +
                                               platform::AppName() + u'.',
                                           platform::Buttons::OK, platform::Icon::Information, state_.env.gsAppTitle);
}

void BuildLD22_scr::closeEvent(QCloseEvent *event) {
    // The close step has already been passed; a further close event is let through without running
    // it again.
    if (closed_) {
        event->accept();
        return;
    }
    // The close step can refuse. The event is then ignored and the screen stays open, with its
    // fields refreshed because the step works on them.
    if (!ld22::CloseStep(state_, grid_, fields_, hooks_.save)) {
        fields_.recount(grid_);
        showFields();
        event->ignore();
        return;
    }
    // Set before done(), which may itself send a close event; otherwise the close step could run a
    // second time.
    closed_ = true;
    event->accept();
    // Ends exec() with Accepted. Left to the base class, a closed dialog would count as rejected.
    QDialog::done(QDialog::Accepted);
}

// The release list is filled before the window opens, so a failure there shows a message and no
// half-filled window.
void BuildLD22_scr::fil_compare_Click() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    pkgdiffscr window(state_, this);
    // The current side of the comparison is the loaded system's release and issue, not what the
    // screen's release field holds.
    window.currentRelease()->setText(state_.identity.gsReleaseIssue);
    try {
        modTools::ControlItems<QComboBox> items(*window.requiredRelease());
        modTools::FillReleaseList(state_.env, items);
        window.requiredRelease()->model()->sort(0);
    } catch (...) {
        // The wait cursor goes before the message, or it would stay over the message box while the
        // user has to answer.
        QGuiApplication::restoreOverrideCursor();
        platform::Prompter::instance().message(platform::Caught(std::current_exception()).description, platform::Buttons::OK,
                                               platform::Icon::Exclamation, state_.env.gsAppTitle);
        return;
    }
    window.exec();
    // Override cursors are stacked, and one restore takes off one. The loop empties the stack, so
    // neither the wait cursor set above nor one left by the window remains; it also removes any
    // that a caller had set.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}
