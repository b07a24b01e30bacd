/*
 * Builds and runs the modal dialog that changes the release packaging table: a new release copied
 * from an existing one, the table restored from its back-up, and releases imported from or
 * exported to text files. The constructor creates the controls, connects them to the handlers and
 * then fills the source list. The handlers check input and ask the questions, while the table work
 * is done by the refdata functions. After a command that can change the table, the source list is
 * read again and the caller's callback refreshes the main release list. Failures end in one
 * message box, and the environment in state_ tells both the table functions and the list reader
 * which database to use.
 */
#include "refdata/ui/frmCreateRls.h"

#include "dialogs/ui/tlBrowserFolder.h"
#include "platform/ErrorText.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/StorageError.h"
#include "platform/Version.h"
#include "platform/ui/WindowCare.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "refdata/ReleaseTable.h"
#include "refdata/StartupTables.h"
#include "state/LoadState.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Positions and sizes below are written in twips and divided by this as integers, so a remainder
// is dropped: 120 gives 8 pixels, 2200 gives 146.
constexpr int kTwipsPerPixel = 15;

// Names and positions a control and hands the same pointer back with its own type, so creation,
// placing and assignment fit in one expression. The object name matters beyond display:
// eventFilter finds the panel by it.
template <typename W>
W *Place(W *widget, const char16_t *name, int left, int top) {
    widget->setObjectName(QString::fromUtf16(name));
    widget->move(left / kTwipsPerPixel, top / kTwipsPerPixel);
    return widget;
}

QLabel *BlueBold(QLabel *label) {
    label->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    return label;
}

QString ImportTitle() { return QStringLiteral("Select the directory containing your TXT files"); }

}  // namespace

// The order inside matters: the controls must exist before they are connected, and Form_Load comes
// last because it fills the source list. The children get a Qt parent, which deletes them, so the
// member pointers own nothing.
frmCreateRls::frmCreateRls(LoadState &state, std::function<void()> refillMainReleaseList, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state), refillMain_(std::move(refillMainReleaseList)) {
    setObjectName(QStringLiteral("frmCreateRls"));
    setWindowTitle(QStringLiteral("Upgrading to New Software Issues"));
    setModal(true);

    auto *bar = new QMenuBar(this);
    auto *mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction *mnuExit = mnuFile->addAction(QStringLiteral("&Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    auto *mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    QAction *mnuImport = mnuOptions->addAction(QStringLiteral("&Import Releases from TXT files..."));
    mnuImport->setObjectName(QStringLiteral("mnuImport"));
    QAction *mnuExport = mnuOptions->addAction(QStringLiteral("&Export Releases to TXT files..."));
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    QAction *mnuSeparator = mnuOptions->addSeparator();
    mnuSeparator->setObjectName(QStringLiteral("mnuSeparator"));
    QAction *mnuBackUp = mnuOptions->addAction(QStringLiteral("&Back-up to default D/B"));
    mnuBackUp->setObjectName(QStringLiteral("mnuBackUp"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(bar);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("SSPanel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFixedSize(4110 / kTwipsPerPixel, 2565 / kTwipsPerPixel);
    // Without tracking, Qt sends MouseMove only while a button is held. The panel and both buttons
    // need it for the status line hints in eventFilter.
    panel->setMouseTracking(true);
    panel->installEventFilter(this);
    layout->addWidget(panel);

    auto *label2 = BlueBold(Place(new QLabel(QStringLiteral("Select the release you want to create the new Release from"), panel),
                                  u"Label2", 120, 120));
    label2->setWordWrap(true);
    label2->setFixedWidth(2200 / kTwipsPerPixel);
    cboFromRelease_ = Place(new QComboBox(panel), u"cboFromRelease", 120, 960);
    cboFromRelease_->setFixedWidth(1560 / kTwipsPerPixel);
    Place(new QLabel(QStringLiteral(">>"), panel), u"lbArrow", 1800, 960)->setAlignment(Qt::AlignCenter);
    auto *label1 = BlueBold(Place(new QLabel(QStringLiteral("Enter New Release here"), panel), u"Label1", 2520, 360));
    new_rel_txt_ = Place(new QLineEdit(panel), u"new_rel_txt", 2400, 960);
    label1->setBuddy(new_rel_txt_);
    label2->setBuddy(cboFromRelease_);
    new_rel_txt_->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    new_rel_txt_->setFixedWidth(1560 / kTwipsPerPixel);
    new_rel_txt_->installEventFilter(this);
    cmd_add_rel_ = Place(new QPushButton(QStringLiteral("&Create Release"), panel), u"cmd_add_rel", 1200, 1440);
    // Enter in the dialog presses this button, so typing a release and pressing Enter starts the
    // creation.
    cmd_add_rel_->setDefault(true);
    cmd_add_rel_->setMouseTracking(true);
    cmd_add_rel_->installEventFilter(this);
    cmd_Exit_ = Place(new QPushButton(QStringLiteral("&Exit"), panel), u"cmd_Exit", 2640, 1440);
    cmd_Exit_->setMouseTracking(true);
    cmd_Exit_->installEventFilter(this);
    prgbCreateDB_ = Place(new QProgressBar(panel), u"prgbCreateDB", 120, 1920);
    prgbCreateDB_->setFixedWidth(3840 / kTwipsPerPixel);
    // Shown only between setBusy(true) and setBusy(false).
    prgbCreateDB_->hide();
    status_line_ = Place(new QLabel(panel), u"status_line", 120, 2160);
    status_line_->setFixedWidth(3840 / kTwipsPerPixel);
    status_line_->setFrameShape(QFrame::Panel);
    status_line_->setFrameShadow(QFrame::Sunken);
    platform::ui::ReserveRoom(status_line_, QStringLiteral("Back-up completed successfully"));   // its longest fixed text
    status_line_->installEventFilter(this);

    // activated is emitted for a choice by the user, not for changes made by code. Refilling the
    // list therefore does not overwrite the release typed in new_rel_txt_.
    connect(cboFromRelease_, &QComboBox::activated, this, [this] { cboFromRelease_Click(); });
    connect(cmd_add_rel_, &QPushButton::clicked, this, [this] { cmd_add_rel_Click(); });
    connect(cmd_Exit_, &QPushButton::clicked, this, [this] { cmd_Exit_Click(); });
    // The menu entry goes through the button, so both ways out run the same handler.
    connect(mnuExit, &QAction::triggered, cmd_Exit_, &QPushButton::click);
    connect(mnuImport, &QAction::triggered, this, [this] { mnuImport_Click(); });
    connect(mnuExport, &QAction::triggered, this, [this] { mnuExport_Click(); });
    connect(mnuBackUp, &QAction::triggered, this, [this] { mnuBackUp_Click(); });

    Form_Load();
}

// The failure is shown here and not passed on, so the constructor completes and the dialog opens
// even when the release database can't be read.
void frmCreateRls::Form_Load() {
    try {
        modTools::ControlItems<QComboBox> items(*cboFromRelease_);
        modTools::FillReleaseList(state_.env, items);
    } catch (...) {
        showFailure();
    }
    // The sort compares texts, not numbers, so "9.10" comes after "25.40". The empty item sorts
    // first and stays the initial choice, which CreateReleaseColumn treats as no source selected.
    cboFromRelease_->model()->sort(0);
}

// Offers the chosen source as a starting text for the new release. Left unedited it names an
// existing column, and the creation then answers that the release already exists.
void frmCreateRls::cboFromRelease_Click() { new_rel_txt_->setText(cboFromRelease_->currentText()); }

// Only watches: each event goes on to the base class, so the controls keep their normal behaviour.
// It sees just the widgets on which the constructor installed it; another control needs
// installEventFilter, and mouse tracking as well for hints on hover.
bool frmCreateRls::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (watched == new_rel_txt_ && type == QEvent::FocusOut) {
        new_rel_txt_->setText(vb::UCase(new_rel_txt_->text()));
    } else if (watched == cmd_add_rel_ && type == QEvent::FocusIn) {
        status_line_->setText(QStringLiteral("Create a new Release"));
    } else if (watched == cmd_add_rel_ && type == QEvent::MouseMove) {
        status_line_->setText(QStringLiteral("Create a new release"));
    } else if (watched == cmd_Exit_ && (type == QEvent::FocusIn || type == QEvent::MouseMove)) {
        // The panel is compared by name because no member points to it. Moving from a button onto
        // the bare panel removes the button's hint, and a click on the status line clears it too.
        status_line_->setText(QStringLiteral("Exit to main screen"));
    } else if ((watched->objectName() == QStringLiteral("SSPanel1") && type == QEvent::MouseMove) ||
               (watched == status_line_ && type == QEvent::MouseButtonRelease)) {
        status_line_->clear();
    }
    return QDialog::eventFilter(watched, event);
}

// Clears a hint when the pointer leaves the dialog, where the panel no longer receives the move
// that would clear it.
void frmCreateRls::leaveEvent(QEvent *event) {
    ClearStatusLine();
    QDialog::leaveEvent(event);
}

void frmCreateRls::ClearStatusLine() { status_line_->clear(); }

void frmCreateRls::info(const QString &text) {
    platform::Prompter::instance().message(text, platform::Buttons::OK, platform::Icon::Information,
                                           state_.env.gsAppTitle);
}

// Call this only from within a catch block: both lookups use std::current_exception(), which is
// null elsewhere. The box shows "ERROR ", the number and the description, for example "ERROR 5"
// and its text on the next line. A storage fault adds its own text after a blank line.
void frmCreateRls::showFailure() {
    const platform::CaughtError caught = platform::Caught(std::current_exception());
    // A release file that could not be written or read names its folder or file and the cause.
    const std::optional<platform::StorageFault> fault = platform::StorageFaultOf(std::current_exception());
    platform::Prompter::instance().message(
        QStringLiteral("ERROR ") + QString::number(caught.number) + u'\r' + caught.description +
            (fault ? QStringLiteral("\r\r") + fault->text() : QString()),
        platform::Buttons::OK, platform::Icon::Critical, state_.env.gsAppTitle);
}

// Failures pass to the caller, which must catch them. If the source list can't be filled, the main
// list is not refreshed either.
void frmCreateRls::refillReleaseLists() {
    modTools::ControlItems<QComboBox> items(*cboFromRelease_);
    modTools::FillReleaseList(state_.env, items);
    cboFromRelease_->model()->sort(0);
    // The callback may be empty, and calling an empty std::function throws.
    if (refillMain_)
        refillMain_();
}

// Calls must come in pairs, because Qt stacks override cursors and each setBusy(true) needs one
// setBusy(false) to take its cursor off. The callers catch the failures of the work in between so
// that the second call is reached. While busy, the whole dialog is disabled, so no other command
// can be started from it.
void frmCreateRls::setBusy(bool busy) {
    if (busy) {
        prgbCreateDB_->setValue(0);
        prgbCreateDB_->show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        prgbCreateDB_->hide();
        QApplication::restoreOverrideCursor();
    }
    setEnabled(!busy);
}

void frmCreateRls::cmd_add_rel_Click() {
    const QString text = new_rel_txt_->text();
    // Only the first two characters count: "25.40" gives 25 and is refused unless gbSiteUkBt is
    // set, "23.10" gives 23 and goes on, and "9.40" gives "9.", read as 9. An empty text gives 0
    // and is reported by CreateReleaseColumn.
    if (vb::Val(vb::Left(vb::Trim(text), 2)) > 23 && !state_.region.gbSiteUkBt) {
        info(QStringLiteral("Trelvane manages automatically packaging for Release > 23") + u'\r' + text +
             QStringLiteral(" is not created"));
        return;
    }
    CreateReleaseColumn();
}

// Checks run from the cheapest to the question, and each failed one returns with the table
// untouched. The trimmed text is written back first, so the field shows exactly the release that
// is checked and created.
void frmCreateRls::CreateReleaseColumn() {
    const QString release = vb::Trim(new_rel_txt_->text());
    new_rel_txt_->setText(release);
    if (release.isEmpty()) {
        info(QStringLiteral("You must enter a Release"));
        return;
    }
    if (cboFromRelease_->currentText().isEmpty()) {
        info(QStringLiteral("You must select the Release you want to create the new release from"));
        cboFromRelease_->setFocus();
        return;
    }
    // A column name is made only from digits "." digits.
    if (release.size() < 4 || !release.contains(u'.') || refdata::ReleaseColumn(release).isEmpty()) {
        // Reached by "9.1", which has three characters, and by "25.x", for which ReleaseColumn
        // gives an empty name. "9.40" has the four characters needed and passes.
        info(QStringLiteral("You must enter a valid Release"));
        cboFromRelease_->setFocus();
        return;
    }
    if (!platform::Prompter::instance().askYesNo(QStringLiteral("Are you sure that this is a Kalvor approved releases upgrade"),
                                                 state_.env.gsAppTitle))
        return;

    const QString source = cboFromRelease_->currentText();
    try {
        // The first change moves gsReleaseDbPath to the per-user copy, so the refill after this
        // switch already reads the changed copy.
        switch (refdata::CreateReleaseColumn(state_.env, release, source)) {
        case refdata::CreateOutcome::Exists:
            platform::Prompter::instance().message(QStringLiteral("This Release already exists"), platform::Buttons::OK,
                                                   platform::Icon::Exclamation, state_.env.gsAppTitle);
            new_rel_txt_->clear();
            break;
        case refdata::CreateOutcome::SourceEmpty:
            platform::Prompter::instance().message(
                QStringLiteral("Release ") + source + QStringLiteral(" can not be found in the Database"),
                platform::Buttons::OK, platform::Icon::None, platform::AppName());
            break;
        case refdata::CreateOutcome::Created:
            info(QStringLiteral("Release ") + release + QStringLiteral(" created successfully based on ") + source +
                 QStringLiteral(" packaging"));
            break;
        }
    } catch (...) {
        showFailure();
    }
    // The finish: a failure here is reported once and ends the command.
    try {
        // Runs after every outcome, including a failure just shown, so the lists again match what
        // the database holds. It has its own try because the handler above has already finished.
        refillReleaseLists();
    } catch (...) {
        showFailure();
    }
}

// The result code is Rejected, but nothing is undone: each command has already stored its change.
void frmCreateRls::cmd_Exit_Click() { reject(); }

void frmCreateRls::mnuImport_Click() { ImportReleasesFromTxt(); }

void frmCreateRls::mnuBackUp_Click() { RestoreReleasesFromBackup(); }

// Despite the menu text, the copy goes from the back-up table into the release table, replacing
// its content. The success text is set only after both the rebuild and the refill have succeeded.
void frmCreateRls::RestoreReleasesFromBackup() {
    status_line_->setText(QStringLiteral("Building new Database"));
    setBusy(true);
    try {
        refdata::RestoreReleasesFromBackup(state_.env, [this](int value, int maximum) {
            // The maximum must be set first, since QProgressBar ignores a value outside its range:
            // 150 of 200 would be lost while the maximum is still the default 100.
            prgbCreateDB_->setMaximum(maximum);
            prgbCreateDB_->setValue(value);
        });
        refillReleaseLists();
        status_line_->setText(QStringLiteral("Back-up completed successfully"));
    } catch (...) {
        showFailure();
    }
    setBusy(false);
}

// Sorts the folder's names into releases and skipped names, asks, and only then rebuilds the
// table. Each path, including a cancelled folder choice, ends at the status text below, which is
// chosen from the two flags.
void frmCreateRls::ImportReleasesFromTxt() {
    QStringList skipped;
    QStringList releases;   // of the release files, in the folder's order
    bool imported = false;
    bool failed = false;
    // Captures the list by reference, so it counts the releases present when it is called: "1
    // release" for one, "3 releases" for three.
    const auto count = [&releases] {
        return releases.size() == 1 ? QStringLiteral("1 release") : QStringLiteral("%1 releases").arg(releases.size());
    };
    const QString folder = tlBrowserFolder::BrowseFolder(*this, ImportTitle(), platform::Paths::workFolder());
    if (!folder.isEmpty()) {
        const QStringList names = refdata::ListFolderFiles(folder);
        // "25_40.txt" adds "25.40" to releases, "old_list.txt" goes to skipped, and "readme.txt"
        // is passed over silently. The single empty name that stands for an empty folder enters
        // neither list, so it leads to the box for no valid file.
        for (const QString &name : names) {
            if (const QString column = refdata::ReleaseFileColumn(name); !column.isEmpty())
                releases << refdata::ColumnRelease(column);
            if (refdata::LooksLikeReleaseFile(name))
                skipped << name;
        }
        if (releases.isEmpty()) {
            platform::Prompter::instance().message(
                QStringLiteral("No valid TXT file was found in ") + folder + u'\r' + QStringLiteral("Database remains unchanged"),
                platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
        } else if (platform::Prompter::instance().message(
                       QStringLiteral("Files of ") + count() + QStringLiteral(" were found in\r") + folder + u'\r' +
                           QStringLiteral("The release table will hold their releases only: ") +
                           releases.join(QStringLiteral(", ")) + u'\r' + QStringLiteral("Do you want to import them?"),
                       platform::Buttons::YesNo, platform::Icon::Question, state_.env.gsAppTitle, 2) == platform::Answer::Yes) {
            status_line_->setText(QStringLiteral("Building new Database"));
            setBusy(true);
            try {
                // Gets all the names, not just the accepted ones; the import picks the release
                // files by the same naming rule.
                refdata::ImportReleasesFromTxt(state_.env, folder, names, [this](int value, int maximum) {
                    prgbCreateDB_->setMaximum(maximum);
                    prgbCreateDB_->setValue(value);
                    // Draws the dialog at once, without waiting for control to return to the event
                    // loop.
                    repaint();
                });
                refillReleaseLists();
                imported = true;
            } catch (...) {
                failed = true;
                showFailure();
            }
            setBusy(false);
        }
    }
    // The status line tells the outcome; the box names the folder and the releases whole.
    QString status = imported ? QStringLiteral("Done - ") + count() + QStringLiteral(" imported")
                     : failed ? QStringLiteral("Done - the import failed")
                              : QStringLiteral("Done - nothing imported, the release table is unchanged");
    // Added to whichever outcome was chosen, so skipped names are reported even when the user
    // declined the import.
    if (!skipped.isEmpty())
        status += QStringLiteral(" - not a release file name, skipped: ") + skipped.join(QStringLiteral(", "));
    status_line_->setText(status);
    // Comes after setBusy(false), so the dialog is enabled and the cursor normal while the success
    // box is open.
    if (imported)
        info(count() + QStringLiteral(" imported from\r") + folder + u'\r' + releases.join(QStringLiteral(", ")));
}

// The table is only read here, so the release lists need no refill afterwards.
void frmCreateRls::mnuExport_Click() {
    const QString folder = tlBrowserFolder::BrowseFolder(*this, QStringLiteral("Select the directory for the TXT files"),
                                                         platform::Paths::workFolder());
    if (folder.isEmpty())
        return;
    // The check for existing files is inside the try as well, because it reads the table's columns
    // to know the file names and can fail like the export itself.
    try {
        // Release files of an earlier export are replaced only when the user says so.
        const QStringList present = refdata::ExportedFilesIn(state_.env, folder);
        if (!present.isEmpty() &&
            platform::Prompter::instance().message(
                QStringLiteral("%1 release files are already in\r").arg(present.size()) + folder +
                    QStringLiteral("\rDo you want to replace them?"),
                platform::Buttons::YesNo, platform::Icon::Question, state_.env.gsAppTitle) != platform::Answer::Yes) {
            // Any answer but Yes ends here, before a file is written.
            status_line_->setText(QStringLiteral("Export cancelled"));
            return;
        }
        const QStringList written = refdata::ExportReleasesToTxt(state_.env, folder);
        // The status line is too narrow for a folder: the box names it whole.
        status_line_->setText(QStringLiteral("%1 release files written").arg(written.size()));
        info(QStringLiteral("%1 release files written to\r").arg(written.size()) + folder);
    } catch (...) {
        showFailure();
    }
}
