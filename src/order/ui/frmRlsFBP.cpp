/*
 * Takes a loaded system through its repackaging screen: site details, desired service level,
 * allocation of spare slots or TNs, and a summary and a detailed report. Form_Load fills the
 * screen from the shared state_ in a fixed order, because later steps read what earlier ones put
 * into the state or the widgets, and showScreen then fits and places the window. Allocation input
 * comes in through eventFilter and the boxes' text signals, is checked against the limits, and on
 * leaving a box leads to a new ISM calculation and a rewritten summary. The report writers read
 * the widgets back through screenValues, hidden ones included, so widget texts and visibility are
 * part of the data. The layout methods choose between one and two columns of controls and put the
 * report under or beside them.
 */
#include "order/ui/frmRlsFBP.h"

#include "order/ui/ServiceLevel.h"

#include "analysis/ErrorsFile.h"
#include "analysis/IsmCalculation.h"
#include "analysis/IsmDefaults.h"
#include "analysis/IsmOutputCalculation.h"
#include "analysis/Repackaging.h"
#include "dialogs/ui/clsFeaturePick.h"
#include "dialogs/ui/clsMsgBoxOK.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/SettingsKeys.h"
#include "platform/Sorting.h"
#include "platform/StorageError.h"
#include "platform/Version.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "platform/rtf/RtfReader.h"
#include "platform/ui/ReportView.h"
#include "platform/ui/WindowCare.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "refdata/FeatureSets.h"
#include "refdata/RefDatabases.h"
#include "refdata/StartupTables.h"
#include "reports/DetailedReport.h"
#include "reports/ScreenPatches.h"
#include "reports/SummaryReport.h"
#include "rules/clsISM.h"
#include "rules/clsISMOutput.h"
#include "rules/clsSharedData.h"
#include "shell/ui/HelpWindow.h"
#include "state/HardwareConfig.h"
#include "state/LoadContext.h"
#include "state/LoadState.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

using upgscreen::AllocBox;

namespace {

// A report file of the screen that could not be rewritten keeps its earlier content, and the
// user is told which folder could not be written and why.
void TellReportNotUpdated(const platform::StorageFault &error, const QString &title) {
    platform::Prompter::instance().message(
        QStringLiteral("The report shown could not be updated: ") + error.text() +
            QStringLiteral("\r\rIt keeps its earlier content. ") + error.advice(QStringLiteral("make the change again")),
        platform::Buttons::OK, platform::Icon::Exclamation, title);
}

// The layout is given in twips; a pixel is 15 twips.
constexpr int kTwips = 15;
// The division drops the remainder; the design's 8715 twips give 581 pixels and 6960 give 464.
constexpr int px(int twips) { return twips / kTwips; }

// The first two are twips and have to go through px(). The menu height is already in pixels, like
// the literal positions in buildLayout.
constexpr int kDesignWidth = 8715;
constexpr int kPicTop = 6960;
constexpr int kMenuHeight = 20;

// The row that shares the analogue slots' ports between analogue and CLASS ports, one sentence.
constexpr const char *kSplitRow[] = {"plSplitAnal1", "txtSplitForAnalog", "plSplitAnal2", "txtSplitForCLASS",
                                     "plSplitAnal3"};
// The report pane, once shown, holds at least this many lines of a report.
constexpr int kReportLines = 14;

// This caption doubles as a state: applyLayout takes the report pane for closed while the button's
// text equals it. A button text that differs, even by the ampersand, counts as an open pane.
const QString kViewReport = QStringLiteral("&View Report");

// The two regions that identify a site by its serial number, get the optional features button and
// skip repackageTarget.
bool CalaOrNa(const LoadState &s) { return s.region.gsRegion == u"CALA" || s.region.gsRegion == u"NA"; }
// Reads the number from the first five characters, so a text such as "25.40B" counts as 25.4 and
// whatever follows the issue digits plays no part.
double ReleaseNumber(const LoadState &s) { return vb::Val(vb::Left(s.identity.gsReleaseIssue, 5)); }
bool Is34(const LoadState &s) { return s.identity.gsSysType.contains(u"34"); }
// The feature lists say "none" either by being empty or by holding a single 0, as lstService_Click
// writes them; so {0} holds nothing and {22} does.
bool HoldsSomething(const std::vector<int16_t> &list) { return !list.empty() && list.front() != 0; }

// A list too short for the index ends in an exception from at(). The entry itself is dereferenced
// without a test, so it has to be set; classCondition, which must cope with a missing entry, does
// its own lookup.
clsISM &Ism(LoadState &s, int index) { return *s.sets.gaISMs.at(static_cast<size_t>(index)); }

// Searches the whole tree below w by object name and type. It gives null when nothing matches and
// the callers use the result at once, so the names in the tables here must stay equal to those
// given in buildLayout.
template <typename T>
T *Child(const QWidget *w, const QString &name) {
    return w->findChild<T *>(name);
}

// The width a report view needs to show each of its caption lines ("caption : value") on one
// line: the widest of them unbroken, with the document's margins, the view's frame and its
// vertical scroll bar.
int CaptionLinesWidth(const QTextEdit *view) {
    // The measuring is done on a copy, because setting the text width would wrap the view's own
    // document anew.
    const std::unique_ptr<QTextDocument> copy(view->document()->clone());
    copy->setTextWidth(QWIDGETSIZE_MAX);
    (void)copy->size();  // lays the whole copy out
    // Blocks without a tab, colon, tab are ordinary text that may wrap, so they do not count
    // towards the width.
    int widest = 0;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!block.text().contains(u"\t:\t") || !layout)
            continue;
        // A line's natural width leaves out the block's margin and first-line indent, so both are
        // added to it.
        const qreal indent = block.blockFormat().leftMargin() + block.blockFormat().textIndent();
        for (int i = 0; i < layout->lineCount(); ++i)
            widest = std::max(widest, static_cast<int>(std::ceil(indent + layout->lineAt(i).naturalTextWidth())));
    }
    // A report without caption lines asks for no width, so it does not push applyLayout towards
    // the single column.
    if (widest == 0)
        return 0;
    // With a widest line of 400, a document margin of 4 and a frame of 1 this gives 400 + 8 + 2,
    // plus the scroll bar's width.
    return widest + static_cast<int>(std::ceil(2 * copy->documentMargin())) + 2 * view->frameWidth() +
           view->verticalScrollBar()->sizeHint().width();
}

// {12, 57} becomes "12 - 57", a single number stands alone, and an empty list gives an empty text.
QString ListText(const std::vector<int16_t> &list) {
    QStringList numbers;
    for (const int16_t n : list)
        numbers << QString::number(n);
    return numbers.join(QStringLiteral(" - "));
}

}  // namespace

// Builds the widgets but reads nothing from the loaded state. Form_Load has to follow before
// showScreen, since it reads the maximised setting and loads the reports whose caption lines
// showScreen measures.
frmRlsFBP::frmRlsFBP(LoadState &state, script::Host &host, Hooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Window), state_(state), host_(host), hooks_(std::move(hooks)) {
    // Without a memory from the caller the window gets one of its own, so that lstService_Click
    // can use rememberedLevel untested. A caller that hands the same memory to the next window
    // carries the last chosen level over to it.
    if (!hooks_.memory)
        hooks_.memory = std::make_shared<Memory>();
    setObjectName(QStringLiteral("frmRlsFBP"));
    setWindowTitle(QStringLiteral("Repackaging"));
    // Closing hides the window but leaves the object to its owner, who can still ask it for
    // values.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildLayout();
}

// From here on eventFilter and boxTextChanged leave the boxes alone, so that a box losing the
// focus during the destruction does not commit its text and rewrite a report.
frmRlsFBP::~frmRlsFBP() { closing_ = true; }

// --- Layout -------------------------------------------------------------------------------------

QLabel *frmRlsFBP::panel(QWidget *parent, const char *name, const QString &caption, int x, int y, int w, int h) {
    // The object name is the key by which Child() finds the label later; a rename has to be
    // carried into the name tables and lookups as well.
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    return l;
}

QLineEdit *frmRlsFBP::box(QWidget *parent, const char *name, int x, int y, int w) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, y, w, 20);
    return e;
}

// Creates the controls at their design places, lifts the panel's direct children by the menu bar's
// height, and then puts panel and report pane into a splitter. A control added to the panel has to
// be created before that lifting loop, or it stays one menu height too low; controls inside a
// group box move with their box.
void frmRlsFBP::buildLayout() {
    resize(px(kDesignWidth), px(9480));
    // The controls lie on a panel that scrolls when the screen is lower than the panel; the report
    // pane below it, when shown, shares the window's height with it (the user moves the bar
    // between them).
    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("pnlControls"));
    controls_->resize(px(kDesignWidth), px(kPicTop));
    QWidget *const form = controls_;
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("mnuBar"));
    QMenu *file = menuBar_->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    auto action = [&](const char *name, const QString &caption) {
        QAction *a = file->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnuSave_ = action("mnuSave", QStringLiteral("&Save Summary Report"));
    mnuPrint_ = action("mnuPrint", QStringLiteral("&Print Summary Report"));
    file->addSeparator();
    mnuSaveDetails_ = action("mnuSaveDetails", QStringLiteral("S&ave Detailed Reports"));
    mnuPrintDetails_ = action("mnuPrintDetails", QStringLiteral("P&rint Detailed Report"));
    file->addSeparator();
    mnuGenerateUpload_ = action("mnuGenerateUpload", QStringLiteral("Generate &Upload file for Quandel"));
    file->addSeparator();
    action("mnuExit", QStringLiteral("&Exit"));
    menuBar_->setGeometry(0, 0, px(kDesignWidth), kMenuHeight);

    // Details, top left.
    auto *details = new QGroupBox(QStringLiteral("Details"), form);
    details->setObjectName(QStringLiteral("fraDetails"));
    details->setGeometry(8, 24, 270, 150);
    const char *pairs[5][2] = {{"plRelease", "plReleaseText"},
                               {"plSystemID", "plSystemIDText"},
                               {"plGeneric", "plGenericText"},
                               {"plSystemType", "plSystemTypeText"},
                               {"plCPU", "plCPUText"}};
    const QString captions[5] = {QStringLiteral("Release"), QStringLiteral("Site ID."), QStringLiteral("Generic"),
                                 QStringLiteral("System"), QStringLiteral("CPU")};
    for (int i = 0; i < 5; ++i) {
        QLabel *caption = panel(details, pairs[i][0], captions[i], 8, 20 + i * 25, 80, 20);
        QLabel *value = panel(details, pairs[i][1], QString(), 92, 20 + i * 25, 170, 20);
        value->setFrameShape(QFrame::Panel);
        // The second row is kept in members because setUpDetails switches it between site ID and
        // serial number.
        if (i == 1) {
            plSystemID_ = caption;
            plSystemIDText_ = value;
        }
    }

    // Service level, top right.
    auto *levels = new QGroupBox(QStringLiteral("Service Level"), form);
    levels->setObjectName(QStringLiteral("fraFeat_sets"));
    levels->setGeometry(286, 24, 287, 200);
    panel(levels, "lbEquivFoundCaption", QStringLiteral("Equivalent Service Level:"), 8, 18, 150);
    lbEquivFound_ = panel(levels, "lbEquivFound", QString(), 160, 16, 120, 20);
    lbEquivFound_->setAlignment(Qt::AlignCenter);
    QFont big = lbEquivFound_->font();
    big.setPointSize(12);
    lbEquivFound_->setFont(big);
    panel(levels, "lbDesiredCaption", QStringLiteral("Desired Service Level:"), 8, 42, 150);
    lstService_ = new QListWidget(levels);
    lstService_->setObjectName(QStringLiteral("lstService"));
    lstService_->setGeometry(160, 40, 120, 60);
    lstService_->setToolTip(QStringLiteral("select the feature level you want for on FBP Release"));
    lblostPkg_ = panel(levels, "lblostPkg", QStringLiteral("Lost Features:"), 8, 104, 150);
    txtLostPkg_ = new QTextEdit(levels);
    txtLostPkg_->setObjectName(QStringLiteral("txtLostPkg"));
    txtLostPkg_->setReadOnly(true);
    txtLostPkg_->setGeometry(8, 122, 272, 44);
    cmdOptionalSelect_ = new QPushButton(QStringLiteral("&Optional Features..."), levels);
    cmdOptionalSelect_->setObjectName(QStringLiteral("cmdOptionalSelect"));
    cmdOptionalSelect_->setGeometry(150, 170, 130, 24);
    connect(lstService_, &QListWidget::currentRowChanged, this, [this] { lstService_Click(); });

    // Wired-for allocation, middle left.
    fraWiredAlloc_ = new QGroupBox(form);
    fraWiredAlloc_->setObjectName(QStringLiteral("fraWiredAlloc"));
    fraWiredAlloc_->setGeometry(8, 228, 370, 150);
    QWidget *f = fraWiredAlloc_;
    panel(f, "plWiredToAllocate", QString(), 8, 18, 170);
    // This box and the remainder below display figures and take no input. The quantity is written
    // by setQuantityAndStartingTexts and setUpNoHardware, the remainder mainly by boxKeyOrMouseUp.
    auto *quantity = box(f, "txtWiredForToAllocate", 180, 16, 60);
    quantity->setEnabled(false);
    quantity->setReadOnly(true);
    quantity->setStyleSheet(QStringLiteral("background-color: #C0C0C0; color: #FF0000; font-weight: bold; font-size: 12pt;"));
    panel(f, "plEqual", QStringLiteral("="), 244, 18, 10);
    panel(f, "plDigitalAllocated", QString(), 8, 40, 170);
    box(f, "txtDigitalAllocated", 180, 38, 60);
    panel(f, "lbTime(1)", QStringLiteral("x16 ="), 244, 40, 40);
    panel(f, "plDigitalAllocatedTotal", QString(), 288, 40, 60);
    panel(f, "plPlus1", QStringLiteral("+"), 352, 40, 10);
    panel(f, "plAnalogueAllocated", QString(), 8, 62, 170);
    box(f, "txtAnalogueAllocated", 180, 60, 60);
    panel(f, "lbTime(2)", QStringLiteral("x16 ="), 244, 62, 40);
    panel(f, "plAnalogueAllocatedTotal", QString(), 288, 62, 60);
    // Lies exactly over the label before it. setUpWiredFor shows at most one of the two, and
    // boxChanged writes the ports into the one that applies.
    panel(f, "plAnalogueAllocatedTotalTemp", QString(), 288, 62, 60);
    panel(f, "plPlus2", QStringLiteral("+"), 352, 62, 10);
    panel(f, "plCLASSAllocated", QString(), 8, 84, 170);
    box(f, "txtCLASSAllocated", 180, 82, 60);
    panel(f, "lbTime(3)", QStringLiteral("x16 ="), 244, 84, 40);
    panel(f, "plCLASSAllocatedTotal", QString(), 288, 84, 60);
    // The split row takes the same place as the CLASS row. They do not meet, because the split row
    // appears when slots are allocated and the CLASS row when TNs are. The number in this text is
    // replaced through SplitCaption once an analogue count is entered.
    panel(f, "plSplitAnal1", QStringLiteral("Allocate 8888 wired for analog ports as"), 8, 84, 190);
    box(f, "txtSplitForAnalog", 200, 82, 40);
    panel(f, "plSplitAnal2", QStringLiteral("Analog and"), 244, 84, 60);
    box(f, "txtSplitForCLASS", 306, 82, 40);
    panel(f, "plSplitAnal3", QStringLiteral("CLASS"), 348, 84, 20);
    panel(f, "plPlus3", QStringLiteral("+"), 352, 84, 10);
    panel(f, "plNotAllocated", QString(), 8, 110, 170);
    auto *remainder = box(f, "txtNotAllocated", 180, 108, 60);
    remainder->setEnabled(false);
    remainder->setReadOnly(true);
    remainder->setStyleSheet(QStringLiteral("background-color: #C0C0C0; color: #FF0000; font-weight: bold;"));

    // Unused capacity, below it.
    fraWiredAlloc2_ = new QGroupBox(QStringLiteral("Unused capacity allocation"), form);
    fraWiredAlloc2_->setObjectName(QStringLiteral("fraWiredAlloc2"));
    fraWiredAlloc2_->setGeometry(8, 382, 370, 72);
    panel(fraWiredAlloc2_, "plAcdAgentAllocated", QStringLiteral("Wired for ACD AGENT"), 8, 20, 170);
    box(fraWiredAlloc2_, "txtAcdAgentAllocated", 180, 18, 60);
    panel(fraWiredAlloc2_, "lbAcdAgenttoAlloc", QStringLiteral("Max."), 244, 20, 100);
    panel(fraWiredAlloc2_, "plASTAllocated", QStringLiteral("Wired for AST"), 8, 44, 170);
    box(fraWiredAlloc2_, "txtASTAllocated", 180, 42, 60);
    panel(fraWiredAlloc2_, "lbASTtoAlloc", QStringLiteral("/"), 244, 44, 100);

    // Each box and list is named by its label: the one before it, or for the split boxes the one
    // after (the words between the two boxes).
    const char *named[][2] = {{"lbDesiredCaption", "lstService"},         {"lblostPkg", "txtLostPkg"},
                              {"plWiredToAllocate", "txtWiredForToAllocate"}, {"plDigitalAllocated", "txtDigitalAllocated"},
                              {"plAnalogueAllocated", "txtAnalogueAllocated"}, {"plCLASSAllocated", "txtCLASSAllocated"},
                              {"plSplitAnal2", "txtSplitForAnalog"},      {"plSplitAnal3", "txtSplitForCLASS"},
                              {"plNotAllocated", "txtNotAllocated"},      {"plAcdAgentAllocated", "txtAcdAgentAllocated"},
                              {"plASTAllocated", "txtASTAllocated"}};
    for (const auto &pair : named)
        Child<QLabel>(this, QString::fromLatin1(pair[0]))->setBuddy(Child<QWidget>(this, QString::fromLatin1(pair[1])));

    // Each value gets the room of its largest figure (a quantity of six digits, a count as large as
    // a box takes, a count's ports), so that none is cut or drawn over the "x16 =" beside it.
    const QString most = QStringLiteral("999999");
    const QString count = QStringLiteral("32767");
    // The ports of the largest count: 32767 slots times 16 ports are 524272.
    const QString ports = QStringLiteral("524272");
    const std::pair<const char *, QString> largest[] = {
        {"txtWiredForToAllocate", most},         {"txtNotAllocated", most},
        {"txtDigitalAllocated", count},          {"txtAnalogueAllocated", count},
        {"txtCLASSAllocated", count},            {"txtAcdAgentAllocated", count},
        {"txtASTAllocated", count},              {"plDigitalAllocatedTotal", ports},
        {"plAnalogueAllocatedTotal", ports},     {"plAnalogueAllocatedTotalTemp", ports},
        {"plCLASSAllocatedTotal", ports},        {"txtSplitForAnalog", ports},
        {"txtSplitForCLASS", ports},             {"plSplitAnal1", upgscreen::SplitCaption(count)},
        {"lbAcdAgenttoAlloc", QStringLiteral("Max. ") + most},   {"lbASTtoAlloc", QStringLiteral("Max. ") + most},
    };
    for (const auto &[name, text] : largest)
        platform::ui::ReserveRoom(Child<QWidget>(this, QString::fromLatin1(name)), text);

    // The seven AllocBox values are used as indexes here, in the name table of boxWidget and in
    // the arrays that remember an edit, so they have to run from 0 to 6 without a gap.
    for (int b = 0; b < 7; ++b) {
        QLineEdit *e = boxWidget(static_cast<AllocBox>(b));
        e->installEventFilter(this);
    }
    for (int b = 0; b < 7; ++b) {
        const auto box = static_cast<AllocBox>(b);
        // textChanged also comes when the program sets a text, so starting values and rewritten
        // shares pass through the same check as typing.
        connect(boxWidget(box), &QLineEdit::textChanged, this, [this, box] { boxTextChanged(box); });
        // A paste or a drop changes the box without a key or mouse release in it: the remainder
        // and the other split share follow all the same, once the change has been checked.
        connect(
            boxWidget(box), &QLineEdit::textEdited, this,
            [this, box] {
                // The call is queued and may arrive when the window is already closing.
                if (!closing_)
                    boxKeyOrMouseUp(box);
            },
            Qt::QueuedConnection);
    }
    // Connected after boxTextChanged, and Qt calls the slots in the order of connection: a refused
    // text has been put back before the port totals are worked out. boxChanged reads the box
    // rather than the signal's text, so it sees the restored value.
    for (AllocBox b : {AllocBox::Digital, AllocBox::Analogue, AllocBox::CLASS})
        connect(boxWidget(b), &QLineEdit::textChanged, this, [this, b] { boxChanged(b); });

    // Command column, middle right.
    cmdGenUpLoad_ = new QPushButton(form);
    cmdGenUpLoad_->setObjectName(QStringLiteral("cmdGenUpLoad"));
    cmdGenUpLoad_->setGeometry(386, 232, 187, 50);
    const QString saveCaptions[2] = {QStringLiteral("&Save Summary report"), QStringLiteral("&Save Detailed report")};
    const QString printCaptions[2] = {QStringLiteral("&Print Summary report"), QStringLiteral("&Print Detailed report")};
    // Both pairs get the same places; tabReport_Click shows the pair that belongs to the current
    // tab.
    for (int i = 0; i < 2; ++i) {
        cmdSave_[i] = new QPushButton(saveCaptions[i], form);
        cmdSave_[i]->setObjectName(QStringLiteral("cmdSave(%1)").arg(i));
        cmdSave_[i]->setGeometry(386, 288, 187, 26);
        cmdPrint_[i] = new QPushButton(printCaptions[i], form);
        cmdPrint_[i]->setObjectName(QStringLiteral("cmdPrint(%1)").arg(i));
        cmdPrint_[i]->setGeometry(386, 318, 187, 26);
    }
    cmdSave_[0]->setDefault(true);
    // The Summary pair shows until the first tab change; the Detailed pair under it stays hidden, so
    // that neither its edges nor the keyboard reach it.
    cmdSave_[0]->raise();
    cmdPrint_[0]->raise();
    cmdSave_[1]->hide();
    cmdPrint_[1]->hide();
    auto *exit = new QPushButton(QStringLiteral("&Exit"), form);
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setGeometry(386, 348, 187, 26);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    // The menu entry presses the button, so both ways out pass through close() and closeEvent.
    connect(Child<QAction>(this, QStringLiteral("mnuExit")), &QAction::triggered, exit, &QPushButton::click);
    // F1 opens the screen's help topic, as in the other windows.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { helpapi::ShowTopic(QStringLiteral("upgrade_screen.html")); });
    cmdPreView_ = new QPushButton(kViewReport, form);
    cmdPreView_->setObjectName(QStringLiteral("cmdPreView"));
    cmdPreView_->setGeometry(386, 378, 187, 26);
    chkViewRawData_ = new QCheckBox(QStringLiteral("Append SLT and CNT table in summary report"), form);
    chkViewRawData_->setObjectName(QStringLiteral("chkViewRawData"));
    chkViewRawData_->setGeometry(386, 408, 187, 40);
    connect(chkViewRawData_, &QCheckBox::toggled, this, [this] { chkViewRawData_Click(); });
    auto *verification = new QPushButton(QStringLiteral("Verification"), form);
    verification->setObjectName(QStringLiteral("cmdLauchVerification"));
    verification->hide();
    auto *editLog = new QPushButton(QStringLiteral("Edit LOG"), form);
    editLog->setObjectName(QStringLiteral("cmdLaunchLOG"));
    editLog->hide();
    // The transfer's frame: dark blue, without border, hidden and disabled until an upload runs.
    fraFTP_ = new QFrame(form);
    fraFTP_->setObjectName(QStringLiteral("fraFTP"));
    fraFTP_->setFrameShape(QFrame::NoFrame);
    fraFTP_->setGeometry(px(5040), px(5520), px(3615), px(1335));
    fraFTP_->setAutoFillBackground(true);
    QPalette blue = fraFTP_->palette();
    blue.setColor(QPalette::Window, QColor(0x00, 0x00, 0xC0));
    blue.setColor(QPalette::WindowText, Qt::white);
    fraFTP_->setPalette(blue);
    usrFTP_ = new QLabel(fraFTP_);
    usrFTP_->setObjectName(QStringLiteral("usrFTP"));
    usrFTP_->setGeometry(px(120), px(120), px(3375), px(1095));
    usrFTP_->setAlignment(Qt::AlignCenter);
    fraFTP_->hide();
    // A disabled frame takes its contents out of the keyboard's reach as well, so it has to be
    // enabled again as well as shown.
    fraFTP_->setEnabled(false);

    // The design's places count from the window's top, the menu bar's row included.
    for (QWidget *w : controls_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->move(w->x(), w->y() - kMenuHeight);

    // Report area.
    PicContainer_ = new QWidget;
    PicContainer_->setObjectName(QStringLiteral("PicContainer"));
    tabReport_ = new QTabWidget(PicContainer_);
    tabReport_->setObjectName(QStringLiteral("tabReport"));
    const QString tabs[2] = {QStringLiteral("Summary"), QStringLiteral("Detailed Report")};
    for (int i = 0; i < 2; ++i) {
        rchReport_[i] = new platform::ui::ReportView();
        rchReport_[i]->setObjectName(QStringLiteral("rchReport(%1)").arg(i));
        auto *page = new QWidget;
        auto *fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(rchReport_[i]);
        tabReport_->addTab(page, tabs[i]);
    }
    auto *fillArea = new QVBoxLayout(PicContainer_);
    fillArea->setContentsMargins(0, 0, 0, 0);
    fillArea->addWidget(tabReport_);

    // The scroll area, the splitter and the report pane are made without a parent; the splitter
    // takes its two panes and the window's layout takes the splitter, so in the end they all
    // belong to this window.
    scroller_ = new QScrollArea;
    scroller_->setObjectName(QStringLiteral("scrControls"));
    scroller_->setFrameShape(QFrame::NoFrame);
    // The panel moves from the window into the scroll area but keeps its own size, so it scrolls
    // instead of being squeezed. Child() still finds its controls, because it searches at any
    // depth.
    scroller_->setWidget(controls_);
    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->setObjectName(QStringLiteral("splReport"));
    // Dragging the bar cannot close a pane completely; opening and closing the report stays with
    // the View Report button and the window state.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(scroller_);
    splitter_->addWidget(PicContainer_);
    // Extra room goes to the report, while the controls keep the share they have.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    auto *window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->setMenuBar(menuBar_);
    window->addWidget(splitter_);
    // The signal brings the new index but not the old one, which tabReport_Click needs, so
    // currentTab_ remembers it. The connection is made after both tabs are in, because adding the
    // first tab already makes it current.
    connect(tabReport_, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = currentTab_;
        currentTab_ = index;
        tabReport_Click(previous);
    });
    connectCommands();
}

// --- Opening ------------------------------------------------------------------------------------

void frmRlsFBP::Form_Load() {
    using namespace settingskeys;
    // Has to exist before loadOptionalFeatures adds the features to it; closeEvent drops it again.
    mFeaturePick = std::make_unique<clsFeaturePick>();
    connect(mFeaturePick.get(), &clsFeaturePick::ExitingForm, this, &frmRlsFBP::mFeaturePick_ExitingForm);
    // A stored 2 means maximised; a missing setting reads as 0 and opens a normal window.
    maximized_ = vb::Val(platform::Settings::get(kUpgScreen, settingskeys::upgscreen::kMaximized, QStringLiteral("0"))) == 2;
    const QString &region = state_.region.gsRegion;
    if (region != u"EUROPE" && region != u"U.K. - BT") {
        chkViewRawData_->show();
        chkViewRawData_->setChecked(vb::Val(platform::Settings::get(kUpgScreen, settingskeys::upgscreen::kPrintSLTCNT, QStringLiteral("0"))) == 1);
    } else {
        // Unchecking matters as much as hiding, because screenValues passes on the check state
        // whether or not the box is shown.
        chkViewRawData_->hide();
        chkViewRawData_->setChecked(false);
    }
    setWindowTitle(state_.control.gsOperationDescription + QStringLiteral(" - ") + state_.control.gLoadRequest.FileName);
    // Texts remembered from an earlier load would make commitBox take a new entry for an unchanged
    // one.
    for (AllocBox b : {AllocBox::Digital, AllocBox::Analogue, AllocBox::CLASS, AllocBox::SplitForAnalog,
                       AllocBox::SplitForCLASS, AllocBox::AcdAgent, AllocBox::AST})
        focusMember(b).clear();
    // The report area starts closed (the window takes its size when it is shown).
    cmdPreView_->setText(kViewReport);
    PicContainer_->hide();

    // The order counts: setUpWiredFor may lower the number of spare TNs that
    // setQuantityAndStartingTexts reads next, and it settles which total label boxChanged fills
    // when the starting texts are set.
    setUpDetails();
    setUpGenerateCommand();
    setUpWiredFor();
    setQuantityAndStartingTexts();
    mb_IsSiteIdConfirmed = false;
    mb_IsLostFeaturesAccepted = false;
    // Creates the error list that repackageTarget and loadOptionalFeatures use without testing for
    // it, so it has to come before both.
    repackage();
    setUpServiceLevels();
    repackageTarget();
    loadOptionalFeatures();
    cmdOptionalSelect_->setVisible(CalaOrNa(state_));
    // {0} leaves the button disabled, {22} and {22, 57} enable it.
    cmdOptionalSelect_->setEnabled(state_.features.gaOptionalFeatures.size() > 1 || HoldsSomething(state_.features.gaOptionalFeatures));
    // Follows setQuantityAndStartingTexts, whose starting texts would otherwise overwrite the
    // "N/A" through boxChanged.
    setUpNoHardware();
    if (!state_.errors.gcolLoadErrors)
        state_.errors.gcolLoadErrors.emplace();
    // Written after the optional features are loaded, so that the warnings about features without
    // a description are in the file too.
    ModNonFBP::WriteErrorsFile(state_, state_.control.gLoadRequest.FileName, *state_.errors.gcolLoadErrors);
    setUpReportFonts();
    // The ISMs are calculated first, then the ACD and AST figures. setUpUnusedCapacity takes its
    // maxima from the ISM list and sets the visibility flags that screenValues gives to the
    // reports, which is why the reports are written last.
    modRePackaging::CalculateIsms(state_, host_);
    modReport::CalculateACDASTWiredFor(
        state_,
        {Child<QLabel>(this, QStringLiteral("plAnalogueAllocatedTotal"))->text(), boxWidget(AllocBox::SplitForAnalog)->text(),
         Child<QLabel>(this, QStringLiteral("plDigitalAllocatedTotal"))->text(),
         Child<QLabel>(this, QStringLiteral("plCLASSAllocatedTotal"))->text(), boxWidget(AllocBox::SplitForCLASS)->text(),
         boxWidget(AllocBox::AcdAgent)->text(), boxWidget(AllocBox::AST)->text()},
        host_);
    setUpUnusedCapacity();
    writeReports();
    tabReport_->setCurrentIndex(0);
    // Done at the very end, so that an exception in one of the steps above leaves the main window
    // on the screen.
    if (hooks_.hideMainWindow)
        hooks_.hideMainWindow();
}

// Asks for the button's state within this window, leaving the window's own state out: while a
// modal dialog or a running job disables the window, the command still counts as enabled.
bool frmRlsFBP::orderFileCommandEnabled() const { return cmdGenUpLoad_->isEnabledTo(this); }

// The controls are fitted and the caption lines measured first, because sizeToScreen and
// applyLayout calculate with both results.
void frmRlsFBP::showScreen() {
    fitControls();
    measureCaptionLines();
    if (maximized_) {
        showMaximized();
    } else {
        sizeToScreen(false);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Centres the window in the screen area free of task bars; a window 600 wide on an
            // area 1920 wide starts (1920 - 600) / 2 = 660 from its left edge.
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
        show();
    }
    // Whether the pane is open and the View Report button is shown depends on the window state,
    // which has just been set.
    applyLayout();
}

void frmRlsFBP::fitControls() {
    // The split row appears only once an analogue count is typed, in the place of the CLASS row;
    // where it may appear it is fitted with the rows around it, so that it comes in its room.
    std::vector<QWidget *> hidden;
    // The same condition under which boxKeyOrMouseUp later shows the split row, apart from the
    // typed count. Only controls that are hidden now are noted, so exactly those are hidden again
    // after the fitting.
    if (!tnTest() && classCondition() && !boxWidget(AllocBox::Analogue)->isHidden())
        for (const char *name : kSplitRow)
            if (auto *w = Child<QWidget>(this, QString::fromLatin1(name)); w->isHidden())
                hidden.push_back(w);
    for (QWidget *w : hidden)
        w->show();
    // Fitting has to start from the two-column places, as the arrangement is saved from them. On
    // the first call none are saved yet and nothing moves.
    arrangeControls(false);
    platform::ui::FitCaptions(controls_);
    for (QWidget *w : hidden)
        w->hide();

    // The two columns as fitted, and the same controls in one column: each quarter of the design
    // (the Details, the Service Level, the allocations, the commands) moved whole under the one
    // before it, so that the keyboard's order still reads down the panel.
    inOneColumn_ = false;
    // Taken after the captions are fitted, so that arrangeControls later brings back the fitted
    // places and not the design's.
    twoColumns_ = {{}, controls_->size()};
    for (QWidget *w : controls_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        twoColumns_.places.emplace_back(w, w->pos());
    const QWidget *details = Child<QWidget>(this, QStringLiteral("fraDetails"));
    const QWidget *levels = Child<QWidget>(this, QStringLiteral("fraFeat_sets"));
    std::array<std::vector<QWidget *>, 4> quarters;
    // Whatever is not one of the named group boxes falls into the last quarter, so a new control
    // on the panel joins the commands unless it is listed here.
    for (const auto &[w, place] : twoColumns_.places) {
        if (w == details)
            quarters[0].push_back(w);
        else if (w == levels)
            quarters[1].push_back(w);
        else if (w == fraWiredAlloc_ || w == fraWiredAlloc2_)
            quarters[2].push_back(w);
        else
            quarters[3].push_back(w);
    }
    // What a quarter covers: its controls shown, and the transfer's frame that an upload shows.
    auto covered = [this](const std::vector<QWidget *> &quarter) {
        // Starts as a null rectangle, which adds nothing when united with another; hidden controls
        // therefore take no room in the column.
        QRect r;
        for (const QWidget *w : quarter)
            if (!w->isHidden() || w == fraFTP_)
                r |= w->geometry();
        return r;
    };
    QRect all;
    for (const auto &quarter : quarters)
        all |= covered(quarter);
    constexpr int gap = 6;
    oneColumn_ = {{}, {}};
    int top = all.top();
    int right = all.left();
    for (const auto &quarter : quarters) {
        // With the design's sizes the Details start at 4 and are 150 high, so the Service Level
        // follows at 4 + 150 + 6 = 160.
        const QRect r = covered(quarter);
        // One shift serves the whole quarter, hidden controls included, so the second Save and
        // Print pair stays exactly under the first.
        const QPoint shift(all.left() - r.left(), top - r.top());
        for (QWidget *w : quarter)
            oneColumn_.places.emplace_back(w, w->pos() + shift);
        top += r.height() + gap;
        right = std::max(right, all.left() + r.width());
    }
    // The column keeps the panel's left margin on its right too.
    oneColumn_.size = QSize(right + all.left(), top - gap + twoColumns_.size.height() - all.bottom());
}

// Returns true only when the controls were really moved. With no places saved yet, or with the
// wanted arrangement already in use, it does nothing, and applyLayout then leaves the user's
// splitter position alone.
bool frmRlsFBP::arrangeControls(bool oneColumn) {
    const Arrangement &arrangement = oneColumn ? oneColumn_ : twoColumns_;
    if (arrangement.places.empty() || oneColumn == inOneColumn_)
        return false;
    for (const auto &[w, place] : arrangement.places)
        w->move(place);
    controls_->resize(arrangement.size);
    inOneColumn_ = oneColumn;
    return true;
}

void frmRlsFBP::measureCaptionLines() {
    // The wider of the two reports decides, so that changing the tab does not rearrange the
    // controls.
    captionLinesWidth_ = 0;
    for (const platform::ui::ReportView *view : rchReport_)
        captionLinesWidth_ = std::max(captionLinesWidth_, CaptionLinesWidth(view));
}

// Gives a normal window its size: as large as the controls need, or with a report as high as the
// screen allows. When the report fits better beside the controls, the window takes the full width
// too.
void frmRlsFBP::sizeToScreen(bool report) {
    // The window's size is worked out for the two columns; a report beside them may then take
    // the one column (applyLayout).
    arrangeControls(false);
    const QSize largest = platform::ui::LargestSize(this);
    const int menu = menuBar_->sizeHint().height();
    int width = std::min(controlsWidth(), largest.width());
    // The menu bar's height comes off first, because reportBeside compares the room of the
    // splitter, which lies below the menu.
    if (report && reportBeside(QSize(largest.width(), largest.height() - menu)))
        width = largest.width();
    // Without a report a panel of 464 under a menu of 22 asks for 486; on a lower screen the
    // window stops at the largest size and the panel scrolls.
    resize(width, report ? largest.height() : std::min(menu + controls_->height(), largest.height()));
    if (report)
        shareHeight(height() - menu);
}

// Counts the vertical scroll bar even while it is not shown, so that its appearance does not cover
// the right edge of the controls.
int frmRlsFBP::controlsWidth() const { return controls_->width() + scroller_->verticalScrollBar()->sizeHint().width(); }

int frmRlsFBP::reportLeastHeight() const {
    const platform::ui::ReportView *view = rchReport_[tabReport_->currentIndex() == 1 ? 1 : 0];
    // With lines of 16, a frame of 1, a tab bar of 30 and a splitter handle of 5 this gives 14 x
    // 16 + 2 + 30 + 10 = 266.
    return kReportLines * view->fontMetrics().lineSpacing() + 2 * view->frameWidth() + tabReport_->tabBar()->sizeHint().height() +
           2 * splitter_->handleWidth();
}

// Puts the report beside the controls only when it does not fit below them and the width is
// sufficient. The width test uses the single column, because applyLayout can fall back to that
// arrangement.
bool frmRlsFBP::reportBeside(QSize room) const {
    // A column of the report: thirty of its characters (it scrolls sideways to the rest).
    const int column = 30 * rchReport_[0]->fontMetrics().averageCharWidth() + splitter_->handleWidth();
    // Before fitControls has run no arrangement is saved, and the panel's present size stands in
    // for both.
    const QSize twoColumns = twoColumns_.places.empty() ? controls_->size() : twoColumns_.size;
    const int oneColumn = oneColumn_.places.empty() ? controls_->width() : oneColumn_.size.width();
    const int bar = scroller_->verticalScrollBar()->sizeHint().width();
    // If the panel needs 464 and the report at least 266, a room lower than 730 lacks the height.
    // One column of 290, a bar of 16 and a report column of 250 then need a width of 556.
    return room.height() < twoColumns.height() + reportLeastHeight() && room.width() >= oneColumn + bar + column;
}

void frmRlsFBP::shareHeight(int height) {
    // Side by side, the controls get the width they need and the report the rest, at least 0.
    if (splitter_->orientation() == Qt::Horizontal) {
        splitter_->setSizes({controlsWidth(), std::max(splitter_->width() - controlsWidth(), 0)});
        return;
    }
    // The report gets what the panel leaves free, but not less than its least height. With a panel
    // of 464 and a least height of 266, a height of 900 gives the report 436; a height of 600
    // gives it 266, and the controls scroll in the remaining 334.
    const int report = std::max(reportLeastHeight(), height - controls_->height());
    splitter_->setSizes({std::max(height - report, 0), report});
}

void frmRlsFBP::setUpDetails() {
    const SiteIdentity &id = state_.identity;
    const bool calaOrNa = CalaOrNa(state_);
    plSystemID_->setText(calaOrNa ? QStringLiteral("Serial No.") : QStringLiteral("Site ID."));
    plSystemID_->repaint();
    auto *type = Child<QLabel>(this, QStringLiteral("plSystemTypeText"));
    type->setText(id.gsSysTypeText);
    type->setToolTip(id.gsSysTypeText);
    Child<QLabel>(this, QStringLiteral("plReleaseText"))->setText(id.gsReleaseText);
    Child<QLabel>(this, QStringLiteral("plGenericText"))->setText(id.gsGeneric);
    plSystemIDText_->setText(calaOrNa ? id.gsSerialNo : id.gsSiteID);
    // A QLabel has no signal for a changed text, so the handler is called by hand. During
    // Form_Load the window is not yet visible and the call does nothing.
    plSystemIDTextChange();
    Child<QLabel>(this, QStringLiteral("plCPUText"))->setText(id.gMemCfg.CpuType);
}

// Caption and state come from two questions: does the operation's description name an upgrade, and
// does the system type contain "34". A "34" system without an upgrade gets the site survey
// caption.
void frmRlsFBP::setUpGenerateCommand() {
    const bool upgradeTo = state_.control.gsOperationDescription.contains(u"Upgrade to");
    const bool is34 = Is34(state_);
    QString caption;
    if (CalaOrNa(state_))
        caption = upgradeTo || !is34 ? QStringLiteral("Save && Send &TLI file") : QStringLiteral("Save && Send Site-Survey file &only");
    else
        caption = upgradeTo || !is34 ? QStringLiteral("Generate an Upload file for &KVOS")
                                     : QStringLiteral("Generate Site-Survey File only for &KVOS");
    // With neither an upgrade nor a "34" type the caption names the file to be made, but both
    // commands stay disabled.
    const bool enabled = upgradeTo || is34;
    cmdGenUpLoad_->setText(caption);
    mnuGenerateUpload_->setText(caption);
    cmdGenUpLoad_->setEnabled(enabled && modTools::HasHardwareConfig(state_));
    mnuGenerateUpload_->setEnabled(enabled);
}

// Sets up the allocation group in one of two units, decided by tnTest: single TNs, or slots that
// stand for 16 ports. Everything is set explicitly in both branches, since the labels and rows
// overlap.
void frmRlsFBP::setUpWiredFor() {
    auto hide = [this](std::initializer_list<const char *> names) {
        for (const char *n : names)
            Child<QWidget>(this, QString::fromLatin1(n))->hide();
    };
    auto show = [this](std::initializer_list<const char *> names, bool visible = true) {
        for (const char *n : names)
            Child<QWidget>(this, QString::fromLatin1(n))->setVisible(visible);
    };
    auto caption = [this](const char *name, const QString &text) { Child<QLabel>(this, QString::fromLatin1(name))->setText(text); };
    // The split row starts hidden in both units; boxKeyOrMouseUp brings it in once an analogue
    // count other than 0 is typed.
    for (const char *name : kSplitRow)
        Child<QWidget>(this, QString::fromLatin1(name))->hide();
    hide({"lbTime(3)", "plCLASSAllocatedTotal"});
    const bool classCond = classCondition();
    if (tnTest()) {
        // Large CALA systems are limited by their loops; a system whose generic gives no loop
        // count is not capped.
        if (state_.region.gsRegion == u"CALA" && ReleaseNumber(state_) > 25.3 && state_.census.giMaxLoops > 0) {
            clsISM &tns = Ism(state_, 16);
            // 16 loops allow 16 / 32 x 2000 = 1000 TNs. The divisor is a floating-point number so
            // that a loop count below 32 does not become 0.
            const double cap = state_.census.giMaxLoops / 32.0 * 2000;
            if (vb::Val(tns.sTotal) > cap) {
                // The cap is written into the ISM itself, so the quantity to allocate and later
                // calculations start from it. A total of 1200 with 700 used, capped at 1000,
                // leaves 300.
                tns.sTotal = vb::Trim(vb::CStr(cap));
                tns.sLeft = vb::Trim(vb::CStr(cap - vb::Val(tns.sUsed)));
            }
        }
        fraWiredAlloc_->setTitle(QStringLiteral("Unequipped TNs Allocation"));
        caption("plWiredToAllocate", QStringLiteral("Total no. of Spare TNs"));
        caption("plAnalogueAllocated", QStringLiteral("Wired for analogue users"));
        caption("plDigitalAllocated", QStringLiteral("Wired for digital users"));
        caption("plCLASSAllocated", QStringLiteral("Wired for CLASS users"));
        caption("plNotAllocated", QStringLiteral("Spare TNs remaining"));
        show({"fraWiredAlloc", "plWiredToAllocate", "txtWiredForToAllocate", "plDigitalAllocated", "txtDigitalAllocated",
              "plAnalogueAllocated", "txtAnalogueAllocated", "plNotAllocated", "txtNotAllocated"});
        // A count of TNs needs no conversion, so the "x16 =" and the totals are hidden. boxChanged
        // still fills the totals, because the reports read them.
        hide({"lbTime(1)", "lbTime(2)", "plDigitalAllocatedTotal", "plAnalogueAllocatedTotal", "plAnalogueAllocatedTotalTemp"});
        show({"plCLASSAllocated", "txtCLASSAllocated", "plPlus3"}, classCond);
    } else {
        fraWiredAlloc_->setTitle(QStringLiteral("Unequipped IPE Slots Allocation"));
        caption("plWiredToAllocate", QStringLiteral("Total no. of unequipped slots detected"));
        caption("plAnalogueAllocated", QStringLiteral("Slots wired for analogue users"));
        caption("plDigitalAllocated", QStringLiteral("Slots wired for digital users"));
        caption("plCLASSAllocated", QStringLiteral("Slots wired for CLASS users"));
        caption("plNotAllocated", QStringLiteral("Spare slots remaining"));
        show({"fraWiredAlloc", "plWiredToAllocate", "txtWiredForToAllocate", "plDigitalAllocated", "txtDigitalAllocated",
              "plAnalogueAllocated", "txtAnalogueAllocated", "plNotAllocated", "txtNotAllocated", "lbTime(1)", "lbTime(2)",
              "plPlus1", "plPlus2", "plDigitalAllocatedTotal"});
        // When slots are allocated, CLASS users have no slots of their own; their ports come out
        // of the analogue slots through the split row.
        hide({"plCLASSAllocated", "txtCLASSAllocated", "plPlus3"});
        // Which of the two overlapping labels is shown is more than display: boxChanged tests the
        // visibility of plAnalogueAllocatedTotal to decide where the ports go and whether the
        // split caption is renewed.
        show({"plAnalogueAllocatedTotalTemp"}, classCond);
        show({"plAnalogueAllocatedTotal"}, !classCond);
    }
    // Comes after the branches because it hides rows they have just shown. The group itself and
    // the quantity stay.
    if (!ModNonFBP::UseFbpPackaging(state_, state_.identity.gsReleaseIssue, state_.region.gsRegion, state_.identity.gsSysType))
        hide({"plAnalogueAllocated", "plAnalogueAllocatedTotal", "plAnalogueAllocatedTotalTemp", "plDigitalAllocated",
              "plDigitalAllocatedTotal", "plCLASSAllocated", "plCLASSAllocatedTotal", "plNotAllocated", "lbTime(1)",
              "lbTime(2)", "lbTime(3)", "txtAnalogueAllocated", "txtDigitalAllocated", "txtCLASSAllocated",
              "txtNotAllocated", "plPlus1", "plPlus2", "plPlus3", "plEqual"});
}

// Finds the number of slots or TNs to allocate and gives the boxes their starting texts. The
// quantity is an estimate, the spare TNs or the spare IPE slots, depending on region, hardware and
// tnTest.
void frmRlsFBP::setQuantityAndStartingTexts() {
    const QString tnsLeft = vb::CStr(vb::Val(Ism(state_, 16).sLeft));
    QString quantity;
    if (modTools::IsGenericWithoutHardware(state_)) {
        if (state_.region.gsSiteLocation == u"Canada" || state_.region.gsRegion == u"CALA") {
            // The sum below reads lgCalculated, and the calculation in Form_Load comes only later.
            modRePackaging::CalculateIsms(state_, host_);
            const double sum = Ism(state_, 1).lgCalculated + Ism(state_, 2).lgCalculated;
            // A fifth of the two calculated ISMs: 100 and 50 give 0.2 x 150 = 30, which then goes
            // through RoundUpTo with 8.
            quantity = modTools::RoundUpTo(vb::CStr(0.2 * sum), QStringLiteral("8"));
        } else {
            quantity = tnsLeft;
        }
    } else if (tnTest()) {
        quantity = tnsLeft;
    } else {
        quantity = vb::CStr(static_cast<int32_t>(state_.census.giSpareIPESlotsMain));
    }
    Child<QLineEdit>(this, QStringLiteral("txtWiredForToAllocate"))->setText(quantity);
    // With nothing to allocate the boxes and the remainder show 0; otherwise the boxes start empty
    // for the user to fill in.
    const bool none = vb::Val(quantity) == 0;
    for (AllocBox b : {AllocBox::Analogue, AllocBox::Digital, AllocBox::CLASS})
        boxWidget(b)->setText(none ? QStringLiteral("0") : QString());
    if (none)
        Child<QLineEdit>(this, QStringLiteral("txtNotAllocated"))->setText(QStringLiteral("0"));
    // Where the CLASS condition fails, the user cannot enter a CLASS count, so the box gets a
    // definite 0 for the totals and reports that read it.
    if (!classCondition())
        boxWidget(AllocBox::CLASS)->setText(QStringLiteral("0"));
}

// Repackages the loaded release within the state and tells the user which features will be lost.
// The message is built from the lists that RepackageRelease leaves in state_.features, so the call
// has to come first.
void frmRlsFBP::repackage() {
    LoadContext context;
    if (!state_.errors.gcolLoadErrors)
        state_.errors.gcolLoadErrors.emplace();
    context.setErrorList(*state_.errors.gcolLoadErrors);
    modRePackaging::RepackageRelease(state_, context);

    const FeatureState &f = state_.features;
    const QString &target = state_.control.gsTargetRelease;
    const double targetNumber = vb::Val(target);
    QString text;
    // From 26 on the retired features are told, and the release is named by its QX 8500 number,
    // the target less 23: 26 becomes 3. Below 26 the features missing in the region are told
    // instead.
    if (targetNumber >= 26) {
        if (HoldsSomething(f.gaRetiredFeatures))
            text = QStringLiteral("The following features are not supported on QX 8500 Rls ") + vb::CStr(targetNumber - 23) +
                   QStringLiteral(" and will be removed from your keycode\r\r") + ListText(f.gaRetiredFeatures);
    } else if (HoldsSomething(f.gaFeaturesNotInRegion)) {
        // The issue digits are dropped when they are zero: "24.00" is shown as "24", while "25.40"
        // stays whole.
        const QString release = vb::Val(vb::Right(target, 2)) > 0 ? target : vb::Left(target, 2);
        text = QStringLiteral("The following Features are not supported on Release ") + release +
               QStringLiteral("\rand will be removed from your keycode\r\r") + ListText(f.gaFeaturesNotInRegion);
    }
    if (!text.isEmpty())
        platform::Prompter::instance().message(text, platform::Buttons::OK, platform::Icon::None, state_.env.gsAppTitle);
}

// Shows the level found and fills the list of levels the user may choose from. It ends by
// selecting the first entry, which runs lstService_Click and so sets the added and removed
// features before the reports are written.
void frmRlsFBP::setUpServiceLevels() {
    const FeatureState &f = state_.features;
    lblostPkg_->hide();
    txtLostPkg_->hide();
    const int level = f.giServiceLevel;
    // A level outside the table, a negative one included, shows as an empty text instead of
    // reading past the list.
    lbEquivFound_->setText(level >= 0 && level < f.gaServiceNames.size() ? f.gaServiceNames[level] : QString());
    const QString children = level >= 0 && level < f.gaServiceLevels.size() ? f.gaServiceLevels[level] : QString();
    // While the list is emptied and filled its signal is held back, so lstService_Click does not
    // run on a half-filled list. The selection of row 0 after the release then triggers it.
    QSignalBlocker blocker(lstService_);
    lstService_->clear();
    lstService_->addItems(upgscreen::SelectableLevelNames(children, f.gaServiceNames));
    lstService_->addItem(QString());
    blocker.unblock();
    lstService_->setCurrentRow(0);
}

// Fills a second set of feature tables, the gaTgt members, for release 25.40 and repackages
// against them. It applies outside CALA and NA, for major releases 15 to 26, and when the
// operation names a QX 8500 release.
void frmRlsFBP::repackageTarget() {
    const double major = vb::Val(state_.identity.gsReleaseMajor);
    if (CalaOrNa(state_) || major < 15 || major > 26 || !state_.control.gsOperationDescription.contains(u"QX 8500 Rls"))
        return;
    FeatureState &f = state_.features;
    const QString release = QStringLiteral("25.40");
    modTools::LoadFeatureLevels(state_.env, release, f.gaTgtServiceLevels, f.gaTgtServiceNames);
    // The feature set depends on release, system group and generic, so these tables stand apart
    // from those of the loaded release and do not overwrite them.
    modTools::LoadFeatureSets(state_, release, Is34(state_) ? QStringLiteral("VNT34") : QStringLiteral("LARGE"),
                              vb::CInt(state_.identity.gsGeneric), f.gaTgtRetiredPkgs, f.gaTgtExceptPkgs, f.gaTgtOptionPkgs,
                              f.gaTgtFeatureSets, f.gaTgtPkgNames, f.gaTgtSystemPkgs);
    LoadContext context;
    // The list exists at this point because repackage() created it.
    context.setErrorList(*state_.errors.gcolLoadErrors);
    modRePackaging::RepackageTarget(state_, context);
}

void frmRlsFBP::loadOptionalFeatures() {
    // The session closes the database on every path, a failed query included.
    refdata::RefDbSession session(state_.env, state_.env.gsMainDbPath, platform::db::Access::ReadOnly);
    for (const int16_t n : state_.features.gaOptionalFeatures) {
        // The number is bound as a parameter, and a new statement is prepared for each feature.
        platform::db::Statement st(session.database(), u"SELECT MNE, DESCRIPTION FROM FEAT_DESCRIPTION WHERE FEAT_NUM = :n");
        st.bind(u":n", platform::db::Value(static_cast<int>(n)));
        const platform::db::Recordset rs(st);
        if (rs.isEmpty()) {
            // A feature the table does not describe is still offered, under its number.
            mFeaturePick->AddFeat(n, QString::number(n), true, QString());
            // Form_Load writes the error list to its file after this method, so the warning still
            // gets into it.
            state_.errors.gcolLoadErrors->append(QStringLiteral("WARNING: Feature %1 has no description").arg(n));
            continue;
        }
        // If the table holds several rows for one number, the first one is used.
        mFeaturePick->AddFeat(n, rs.value(0, u"MNE").toText(), true, rs.value(0, u"DESCRIPTION").toText());
    }
}

void frmRlsFBP::setUpNoHardware() {
    // Systems with a hardware configuration keep what the earlier steps set up.
    if (modTools::HasHardwareConfig(state_))
        return;
    Child<QLineEdit>(this, QStringLiteral("txtWiredForToAllocate"))->setText(QStringLiteral("N/A"));
    for (const char *name : {"plAnalogueAllocated", "plAnalogueAllocatedTotal", "plDigitalAllocated",
                             "plDigitalAllocatedTotal", "plCLASSAllocated", "plCLASSAllocatedTotal"}) {
        auto *l = Child<QLabel>(this, QString::fromLatin1(name));
        // The text is set although the label is hidden: CalculateACDASTWiredFor and screenValues
        // read the total labels without regard to their visibility.
        l->setText(QStringLiteral("N/A"));
        l->hide();
    }
    for (const char *name : {"plNotAllocated", "lbTime(1)", "lbTime(2)", "lbTime(3)", "txtAnalogueAllocated",
                             "txtDigitalAllocated", "txtCLASSAllocated", "txtNotAllocated", "plPlus1", "plPlus2",
                             "plPlus3", "plEqual"})
        Child<QWidget>(this, QString::fromLatin1(name))->hide();
}

void frmRlsFBP::setUpReportFonts() {
    const tPrintFont &pf = state_.output.gPrintFont;
    for (platform::ui::ReportView *view : rchReport_) {
        QFont font = view->font();
        // An empty name or a size of 0 keeps the view's own; italic and bold are taken over in
        // either case.
        if (!pf.Name.isEmpty())
            font.setFamily(pf.Name);
        if (pf.Size > 0)
            font.setPointSize(pf.Size);
        font.setItalic(pf.Italic);
        font.setBold(pf.Bold);
        view->setFont(font);
        view->setCurrentFont(font);
    }
}

// Asks the rule object how many ACD agents and AST users may be wired for, and shows a row for
// each kind that is granted. The shared data has to be complete, the ISMs included, before the
// maxima are requested.
void frmRlsFBP::setUpUnusedCapacity() {
    clsISMOutput output;
    clsSharedData &shared = *output.SharedData();
    shared.b_GotoFbp = state_.control.gbGotoFbp;
    shared.sRegion = state_.region.gsRegion;
    shared.sSiteLocation = state_.region.gsSiteLocation;
    shared.Sys_Release = ReleaseNumber(state_);
    shared.Sys_Type = state_.identity.gsSysType;
    shared.i_ACDAgentCalculatedTemp = vb::CInt(vb::Val(state_.sets.gsIsmAcdAgent));
    fraWiredAlloc2_->hide();
    // The ISMs are appended in the order of gaISMs, and the shared pointers keep the same objects
    // in use rather than copies.
    for (const std::shared_ptr<clsISM> &ism : state_.sets.gaISMs)
        shared.colSystemISMs->append(script::ObjectRef(ism));
    auto row = [this](bool granted, int32_t max, const char *panelName, const QString &caption, const char *boxName,
                      const char *labelName, bool &flag) {
        auto *p = Child<QLabel>(this, QString::fromLatin1(panelName));
        auto *label = Child<QLabel>(this, QString::fromLatin1(labelName));
        p->setText(caption);
        label->setText(QStringLiteral("Max. ") + vb::Trim(QString::number(max)));
        p->setVisible(granted);
        label->setVisible(granted);
        Child<QWidget>(this, QString::fromLatin1(boxName))->setVisible(granted);
        // The flag outlives this method: screenValues passes it to the report writers, which
        // thereby learn whether the row applies.
        flag = granted;
        if (granted)
            fraWiredAlloc2_->show();
    };
    // The maximum is kept in a member because allocationTexts hands it to the limit checks on
    // later input.
    const bool acd = shared.getMaxACDAgentWiredFor(ml_MaxAcdAgentToAlloc);
    row(acd, ml_MaxAcdAgentToAlloc, "plAcdAgentAllocated", QStringLiteral("Wired for ACD AGENT"), "txtAcdAgentAllocated",
        "lbAcdAgenttoAlloc", mb_IsWiredForACDAgentVisible);
    const bool ast = shared.getMaxASTWiredFor(ml_MaxASTToAlloc);
    row(ast, ml_MaxASTToAlloc, "plASTAllocated", QStringLiteral("Wired for AST"), "txtASTAllocated", "lbASTtoAlloc",
        mb_IsWiredForASTVisible);
    // Set after the maxima are known, since these texts run through boxTextChanged and are checked
    // against them. A maximum of 0 puts a 0 into the box, another maximum leaves it empty for
    // input.
    boxWidget(AllocBox::AcdAgent)->setText(ml_MaxAcdAgentToAlloc != 0 ? QString() : QStringLiteral("0"));
    boxWidget(AllocBox::AST)->setText(ml_MaxASTToAlloc != 0 ? QString() : QStringLiteral("0"));
}

// Writes both report files anew. A view is reloaded only when its file was written, so otherwise
// it keeps what it showed.
void frmRlsFBP::writeReports() {
    modReport::ReportContext context = reportContext();
    if (modReport::WriteSummaryReport(modReport::SummaryTempFile(), context))
        rchReport_[0]->loadFile(modReport::SummaryTempFile());
    if (modReport::WriteDetailedReport(modReport::DetailedTempFile(), context))
        rchReport_[1]->loadFile(modReport::DetailedTempFile());
}

// The window passes itself as the screen of the report writers: they read the entries through
// screenValues and switch commands and cursor through the other overrides. The date is supplied as
// a function, so it is taken when the report asks for it.
modReport::ReportContext frmRlsFBP::reportContext() {
    return {state_, platform::Prompter::instance(), *this, [] { return QDate::currentDate(); }, &host_, hooks_.emailAddress};
}

// --- Resize, tab change, closing ----------------------------------------------------------------

void frmRlsFBP::applyLayout() {
    // Maximised, the report pane is always open; in a normal window the toggle opens and closes it.
    const bool report = isMaximized() || cmdPreView_->text() != kViewReport;
    // A maximised window has its report pane open anyway, so the toggle would have no effect
    // there.
    cmdPreView_->setVisible(!isMaximized());
    // On a low screen the report goes beside the controls, so that the allocation boxes and the
    // commands do not scroll out of sight while the room beside them stays empty.
    const bool beside = report && reportBeside(splitter_->size());
    // Beside a report pane too narrow for its caption lines the controls take one column and
    // scroll: the keyboard brings each into sight as it reaches it.
    const int twoColumns = twoColumns_.size.width() + scroller_->verticalScrollBar()->sizeHint().width() + splitter_->handleWidth();
    // With two columns 581 wide, a bar of 16, a handle of 5 and caption lines of 500, a splitter
    // narrower than 1102 sends the controls into one column.
    const bool rearranged = arrangeControls(beside && splitter_->width() < twoColumns + captionLinesWidth_);
    const Qt::Orientation orientation = beside ? Qt::Horizontal : Qt::Vertical;
    const bool turned = splitter_->orientation() != orientation;
    if (turned)
        splitter_->setOrientation(orientation);
    // Sizes are shared out only when the pane opens, turns or the controls were rearranged. On an
    // ordinary resize the position to which the user dragged the bar is left as it is.
    if (report && (PicContainer_->isHidden() || turned || rearranged)) {
        // Shown before the sharing, because a hidden pane takes no space in a splitter.
        PicContainer_->show();
        shareHeight(splitter_->height());
    }
    PicContainer_->setVisible(report);
    // The control the keyboard is on (View Report, just pressed) stays in sight as the panel turns.
    if (QWidget *focus = QApplication::focusWidget(); rearranged && focus && controls_->isAncestorOf(focus))
        scroller_->ensureWidgetVisible(focus);
}

// Opens or closes the report pane in a normal window. The caller has to change the button's
// caption beforehand: applyLayout goes by that caption and would otherwise hide a pane just
// opened, or open a closed one again.
void frmRlsFBP::showReportArea(bool open) {
    // The reports may have been rewritten since the last measuring, so the caption lines are
    // measured again.
    measureCaptionLines();
    if (open)
        PicContainer_->show();
    sizeToScreen(open);
    PicContainer_->setVisible(open);
    applyLayout();
    // The window may have grown past the edge of the screen from where the user had put it.
    if (isVisible())
        platform::ui::KeepOnScreen(this);
}

void frmRlsFBP::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Maximising and restoring arrive here as well, which is how the pane and the View Report
    // button follow the window state.
    applyLayout();
}

void frmRlsFBP::tabReport_Click(int previousTab) {
    // A previous tab of 0 gives p = 0 and n = 1, a previous tab of 1 gives p = 1 and n = 0. The
    // old pair is hidden before the new one appears in the same place.
    const int p = previousTab % 2;
    const int n = (previousTab + 1) % 2;
    cmdPrint_[p]->hide();
    cmdSave_[p]->hide();
    cmdPrint_[n]->show();
    cmdSave_[n]->show();
}

void frmRlsFBP::closeEvent(QCloseEvent *event) {
    // Set before everything else: hiding the window takes the focus from a box, and that must not
    // commit its text or open the ACD warning.
    closing_ = true;
    mFeaturePick.reset();
    mMsgBoxOK.reset();
    // The counterpart of hideMainWindow at the end of Form_Load; without it the application would
    // be left with no window in sight.
    if (hooks_.showMainWindow)
        hooks_.showMainWindow();
    event->accept();
}

// --- Report screen ------------------------------------------------------------------------------

void frmRlsFBP::setOutputEnabled(modReport::OutputControl control, bool enabled) {
    using modReport::OutputControl;
    switch (control) {
    case OutputControl::cmdPrint0: cmdPrint_[0]->setEnabled(enabled); break;
    case OutputControl::cmdPrint1: cmdPrint_[1]->setEnabled(enabled); break;
    case OutputControl::cmdSave0: cmdSave_[0]->setEnabled(enabled); break;
    case OutputControl::cmdSave1: cmdSave_[1]->setEnabled(enabled); break;
    case OutputControl::mnuPrint: mnuPrint_->setEnabled(enabled); break;
    case OutputControl::mnuSave: mnuSave_->setEnabled(enabled); break;
    case OutputControl::mnuPrintDetails: mnuPrintDetails_->setEnabled(enabled); break;
    case OutputControl::mnuSaveDetails: mnuSaveDetails_->setEnabled(enabled); break;
    }
}

// Collects the entries as texts, just as they stand, for the report writers. Hidden boxes and
// labels are included, so the visibility flags go along to tell which of them count.
modReport::ScreenValues frmRlsFBP::screenValues() const {
    modReport::ScreenValues v;
    auto caption = [this](const char *name) { return Child<QLabel>(this, QString::fromLatin1(name))->text(); };
    v.plDigitalAllocatedTotal = caption("plDigitalAllocatedTotal");
    v.plAnalogueAllocatedTotal = caption("plAnalogueAllocatedTotal");
    v.plCLASSAllocatedTotal = caption("plCLASSAllocatedTotal");
    v.txtSplitForAnalog = boxWidget(AllocBox::SplitForAnalog)->text();
    v.txtSplitForCLASS = boxWidget(AllocBox::SplitForCLASS)->text();
    v.txtCLASSAllocated = boxWidget(AllocBox::CLASS)->text();
    v.txtAcdAgentAllocated = boxWidget(AllocBox::AcdAgent)->text();
    v.txtASTAllocated = boxWidget(AllocBox::AST)->text();
    v.txtAnalogueAllocated = boxWidget(AllocBox::Analogue)->text();
    v.txtDigitalAllocated = boxWidget(AllocBox::Digital)->text();
    // Visible as the form would show it: set visible, whether or not the window is on screen yet.
    v.txtCLASSAllocatedVisible = !boxWidget(AllocBox::CLASS)->isHidden();
    v.txtSplitForCLASSVisible = !boxWidget(AllocBox::SplitForCLASS)->isHidden();
    v.mb_IsWiredForACDAgentVisible = mb_IsWiredForACDAgentVisible;
    v.mb_IsWiredForASTVisible = mb_IsWiredForASTVisible;
    v.lbEquivFound = lbEquivFound_->text();
    // With no current row the selected level stays empty.
    if (const QListWidgetItem *item = lstService_->currentItem())
        v.lstServiceSelected = item->text();
    v.chkViewRawData = chkViewRawData_->isChecked();
    // After closeEvent the feature picker is gone and the list stays as constructed.
    if (mFeaturePick)
        v.colOptionalDetected = mFeaturePick->colOptionalDetected.Features();
    return v;
}

void frmRlsFBP::setHourglass(bool on) {
    if (on)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmRlsFBP::reloadSummaryView(const QString &path) { rchReport_[0]->loadFile(path); }

void frmRlsFBP::reloadDetailedView(const QString &path) { rchReport_[1]->loadFile(path); }

// --- Desired service level ----------------------------------------------------------------------

void frmRlsFBP::lstService_Click() {
    // Both lists go back to {0}, the form for "none", before a level is looked up, so that an
    // early end does not leave the features of the previous choice behind.
    FeatureState &f = state_.features;
    f.gaFeaturesRemoved = {0};
    f.gaFeaturesAdded = {0};
    mb_IsLostFeaturesAccepted = false;
    txtLostPkg_->clear();
    const int row = lstService_->currentRow();
    const QString selected = row >= 0 ? lstService_->item(row)->text() : QString();
    try {
        int d = 0;
        // The search starts at 1, so that 0 can mean "not found". In a table of three names,
        // choosing the last one gives d = 2.
        for (int i = 1; i < f.gaServiceNames.size(); ++i)
            if (f.gaServiceNames[i] == selected) {
                d = i;
                break;
            }
        if (d == 0) {
            // The empty last entry is no level: the entry above it is chosen instead.
            if (row >= 0) {
                // Changing the row calls this method again for the entry above, and that call does
                // the work and remembers the level, hence the return. If the empty entry is the
                // only one, the row becomes -1 and the inner call merely remembers an empty level.
                lstService_->setCurrentRow(row - 1);
                return;
            }
        } else {
            // The state is changed only with the finished choice: level found, level desired, and
            // whether the first entry of the list is selected.
            const upgscreen::LevelChoice choice = upgscreen::ChooseLevel(f, f.giServiceLevel, d, row == 0);
            f.gaFeaturesRemoved = choice.removed;
            f.gaFeaturesAdded = choice.added;
            txtLostPkg_->setPlainText(choice.lostText);
            txtLostPkg_->setVisible(choice.lostShown);
            lblostPkg_->setVisible(choice.lostShown);
            lblostPkg_->setText(upgscreen::LostCaption(lblostPkg_->text(), choice.count));
            const QString summary = modReport::SummaryTempFile();
            // A patch needs an old level name to look for and a file to look in. While Form_Load
            // fills a first window there is no remembered level, and the summary is written in
            // full afterwards.
            if (!hooks_.memory->rememberedLevel.isEmpty() && QFileInfo(summary).isFile()) {
                try {
                    upgscreen::PatchServiceLines(summary, hooks_.memory->rememberedLevel,
                                                 selected, f.gaFeaturesRemoved, f.gaFeaturesAdded);
                } catch (const platform::StorageFault &e) {
                    TellReportNotUpdated(e, state_.env.gsAppTitle);
                    // Passing the fault on skips the reload of the view, as the file keeps its
                    // earlier content.
                    throw;
                }
                try {
                    rchReport_[0]->loadFile(summary);
                } catch (const std::exception &) {
                    // A file the view cannot show leaves the view as it was.
                }
            }
        }
    } catch (const std::exception &) {
        // A failure ends the computation; the level is still remembered.
    }
    // Set last, because the patch above still needs the previous name; the next change will look
    // for this one in the summary.
    hooks_.memory->rememberedLevel = selected;
}

// --- Report patches -----------------------------------------------------------------------------

void frmRlsFBP::chkViewRawData_Click() {
    // Form_Load sets the box before the window is visible, and writeReports then reads it
    // directly, so there is no block to add or remove yet.
    if (!isVisible())
        return;
    modReport::ReportContext context = reportContext();
    try {
        if (chkViewRawData_->isChecked())
            modReport::AddSwitchDataBlock(context);
        else
            modReport::RemoveSwitchDataBlock(context);
    } catch (const platform::StorageFault &e) {
        TellReportNotUpdated(e, state_.env.gsAppTitle);
    } catch (const std::exception &) {
        // The file stays as it was; the box says what the next full rewrite will write.
    }
}

void frmRlsFBP::plSystemIDTextChange() {
    // Before the window is shown the detailed report has still to be written, and it will contain
    // the identity anyway.
    if (!isVisible())
        return;
    modReport::ReportContext context = reportContext();
    if (modReport::PatchSiteIdentity(context))
        rchReport_[1]->loadFile(modReport::DetailedTempFile());
}

void frmRlsFBP::mFeaturePick_ExitingForm(qint16 unloadMode) {
    // The report is patched for an unload mode of 1; other ways of leaving the picker keep it as
    // it is. The pointer is null once closeEvent has dropped the dialog.
    if (unloadMode != 1 || !mFeaturePick)
        return;
    modReport::ReportContext context = reportContext();
    try {
        modReport::PatchOptionalFeatures(context, mFeaturePick->colOptionalDetected.Features());
    } catch (const platform::StorageFault &e) {
        // Nothing above this handler but the dialog's signal: the user is told here.
        TellReportNotUpdated(e, state_.env.gsAppTitle);
    }
}

// --- Allocation boxes ---------------------------------------------------------------------------

bool frmRlsFBP::tnTest() const {
    const double release = ReleaseNumber(state_);
    const QString &site = state_.region.gsSiteLocation;
    // Decides whether the boxes count TNs (true) or slots. The limits differ: release 25.3 itself
    // counts for a "34" system in Canada but not for CALA, which needs a higher one. A generic
    // without hardware counts TNs everywhere.
    return site == u"US" || (site == u"Canada" && Is34(state_) && release >= 25.3) ||
           (state_.region.gsRegion == u"CALA" && release > 25.3) || modTools::IsGenericWithoutHardware(state_);
}

bool frmRlsFBP::classCondition() const {
    const auto &isms = state_.sets.gaISMs;
    // Tests size and pointer itself, so that a short or unfilled ISM list means "no CLASS users"
    // instead of an exception.
    const double classUsed = isms.size() > 11 && isms[11] ? vb::Val(isms[11]->sUsed) : 0;
    return state_.identity.gbCallerName && classUsed > 0 &&
           (state_.region.gsDfltRegion == u"CALA" || state_.region.gsRegion == u"NA");
}

QLineEdit *frmRlsFBP::boxWidget(AllocBox box) const {
    // The names stand in the order of the AllocBox values, which serve as the index; a new box has
    // to be added at the same position in both.
    static const char *const kNames[] = {"txtDigitalAllocated", "txtAnalogueAllocated", "txtCLASSAllocated",
                                         "txtSplitForAnalog",   "txtSplitForCLASS",     "txtAcdAgentAllocated",
                                         "txtASTAllocated"};
    return Child<QLineEdit>(this, QString::fromLatin1(kNames[static_cast<int>(box)]));
}

// Gives a reference, so callers can both store and compare the trimmed text the box had when it
// received the focus.
QString &frmRlsFBP::focusMember(AllocBox box) {
    switch (box) {
    case AllocBox::Digital: return ms_DigitalOnFocus;
    case AllocBox::Analogue: return ms_AnalogueOnFocus;
    case AllocBox::CLASS: return ms_CLASSOnFocus;
    case AllocBox::SplitForAnalog: return ms_SplitForAnalogOnFocus;
    case AllocBox::SplitForCLASS: return ms_SplitForCLASSOnFocus;
    case AllocBox::AcdAgent: return ms_AcdAgentOnFocus;
    case AllocBox::AST: return ms_ASTOnFocus;
    }
    return ms_DigitalOnFocus;
}

// A snapshot of all boxes and maxima, because a limit on one box depends on what the others hold.
// It does not follow later changes, so it is taken anew for each check.
upgscreen::AllocationTexts frmRlsFBP::allocationTexts() const {
    upgscreen::AllocationTexts t;
    t.quantity = Child<QLineEdit>(this, QStringLiteral("txtWiredForToAllocate"))->text();
    t.digital = boxWidget(AllocBox::Digital)->text();
    t.analogue = boxWidget(AllocBox::Analogue)->text();
    t.classUsers = boxWidget(AllocBox::CLASS)->text();
    t.splitAnalog = boxWidget(AllocBox::SplitForAnalog)->text();
    t.splitClass = boxWidget(AllocBox::SplitForCLASS)->text();
    t.acdAgent = boxWidget(AllocBox::AcdAgent)->text();
    t.ast = boxWidget(AllocBox::AST)->text();
    t.maxAcdAgent = ml_MaxAcdAgentToAlloc;
    t.maxAst = ml_MaxASTToAlloc;
    return t;
}

// Only watches the seven boxes: the event goes on to the base class in every case and the box
// still handles it itself.
bool frmRlsFBP::eventFilter(QObject *watched, QEvent *event) {
    if (closing_)
        return QWidget::eventFilter(watched, event);
    for (int b = 0; b < 7; ++b) {
        const auto box = static_cast<AllocBox>(b);
        if (watched != boxWidget(box))
            continue;
        switch (event->type()) {
        case QEvent::FocusIn: {
            // When the refusal message closes, its window gives the focus back to the box. That is
            // no new visit, so the text remembered on entering and the start of the edit are kept.
            const bool backFromRefusal =
                refusedFocus_ == box && static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason;
            // Cleared by the first focus that arrives, whichever box receives it, so that a later
            // return from another window is not mistaken for the end of a refusal.
            refusedFocus_.reset();
            if (!backFromRefusal)
                boxGotFocus(box);
            break;
        }
        case QEvent::FocusOut:
            // The ACD agents' warning, opened while the box still has the focus (Enter, a menu
            // command), takes the focus from it: that is no leaving of the box; nor is the
            // message that tells a refused text.
            if (!mMsgBoxOK && !refusing_)
                commitBox(box);
            break;
        // The filter sees the key before the box does, so boxKeyDown still finds the text as it
        // was before the key.
        case QEvent::KeyPress: boxKeyDown(box); break;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            // After the widget has taken the key or the click.
            QMetaObject::invokeMethod(this, [this, box] { boxKeyOrMouseUp(box); }, Qt::QueuedConnection);
            break;
        default: break;
        }
        // The box has been found, so the search through the remaining ones ends.
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void frmRlsFBP::boxGotFocus(AllocBox box) {
    QLineEdit *e = boxWidget(box);
    e->setSelection(0, static_cast<int>(e->text().size()));
    // commitBox compares with this trimmed text on leaving; an unchanged box then causes no new
    // calculation and no rewritten report.
    focusMember(box) = vb::Trim(e->text());
    beginEdit(box);
}

namespace {

// Names the partner of a split share. The other boxes have none, and the callers then skip the
// step.
std::optional<AllocBox> OtherShare(AllocBox box) {
    if (box == AllocBox::SplitForAnalog)
        return AllocBox::SplitForCLASS;
    if (box == AllocBox::SplitForCLASS)
        return AllocBox::SplitForAnalog;
    return std::nullopt;
}

}  // namespace

// Sets the point to which a refused edit returns. For a split share the partner's text is kept
// too, since typing into one share rewrites the other.
void frmRlsFBP::beginEdit(AllocBox box) {
    const auto i = static_cast<size_t>(box);
    editStart_[i] = boxWidget(box)->text();
    refusedLast_[i] = false;
    if (const std::optional<AllocBox> other = OtherShare(box))
        otherShareAtStart_[i] = boxWidget(*other)->text();
}

void frmRlsFBP::boxKeyDown(AllocBox box) {
    QLineEdit *e = boxWidget(box);
    const upgscreen::KeyDownResult r = upgscreen::KeyDown(e->text());
    if (r.clearBox)
        e->clear();
    // Kept for boxKeyOrMouseUp, which puts this number back if the key led to a broken limit.
    previousValue_[static_cast<size_t>(box)] = r.previous;
}

// Finishes an input once the box has taken it: checks the limit over all boxes, puts the previous
// number back if it is broken, and updates what depends on the box, namely the remainder, the
// split row or the other share.
void frmRlsFBP::boxKeyOrMouseUp(AllocBox box) {
    QLineEdit *e = boxWidget(box);
    // After a refusal the text put back stays selected and the other share keeps its text.
    const bool afterRefusal = refusedLast_[static_cast<size_t>(box)];
    const bool broken = !afterRefusal && upgscreen::LimitBroken(box, allocationTexts());
    if (broken)
        e->setText(QString::number(previousValue_[static_cast<size_t>(box)]));
    // If the text was put back here or refused earlier, the other share already fits it and must
    // not be calculated again.
    const bool shareOther = !broken && !afterRefusal;
    switch (box) {
    case AllocBox::Digital:
    case AllocBox::Analogue:
    case AllocBox::CLASS:
        // Moving the cursor to the end would remove the selection that a refusal leaves on the
        // restored text.
        if (!afterRefusal)
            e->end(false);
        // Reads the boxes anew, after a possible restoration, so the remainder belongs to the text
        // now shown.
        Child<QLineEdit>(this, QStringLiteral("txtNotAllocated"))->setText(upgscreen::Remainder(allocationTexts()));
        if (box == AllocBox::Analogue) {
            // An analogue count of 0 or an empty box has no ports to share, so the row disappears
            // again.
            const bool wanted = !tnTest() && classCondition() && upgscreen::BoxValue(e->text()) != 0;
            for (const char *name : kSplitRow)
                Child<QWidget>(this, QString::fromLatin1(name))->setVisible(wanted);
            // Keeps the keyboard in the analogue box while the row next to it appears.
            if (wanted)
                e->setFocus();
        }
        break;
    case AllocBox::SplitForAnalog:
        if (shareOther)
            boxWidget(AllocBox::SplitForCLASS)->setText(upgscreen::OtherSplit(boxWidget(AllocBox::Analogue)->text(), e->text()));
        break;
    case AllocBox::SplitForCLASS:
        if (shareOther)
            boxWidget(AllocBox::SplitForAnalog)->setText(upgscreen::OtherSplit(boxWidget(AllocBox::Analogue)->text(), e->text()));
        break;
    case AllocBox::AcdAgent:
    case AllocBox::AST:
        if (!afterRefusal)
            e->end(false);
        break;
    }
}

void frmRlsFBP::boxTextChanged(AllocBox box) {
    // The texts put back below emit this signal again; without the test the restoration would be
    // checked and could be refused in turn.
    if (refusing_ || closing_)
        return;
    QLineEdit *e = boxWidget(box);
    const auto i = static_cast<size_t>(box);
    // Taken before anything is restored: the maximum named in the message is worked out from the
    // entries that led to the refusal.
    const upgscreen::AllocationTexts texts = allocationTexts();
    if (upgscreen::BoxTakes(box, texts)) {
        // A text the program wrote (not the user's typing, paste or drop) starts a new edit.
        if (!e->isModified())
            beginEdit(box);
        else
            refusedLast_[i] = false;
        return;
    }
    // The whole edit is undone: the box gets back what it held when the edit began, selected, and
    // a split share also puts back the other share its key releases wrote meanwhile.
    const QString refused = e->text();
    // Stays set until the message is closed, so that neither the restored texts nor the focus lost
    // to the message count as input or as leaving the box.
    refusing_ = true;
    e->setText(editStart_[i]);
    if (const std::optional<AllocBox> other = OtherShare(box))
        boxWidget(*other)->setText(otherShareAtStart_[i]);
    e->selectAll();
    // The release of the refused key is still to come; this mark makes boxKeyOrMouseUp leave the
    // text, the selection and the other share alone.
    refusedLast_[i] = true;
    // Tells eventFilter that the next return of the focus to this box from the message continues
    // the same visit.
    refusedFocus_ = box;
    platform::Prompter::instance().message(upgscreen::RefusedMessage(refused, upgscreen::BoxMaximum(box, texts)),
                                           platform::Buttons::OK, platform::Icon::Exclamation, state_.env.gsAppTitle);
    refusing_ = false;
}

void frmRlsFBP::boxChanged(AllocBox box) {
    // A slot carries 16 ports and a TN counts as itself, so an entry of 3 stands for 48 ports or
    // for 3 TNs.
    const int factor = tnTest() ? 1 : 16;
    auto caption = [this](const char *name) { return Child<QLabel>(this, QString::fromLatin1(name)); };
    const QString text = boxWidget(box)->text();
    switch (box) {
    case AllocBox::Digital: caption("plDigitalAllocatedTotal")->setText(upgscreen::PortTotal(text, factor)); break;
    case AllocBox::CLASS: caption("plCLASSAllocatedTotal")->setText(upgscreen::PortTotal(text, factor)); break;
    case AllocBox::Analogue:
        if (tnTest()) {
            caption("plAnalogueAllocatedTotal")->setText(upgscreen::PortTotal(text, 1));
        } else if (!caption("plAnalogueAllocatedTotal")->isHidden()) {
            // One of the two overlapping labels carries the figure and the other is emptied. The
            // test asks whether the label was set hidden, not whether it is on screen, so it also
            // works before the window is shown.
            caption("plAnalogueAllocatedTotal")->setText(upgscreen::PortTotal(text, 16));
            caption("plAnalogueAllocatedTotalTemp")->setText(QString());
        } else {
            // The plain total is left empty when the split applies: the report calculation
            // receives this label together with the two shares, which carry the ports in that
            // case.
            caption("plAnalogueAllocatedTotal")->setText(QString());
            caption("plAnalogueAllocatedTotalTemp")->setText(upgscreen::PortTotal(text, 16));
            caption("plSplitAnal1")->setText(upgscreen::SplitCaption(text));
        }
        break;
    default: break;
    }
}

// Takes over a box on leaving it: the text is brought into its final form, and if it differs from
// the one on entering, the ISMs are calculated again and the summary is rewritten.
void frmRlsFBP::commitBox(AllocBox box) {
    QLineEdit *e = boxWidget(box);
    e->setText(upgscreen::CommittedText(e->text()));
    beginEdit(box);  // the committed text is what a later edit starts from
    // Stands before the comparison, so the warning comes on each commit with a number of agents
    // above 0, even when that number has not changed.
    if (box == AllocBox::AcdAgent && upgscreen::BoxValue(e->text()) > 0)
        showAcdWarning();
    if (vb::Trim(e->text()) == focusMember(box))
        return;
    // The shares were divided from the old analogue count and do not fit the new one, so the user
    // enters them again.
    if (box == AllocBox::Analogue) {
        boxWidget(AllocBox::SplitForAnalog)->clear();
        boxWidget(AllocBox::SplitForCLASS)->clear();
    }
    // The summary reads the ISMs from the state, so they have to be calculated before it is
    // written.
    modRePackaging::CalculateIsms(state_, host_);
    modReport::ReportContext context = reportContext();
    if (modReport::WriteSummaryReport(modReport::SummaryTempFile(), context))
        rchReport_[0]->loadFile(modReport::SummaryTempFile());
}

void frmRlsFBP::showAcdWarning() {
    showWarning(QStringLiteral("Trelvane v") + state_.env.gsVersion + QStringLiteral(" - ACD Agents Wired For Allocation"),
                QStringLiteral("WARNING:  the total number of ACD Agents on a system impacts the price when \r"
                               "upgrading to a higher software service level. \r\r"
                               "Please ensure that you have entered an accurate value as there will be no way\r"
                               "to change this value without additional time and cost after the upgrade order is\r"
                               "processed."));
}

void frmRlsFBP::showWarning(const QString &caption, const QString &text) {
    // While this pointer is set, eventFilter ignores lost focus. It is therefore set before the
    // box opens and cleared only after the wait, or opening the warning from a box would commit
    // that box a second time.
    mMsgBoxOK = std::make_unique<clsMsgBoxOK>();
    mMsgBoxOK->eIcon = static_cast<int16_t>(mMsgBoxOK->eMsgBoxIconStyle.msgboxokIconExclamation());
    mMsgBoxOK->iFontColor = 255;
    mMsgBoxOK->sText = text;
    mMsgBoxOK->sCaption = caption;
    dialogs::ui::ShowAndWait(*mMsgBoxOK, this);
    mMsgBoxOK.reset();
}
