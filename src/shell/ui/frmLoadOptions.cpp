// The "Load File" window.
#include "shell/ui/frmLoadOptions.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "platform/Errors.h"
#include "platform/FileKind.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/SettingsBatch.h"
#include "platform/SettingsKeys.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "refdata/StartupTables.h"
#include "state/LoadState.h"
#include "shell/ShellFolders.h"
#include "analysis/RegionRules.h"
#include "platform/Version.h"

namespace {

// The last LOG file, kept in the settings section LOGFile.
const QString &kSection = settingskeys::kLogFile;
using settingskeys::logfile::kLastFileName;
using settingskeys::logfile::kLastFileNewRelease;
using settingskeys::logfile::kLastFileType;
const QString kNotAvailable = QStringLiteral("NOT AVAILABLE");
const QString kDefaultFileType = QStringLiteral("4");
// The favourite LOG folder's key in section Environment.
using settingskeys::kEnvironment;
const QString &kPathLog61 = settingskeys::environment::kPathLOG61;

const QString kCurrentPathSelected = QStringLiteral("The Current Path will be selected!");

// The stored load kind as a whole number, or nullopt when the setting holds no usable number.
std::optional<int32_t> StoredKind(const QString &text) {
    try {
        return vb::CLng(text);
    } catch (const platform::VbError &) {
        return std::nullopt;
    }
}

QString PathNotFound(const QString &path) {
    return platform::VbError::standardText(platform::vberr::kPathNotFound) + QStringLiteral(": ") + path;
}

// Why a drive of the drive list cannot be shown.
enum class DriveState { Ready, Unavailable, NotReady };

DriveState CheckDrive(const QString &root) {
    if (!QFileInfo(root).isDir())
        return DriveState::Unavailable;
    const QStorageInfo volume(root);
    if (!volume.isValid() || !volume.isReady() || QDir::cleanPath(volume.rootPath()) != QDir::cleanPath(root))
        return DriveState::NotReady;
    return DriveState::Ready;
}

// The text of a drive-list entry for a mounted volume.
QString DriveText(const QStorageInfo &volume) {
    const QString root = volume.rootPath();
    const QString name = volume.displayName();
    return name.isEmpty() || name == root ? root : QStringLiteral("%1  [%2]").arg(root, name);
}

}  // namespace

frmLoadOptions::frmLoadOptions(LoadState &state, QWidget *parent)
    : frmLoadOptions(state, [&state] { return modTools::ReleaseListItems(state.env); }, parent) {}

frmLoadOptions::frmLoadOptions(LoadState &state, const ReleaseSource &releases, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state) {
    setObjectName(QStringLiteral("frmLoadOptions"));
    setWindowTitle(QStringLiteral("Load File"));
    buildWidgets();
    formLoad(releases);
}

void frmLoadOptions::buildWidgets() {
    auto named = [](QWidget *w, const char16_t *name) {
        w->setObjectName(QString::fromUtf16(name));
        return w;
    };

    tbsOptions_ = new QTabWidget(this);
    tbsOptions_->setObjectName(QStringLiteral("tbsOptions"));

    // Tab 0, "New".
    auto *newPage = named(new QWidget, u"picOptions(0)");
    lbRelease_ = new QLabel(QStringLiteral("Select a Release in the following list"), newPage);
    named(lbRelease_, u"lbRelease");
    lstRelease_ = new QListWidget(newPage);
    named(lstRelease_, u"lstRelease");
    // Several columns of releases, as many as the width holds (five at the window's size).
    lstRelease_->setFlow(QListView::TopToBottom);
    lstRelease_->setWrapping(true);
    lstRelease_->setResizeMode(QListView::Adjust);
    lstRelease_->setUniformItemSizes(true);
    lstRelease_->setGridSize(QSize(64, 18));
    lbReleaseSel_ = new QLabel(QStringLiteral("Selected Release:"), newPage);
    named(lbReleaseSel_, u"lbReleaseSel");
    txtReleaseSel_ = new QLineEdit(newPage);
    named(txtReleaseSel_, u"txtReleaseSel");
    txtReleaseSel_->setEnabled(false);
    QFont bold12 = txtReleaseSel_->font();
    bold12.setPointSize(12);
    bold12.setBold(true);
    txtReleaseSel_->setFont(bold12);
    lbTypeOfSystem_ = new QLabel(QStringLiteral("Type of System:"), newPage);
    named(lbTypeOfSystem_, u"lbTypeOfSystem");
    optsystem0_ = new QRadioButton(QStringLiteral("Vanta 34"), newPage);
    named(optsystem0_, u"optsystem(0)");
    optsystem1_ = new QRadioButton(QStringLiteral("Other"), newPage);
    named(optsystem1_, u"optsystem(1)");
    optsystem_ = new QButtonGroup(this);
    optsystem_->addButton(optsystem0_, 0);
    optsystem_->addButton(optsystem1_, 1);
    lbTypeOfSystem_->hide();
    optsystem0_->hide();
    optsystem1_->hide();
    lbAdviceTLIfile_ = new QLabel(newPage);
    named(lbAdviceTLIfile_, u"lbAdviceTLIfile");
    lbAdviceTLIfile_->setWordWrap(true);
    lbAdviceTLIfile_->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    chkAgree_ = new QCheckBox(QStringLiteral("I understand the condition of use of this functionnality"), newPage);
    named(chkAgree_, u"chkAgree");
    chkAgree_->installEventFilter(this);

    auto *newLayout = new QGridLayout(newPage);
    newLayout->addWidget(lbRelease_, 0, 0, 1, 3);
    newLayout->addWidget(lstRelease_, 1, 0, 1, 3);
    newLayout->addWidget(lbReleaseSel_, 2, 0);
    newLayout->addWidget(txtReleaseSel_, 2, 1, 1, 2);
    newLayout->addWidget(lbTypeOfSystem_, 3, 0);
    newLayout->addWidget(optsystem0_, 3, 1);
    newLayout->addWidget(optsystem1_, 3, 2);
    newLayout->addWidget(lbAdviceTLIfile_, 4, 0, 1, 3);
    newLayout->addWidget(chkAgree_, 5, 0, 1, 3);
    lbRelease_->setBuddy(lstRelease_);
    lbReleaseSel_->setBuddy(txtReleaseSel_);

    // Tab 1, "Existing".
    auto *existingPage = named(new QWidget, u"picOptions(1)");
    auto *lbDrive = new QLabel(QStringLiteral("Drives Available"), existingPage);
    named(lbDrive, u"lbDrive");
    Drive1_ = new QComboBox(existingPage);
    named(Drive1_, u"Drive1");
    auto *lbdir = new QLabel(QStringLiteral("Look in:"), existingPage);
    named(lbdir, u"lbdir");
    Dir1_ = new QTreeWidget(existingPage);
    named(Dir1_, u"Dir1");
    Dir1_->setHeaderHidden(true);
    Dir1_->setColumnCount(1);
    Dir1_->setRootIsDecorated(false);
    Dir1_->setIndentation(12);
    File1_ = new QListWidget(existingPage);
    named(File1_, u"File1");
    File1_->setToolTip(QStringLiteral("Select a file to load"));
    cmdFavorite_ = new QToolButton(existingPage);
    named(cmdFavorite_, u"cmdFavorite");
    cmdFavorite_->setToolTip(QStringLiteral("Default Folder"));
    cmdFavorite_->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    cmdDesktop_ = new QToolButton(existingPage);
    named(cmdDesktop_, u"cmdDesktop");
    cmdDesktop_->setToolTip(QStringLiteral("Desktop"));
    cmdDesktop_->setIcon(style()->standardIcon(QStyle::SP_DesktopIcon));
    auto *lbFilename = new QLabel(QStringLiteral("File name:"), existingPage);
    named(lbFilename, u"lbFilename");
    txtFilename_ = new QLineEdit(existingPage);
    named(txtFilename_, u"txtFilename");
    // A name or a path may be typed too: a file's opens, a folder's is shown (Enter presses OK).
    txtFilename_->setToolTip(QStringLiteral("A file name, or the path of a file or a folder"));
    auto *lbType = new QLabel(QStringLiteral("File of type:"), existingPage);
    named(lbType, u"lbType");
    cbFilter_ = new QComboBox(existingPage);
    named(cbFilter_, u"cbFilter");

    auto *existingLayout = new QGridLayout(existingPage);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdFavorite_);
    buttons->addWidget(cmdDesktop_);
    buttons->addStretch();
    existingLayout->addWidget(lbDrive, 0, 0);
    existingLayout->addWidget(Drive1_, 1, 0);
    existingLayout->addLayout(buttons, 1, 1);
    existingLayout->addWidget(lbdir, 2, 0);
    existingLayout->addWidget(Dir1_, 3, 0);
    existingLayout->addWidget(File1_, 3, 1);
    existingLayout->addWidget(lbFilename, 4, 0);
    existingLayout->addWidget(txtFilename_, 4, 1);
    existingLayout->addWidget(lbType, 5, 0);
    existingLayout->addWidget(cbFilter_, 5, 1);
    lbDrive->setBuddy(Drive1_);
    lbdir->setBuddy(Dir1_);
    lbFilename->setBuddy(txtFilename_);
    lbType->setBuddy(cbFilter_);
    File1_->setAccessibleName(QStringLiteral("File list"));

    tbsOptions_->addTab(newPage, QStringLiteral("New"));
    tbsOptions_->addTab(existingPage, QStringLiteral("Existing"));
    // The tab opens in "File name:", where a name or a path is typed; Tab goes on to the type,
    // then to the lists (after the other tab's last control, so that it is the tab's first; once
    // both tabs are in the window, which the order is of).
    const QWidget *const order[] = {chkAgree_, txtFilename_, cbFilter_, Drive1_, Dir1_, File1_, cmdFavorite_, cmdDesktop_};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(const_cast<QWidget *>(order[i - 1]), const_cast<QWidget *>(order[i]));

    cmdLast_ = new QPushButton(QStringLiteral("&Previous"), this);
    named(cmdLast_, u"cmdLast");
    cmdLast_->setAutoDefault(false);
    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    named(cmdOK_, u"cmdOK");
    cmdOK_->setDefault(true);
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    named(cmdCancel_, u"cmdCancel");
    cmdCancel_->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cmdLast_);
    bottom->addStretch();
    bottom->addWidget(cmdOK_);
    bottom->addWidget(cmdCancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tbsOptions_);
    layout->addLayout(bottom);

    // 5955 by 4800 twips, fixed.
    setFixedSize(QSize(397, 320).expandedTo(sizeHint()));

    connect(tbsOptions_, &QTabWidget::currentChanged, this, [this] { updateOkEnabled(); });
    connect(chkAgree_, &QCheckBox::toggled, this, [this](bool ticked) { cmdOK_->setEnabled(ticked); });
    connect(lstRelease_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            txtReleaseSel_->setText(item->text());
    });
    connect(lstRelease_, &QListWidget::itemDoubleClicked, this, [this] { cmdOK_Click(); });
    connect(txtReleaseSel_, &QLineEdit::textChanged, this, [this] { txtReleaseSel_Change(); });
    connect(Drive1_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!syncingDrive_)
            Drive1_Change(index);
    });
    connect(Dir1_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { Dir1_Activated(item); });
    // A single click opens the folder too, as in the desktop's file dialogs. The list is rebuilt
    // once the click has been handled: the clicked item goes with it.
    connect(Dir1_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        const QString path = item->data(0, Qt::UserRole).toString();
        QTimer::singleShot(0, this, [this, path] {
            if (path == folder_)
                return;
            if (const QString failure = setFolder(path); !failure.isEmpty())
                warn(failure);
        });
    });
    connect(File1_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            txtFilename_->setText(item->text());
    });
    connect(File1_, &QListWidget::itemDoubleClicked, this, [this] { cmdOK_Click(); });
    connect(cmdFavorite_, &QToolButton::clicked, this, [this] { cmdFavorite_Click(); });
    connect(cmdDesktop_, &QToolButton::clicked, this, [this] { cmdDesktop_Click(); });
    connect(cmdLast_, &QPushButton::clicked, this, [this] { cmdLast_Click(); });
    connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void frmLoadOptions::formLoad(const ReleaseSource &releases) {
    const QString ext = state_.env.gsDfltExt;
    cbFilter_->addItem(ext + QStringLiteral(" Files (*.") + ext + u')');
    cbFilter_->addItem(QStringLiteral("All Files (*.*)"));
    cbFilter_->addItem(QStringLiteral("Text Files (*.txt)"));

    lbAdviceTLIfile_->setText(
        QStringLiteral("Use this option to create manually an TLI file. Note that the TLI file you") +
        QStringLiteral(" can create will not permit the creation of a firm quote in KVOS, but only allows you to") +
        QStringLiteral(" get a preliminary quotation (Non Guaranteed quote) for your upgrade."));

    chkAgree_->setChecked(false);
    state_.control.gbReloadLog = false;

    lstRelease_->addItems(dialogs::ui::SortedReleaseItems(releases));

    // The drive list offers the mounted volumes; the lists start on the folder of the last LOG
    // file when it still exists, else on the process's current folder.
    syncingDrive_ = true;
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo &a, const QStorageInfo &b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo &volume : volumes)
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir() &&
            Drive1_->findData(volume.rootPath()) < 0)
            Drive1_->addItem(DriveText(volume), volume.rootPath());
    if (Drive1_->findData(QStringLiteral("/")) < 0)
        Drive1_->insertItem(0, QStringLiteral("/"), QStringLiteral("/"));
    syncingDrive_ = false;

    const QString lastName = platform::Settings::get(kSection, kLastFileName, kNotAvailable);
    const std::optional<int32_t> lastKind =
        StoredKind(platform::Settings::get(kSection, kLastFileType, kDefaultFileType));
    const QString lastFolder = QFileInfo(lastName).absolutePath();
    if (lastName == kNotAvailable || !QFileInfo(lastFolder).isDir() || !setFolder(lastFolder).isEmpty())
        setFolder(QDir::currentPath());

    cbFilter_->setCurrentIndex(0);
    cbFilter_Click(0);
    connect(cbFilter_, &QComboBox::currentIndexChanged, this, [this](int index) { cbFilter_Click(index); });

    tbsOptions_->setCurrentIndex(1);
    // The tab's switch left the focus on its first control in creation order (the drives): the
    // window opens in "File name:", where a path is typed.
    txtFilename_->setFocus();

    // A stored last file is offered by "Previous" and pre-set in the request. A stored kind that is
    // not a whole number makes the stored entry unusable rather than the window unable to open.
    if (lastName != kNotAvailable && lastKind) {
        cmdLast_->setEnabled(true);
        state_.control.gLoadRequest.FileName = lastName;
        state_.control.gLoadRequest.Kind = *lastKind;
    } else {
        cmdLast_->setEnabled(false);
    }
    updateOkEnabled();
}

void frmLoadOptions::showEvent(QShowEvent *event) {
    applyRegion();
    QDialog::showEvent(event);
}

void frmLoadOptions::applyRegion() {
    const QString &region = state_.region.gsRegion;
    tbsOptions_->setTabEnabled(0, analysis::RegionOffersNewSystem(region));
    const bool releaseChoice = analysis::RegionChoosesRelease(region);
    for (QWidget *w : std::initializer_list<QWidget *>{lbRelease_, lbReleaseSel_, lbTypeOfSystem_, lstRelease_,
                                                        txtReleaseSel_, optsystem0_, optsystem1_})
        w->setVisible(releaseChoice);
    const bool byHand = analysis::RegionBuildsOrderByHand(region);
    lbAdviceTLIfile_->setVisible(byHand);
    chkAgree_->setVisible(byHand);
    updateOkEnabled();
}

void frmLoadOptions::updateOkEnabled() {
    // isHidden(): the control's own visibility, whichever tab is showing.
    const bool waitingForAgreement =
        tbsOptions_->currentIndex() == 0 && !chkAgree_->isHidden() && !chkAgree_->isChecked();
    cmdOK_->setEnabled(!waitingForAgreement);
}

bool frmLoadOptions::eventFilter(QObject *watched, QEvent *event) {
    // Enter on the agreement box ticks it; once ticked, Enter is the default button's, as
    // everywhere else in the window (it never takes the agreement back).
    if (watched == chkAgree_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (chkAgree_->isChecked())
                cmdOK_->click();
            else
                chkAgree_->toggle();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLoadOptions::txtReleaseSel_Change() {
    const QString release = txtReleaseSel_->text();
    if (!release.isEmpty()) {
        const bool ask = analysis::AsksTypeOfSystem(release, state_.region.gbSiteUkBt);
        optsystem0_->setVisible(ask);
        optsystem1_->setVisible(ask);
        lbTypeOfSystem_->setVisible(ask);
    } else {
        optsystem0_->hide();
        optsystem1_->hide();
        optsystem_->setExclusive(false);
        optsystem0_->setChecked(false);
        optsystem1_->setChecked(false);
        optsystem_->setExclusive(true);
    }
}

void frmLoadOptions::cbFilter_Click(int index) {
    switch (index) {
    case 0: pattern_ = QStringLiteral("*.") + state_.env.gsDfltExt; break;
    case 2: pattern_ = QStringLiteral("*.txt"); break;
    // "*.*" of the list means every file, with or without a point in its name.
    default: pattern_ = QStringLiteral("*"); break;
    }
    fillFileList();
    txtFilename_->clear();
}

void frmLoadOptions::Drive1_Change(int index) {
    const QString root = Drive1_->itemData(index).toString();
    for (;;) {
        const DriveState drive = CheckDrive(root);
        if (drive == DriveState::Ready) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            const QString failure = setFolder(root);
            QGuiApplication::restoreOverrideCursor();
            if (failure.isEmpty())
                break;
            warn(failure);
            break;
        }
        if (drive == DriveState::Unavailable) {
            state_.errors.gsMsgText = QStringLiteral("Device unavailable: ") + root + u'\r' + kCurrentPathSelected;
            warn(state_.errors.gsMsgText);
            selectFallbackFolder();
            break;
        }
        QApplication::beep();
        state_.errors.gsMsgText = QStringLiteral("Error reading drive a:") + u'\r' +
                           QStringLiteral("Ensure there is a formatted diskette in Drive A and free from errors") +
                           u'\r' + QStringLiteral("Retry reading Drive A ?");
        const platform::Answer answer = platform::Prompter::instance().message(
            state_.errors.gsMsgText, platform::Buttons::YesNo, platform::Icon::Question, state_.env.gsAppTitle, 2);
        if (answer == platform::Answer::Yes)
            continue;
        state_.errors.gsMsgText = QStringLiteral("Disk not ready: ") + root + u'\r' + kCurrentPathSelected;
        platform::Prompter::instance().message(state_.errors.gsMsgText, platform::Buttons::OK, platform::Icon::Exclamation,
                                               state_.env.gsAppTitle);
        selectFallbackFolder();
        break;
    }
    txtFilename_->clear();
}

void frmLoadOptions::Dir1_Activated(QTreeWidgetItem *item) {
    if (!item)
        return;
    const QString failure = setFolder(item->data(0, Qt::UserRole).toString());
    if (!failure.isEmpty())
        warn(failure);
}

void frmLoadOptions::Dir1_Change() {
    fillFileList();
    txtFilename_->clear();
}

void frmLoadOptions::cmdFavorite_Click() {
    QString favourite = state_.output.gaFavouriteFolders[0];
    auto replaceFavourite = [&] {
        // The favourite LOG folder is gone: the default folder takes its place, also in the settings.
        const QString program = platform::Paths::documentsFolder();
        QApplication::beep();
        platform::Prompter::instance().message(QStringLiteral("Your favorite directory for LOG files") + u'\r' + u'(' +
                                                   favourite + QStringLiteral(") is no longer available.") + u'\r' +
                                                   program + QStringLiteral(" will be used instead"),
                                               platform::Buttons::OK, platform::Icon::Information, state_.env.gsAppTitle);
        state_.output.gaFavouriteFolders[0] = program;
        favourite = program;
        try {
            platform::Settings::save(kEnvironment, kPathLog61, program);
        } catch (const platform::Error &e) {
            warn(e.description());
        }
    };

    // Step 1, the drive of the folder; step 2, the folder. A path that is not found at either step
    // replaces the favourite and goes on with the next step: after a failed step 1 the lists go to
    // the program folder, after a failed step 2 they stay where they were.
    if (!selectDriveOf(favourite).isEmpty())
        replaceFavourite();
    if (!setFolder(favourite).isEmpty()) {
        replaceFavourite();
        selectDriveOf(folder_);
    }
}

void frmLoadOptions::cmdDesktop_Click() {
    const QString desktop = modTools::GetSpecialFolder(modTools::kDesktopFolder);
    if (const QString failure = selectDriveOf(desktop); !failure.isEmpty())
        warn(failure);
    if (const QString failure = setFolder(desktop); !failure.isEmpty()) {
        warn(failure);
        selectDriveOf(folder_);
    }
}

void frmLoadOptions::cmdLast_Click() {
    const QString name = platform::Settings::get(kSection, kLastFileName, kNotAvailable);
    const std::optional<int32_t> kind = StoredKind(platform::Settings::get(kSection, kLastFileType, kDefaultFileType));
    if (!kind) {
        cmdLast_->setEnabled(false);
        return;
    }
    state_.control.gLoadRequest.FileName = name;
    state_.control.gLoadRequest.Kind = *kind;
    state_.control.gLoadRequest.Release = platform::Settings::get(kSection, kLastFileNewRelease);
    if (QFileInfo(name).isFile()) {
        accept();
        return;
    }
    refuseFile(name);
}

void frmLoadOptions::refuseFile(const QString &path) {
    // A name that names nothing cannot be found; a named pipe, a device or a socket is told as what
    // it is (reading it would wait for ever).
    const platform::EntryKind kind = platform::EntryKindOf(path);
    const QString what = kind == platform::EntryKind::Missing ? QStringLiteral(" can not be found")
                                                              : u' ' + platform::IsNotText(kind, QStringLiteral("a LOG file"));
    platform::Prompter::instance().message(path + what + u'\r' + QStringLiteral("Please, select another LOG file"),
                                           platform::Buttons::OK, platform::Icon::Information, state_.env.gsAppTitle);
}

void frmLoadOptions::cmdOK_Click() {
    const int tab = tbsOptions_->currentIndex();
    const bool releaseShown = !txtReleaseSel_->isHidden();
    const QString release = txtReleaseSel_->text();
    if (tab == 0 && releaseShown && release.isEmpty())
        return refuse(QStringLiteral("Please, select a Release"));
    if (tab == 0 && !chkAgree_->isHidden() && !chkAgree_->isChecked())
        return refuse(QStringLiteral("Please, Read and agree upon the usage of this functionnality"));
    if (tab == 1 && txtFilename_->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Please, select a Filename"));
    QString chosenFile;
    if (tab == 1) {
        // What was picked or typed: a folder's path shows that folder, a name that names nothing
        // is refused.
        const QString path = typedPath(txtFilename_->text());
        const QFileInfo chosen(path);
        if (chosen.isDir()) {
            if (const QString failure = setFolder(path); !failure.isEmpty())
                warn(failure);
            return;
        }
        if (!chosen.isFile()) {
            refuseFile(path);
            return;
        }
        chosenFile = path;
    }
    if (tab == 0 && releaseShown && vb::Val(vb::Left(release, 2)) > 23 && !optsystem0_->isChecked() &&
        !optsystem1_->isChecked() && !state_.region.gbSiteUkBt)
        return refuse(QStringLiteral("Please, select a Type of System"));

    tLoadRequest &request = state_.control.gLoadRequest;
    if (tab == 0 && releaseShown) {
        request.Kind = loadkind::kNewSystem;
        if (optsystem0_->isHidden())
            request.FileName.clear();
        else if (optsystem0_->isChecked())
            request.FileName = QStringLiteral("VNT34");
        else if (optsystem1_->isChecked())
            request.FileName = QStringLiteral("LARGE");
        request.Release = release;
    } else if (tab == 0) {
        request.Kind = loadkind::kBuildOrder;
    } else {
        request.Kind = loadkind::kLogFile;
        request.FileName = chosenFile;
        request.Release.clear();
        try {
            platform::SaveLastLogFile(request.FileName);
        } catch (const platform::Error &e) {
            // The load goes on; only the "Previous" entry could not be remembered.
            warn(e.description());
        }
    }
    accept();
}

QString frmLoadOptions::typedPath(const QString &text) const {
    QString path = text.trimmed();
    if (path == u'~' || path.startsWith(QStringLiteral("~/")))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // A name in the folder shown: one separator between them, also at the root.
    return QDir::cleanPath(folder_ + u'/' + path);
}

void frmLoadOptions::reject() {
    state_.control.gLoadRequest.Kind = loadkind::kNothing;
    state_.control.gLoadRequest.FileName.clear();
    state_.control.gLoadRequest.Release.clear();
    QDialog::reject();
}

void frmLoadOptions::closeEvent(QCloseEvent *event) {
    // The close box: nothing to load, the rest of the request as it is.
    state_.control.gLoadRequest.Kind = loadkind::kNothing;
    event->accept();
    QDialog::done(QDialog::Rejected);
}

QString frmLoadOptions::setFolder(const QString &path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return PathNotFound(path);
    folder_ = QDir::cleanPath(info.absoluteFilePath());
    selectDriveOf(folder_);
    fillFolderList();
    Dir1_Change();
    return {};
}

QString frmLoadOptions::selectDriveOf(const QString &path) {
    if (path.isEmpty())
        return PathNotFound(path);
    // The volume of the nearest folder that exists, as a drive letter names a drive whether or not
    // the rest of the path is still there.
    QFileInfo existing(path);
    while (!existing.exists() && !existing.isRoot() && existing.absolutePath() != existing.absoluteFilePath())
        existing = QFileInfo(existing.absolutePath());
    const QStorageInfo volume(existing.absoluteFilePath());
    if (!volume.isValid())
        return PathNotFound(path);
    const QString root = volume.rootPath();
    syncingDrive_ = true;
    int index = Drive1_->findData(root);
    if (index < 0) {
        Drive1_->addItem(DriveText(volume), root);
        index = Drive1_->count() - 1;
    }
    Drive1_->setCurrentIndex(index);
    syncingDrive_ = false;
    return {};
}

void frmLoadOptions::fillFolderList() {
    // The folder's ancestors from the root down, each one level deeper, then its subfolders.
    Dir1_->clear();
    QStringList chain;
    for (QDir dir(folder_);; ) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem *parent = nullptr;
    for (const QString &folder : chain) {
        const QString name = QFileInfo(folder).fileName();
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Dir1_);
        item->setText(0, name.isEmpty() ? folder : name);
        item->setIcon(0, open);
        item->setData(0, Qt::UserRole, folder);
        item->setExpanded(true);
        parent = item;
    }
    const QStringList subfolders =
        QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &sub : subfolders) {
        auto *item = new QTreeWidgetItem(parent);
        item->setText(0, sub);
        item->setIcon(0, closed);
        item->setData(0, Qt::UserRole, QDir(folder_).filePath(sub));
    }
    if (parent) {
        parent->setExpanded(true);
        Dir1_->setCurrentItem(parent);
    }
}

void frmLoadOptions::fillFileList() {
    File1_->clear();
    if (folder_.isEmpty() || pattern_.isEmpty())
        return;
    QDir dir(folder_);
    if (!dir.isReadable()) {
        warn(platform::VbError::standardText(platform::vberr::kPermissionDenied) + QStringLiteral(": ") + folder_);
        return;
    }
    // Patterns match without regard to case, as on the file systems the LOG files come from.
    File1_->addItems(dir.entryList(QStringList{pattern_}, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void frmLoadOptions::selectFallbackFolder() {
    // The folder a lost favourite gives way to, never the work folder of the program's own files.
    const QString fallback = platform::Paths::documentsFolder();
    if (const QString failure = setFolder(fallback); !failure.isEmpty())
        warn(failure);
}

void frmLoadOptions::refuse(const QString &text) {
    platform::Prompter::instance().message(text, platform::Buttons::OK, platform::Icon::None, platform::AppName());
}

void frmLoadOptions::warn(const QString &text) {
    QApplication::beep();
    platform::Prompter::instance().message(text, platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
}
