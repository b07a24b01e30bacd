// The "System Defaults" window.
#include "shell/ui/sys_defaults_scr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/ui/tlBrowserFolder.h"
#include "platform/ComponentErrors.h"
#include "platform/ErrorText.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/db/Statement.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "refdata/RefDatabases.h"
#include "refdata/StartupTables.h"
#include "state/LoadState.h"
#include "analysis/RegionRules.h"
#include "shell/SystemDefaults.h"
#include "platform/Version.h"
#include "shell/WindowLayout.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/PrintHelpers.h"

namespace {

using platform::Buttons;
using platform::Icon;

// The spelling has to match the SITE value in the database exactly. cmd_ok_Click compares it with
// the selected entry to decide whether the administrator's password is needed, and takeDefaultSite
// compares it with the trimmed site to set gbSiteUkBt.
const QString kUkBt = QStringLiteral("U.K. - BT");

// The file kinds of the folders grid, row by row, and the titles of their folder dialogs.
const QStringList &FolderKinds() {
    // The position in this list is the grid row and also the index into
    // state_.output.gaFavouriteFolders and FolderDialogTitles. Reordering one of them without the
    // others would store a folder under the wrong file kind.
    static const QStringList kinds{QStringLiteral("LOG Files"), QStringLiteral("TLI Files"),
                                   QStringLiteral("Summary report"), QStringLiteral("Detailed report")};
    return kinds;
}
const QStringList &FolderDialogTitles() {
    // Indexed by grid row like FolderKinds, so row 2 takes the Summary report title.
    // cmdPathModif_Click admits rows 0 to 3 only, which keeps at() within these four entries.
    static const QStringList titles{QStringLiteral("Select the directory to save/retrieve the LOG files"),
                                    QStringLiteral("Select the directory to save TLI files"),
                                    QStringLiteral("Select the directory to save Summary reports"),
                                    QStringLiteral("Select the directory to save Detailed Reports")};
    return titles;
}

// "Program folder" of the messages and the fallback of the folders: the per-user work folder.
QString ProgramFolder() { return platform::Paths::workFolder(); }

}  // namespace

// The widgets and their connections must exist before Form_Load fills them, because loading relies
// on the signals: selecting the stored site runs cbCountry_Click, and selecting the first grid row
// runs grdPath_Click. Form_Load reports standard exceptions itself, so a failed load still leaves
// a constructed window. The caller learns of a missing site list from showModal.
sys_defaults_scr::sys_defaults_scr(LoadState &state, shell::AdminLocks &locks, Host host, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state), locks_(locks), host_(std::move(host)) {
    setObjectName(QStringLiteral("sys_defaults_scr"));
    setWindowTitle(QStringLiteral("System Defaults"));
    buildWidgets();
    Form_Load();
}

sys_defaults_scr::~sys_defaults_scr() = default;

void sys_defaults_scr::buildWidgets() {
    // Hands back the same pointer with its own type, so a widget can be created, named and stored
    // in one expression. The name must be a null-terminated UTF-16 literal, since fromUtf16 gets
    // no length.
    auto named = [](auto *w, const char16_t *name) {
        w->setObjectName(QString::fromUtf16(name));
        return w;
    };
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        // The buddy makes the label's "&" letter move the focus to that widget.
        l->setBuddy(buddy);
        return l;
    };

    cbCountry_ = named(new QComboBox(this), u"cbCountry");
    cbCountry_->setToolTip(QStringLiteral("Select your Site Location"));
    cbCountry_->setMinimumContentsLength(24);
    cbCountry_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    txtUserDetails_ = named(new QPlainTextEdit(this), u"txtUserDetails");
    txtUserDetails_->setReadOnly(true);
    txtUserDetails_->setFocusPolicy(Qt::NoFocus);
    txtUserDetails_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Three lines, never scrolled: a long detail is shortened with "..." and shown whole as the tip.
    txtUserDetails_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtUserDetails_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtUserDetails_->installEventFilter(this);
    // The room for the lines is the viewport's, which the box sizes after its own resize.
    txtUserDetails_->viewport()->installEventFilter(this);
    // Room for three text lines plus 14 pixels for frame and margins: with a line spacing of 16
    // the box is 62 pixels high. showUserDetails fills exactly three lines, and with the scroll
    // bars off a fourth would be cut.
    txtUserDetails_->setFixedHeight(txtUserDetails_->fontMetrics().lineSpacing() * 3 + 14);
    cmdUserModif_ = named(new QPushButton(QStringLiteral("&Change..."), this), u"cmdUserModif");

    outputext_ = named(new QLineEdit(this), u"outputext");
    outputext_->setMaxLength(3);
    outputext_->setToolTip(QStringLiteral("Default extension for the Extraction Files"));
    outputext_->setFixedWidth(outputext_->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);
    outputext_->installEventFilter(this);

    // There are five rows for four file kinds. The last row stays blank, and both grdPath_Click
    // and cmdPathModif_Click treat it as a row that cannot be changed.
    grdPath_ = named(new QTableWidget(5, 2, this), u"grdPath");
    grdPath_->setHorizontalHeaderLabels({QStringLiteral("File Type:"), QStringLiteral("Location:")});
    // Its column headings are its labels.
    grdPath_->setAccessibleName(QStringLiteral("File Type and Location"));
    grdPath_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grdPath_->verticalHeader()->hide();
    grdPath_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPath_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPath_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPath_->setWordWrap(false);
    grdPath_->setToolTip(QStringLiteral(
        "Double-Click or press <Modify> to change default storage location and search path for files"));
    grdPath_->installEventFilter(this);
    // The row height drives the fixed height of the grid, so all five rows fit with the scroll
    // bars off. A font 15 pixels high gives rows of 21, hence 105 pixels plus the header and 4
    // more. Changing the row count means changing the 5 in that sum too.
    const int rowHeight = grdPath_->fontMetrics().height() + 6;
    grdPath_->verticalHeader()->setDefaultSectionSize(rowHeight);
    grdPath_->setFixedHeight(grdPath_->horizontalHeader()->sizeHint().height() + 5 * rowHeight + 4);
    grdPath_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdPath_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for a folder of kPathWidth characters beside the widest file kind.
    grdPath_->setMinimumWidth(grdPath_->fontMetrics().averageCharWidth() * (kPathWidth + 22));
    cmdPathModif_ = named(new QPushButton(QStringLiteral("&Modify..."), this), u"cmdPathModif");
    cmdPathModif_->setToolTip(QStringLiteral("Changes default storage location and search path for selected file type"));

    txtPrintFont_ = named(new QLineEdit(this), u"txtPrintFont");
    txtPrintFont_->setEnabled(false);
    txtPrintFont_->setToolTip(QStringLiteral("Default printer font"));
    // The row's label leads to the font button (the box takes no input); the box has the same name.
    txtPrintFont_->setAccessibleName(QStringLiteral("Printer Font"));
    cmd_DefaultFont_ = named(new QPushButton(QStringLiteral("&Reset Font"), this), u"cmd_DefaultFont");
    cmd_DefaultFont_->setToolTip(QStringLiteral("Reset to default font "));
    cmd_FontChange_ = named(new QToolButton(this), u"cmd_FontChange");
    cmd_FontChange_->setText(QStringLiteral("..."));
    cmd_FontChange_->setToolTip(QStringLiteral("Change Printer Font"));
    cmd_FontChange_->setAutoRaise(false);

    chkPassiveFTP_ = named(new QCheckBox(QStringLiteral("&Passive FTP Transfer"), this), u"chkPassiveFTP");
    auto *lbPassiveFTP = named(new QLabel(QStringLiteral("Required for some Firewalls and Gateway Configurations or to "
                                                         "correct certain transmission errors."),
                                          this),
                               u"lbPassiveFTP");
    lbPassiveFTP->setWordWrap(true);

    txtMaxBufferSearch_ = named(new QLineEdit(this), u"txtMaxBufferSearch");
    txtMaxBufferSearch_->setFixedWidth(txtMaxBufferSearch_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    txtMaxBufferSearch_->installEventFilter(this);
    auto *lbMaxBuffer = named(label(QStringLiteral("( Max. &Buffer"), txtMaxBufferSearch_), u"lbMaxBuffer");
    auto *lbMaxBufferEnd = named(new QLabel(QStringLiteral(")"), this), u"lbMaxBufferEnd");
    // The buffer is an administrator's setting: shown in greyed colours.
    QPalette grey = txtMaxBufferSearch_->palette();
    grey.setColor(QPalette::Text, palette().color(QPalette::Disabled, QPalette::Text));
    grey.setColor(QPalette::WindowText, palette().color(QPalette::Disabled, QPalette::WindowText));
    txtMaxBufferSearch_->setPalette(grey);
    lbMaxBuffer->setPalette(grey);
    lbMaxBufferEnd->setPalette(grey);

    chkMaximizedUpgScreen_ = named(new QCheckBox(QStringLiteral("&Upgrade Screen Maximized"), this), u"chkMaximizedUpgScreen");
    lbMaximizedUpgScreen_ = named(new QLabel(QStringLiteral("To open the Results window in full screen by default"), this),
                                  u"lbMaximizedUpgScreen");
    chkSLTCNTtableInReport_ = named(new QCheckBox(QStringLiteral("Report SL&T and CNT table"), this), u"chkSLTCNTtableInReport");
    lbSLTCNTtableInReport_ = named(new QLabel(QStringLiteral("To append SLT and CNT table in sumary report by default"), this),
                                   u"lbSLTCNTtableInReport");
    // Both option rows start hidden. Form_Load shows the Results window option once the settings
    // before it have been read, and cbCountry_Click shows the SLT and CNT option only for regions
    // that offer it.
    chkMaximizedUpgScreen_->hide();
    lbMaximizedUpgScreen_->hide();
    chkSLTCNTtableInReport_->hide();
    lbSLTCNTtableInReport_->hide();

    cmd_ok_ = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&OK"), this), u"cmd_ok");
    cmd_ok_->setToolTip(QStringLiteral("Save current settings and return to main screen"));
    // OK is what Enter presses, except while the folders grid has the focus: eventFilter then
    // lends the default to Modify and gives it back when the grid loses the focus.
    cmd_ok_->setDefault(true);
    cmd_cancel_ = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this),
                        u"cmd_cancel");
    cmd_cancel_->setToolTip(QStringLiteral("Cancel changes and return to the main screen"));
    cmd_cancel_->setAutoDefault(false);

    // Top to bottom in the order of the settings, OK and Cancel at the right.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    int row = 0;
    grid->addWidget(label(QStringLiteral("&Site Location"), cbCountry_), row, 0);
    grid->addWidget(cbCountry_, row++, 1, 1, 2, Qt::AlignLeft);
    auto *lbUser = label(QStringLiteral("User details"), cmdUserModif_);
    grid->addWidget(lbUser, row, 0, Qt::AlignTop);
    grid->addWidget(txtUserDetails_, row, 1);
    grid->addWidget(cmdUserModif_, row++, 2, Qt::AlignTop);
    grid->addWidget(label(QStringLiteral("LOG File &Extension"), outputext_), row, 0);
    grid->addWidget(outputext_, row++, 1, Qt::AlignLeft);
    grid->addWidget(grdPath_, row, 0, 1, 2);
    grid->addWidget(cmdPathModif_, row++, 2, Qt::AlignTop);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(txtPrintFont_, 1);
    fontRow->addWidget(cmd_FontChange_);
    grid->addWidget(label(QStringLiteral("Printer &Font"), cmd_FontChange_), row, 0);
    grid->addLayout(fontRow, row, 1);
    grid->addWidget(cmd_DefaultFont_, row++, 2);
    grid->addWidget(chkPassiveFTP_, row, 0);
    grid->addWidget(lbPassiveFTP, row++, 1, 1, 2);
    auto *bufferRow = new QHBoxLayout;
    bufferRow->setSpacing(4);
    bufferRow->addWidget(lbMaxBuffer);
    bufferRow->addWidget(txtMaxBufferSearch_);
    bufferRow->addWidget(lbMaxBufferEnd);
    bufferRow->addStretch();
    grid->addLayout(bufferRow, row++, 1, 1, 2);
    grid->addWidget(chkMaximizedUpgScreen_, row, 0);
    grid->addWidget(lbMaximizedUpgScreen_, row++, 1, 1, 2);
    grid->addWidget(chkSLTCNTtableInReport_, row, 0);
    grid->addWidget(lbSLTCNTtableInReport_, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmd_ok_);
    buttons->addWidget(cmd_cancel_);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The window always takes its layout's preferred size, so it grows and shrinks by itself when
    // the option rows are shown or hidden, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(cbCountry_, cmdUserModif_);
    setTabOrder(cmdUserModif_, outputext_);
    setTabOrder(outputext_, grdPath_);
    setTabOrder(grdPath_, cmdPathModif_);
    setTabOrder(cmdPathModif_, cmd_FontChange_);
    setTabOrder(cmd_FontChange_, cmd_DefaultFont_);
    setTabOrder(cmd_DefaultFont_, chkPassiveFTP_);
    setTabOrder(chkPassiveFTP_, txtMaxBufferSearch_);
    setTabOrder(txtMaxBufferSearch_, chkMaximizedUpgScreen_);
    setTabOrder(chkMaximizedUpgScreen_, chkSLTCNTtableInReport_);
    setTabOrder(chkSLTCNTtableInReport_, cmd_ok_);
    setTabOrder(cmd_ok_, cmd_cancel_);

    connect(cbCountry_, &QComboBox::currentIndexChanged, this, [this] { cbCountry_Click(); });
    connect(cmdUserModif_, &QPushButton::clicked, this, [this] { cmdUserModif_Click(); });
    connect(grdPath_, &QTableWidget::cellClicked, this, [this] { grdPath_Click(); });
    // Arrow keys move the current cell without a click, so this second connection keeps the Modify
    // button's state right for keyboard users as well.
    connect(grdPath_, &QTableWidget::currentCellChanged, this, [this] { grdPath_Click(); });
    connect(grdPath_, &QTableWidget::cellDoubleClicked, this, [this] { grdPath_DblClick(); });
    connect(cmdPathModif_, &QPushButton::clicked, this, [this] { cmdPathModif_Click(); });
    connect(cmd_DefaultFont_, &QPushButton::clicked, this, [this] { cmd_DefaultFont_Click(); });
    connect(cmd_FontChange_, &QToolButton::clicked, this, [this] { cmd_FontChange_Click(); });
    // textEdited reports only the user's typing, unlike textChanged. The setText calls that load
    // or restore the buffer therefore do not ask for the password, and restoring it inside the
    // handler does not call the handler again.
    connect(txtMaxBufferSearch_, &QLineEdit::textEdited, this, [this] { txtMaxBufferSearch_Change(); });
    connect(cmd_ok_, &QPushButton::clicked, this, [this] { cmd_ok_Click(); });
    connect(cmd_cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { helpapi::ShowTopic(QStringLiteral("system_defaults.html")); });
}

// --- Load ---

void sys_defaults_scr::Form_Load() {
    // Fills the window and the session from the stored settings. The order matters: the folders
    // are read and checked before the grid shows them, the site list is filled before the stored
    // site is selected in it, and takeDefaultSite reads that selection before applyToSession
    // copies the result.
    auto &prompter = platform::Prompter::instance();
    try {
        mStoredSite_.clear();
        shell::ReadUserDetails(mUser_);
        showUserDetails();

        // The folders the user sees start as the documents folder, not the hidden work folder.
        const QString dfltDir = shell::ReadDefaultFolder(platform::Paths::documentsFolder());
        state_.output.gaFavouriteFolders = shell::ReadFavouriteFolders(dfltDir);
        // Runs before the grid is filled, so that the grid shows the folders as this check leaves
        // them.
        shell::CheckFavouriteFolders(state_, platform::Paths::documentsFolder());
        loadPathGridfromArray();

        state_.env.gsDfltExt = shell::ReadDefaultExtension();
        state_.env.giMaxBuffer = shell::ReadMaxBuffer(state_);
        // Kept for the life of the window as the site in force before any change. cmd_ok_Click
        // measures a new choice against it and goes back to it when the password is refused.
        mStoredSite_ = shell::ReadStoredSite();
        state_.output.gPrintFont = shell::ReadPrintFont(state_);

        outputext_->setText(state_.env.gsDfltExt);
        txtMaxBufferSearch_->setText(QString::number(state_.env.giMaxBuffer));

        // A failed site list has its own handler because the program ends there, whereas any other
        // failure is only reported by the outer handler. If EndProgram returns, the load stops
        // with an empty list, which showModal reports as NoSites.
        try {
            Get_SiteList();
        } catch (const platform::ComponentError &e) {
            prompter.message(e.description(), Buttons::OK, Icon::Exclamation, state_.env.gsAppTitle);
            shell::EndProgram(1);
            return;
        }
        selectSite(mStoredSite_);
        txtPrintFont_->setText(state_.output.gPrintFont.Name);

        // Works from the list's selection, not from the stored text. A stored site that is no
        // longer in the list therefore gives an empty default site.
        takeDefaultSite();

        // Making the first row current runs grdPath_Click, which enables Modify because that row
        // has text. selectRow then highlights the whole row.
        grdPath_->setCurrentCell(0, 0);
        grdPath_->selectRow(0);
        chkPassiveFTP_->setChecked(shell::ReadPassiveFtp(state_));

        applyToSession();

        chkMaximizedUpgScreen_->show();
        lbMaximizedUpgScreen_->show();
        chkMaximizedUpgScreen_->setChecked(shell::ReadUpgScreenMaximized(state_));
    } catch (const std::exception &e) {
        // The load stops at the failing step: later settings are not read.
        prompter.message(platform::Caught(e).description, Buttons::OK, Icon::Exclamation, state_.env.gsAppTitle);
    }
}

void sys_defaults_scr::Get_SiteList() {
    // Emptied before the query, so any failure below leaves the list empty and siteListEmpty tells
    // the caller. Removing entries may signal index -1, which cbCountry_Click ignores.
    cbCountry_->clear();
    try {
        refdata::RefDbSession session(state_.env, state_.env.gsMainDbPath, platform::db::Access::ReadOnly);
        // Sorted, as the database engine of the older program returned its distinct values.
        platform::db::Statement st(session.database(),
                                   u"SELECT DISTINCT SITE FROM PKG_OPTION_EXCEPTION ORDER BY SITE");
        QStringList sites;
        while (st.step()) {
            const platform::db::Value value = st.column(0);
            if (value.isNull())
                continue;
            const QString site = value.toText();
            // Null and empty values are dropped along with these two names, so they can never be
            // chosen as a site. Rows holding null, "DSN-NA" and "X" would leave just "X" in the
            // list.
            if (site.isEmpty() || site == u"DSN-INTER" || site == u"DSN-NA")
                continue;
            sites << site;
        }
        session.close();
        // Adding entries to an empty combo box selects the first one and signals it. With the
        // signals blocked, cbCountry_Click does not run for a site nobody chose. The index is then
        // set to -1, so the box shows no site until selectSite finds a match.
        const QSignalBlocker quiet(cbCountry_);
        cbCountry_->addItems(sites);
        cbCountry_->setCurrentIndex(-1);
    } catch (...) {
        // Whatever went wrong, from opening the database to reading a row, leaves here as the one
        // site list error, with Get_SiteList named as its source.
        platform::RaiseAs(platform::comperr::kSiteList, {.source = QStringLiteral("Get_SiteList")});
    }
}

void sys_defaults_scr::selectSite(const QString &site) {
    // Every entry that matches is selected in turn, so the last one stays selected.
    const QString wanted = vb::UCase(vb::Trim(site));
    for (int i = 0; i < cbCountry_->count(); ++i) {
        if (vb::UCase(vb::Trim(cbCountry_->itemText(i))) == wanted)
            cbCountry_->setCurrentIndex(i);
    }
}

void sys_defaults_scr::loadPathGridfromArray() {
    // One third of the width for the kind, two thirds for the folder.
    const int width = grdPath_->minimumWidth();
    grdPath_->setColumnWidth(0, width / 3);
    grdPath_->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < 5; ++row) {
        const QString kind = row < 4 ? FolderKinds().at(row) : QString();
        // The cell holds a form shortened to kPathWidth characters, for display only. The full
        // path stays in gaFavouriteFolders and appears as the cell's tip, so code that needs the
        // folder must read the array and not the cell.
        const QString folder =
            row < 4 ? modTools::ShortenPath(state_.output.gaFavouriteFolders[static_cast<std::size_t>(row)], kPathWidth, ProgramFolder())
                    : QString();
        for (int col = 0; col < 2; ++col) {
            auto *item = new QTableWidgetItem(col == 0 ? kind : folder);
            if (col == 1 && row < 4)
                item->setToolTip(state_.output.gaFavouriteFolders[static_cast<std::size_t>(row)]);
            // The table owns its items and deletes the one it replaces, so a pointer to a grid
            // item must not be kept across this call.
            grdPath_->setItem(row, col, item);
        }
    }
}

void sys_defaults_scr::showUserDetails() {
    const QStringList lines{mUser_.sName, mUser_.sCompanyName, mUser_.sEmailAddress};
    // The text width is the viewport less the document margin on both sides: a viewport of 300
    // with a margin of 4 leaves 292. Until the viewport has had its first resize the width means
    // nothing, so the lines go in whole; eventFilter then sets detailsLaidOut_ and calls again.
    const int room = txtUserDetails_->viewport()->width() - 2 * static_cast<int>(txtUserDetails_->document()->documentMargin());
    QStringList shown;
    for (const QString &line : lines)
        shown << (detailsLaidOut_ ? txtUserDetails_->fontMetrics().elidedText(line, Qt::ElideRight, std::max(room, 1)) : line);
    txtUserDetails_->setPlainText(shown.join(u'\n'));
    txtUserDetails_->setToolTip(lines.join(u'\n'));
}

bool sys_defaults_scr::siteListEmpty() const { return cbCountry_->count() == 0; }

shell::DefaultsOutcome sys_defaults_scr::showModal() {
    // Without sites there is nothing to choose from, so the window is not shown at all. This
    // covers an empty table as well as a load that stopped before the list was filled.
    if (siteListEmpty())
        return shell::DefaultsOutcome::NoSites;
    return exec() == QDialog::Accepted ? shell::DefaultsOutcome::Saved : shell::DefaultsOutcome::Closed;
}

// --- Site ---

void sys_defaults_scr::cbCountry_Click() {
    // Index -1 means that no site is selected, so there is no region to look up and the option row
    // keeps its state.
    if (cbCountry_->currentIndex() < 0)
        return;
    // A throwaway variable receives the reference, so looking through the list does not touch
    // glFbpReleaseRef. takeDefaultSite passes the real one.
    int32_t unusedReference = 0;
    const QString region = modTools::GetSiteRegion(state_.env, cbCountry_->currentText(), unusedReference);
    const bool offered = region != analysis::kRegionEurope && region != analysis::kRegionUkBt;
    chkSLTCNTtableInReport_->setVisible(offered);
    lbSLTCNTtableInReport_->setVisible(offered);
    // Each change of site sets the tick again from the stored setting, replacing one made by hand.
    // Where the option is not offered the box is cleared, so OK then saves it as off.
    chkSLTCNTtableInReport_->setChecked(offered && shell::ReadPrintSltCnt(state_));
}

// --- Folders ---

void sys_defaults_scr::grdPath_Click() {
    const QTableWidgetItem *item = grdPath_->currentItem();
    // Depends on the text of the current cell: the blank fifth row, or no current cell at all,
    // disables the button.
    cmdPathModif_->setEnabled(item && !item->text().isEmpty());
}

void sys_defaults_scr::grdPath_DblClick() {
    if (grdPath_->currentRow() >= 0)
        cmdPathModif_Click();
}

void sys_defaults_scr::cmdPathModif_Click() {
    const int row = grdPath_->currentRow();
    auto &prompter = platform::Prompter::instance();
    // The Modify button is disabled on the blank fifth row, but a double-click there still arrives
    // here, because grdPath_DblClick only checks that some row is current. This test also guards
    // the index into the titles and the folders.
    if (row < 0 || row > 3) {
        prompter.message(QStringLiteral("impossible to select this type of Reports"));
        return;
    }
    const QString chosen = tlBrowserFolder::BrowseFolder(*this, FolderDialogTitles().at(row),
                                                         state_.output.gaFavouriteFolders[static_cast<std::size_t>(row)]);
    if (chosen.isEmpty())
        return;   // cancelled
    // The choice goes straight into the session's folders, and the grid is rebuilt from them.
    // cmd_ok_Click later takes the same array for the settings.
    state_.output.gaFavouriteFolders[static_cast<std::size_t>(row)] = chosen;
    loadPathGridfromArray();
    grdPath_->setCurrentCell(row, 0);
    grdPath_->selectRow(row);
}

// --- Printer font ---

void sys_defaults_scr::cmd_DefaultFont_Click() {
    state_.output.gPrintFont = shell::defaults::DefaultPrintFont();
    txtPrintFont_->setText(state_.output.gPrintFont.Name);
}

void sys_defaults_scr::cmd_FontChange_Click() {
    if (modTools::ChoosePrinterFont(state_.output.gPrintFont))
        txtPrintFont_->setText(state_.output.gPrintFont.Name);
}

// --- User details ---

void sys_defaults_scr::cmdUserModif_Click() {
    // The copy is taken before the dialog can change mUser_. It decides whether a refused address
    // can be rolled back and supplies the address to return to.
    const clsUser before = mUser_;
    if (!mUser_.UpdateDetails()) {
        // A user who had a real address keeps it; only a first start that never had one ends here.
        if (shell::HasRealEmailAddress(before)) {
            // Must be worked out before the next line, which overwrites the refused address it
            // explains. Only the address is put back; the name and company stay as mUser_ now
            // holds them.
            const QString fault = clsUser::EmailFault(mUser_.sEmailAddress);
            mUser_.sEmailAddress = before.sEmailAddress;
            showUserDetails();
            platform::Prompter::instance().message(
                QStringLiteral("The email address entered is not valid.\r") + fault + u'\r' + clsUser::EmailRule() +
                    QStringLiteral("\rYour email address stays ") + before.sEmailAddress,
                Buttons::OK, Icon::Exclamation, state_.env.gsAppTitle);
            return;
        }
        platform::Prompter::instance().message(
            QStringLiteral("Trelvane requires you enter a valid email address\r") + clsUser::EmailRule() +
                QStringLiteral("\rTrelvane will now exit"),
            Buttons::OK,
            Icon::Critical);
        shell::EndProgram(0);
        // Calls the base class directly, so this class's done() and its refresh of the main
        // window's details panel are skipped while the program is ending.
        QDialog::done(QDialog::Rejected);
        return;
    }
    showUserDetails();
}

// --- Max. Buffer ---

void sys_defaults_scr::txtMaxBufferSearch_Change() {
    // Once the password has been accepted, further edits pass without a question. The prompt
    // appears after the first keystroke is already in the field, so a correct entry keeps that
    // keystroke and any other puts back giMaxBuffer: with 20 in force, typing 205 returns to 20.
    if (!isVisible() || locks_.maxBufferUnlocked)
        return;
    const QString entry = modTools::InputPassword(state_, QStringLiteral("Admin. Password required:"),
                                                  QStringLiteral("Access PassWord"));
    if (shell::IsBufferLockPassword(entry)) {
        locks_.maxBufferUnlocked = true;
        return;
    }
    txtMaxBufferSearch_->setText(QString::number(state_.env.giMaxBuffer));
    tellWrongPassword(entry, QStringLiteral("Buffer Max. was not changed."));
}

void sys_defaults_scr::tellWrongPassword(const QString &entry, const QString &kept) {
    // A cancelled box (no entry) needs no word; a wrong entry is told, with what stays as it was.
    if (entry.isEmpty())
        return;
    platform::Prompter::instance().message(QStringLiteral("The administrator password is not correct.\r") + kept,
                                           Buttons::OK, Icon::Exclamation, state_.env.gsAppTitle);
}

// Also called by cmd_ok_Click, so it must work without a real loss of focus. The numeric test
// comes first because CDbl needs a number. A refused value is replaced by giMaxBuffer, the value
// in force, so the field does not keep the refused text.
void sys_defaults_scr::txtMaxBufferSearch_LostFocus() {
    const QString text = vb::Trim(txtMaxBufferSearch_->text());
    txtMaxBufferSearch_->setText(text);
    QString warning;
    if (!vb::IsNumeric(text))
        warning = QStringLiteral("Buffer Max. must be numeric");
    else if (vb::CDbl(text) > shell::defaults::kMaxBufferLimit)
        warning = QStringLiteral("Buffer Max. can not exceed 32 kBytes");
    if (warning.isEmpty())
        return;
    platform::Prompter::instance().message(warning, Buttons::OK, Icon::Exclamation, state_.env.gsAppTitle);
    txtMaxBufferSearch_->setText(vb::Trim(QString::number(state_.env.giMaxBuffer)));
}

void sys_defaults_scr::outputext_LostFocus() { outputext_->setText(vb::UCase(outputext_->text())); }

bool sys_defaults_scr::eventFilter(QObject *watched, QEvent *event) {
    if (watched == txtUserDetails_->viewport() && event->type() == QEvent::Resize) {
        // The first resize of the viewport is the earliest moment its width can be trusted, so
        // from here on the details are shortened to fit.
        detailsLaidOut_ = true;
        showUserDetails();   // shortened to the new width
    } else if (event->type() == QEvent::FocusOut) {
        // Focus that goes to another window (the password prompt) stays in the field in this window.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Only the buffer field uses this test, so its check does not interrupt the password
        // prompt. The extension is put in upper case, and OK becomes the default again, on any
        // loss of focus.
        const bool leavesField = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (watched == txtMaxBufferSearch_ && leavesField)
            txtMaxBufferSearch_LostFocus();
        else if (watched == outputext_)
            outputext_LostFocus();
        else if (watched == grdPath_)
            cmd_ok_->setDefault(true);
    } else if (event->type() == QEvent::FocusIn && watched == grdPath_) {
        cmdPathModif_->setDefault(true);
    }
    // The filter only watches. Every event goes on to the base class, so the fields still handle
    // their own focus and resize events.
    return QDialog::eventFilter(watched, event);
}

// --- OK, Cancel, closing ---

void sys_defaults_scr::cmd_ok_Click() {
    auto &prompter = platform::Prompter::instance();
    auto warn = [&](const std::exception &e) {
        prompter.message(platform::Caught(e).description, Buttons::OK, Icon::Exclamation, state_.env.gsAppTitle);
    };

    // Site lock: choosing U.K. - BT anew needs the administrator's password.
    if (cbCountry_->currentText() == kUkBt && mStoredSite_ != kUkBt) {
        // Asked only when the site changes to U.K. - BT. A user whose stored site is already U.K.
        // - BT can save other settings without the password.
        const QString entry = modTools::InputPassword(state_, QStringLiteral("Enter Admin. Password:"),
                                                      QStringLiteral("Access PassWord"));
        if (!shell::IsSiteLockPassword(entry)) {
            // Goes back to the stored site and leaves the window open. This happens before
            // anything is saved, so a refusal changes no setting.
            selectSite(mStoredSite_);
            tellWrongPassword(entry, QStringLiteral("The site location was not changed."));
            return;
        }
    }

    // The buffer is checked here too, in case OK came by the Enter key while it was being edited.
    txtMaxBufferSearch_LostFocus();
    // The three steps below each have their own handler: a failure is reported and the next step
    // still runs. If the buffer text cannot be read as a number, giMaxBuffer keeps its earlier
    // value, and that value is what gets saved.
    try {
        state_.env.gsDfltExt = outputext_->text();
        state_.env.giMaxBuffer = shell::LeadingInteger(txtMaxBufferSearch_->text());
    } catch (const std::exception &e) {
        warn(e);
    }

    try {
        // Takes the font and the folders from the session, where their buttons have already put
        // them, and the rest from the fields and mUser_.
        shell::SystemDefaultsEntries entries;
        entries.dfltExt = outputext_->text();
        entries.site = chosenSite();
        entries.maxBuffer = state_.env.giMaxBuffer;
        entries.userName = mUser_.sName;
        entries.userCompany = mUser_.sCompanyName;
        entries.userEmail = mUser_.sEmailAddress;
        entries.printFont = state_.output.gPrintFont;
        entries.folders = state_.output.gaFavouriteFolders;
        entries.passiveFtp = chkPassiveFTP_->isChecked();
        entries.upgScreenMaximized = chkMaximizedUpgScreen_->isChecked();
        entries.printSltCnt = chkSLTCNTtableInReport_->isChecked();
        shell::WriteSystemDefaults(entries);
    } catch (const std::exception &e) {
        warn(e);
    }

    try {
        // Must come before applyToSession, which copies the default site and region set here into
        // the ones the session works with.
        takeDefaultSite();
        applyToSession();
    } catch (const std::exception &e) {
        warn(e);
    }
    // Reached even after a reported failure, so showModal then returns Saved. Closing goes through
    // done(), which refreshes the main window's panel.
    accept();
}

QString sys_defaults_scr::chosenSite() const {
    return cbCountry_->currentIndex() >= 0 ? cbCountry_->currentText() : QString();
}

void sys_defaults_scr::takeDefaultSite() {
    // The trimmed site is used for both the region lookup and the U.K. - BT comparison, so these
    // two always agree. With no site selected the lookup gets an empty string.
    state_.region.gsDfltSiteLocation = vb::Trim(chosenSite());
    state_.region.gsDfltRegion = modTools::GetSiteRegion(state_.env, state_.region.gsDfltSiteLocation, state_.region.glFbpReleaseRef);
    state_.region.gbSiteUkBt = state_.region.gsDfltSiteLocation == kUkBt;
}

void sys_defaults_scr::applyToSession() {
    // The host's callbacks are optional, so each is tested before it is called.
    if (host_.setSiteLocationBox)
        host_.setSiteLocationBox(state_.region.gsDfltSiteLocation);
    state_.region.gsSiteLocation = state_.region.gsDfltSiteLocation;
    state_.region.gsRegion = state_.region.gsDfltRegion;
    if (!state_.env.goUser)
        state_.env.goUser = std::make_shared<clsUser>();
    *state_.env.goUser = mUser_;
}

void sys_defaults_scr::done(int result) {
    // Whatever closes the window, the main window's details panel is refilled as it stands, so a
    // changed region shows the right identifier.
    if (host_.refreshDetailsPanel)
        host_.refreshDetailsPanel();
    // Comes last, so the panel is refilled before the base class hides the window and sets the
    // result that exec returns.
    QDialog::done(result);
}
