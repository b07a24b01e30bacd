/*
 * A dialog shows the identity of a load (release, site, generic, system, CPU) and four rows of
 * total, left and used counts, and writes them back to the load state when it is asked to close.
 * Form_Load fills the lists and boxes from the state. After that a change of system or CPU looks
 * up the generic, and a change of the generic looks up system and CPU; mbLookupBusy stops one
 * look-up from starting the other. The Exit item, the close box and Escape all end in closeEvent,
 * where Form_Unload warns about odd values, writes back and decides whether the window closes.
 */
#include "analysis/ui/frmISMValues.h"

#include "analysis/RegionRules.h"
#include "analysis/VersionLookups.h"
#include "platform/Prompter.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "state/LoadState.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Both the most characters a value box takes and the width to which numbers are padded with zeros.
constexpr int kValueLength = 5;

// True for an empty text as well. The range is compared directly because QChar::isDigit would also
// accept the digits of other scripts.
bool AsciiDigits(const QString &text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A value box: digits only, its five characters selected on entry, padded with zeros on exit.
// Text that comes in other than by a key obeys the same rule: a drop and a paste by the middle
// button are discarded as a paste by keys is, and an input method's text is kept only when it is
// made of the ten digits (a digit of another script would read 0).
class ValueBox : public QLineEdit {
public:
    explicit ValueBox(QWidget *parent) : QLineEdit(parent) {
        setMaxLength(kValueLength);
        setAcceptDrops(false);
    }

protected:
    void focusInEvent(QFocusEvent *event) override {
        QLineEdit::focusInEvent(event);
        // Comes after the base class, whose own focus handling may change the selection. A text
        // shorter than five characters is selected whole.
        setSelection(0, kValueLength);
    }
    void keyPressEvent(QKeyEvent *event) override {
        // Of the keys that type something, only the ten digits are kept: backspace, letters,
        // blanks and signs are discarded, and so are paste and cut. Moving keys, Delete, Tab,
        // Enter and Escape type nothing and keep their meaning.
        const QString typed = event->text();
        // Enter, Tab and Escape carry control characters below the blank, and Delete may carry
        // 0x7f, so none of them counts as printable.
        const bool printable = typed.size() == 1 && typed.at(0) >= u' ' && typed.at(0) != QChar(0x7f);
        // Backspace, paste and cut are named one by one because their text, if they have any, is a
        // control character and fails the printable test.
        const bool typesSomething = printable || event->key() == Qt::Key_Backspace ||
                                    event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
        // An "A" is printable but no digit and is dropped; a "7" passes; Delete types nothing by
        // this test and passes too.
        if (typesSomething && !(printable && typed.at(0) >= u'0' && typed.at(0) <= u'9')) {
            // Accepting the event keeps the discarded key from travelling on to the dialog.
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent *event) override {
        // An empty commit only updates or ends a composition, so it must get through; otherwise
        // text being composed could not be shown or withdrawn.
        if (event->commitString().isEmpty() || AsciiDigits(event->commitString())) {
            QLineEdit::inputMethodEvent(event);
            return;
        }
        QInputMethodEvent discarded;  // ends the composition, types nothing
        QLineEdit::inputMethodEvent(&discarded);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Where the platform has a primary selection, QLineEdit pastes it on the release of the
        // middle button, not on the press.
        if (event->button() == Qt::MiddleButton) {
            event->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override {
        const int missing = kValueLength - vb::Len(vb::Trim(text()));
        // "42" lacks three characters and becomes "00042"; an empty box becomes "00000". This is
        // for the eye only: writeBack pads again, since a box may still have the focus when the
        // window closes.
        if (missing > 0)
            setText(QString(missing, u'0') + text());
        QLineEdit::focusOutEvent(event);
    }
};

const QString kCrCr = QStringLiteral("\r\r");

}  // namespace

QString frmISMValues::FiveDigits(double value) {
    const double whole = std::round(value);
    const QString digits = vb::CStr(std::fabs(whole));
    const QString padded = QString(std::max(0, kValueLength - static_cast<int>(digits.size())), u'0') + digits;
    return whole < 0 ? u'-' + padded : padded;
}

// The state is kept by reference and values_ holds pointers into it, so it must outlive the
// dialog.
frmISMValues::frmISMValues(LoadState &state, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      state_(state) {
    setObjectName(QStringLiteral("frmISMValues"));
    setWindowTitle(QStringLiteral("ISM Values"));

    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("mnuBar"));
    QMenu *file = menu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction *exitItem = file->addAction(QStringLiteral("&Exit"));
    exitItem->setObjectName(QStringLiteral("mnuExit"));
    // Going through close() gives this item the same warnings and write-back as the close box.
    connect(exitItem, &QAction::triggered, this, [this] { close(); });

    // Red text on the button face, for every box and both lists.
    QPalette look = palette();
    const QColor face = look.color(QPalette::Button);
    look.setColor(QPalette::Text, Qt::red);
    look.setColor(QPalette::ButtonText, Qt::red);
    look.setColor(QPalette::Base, face);
    look.setColor(QPalette::Window, face);

    auto *details = new QGroupBox(QStringLiteral("Details"), this);
    details->setObjectName(QStringLiteral("fraDetails"));
    auto *detailsGrid = new QGridLayout(details);
    auto addDetail = [&](int row, const QString &label, QWidget *control, const char *name) {
        control->setObjectName(QString::fromLatin1(name));
        control->setPalette(look);
        auto *caption = new QLabel(label, details);
        caption->setBuddy(control);
        detailsGrid->addWidget(caption, row, 0);
        detailsGrid->addWidget(control, row, 1);
    };
    txtRelease_ = new QLineEdit(details);
    txtSiteId_ = new QLineEdit(details);
    txtGeneric_ = new QLineEdit(details);
    txtSystem_ = new QComboBox(details);
    txtCpu_ = new QComboBox(details);
    addDetail(0, QStringLiteral("Release"), txtRelease_, "txtRelease");
    addDetail(1, QStringLiteral("Site i.d."), txtSiteId_, "txtSiteId");
    addDetail(2, QStringLiteral("Generic"), txtGeneric_, "txtGeneric");
    addDetail(3, QStringLiteral("System"), txtSystem_, "txtSystem");
    addDetail(4, QStringLiteral("CPU"), txtCpu_, "txtCpu");

    auto *ism = new QGroupBox(QStringLiteral("ISM"), this);
    ism->setObjectName(QStringLiteral("fraISM"));
    auto *ismGrid = new QGridLayout(ism);
    Ld22State &ld22 = state_.ld22;
    // Each row ties three boxes to three strings of the state. The prefix joined with "tot",
    // "left" or "used" makes the object name, such as "txtAGNTleft", by which Form_Unload finds a
    // box; a changed prefix must be changed there too.
    const struct {
        const char *label;
        const char *prefix;
        QString *total, *left, *used;
    } rows[] = {
        {"TNS", "txtTNS", &ld22.gsTnsTotal, &ld22.gsTnsLeft, &ld22.gsTnsUsed},
        {"AGNT", "txtAGNT", &ld22.gsAgntTotal, &ld22.gsAgntLeft, &ld22.gsAgntUsed},
        {"MUS CON", "txtMUSCON", &ld22.gsMusConTotal, &ld22.gsMusConLeft, &ld22.gsMusConUsed},
        {"RAN CON", "txtRAN", &ld22.gsRanConTotal, &ld22.gsRanConLeft, &ld22.gsRanConUsed},
    };
    QFont large = font();
    large.setPointSize(12);
    for (int r = 0; r < 4; ++r) {
        const auto &row = rows[r];
        const QString prefix = QString::fromLatin1(row.prefix);
        auto *rowLabel = new QLabel(QString::fromLatin1(row.label), ism);
        ismGrid->addWidget(rowLabel, r, 0);
        const std::pair<const char *, QString *> boxes[] = {{"tot", row.total}, {"left", row.left}, {"used", row.used}};
        for (int c = 0; c < 3; ++c) {
            auto *box = new ValueBox(ism);
            box->setObjectName(prefix + QString::fromLatin1(boxes[c].first));
            box->setPalette(look);
            // The total is named by its row's label, the other two by the label before them.
            QLabel *caption = rowLabel;
            if (c == 0)
                box->setFont(large);
            else
                caption = new QLabel(c == 1 ? QStringLiteral("Left :") : QStringLiteral("Used :"), ism);
            caption->setBuddy(box);
            // The row's label stands in column 0 and the boxes in columns 1, 3 and 5, with the
            // captions of the last two before them: for c = 2 the caption goes to column 4 and the
            // box to 5.
            if (c != 0)
                ismGrid->addWidget(caption, r, 2 * c);
            ismGrid->addWidget(box, r, 2 * c + 1);
            // Form_Load and writeBack both run over this list, so a box added here is loaded and
            // saved without further code.
            values_.emplace_back(box, boxes[c].second);
        }
    }

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(details);
    layout->addWidget(ism);

    // These signals also fire when the program changes a value, not just the user; hence the
    // signal blockers and the busy flag further down.
    connect(txtSystem_, &QComboBox::currentIndexChanged, this, [this] { txtSystem_Click(); });
    connect(txtCpu_, &QComboBox::currentIndexChanged, this, [this] { txtCpu_Click(); });
    connect(txtGeneric_, &QLineEdit::textChanged, this, [this] { txtGeneric_Change(); });

    Form_Load();
}

frmISMValues::~frmISMValues() = default;

void frmISMValues::fillLists() {
    // Sorted as the lists keep their entries: letter case ignored, equal texts in the order added.
    auto addSorted = [](QComboBox *list, const QString &text) {
        int at = list->count();
        for (int i = 0; i < list->count(); ++i) {
            // The new text goes before the first entry that sorts after it, or to the end if there
            // is none: "b" added to "A", "C" lands at index 1.
            if (QString::compare(list->itemText(i), text, Qt::CaseInsensitive) > 0) {
                at = i;
                break;
            }
        }
        list->insertItem(at, text);
    };
    auto addOnce = [&](QComboBox *list, const QVariant &cell) {
        if (cell.isNull())
            return;
        const QString text = cell.toString();
        // Duplicates are compared with letter case, unlike the sorting, so "AB" and "ab" are both
        // kept, side by side.
        for (int i = 0; i < list->count(); ++i)
            if (list->itemText(i) == text)
                return;
        addSorted(list, text);
    };
    const state::Array2D<QVariant> &table = state_.features.gaVersionTable;
    // The upper bound is the last row's index, itself included in the loops; -1 for an empty table
    // makes them run not once.
    const int last = table.isEmpty() ? -1 : table.ubound(1);
    enum Column { System = 1, Option = 2, Cpu = 3 };

    // Filling an empty combo box selects its first entry by itself; without the blockers that
    // would start look-ups with half-filled lists.
    const QSignalBlocker blockSystem(txtSystem_);
    const QSignalBlocker blockCpu(txtCpu_);
    txtSystem_->clear();
    for (int i = 0; i <= last; ++i)
        addOnce(txtSystem_, table(i, System));
    for (int i = 0; i <= last; ++i)
        addOnce(txtSystem_, table(i, Option));
    // The blank entry stands for no system; LookupSystemCpu selects it when a generic is unknown.
    addSorted(txtSystem_, QString());
    txtCpu_->clear();
    for (int i = 0; i <= last; ++i)
        addOnce(txtCpu_, table(i, Cpu));
    // Nothing is selected until the load selects an entry.
    txtSystem_->setCurrentIndex(-1);
    txtCpu_->setCurrentIndex(-1);
}

void frmISMValues::Form_Load() {
    {
        // Clearing the generic would otherwise look up the system and CPU of an empty text.
        const QSignalBlocker block(txtGeneric_);
        // The search goes through all levels of children, so it finds the twelve value boxes as
        // well as the three text boxes of the details.
        for (QLineEdit *box : findChildren<QLineEdit *>())
            box->clear();
    }
    fillLists();
    for (const auto &[box, variable] : values_)
        box->setText(FiveDigits(vb::Val(*variable)));
    txtRelease_->setText(state_.identity.gsReleaseIssue);
    // The order matters: this may select a system and CPU by look-up, and the stored ones are
    // selected over them below. Each stored one found in its list looks up the generic again, so
    // the box then shows the look-up's answer, empty if there is none.
    txtGeneric_->setText(state_.identity.gsGeneric);
    txtSiteId_->setText(state_.identity.gsSiteID);
    selectTrimmed(txtSystem_, state_.identity.gsSysType);
    selectTrimmed(txtCpu_, state_.identity.gsCPU);
    const bool editable = state_.region.gbSiteUkBt;
    // Disables the text boxes only; the two lists can still be used and still change the generic.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->setEnabled(editable);
}

// Blocks the signal and calls the handler itself, so the handler runs exactly once, even when the
// index is already the current one and no signal would come.
void frmISMValues::select(QComboBox *list, int index) {
    {
        const QSignalBlocker block(list);
        list->setCurrentIndex(index);
    }
    if (list == txtSystem_)
        txtSystem_Click();
    else
        txtCpu_Click();
}

// Only the list's entry is trimmed: "X " in the list matches the text "X", but a text with outer
// blanks matches nothing. The first match wins; without one the list keeps its selection.
bool frmISMValues::selectTrimmed(QComboBox *list, const QString &text) {
    for (int i = 0; i < list->count(); ++i) {
        if (vb::Trim(list->itemText(i)) == text) {
            select(list, i);
            return true;
        }
    }
    return false;
}

void frmISMValues::txtSystem_Click() {
    // Stands outside the busy test, so the tool tip follows a system selected by a look-up too.
    txtSystem_->setToolTip(txtSystem_->currentText());
    if (!mbLookupBusy)
        LookupGeneric(txtSystem_->currentText(), txtCpu_->currentText());
}

void frmISMValues::txtCpu_Click() {
    if (!mbLookupBusy)
        LookupGeneric(txtSystem_->currentText(), txtCpu_->currentText());
}

void frmISMValues::txtGeneric_Change() {
    if (!mbLookupBusy)
        LookupSystemCpu(txtGeneric_->text());
}

void frmISMValues::LookupGeneric(const QString &system, const QString &cpu) {
    // Setting the generic fires textChanged; without the flag that would look up system and CPU
    // again and could replace what the user has just chosen.
    mbLookupBusy = true;
    try {
        txtGeneric_->setText(analysis::GenericOfSystem(state_.env, system, cpu).value_or(QString()));
    } catch (...) {
        // A failed look-up shows nothing: the generic is simply unknown.
        txtGeneric_->clear();
    }
    mbLookupBusy = false;
}

void frmISMValues::LookupSystemCpu(const QString &generic) {
    // Without the flag, selecting the system would look up a generic for it with the CPU of before
    // and overwrite the text being typed.
    mbLookupBusy = true;
    std::optional<analysis::SystemAndCpu> found;
    bool failed = false;
    try {
        found = analysis::SystemCpuOfGeneric(state_.env, generic);
    } catch (...) {
        // A generic that is no number, or a database failure: as for an unknown generic.
        failed = true;
    }
    // A failed look-up and an unknown generic end alike: the blank entry is selected where the
    // list has one.
    if (failed || !found) {
        selectTrimmed(txtSystem_, QString());
        selectTrimmed(txtCpu_, QString());
    } else {
        selectTrimmed(txtSystem_, found->system);
        selectTrimmed(txtCpu_, found->cpu);
    }
    mbLookupBusy = false;
}

bool frmISMValues::Form_Unload() {
    // The name must be one built by the constructor, as valueBox gives null for any other.
    auto value = [this](const char *name) { return vb::Val(valueBox(name)->text()); };
    const QString system = txtSystem_->currentText();
    QString message;
    // Each warning is put in front of the earlier ones, so the last test's warning is read first:
    // with both AGENT and TNS wrong, TNS stands on top.
    auto warn = [&message](const QString &warning) { message = warning + kCrCr + message; };
    // Left 00010 and used 00005 fit a total of 00015; a total of 00016 gives the warning. The MUS
    // CON and RAN CON rows are not compared.
    if (value("txtAGNTleft") + value("txtAGNTused") != value("txtAGNTtot"))
        warn(QStringLiteral(" Warning: AGENT values incoherent"));
    if (value("txtTNSleft") + value("txtTNSused") != value("txtTNStot"))
        warn(QStringLiteral(" Warning: TNS values incoherent"));
    if (!TLMAIN::IsValidSiteId(txtSiteId_->text(), system, state_.region.gsRegion))
        warn(QStringLiteral(" Warning: This SiteID is not a Unique SiteID"));
    if (system == u"Vanta 89(C)")
        warn(QStringLiteral(" Warning: You should select the correct System and remove Feature 298 or 299"));
    // Covers both the blank entry and a list with nothing selected, whose current text is empty.
    if (vb::Trim(system).isEmpty())
        warn(QStringLiteral(" Warning: No System selected"));

    // Without warnings nothing is asked and the window closes.
    bool closes = true;
    if (!message.isEmpty())
        closes = platform::Prompter::instance().message(message, platform::Buttons::OKCancel,
                                                        platform::Icon::Exclamation,
                                                        state_.env.gsAppTitle) != platform::Answer::Cancel;
    // The state takes the values whatever the answer was; Cancel only keeps the window open.
    writeBack();
    return closes;
}

void frmISMValues::writeBack() {
    state_.identity.gsReleaseIssue = txtRelease_->text();
    state_.identity.gsGeneric = txtGeneric_->text();
    state_.identity.gsSiteID = txtSiteId_->text();
    state_.identity.gsSysType = txtSystem_->currentText();
    state_.identity.gsCPU = txtCpu_->currentText();
    // The boxes are read as numbers and stored in five digits, so a "7" not yet padded is stored
    // as "00007".
    for (const auto &[box, variable] : values_)
        *variable = FiveDigits(vb::Val(box->text()));
}

QLineEdit *frmISMValues::valueBox(const char *name) const {
    for (const auto &entry : values_)
        if (entry.first->objectName() == QLatin1String(name))
            return entry.first;
    return nullptr;
}

void frmISMValues::closeEvent(QCloseEvent *event) {
    if (!Form_Unload()) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends a modal run with Accepted, whichever way the close was asked for.
    QDialog::done(QDialog::Accepted);
}

// Escape arrives here. QDialog's own reject would end the dialog without Form_Unload, and so
// without warnings or write-back.
void frmISMValues::reject() { close(); }
