// The manual order builder window.
#include "order/ui/frmBuildTLI.h"

#include "order/ManualEntryChecks.h"
#include "platform/ComponentErrors.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/ui/WindowCare.h"
#include "shell/User.h"
#include "state/LoadState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace order::ui {
namespace {

// The layout is kept in twips, as the window was drawn; 15 twips make a pixel.
constexpr int Px(int twips) { return twips / 15; }

// Positions are in twips and pass through Px when used: the marker column is 2040 + 2400 + 60 =
// 4500 twips, or 300 pixels, and a row of 420 twips is 28 pixels high.
constexpr int kLabelX = 120;
constexpr int kFieldX = 2040;
constexpr int kFieldWidth = 2400;
constexpr int kMarkerX = kFieldX + kFieldWidth + 60;
constexpr int kRow = 420;

// The red warning sign of the markers: a triangle with an exclamation mark.
QPixmap WarningSign() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(8, 1);
    triangle.lineTo(15, 15);
    triangle.lineTo(1, 15);
    triangle.closeSubpath();
    p.fillPath(triangle, Qt::red);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(8, 6, 8, 10);
    p.drawPoint(8, 13);
    return pixmap;
}

// The ISM boxes' labels and whether the box stays fixed at "0", in the order of the check table.
struct IsmBoxLayout {
    const char *label;
    bool fixed;
    int frame;  // 0 service ISMs, 1 system ISMs
};
// Entry i describes box i of frmBuildTLI::IsmBoxes(). The loops run over that list and index this
// table without a check, so an entry added, removed or moved there needs the same change here.
constexpr IsmBoxLayout kIsmLayout[] = {
    {"Analog User ISMs", false, 0},   {"Digital User ISMs", false, 0},     {"IP User ISMs", false, 0},
    {"DECT User ISMs", false, 0},     {"DECT Visitor User ISMs", true, 0}, {"ACD Agent ISMs", false, 0},
    {"CLASS ISMs", false, 0},         {"Basic IP User ISMs", true, 0},     {"RAN CON", false, 1},
    {"MUS CON", false, 1},            {"VTG ISDN Trunk ISMs", false, 1},   {"Survivability", false, 1},
    {"PCA ISMs", true, 1},            {"H323 Access Port", true, 1},       {"AST ISMs", false, 1},
    {"SIP Access Port ISMs", true, 1},
};

// The CPU engineering code of a CPU choice.
QString EngineeringCode(const QString &cpu) {
    static const struct {
        const char *cpu;
        const char *code;
    } codes[] = {{"MSC", "KXPM50"},    {"SSC", "KXPM94"},  {"CP PII", "L4374152"}, {"68060E", "KX8P46"},
                 {"68060", "KX8P74"},  {"68040", "KX5P75"}, {"68030", "KX2P22"},  {"N/A", "N/A"},
                 {"Vanta 34/34E CPU", "N/A"}};
    // The whole text must match, so "68060" and "68060E" stay apart. A choice that is not listed,
    // an empty one included, gives an empty code.
    for (const auto &c : codes)
        if (cpu == QLatin1String(c.cpu))
            return QString::fromLatin1(c.code);
    return QString();
}

}  // namespace

// Builds the window in an order that matters: the entry widgets are first made as children of the
// window, then moved together onto the scrolling panel, and only then are the buttons made.
// Form_Load fills the widgets before the change handlers are connected, and the starting entries
// are recorded last.
BuildTliWindow::BuildTliWindow(LoadState &state, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), state_(state) {
    setObjectName(QStringLiteral("frmBuildTLI"));
    setWindowTitle(QStringLiteral("Build TLI file"));
    resize(Px(8580), Px(9570));
    // The layout was drawn for an 8-point face.
    QFont face = font();
    face.setPointSize(8);
    setFont(face);

    // y is the running position in twips. fieldRow moves it on by one row through its reference
    // parameter; rows placed by hand must add their own height.
    int y = 240;
    QLabel *release = label(QStringLiteral("System Release"), kLabelX, y, 1800);
    cboRelease_ = combo("cboRelease", kFieldX, y, 900, false);
    release->setBuddy(cboRelease_);
    label(QStringLiteral("."), kFieldX + 960, y, 120);
    cboIssue_ = combo("cboIssue", kFieldX + 1140, y, 900, false);
    cboIssue_->setAccessibleName(QStringLiteral("System Issue"));
    marker("picRelease", kMarkerX, y);
    y += kRow;
    cboGeneric_ = fieldRow(QStringLiteral("System Generic"), "cboGeneric", "picGeneric", false, y);
    cboSystemType_ = fieldRow(QStringLiteral("System Type"), "cboSystemType", "picSystemType", false, y);
    cboCPUProcessor_ = fieldRow(QStringLiteral("CPU Processor"), "cboCPUProcessor", "picCPUProcesor", false, y);
    cboCPUEngCode_ = fieldRow(QStringLiteral("CPU Engineer Code"), "cboCPUEngCode", "picCPUEngCode", true, y);
    cboMediaType_ = fieldRow(QStringLiteral("Media Type"), "cboMediaType", "picMediaType", true, y);
    chkFNF_ = new QCheckBox(QStringLiteral("FNF"), this);
    chkFNF_->setObjectName(QStringLiteral("chkFNF"));
    chkFNF_->setLayoutDirection(Qt::RightToLeft);  // the caption stands left of the box
    chkFNF_->setGeometry(Px(kLabelX), Px(y), Px(2300), Px(300));
    marker("picFNF", kMarkerX, y);
    y += kRow;
    label(QStringLiteral("DSN"), kLabelX, y, 1800);
    const char *dsnCaptions[] = {"No DSN", "NA", "International"};
    for (int i = 0; i < 3; ++i) {
        optDSN_[i] = new QRadioButton(QString::fromLatin1(dsnCaptions[i]), this);
        optDSN_[i]->setObjectName(QStringLiteral("optDSN(%1)").arg(i));
        optDSN_[i]->setGeometry(Px(kFieldX), Px(y + i * 300), Px(kFieldWidth), Px(300));
        // Chosen by mouse, keyboard or program alike.
        connect(optDSN_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // The button being switched off emits toggled as well; without this test its signal
            // could put the old index back.
            if (on)
                mlgDSNIndex = i;
        });
    }
    marker("picDSN", kMarkerX, y);
    // Three radio buttons of 300 twips and a gap of 120 move the next row down by 1020.
    y += 3 * 300 + 120;
    cboDesiredServiceLevel_ = fieldRow(QStringLiteral("Desired Service Level"), "cboDesiredServiceLevel", "picDesiredFeatureSet", false, y);
    cboDetectedServiceLevel_ = fieldRow(QStringLiteral("Detected Service Level"), "cboDetectedServiceLevel", "picDetectedFeatureSet", true, y);
    cboInstalledServiceLevel_ = fieldRow(QStringLiteral("Installed Service Level"), "cboInstalledServiceLevel", "picInstalledFeatureSet", true, y);
    label(QStringLiteral("OptionalFeatures"), kLabelX, y, 1900);
    const char *optional[][2] = {{"chkOptional22", "22 - DISA"},
                                 {"chkOptional57", "57 - BARS"},
                                 {"chkOptional197", "197 - FTA"},
                                 {"chkOptional248", "248 - MPH"},
                                 {"chkOptional405", "405 - GRSEC"}};
    for (int i = 0; i < 5; ++i) {
        chkOptional_[i] = new QCheckBox(QString::fromLatin1(optional[i][1]), this);
        chkOptional_[i]->setObjectName(QString::fromLatin1(optional[i][0]));
        // The boxes fill two columns row by row: i = 3 goes to the second column of the second
        // row. The fifth stands alone in the third row and may use the full field width.
        chkOptional_[i]->setGeometry(Px(kFieldX + (i % 2) * 1260), Px(y + (i / 2) * 270), Px(i == 4 ? kFieldWidth : 1260),
                                     Px(270));
        // eventFilter makes the Enter key switch these boxes, and chkFNF_ below.
        chkOptional_[i]->installEventFilter(this);
    }
    chkFNF_->installEventFilter(this);
    marker("picOptionalFeatures", kMarkerX, y);

    // The two frames of ISM boxes.
    QGroupBox *frames[2] = {new QGroupBox(QStringLiteral("Service ISM (incl. 'Wired For')"), this),
                            new QGroupBox(QStringLiteral("System ISMs"), this)};
    frames[0]->setObjectName(QStringLiteral("fraServiceISMs"));
    frames[1]->setObjectName(QStringLiteral("fraSystemISMs"));
    frames[0]->setGeometry(Px(5040), Px(120), Px(3420), Px(3450));
    frames[1]->setGeometry(Px(5040), Px(3660), Px(3420), Px(3450));
    int rowInFrame[2] = {0, 0};
    const std::vector<frmBuildTLI::IsmBox> &ismBoxes = frmBuildTLI::IsmBoxes();
    for (size_t i = 0; i < ismBoxes.size(); ++i) {
        const IsmBoxLayout &layout = kIsmLayout[i];
        QGroupBox *frame = frames[layout.frame];
        // Each frame counts its own rows, so the table may mix the frames: the third box of a
        // frame lies at 300 + 2 x 390 = 1080 twips, whatever its index.
        const int boxY = 300 + 390 * rowInFrame[layout.frame]++;
        QLabel *caption = label(QString::fromLatin1(layout.label), 90, boxY, 1950, frame);
        auto *box = new QLineEdit(frame);
        caption->setBuddy(box);
        box->setObjectName(QString::fromLatin1(ismBoxes[i].box));
        box->setAlignment(Qt::AlignRight);
        box->setGeometry(Px(2070), Px(boxY), Px(900), Px(300));
        // ismBoxes_ keeps the order of IsmBoxes(); boxes(), CheckEntries() and Form_Load() pair
        // the two by index.
        ismBoxes_.push_back(box);
        QLabel *pic = marker(ismBoxes[i].marker, 3030, boxY);
        // marker() makes the sign a child of the window. Inside the frame its coordinates count
        // from the frame's corner, so the position is set again after the move. The sign stays in
        // markers_ and is hidden and shown with the others.
        pic->setParent(frame);
        pic->setGeometry(Px(3030), Px(boxY + 30), 16, 16);
    }

    fraErrors_ = new QGroupBox(QStringLiteral("ERRORS LIST"), this);
    fraErrors_->setObjectName(QStringLiteral("fraErrorsList"));
    fraErrors_->setStyleSheet(QStringLiteral("QGroupBox::title { color: red; }"));
    fraErrors_->setGeometry(Px(120), Px(7200), Px(4815), Px(1815));
    lstCheckResult_ = new QListWidget(fraErrors_);
    lstCheckResult_->setObjectName(QStringLiteral("lstCheckResult"));
    lstCheckResult_->setGeometry(Px(90), Px(240), Px(4635), Px(1485));
    lstCheckResult_->setAccessibleName(fraErrors_->title());
    // A click puts the whole line into the tooltip, where a finding wider than the list can be
    // read.
    connect(lstCheckResult_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { lstCheckResult_->setToolTip(item ? item->text() : QString()); });

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an entry
        // field would then press one of them.
        b->setAutoDefault(false);
        b->setMinimumSize(Px(1335), Px(375));
        return b;
    };
    // The entries lie on a panel that scrolls when the screen is lower than the window was drawn;
    // the three buttons stay in sight below it.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnlEntries"));
    // Widgets without a font of their own take it from their parent, so the panel needs the
    // 8-point face before the entries move onto it.
    panel->setFont(face);
    // This takes every direct child widget of the window. The panel has no parent yet and the
    // scroller and buttons do not exist yet, which keeps them out; a button made earlier would
    // scroll away with the entries.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setParent(panel);
    panel->setFixedSize(Px(8580), Px(9120));
    platform::ui::FitCaptions(panel);
    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("scrEntries"));
    scroller->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the panel here, and the window becomes the scroller's
    // parent through its layout.
    scroller->setWidget(panel);
    cmdCheck_ = button("cmdCheck", QStringLiteral("&Check"));
    cmdSaveAs_ = button("cmdSaveAs", QStringLiteral("&Save As..."));
    cmdCancel_ = button("cmdCancel", QStringLiteral("E&xit"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, Px(165), Px(75));
    buttons->addStretch();
    for (QPushButton *b : {cmdCheck_, cmdSaveAs_, cmdCancel_})
        buttons->addWidget(b);
    auto *window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->addWidget(scroller);
    window->addLayout(buttons);
    // The width of the vertical scroll bar is added to the window, so that the bar, when it
    // appears, does not cover part of the panel and call up a horizontal one.
    const int bar = scroller->verticalScrollBar()->sizeHint().width();
    resize(panel->width() + bar, panel->height() + buttons->sizeHint().height());

    // Filling a combo box changes its current index. With the handlers below not yet connected,
    // loading the lists does not set a media type, an engineering code or a detected level.
    Form_Load();

    connect(cboRelease_, &QComboBox::currentIndexChanged, this, &BuildTliWindow::setMediaType);
    connect(cboSystemType_, &QComboBox::currentIndexChanged, this, &BuildTliWindow::setMediaType);
    connect(cboCPUProcessor_, &QComboBox::currentIndexChanged, this, &BuildTliWindow::cboCPUProcessor_Click);
    // The detected level is disabled for the user and follows the desired one.
    connect(cboDesiredServiceLevel_, &QComboBox::currentIndexChanged, this,
            [this] { cboDetectedServiceLevel_->setCurrentText(cboDesiredServiceLevel_->currentText()); });
    connect(cmdCheck_, &QPushButton::clicked, this, &BuildTliWindow::cmdCheck_Click);
    connect(cmdSaveAs_, &QPushButton::clicked, this, &BuildTliWindow::cmdSaveAs_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &BuildTliWindow::cmdCancel_Click);

    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // This is the state that hasUnsavedEntries compares with, so it must be taken after Form_Load;
    // an untouched window then closes without a question.
    savedEntries_ = entries();
}

QLabel *BuildTliWindow::label(const QString &text, int x, int y, int width, QWidget *parent) {
    auto *l = new QLabel(text, parent ? parent : this);
    l->setGeometry(Px(x), Px(y), Px(width), Px(300));
    return l;
}

// Places one caption, combo box and warning sign on a row and moves y to the next. The marker name
// becomes an object name, by which CheckEntries finds the sign.
QComboBox *BuildTliWindow::fieldRow(const QString &caption, const char *name, const char *markerName, bool editable,
                                    int &y) {
    QLabel *label = this->label(caption, kLabelX, y, 1900);
    QComboBox *box = combo(name, kFieldX, y, kFieldWidth, editable);
    label->setBuddy(box);
    marker(markerName, kMarkerX, y);
    y += kRow;
    return box;
}

QComboBox *BuildTliWindow::combo(const char *name, int x, int y, int width, bool editable) {
    auto *box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // The fields the program sets show a text of their own; the drop-down lists take no typing.
    box->setEditable(editable);
    box->setGeometry(Px(x), Px(y), Px(width), Px(315));
    return box;
}

QLabel *BuildTliWindow::marker(const char *name, int x, int y) {
    auto *pic = new QLabel(this);
    pic->setObjectName(QString::fromLatin1(name));
    pic->setPixmap(WarningSign());
    pic->setGeometry(Px(x), Px(y) + 2, 16, 16);
    // The list lets Form_Load and CheckEntries hide every sign at once, wherever it lies in the
    // window.
    markers_.push_back(pic);
    return pic;
}

void BuildTliWindow::Form_Load() {
    setWindowTitle(QStringLiteral("Create TLI File - New"));
    // The session holds the caption because cmdSaveAs_Click sets the window title from it after a
    // save attempt.
    session_.caption = windowTitle();
    // An editable combo box contains a line edit of its own, which this search finds too; it is
    // left to the combo box loop that follows.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        if (!box->parent()->inherits("QComboBox"))
            box->clear();
    for (QComboBox *box : findChildren<QComboBox *>()) {
        box->clear();
        // This affects only the editable boxes; a drop-down list has no edit text and is emptied
        // by clear() alone.
        box->setEditText(QString());
    }
    for (QLabel *pic : markers_)
        pic->hide();

    for (int r = 15; r <= 25; ++r)
        cboRelease_->addItem(QString::number(r));
    // Issues are padded to two digits, "00" to "99".
    for (int i = 0; i <= 99; ++i)
        cboIssue_->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    QStringList generics;
    // This gives "1111", "1211" and so on up to "3311", without "1511" and "2011": 21 entries.
    // With four digits each, their text order is also their numeric order.
    for (int n = 11; n <= 33; ++n)
        if (n != 15 && n != 20)
            generics << QString::number(n) + QStringLiteral("11");
    generics.sort();
    cboGeneric_->addItems(generics);
    cboSystemType_->addItems({QStringLiteral("43A"), QStringLiteral("NT"), QStringLiteral("Vanta 34"),
                              QStringLiteral("Vanta 34C"), QStringLiteral("Vanta 34E"), QStringLiteral("Vanta 34C Mini"),
                              QStringLiteral("Vanta 43"), QStringLiteral("Vanta 43E"), QStringLiteral("Vanta 56"),
                              QStringLiteral("Vanta 56C"), QStringLiteral("Vanta 67"), QStringLiteral("Vanta 67C"),
                              QStringLiteral("Vanta 78"), QStringLiteral("Vanta 89"), QStringLiteral("Vanta 89C"),
                              QStringLiteral("RT"), QStringLiteral("ST"), QStringLiteral("STE"), QStringLiteral("XT")});
    cboCPUProcessor_->addItems({QStringLiteral("68030"), QStringLiteral("68040"), QStringLiteral("68060"),
                                QStringLiteral("68060E"), QStringLiteral("CP PII"), QStringLiteral("N/A"),
                                QStringLiteral("Vanta 34/34E CPU"), QStringLiteral("MSC"), QStringLiteral("SSC")});
    cboCPUEngCode_->setEnabled(false);
    // Qt selects the first item when an empty combo box is filled. Resetting to -1 leaves the text
    // empty, so a field nobody chose does not look like a choice.
    for (QComboBox *box : {cboRelease_, cboIssue_, cboGeneric_, cboSystemType_, cboCPUProcessor_})
        box->setCurrentIndex(-1);

    FillServiceLevels(false, cboDesiredServiceLevel_);
    FillServiceLevels(false, cboDetectedServiceLevel_);
    cboDesiredServiceLevel_->setCurrentIndex(-1);
    // The first level was selected by the filling; the edit text is cleared because no level is
    // detected until a desired one is chosen.
    cboDetectedServiceLevel_->setEditText(QString());
    cboDetectedServiceLevel_->setEnabled(false);
    FillServiceLevels(true, cboInstalledServiceLevel_);
    cboInstalledServiceLevel_->setEditText(QStringLiteral("Not Available"));
    cboInstalledServiceLevel_->setEnabled(false);

    optDSN_[0]->setChecked(true);
    // The toggled handler sets this too, but it does not run when the first button is already
    // checked, so the index is set here in any case.
    mlgDSNIndex = 0;
    chkFNF_->setChecked(false);

    cboMediaType_->addItems({QStringLiteral("Floppy Disk"), QStringLiteral("CD ROM"), QStringLiteral("indeterminate"),
                             QStringLiteral("N/A")});
    cboMediaType_->setEditText(QString());
    cboMediaType_->setEnabled(false);
    cboCPUEngCode_->setEditText(QString());

    const std::vector<frmBuildTLI::IsmBox> &ismBoxes = frmBuildTLI::IsmBoxes();
    // The fixed boxes hold "0" and cannot be edited; the others start empty.
    for (size_t i = 0; i < ismBoxes.size(); ++i)
        if (kIsmLayout[i].fixed) {
            ismBoxes_[i]->setText(QStringLiteral("0"));
            ismBoxes_[i]->setEnabled(false);
        }

    lstCheckResult_->clear();
    fraErrors_->hide();
}

void BuildTliWindow::FillServiceLevels(bool installed, QComboBox *box) {
    frmBuildTLI::ReadServiceLevels(state_.env, installed, [box](const QString &name) { box->addItem(name); });
}

// Derives the media type from release and system type. A missing choice or a type containing "34",
// such as "Vanta 34C", gives "N/A" whatever the release. Otherwise "22" gives "Floppy Disk", "23"
// "indeterminate" and "24" "CD ROM". The releases are compared as text, which is right only while
// they all have two digits.
void BuildTliWindow::setMediaType() {
    const QString release = cboRelease_->currentText();
    const QString type = cboSystemType_->currentText();
    QString media;
    if (release.isEmpty() || type.isEmpty() || type.contains(u"34"))
        media = QStringLiteral("N/A");
    else if (release < u"23")
        media = QStringLiteral("Floppy Disk");
    else if (release == u"23")
        media = QStringLiteral("indeterminate");
    else
        media = QStringLiteral("CD ROM");
    cboMediaType_->setEditText(media);
}

void BuildTliWindow::cboCPUProcessor_Click() {
    cboCPUEngCode_->setEditText(EngineeringCode(cboCPUProcessor_->currentText()));
}

bool BuildTliWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *box = qobject_cast<QCheckBox *>(watched);
        // Return and the keypad's Enter switch the check box. Returning true ends the handling
        // there, so neither the box nor the dialog sees the key.
        if (box && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            box->setChecked(!box->isChecked());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

frmBuildTLI::ManualBoxes BuildTliWindow::boxes() const {
    frmBuildTLI::ManualBoxes b;
    b.cboGeneric = cboGeneric_->currentText();
    b.cboSystemType = cboSystemType_->currentText();
    b.chkFNF = chkFNF_->isChecked();
    b.cboRelease = cboRelease_->currentText();
    b.cboIssue = cboIssue_->currentText();
    b.cboCPUProcessor = cboCPUProcessor_->currentText();
    b.cboCPUEngCode = cboCPUEngCode_->currentText();
    b.cboMediaType = cboMediaType_->currentText();
    b.cboDetectedServiceLevel = cboDetectedServiceLevel_->currentText();
    b.cboDesiredServiceLevel = cboDesiredServiceLevel_->currentText();
    b.cboInstalledServiceLevel = cboInstalledServiceLevel_->currentText();
    // -1 stands for no option checked. CheckEntries replaces this value by the index last clicked.
    b.optDSN = -1;
    for (int i = 0; i < 3; ++i)
        if (optDSN_[i]->isChecked())
            b.optDSN = i;
    b.chkOptional22 = chkOptional_[0]->isChecked();
    b.chkOptional57 = chkOptional_[1]->isChecked();
    b.chkOptional197 = chkOptional_[2]->isChecked();
    b.chkOptional248 = chkOptional_[3]->isChecked();
    b.chkOptional405 = chkOptional_[4]->isChecked();
    const std::vector<frmBuildTLI::IsmBox> &ismBoxes = frmBuildTLI::IsmBoxes();
    // Each entry of the list names, by member pointer, the field that takes its box's text, so a
    // new ISM box needs no extra line here.
    for (size_t i = 0; i < ismBoxes.size(); ++i)
        b.*ismBoxes[i].text = ismBoxes_[i]->text();
    return b;
}

// Collects what a save writes: the current boxes, the default site location, the user's details
// and the time held in now_. The user part keeps its defaults when no user is set.
frmBuildTLI::ManualOrder BuildTliWindow::createManualQuandelReport() const {
    frmBuildTLI::ManualOrder order;
    order.boxes = boxes();
    order.siteLocation = state_.region.gsDfltSiteLocation;
    if (const std::shared_ptr<clsUser> &user = state_.env.goUser)
        order.user = {user->sName, user->sCompanyName, user->sEmailAddress};
    order.now = now_;
    return order;
}

// Clears the last result, checks the entries and shows what was found; true means no findings. An
// error raised while the limits are read leaves through this method, so both callers catch it.
bool BuildTliWindow::CheckEntries() {
    for (QLabel *pic : markers_)
        pic->hide();
    // The texts are taken before rewrite() changes the boxes, so the checks judge what was typed.
    // A save calls boxes() again afterwards and gets the rewritten numbers.
    frmBuildTLI::ManualBoxes b = boxes();
    // The DSN rule reads the option last clicked.
    b.optDSN = mlgDSNIndex;
    fraErrors_->hide();
    lstCheckResult_->clear();
    lstCheckResult_->setToolTip(QString());
    // Enabled again before checking, since an earlier failed check may have disabled it.
    cmdSaveAs_->setEnabled(true);
    const auto rewrite = [&] {
        const std::vector<frmBuildTLI::IsmBox> &ismBoxes = frmBuildTLI::IsmBoxes();
        for (size_t i = 0; i < ismBoxes.size(); ++i)
            ismBoxes_[i]->setText(frmBuildTLI::LeadingNumber(ismBoxes_[i]->text()));
    };
    rewrite();
    const frmBuildTLI::CheckFindings findings = frmBuildTLI::CheckEntries(state_.env, b, state_.region.gsDfltSiteLocation);
    if (findings.passed())
        return true;
    lstCheckResult_->addItems(findings.lines);
    fraErrors_->show();
    // Findings name their signs by object name. A name without a label in the window is passed
    // over, so a renamed marker would simply stop showing.
    for (const QString &name : findings.markers)
        if (QLabel *pic = findChild<QLabel *>(name))
            pic->show();
    // Saving stays disabled until Check is pressed again and finds nothing; editing the entries
    // alone does not enable it.
    cmdSaveAs_->setEnabled(false);
    return false;
}

void BuildTliWindow::cmdCheck_Click() {
    try {
        CheckEntries();
    } catch (const platform::Error &) {
        // The limit reader has shown its box.
    }
}

// Checks the entries, then saves them. The window is disabled for the whole run, which keeps a
// second click from starting another save, and is enabled again whether the save succeeded, was
// cancelled or raised a platform::Error.
void BuildTliWindow::cmdSaveAs_Click() {
    setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Tells whether the wait cursor is still set. Override cursors are stacked in Qt, so each one
    // set must be restored exactly once, either before the save dialog or after a failure.
    bool busy = true;
    try {
        // Failed checks leave by the same path as a raised error, which skips the save and ends in
        // the clean-up below.
        if (!CheckEntries())
            throw platform::ComponentError(platform::comperr::kManualEntries, QString(), QStringLiteral("cmdSaveAs_Click"));
        // The dialog and the boxes of the save take the ordinary pointer.
        QGuiApplication::restoreOverrideCursor();
        busy = false;
        const frmBuildTLI::SaveEnvironment env{platform::Prompter::instance(), state_.env.gsAppTitle,
                                               state_.output.gaFavouriteFolders[1]};
        // Only a completed save moves the baseline. After a cancelled or failed one the entries
        // still count as unsaved, and reject() relies on that.
        if (frmBuildTLI::SaveAs(session_, createManualQuandelReport(), env) == frmBuildTLI::SaveOutcome::Saved)
            savedEntries_ = entries();
        setWindowTitle(session_.caption);
    } catch (const platform::Error &) {
        // Failed checks are shown in the window; a limit reader failure has shown its box.
    }
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    setEnabled(true);
}

void BuildTliWindow::cmdCancel_Click() {
    // Exit takes the same way as Escape and the window's close button, which QDialog also leads to
    // reject(), so the question about unsaved entries is asked in each case.
    reject();
}

// Flattens the entries into one list for comparison. Only equal positions are compared, so the
// order must be the same in each call but has no other meaning.
QStringList BuildTliWindow::entries() const {
    const frmBuildTLI::ManualBoxes b = boxes();
    QStringList all{b.cboGeneric, b.cboSystemType, b.cboRelease, b.cboIssue, b.cboCPUProcessor, b.cboCPUEngCode,
                    b.cboMediaType, b.cboDetectedServiceLevel, b.cboDesiredServiceLevel, b.cboInstalledServiceLevel,
                    QString::number(b.optDSN)};
    for (const bool on : {b.chkFNF, b.chkOptional22, b.chkOptional57, b.chkOptional197, b.chkOptional248, b.chkOptional405})
        all << QString::number(on);
    // The number is compared rather than the raw text, so that the rewriting done by a check does
    // not by itself count as a change.
    for (const frmBuildTLI::IsmBox &box : frmBuildTLI::IsmBoxes())
        all << frmBuildTLI::LeadingNumber(b.*box.text);
    return all;
}

// An entry changed and then set back to its saved value leaves nothing unsaved.
bool BuildTliWindow::hasUnsavedEntries() const { return entries() != savedEntries_; }

void BuildTliWindow::reject() {
    if (hasUnsavedEntries()) {
        const platform::Answer answer = platform::Prompter::instance().message(
            QStringLiteral("Do you wish to save the latest changes before exiting"), platform::Buttons::YesNoCancel,
            platform::Icon::Question, state_.env.gsAppTitle);
        if (answer == platform::Answer::Yes) {
            cmdSaveAs_Click();
            // cmdSaveAs_Click returns no result, so whether the save succeeded is read from the
            // baseline it moves.
            if (hasUnsavedEntries())
                return;  // not saved (checks found faults, the dialog was cancelled): the entries stay
        } else if (answer != platform::Answer::No) {
            // Any answer other than Yes or No keeps the window open with its entries.
            return;
        }
    }
    // The base version closes the dialog; calling this class's own reject() here would ask again
    // without end.
    QDialog::reject();
}

}  // namespace order::ui
