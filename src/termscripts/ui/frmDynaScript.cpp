// "Modem Scripts": the editor window of the user's terminal scripts.
#include "termscripts/ui/frmDynaScript.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include <functional>
#include <vector>

#include "platform/Prompter.h"
#include "platform/vb/Strings.h"

namespace {

// Must equal the Separator of clsDynaScript: insertSequence joins a line with it, and the script
// object expects it in each stored line.
const QString kSeparator = QStringLiteral("-----");
const QString kCRToken = QStringLiteral("#CR#");
const QString kAlertTitle = QStringLiteral("Alert");

// Twips of the window's design: 15 to a pixel.
int Px(int twips) { return (twips + 7) / 15; }
// Each value is rounded to a pixel on its own: Place(120, 960, 3975, 285) gives 8, 64, 265 and 19.
QRect Place(int left, int top, int width, int height) { return {Px(left), Px(top), Px(width), Px(height)}; }

QFont CaptionFont(bool italic) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    font.setItalic(italic);
    return font;
}

// A one-line box whose focus and key events the window handles: the whole text is selected when
// it takes the focus, and the window hears focus loss and key-down/key-up without suppressing
// the box's own action for the key.
class ScriptTextBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void()> beforeFocusOut;
    std::function<void()> afterFocusOut;
    std::function<void(const QKeyEvent &)> keyDown;
    std::function<void(const QKeyEvent &)> keyUp;

protected:
    void focusInEvent(QFocusEvent *event) override {
        QLineEdit::focusInEvent(event);
        selectAll();
    }
    void focusOutEvent(QFocusEvent *event) override {
        // Runs while the selection is still there: QLineEdit drops it in its own handler when
        // focus moves to another control. The hook after the base call may then change the text.
        if (beforeFocusOut) {
            beforeFocusOut();
        }
        QLineEdit::focusOutEvent(event);
        if (afterFocusOut) {
            afterFocusOut();
        }
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (keyDown) {
            keyDown(*event);
        }
        QLineEdit::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent *event) override {
        QLineEdit::keyReleaseEvent(event);
        if (keyUp) {
            keyUp(*event);
        }
    }
};

// The selected position of a one-selection list, -1 when no line is selected.
int SelectedRow(const QListWidget *list) {
    // A Qt list can have a current row that is not selected, for example after clearSelection, so
    // both are tested.
    const int row = list->currentRow();
    if (row < 0 || row >= list->count() || !list->item(row)->isSelected()) {
        return -1;
    }
    return row;
}

void ClearSelection(QListWidget *list) {
    const QSignalBlocker block(list);
    list->clearSelection();
    list->setCurrentRow(-1);
}

}  // namespace

// Builds the window once; showing and filling it come later in showModeless. resetControls stands
// last because it enables and disables menu items and buttons that buildMenus and buildControls
// must have made, and setTabOrder needs the controls as well.
frmDynaScript::frmDynaScript(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmDynaScript"));
    setWindowTitle(QStringLiteral("Modem Scripts"));
    setModal(false);
    buildMenus();
    buildControls();
    setTabOrder();
    // The menu bar is a plain child, not laid out by the dialog, so its height is added by hand:
    // the design's coordinates start below it, in client_.
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, Px(5745), menuHeight);
    client_->setGeometry(0, menuHeight, Px(5745), Px(4755));
    setFixedSize(Px(5745), menuHeight + Px(4755));
    resetControls();
}

frmDynaScript::~frmDynaScript() = default;

// The items lead to the same methods and signals as the buttons. Commands on the line list are
// handled in this class; New, Save as and Reset go out as signals to the script object, which owns
// the array.
void frmDynaScript::buildMenus() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    menuBar_->setNativeMenuBar(false);
    auto addMenu = [this](const char *name, const QString &caption) {
        QMenu *menu = menuBar_->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    auto addItem = [](QMenu *menu, const char *name, const QString &caption, std::function<void()> perform) {
        QAction *item = menu->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        QObject::connect(item, &QAction::triggered, menu, [perform = std::move(perform)] { perform(); });
        return item;
    };
    auto addSeparator = [](QMenu *menu, const char *name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); };

    QMenu *file = addMenu("mnuFile", QStringLiteral("&File"));
    addItem(file, "mnuNew", QStringLiteral("&New Script"), [this] { emit OnNewScriptClick(); });
    addSeparator(file, "mnuSeparator1");
    mnuSaveAs_ = addItem(file, "mnuSaveAs", QStringLiteral("Save &As..."), [this] { emit OnSaveClick(); });
    addItem(file, "mnuReset", QStringLiteral("&Reset Scripts List"), [this] { emit OnResetClick(); });
    addSeparator(file, "mnuSeparator2");
    // "Save All && Exit": the doubled ampersand of a menu caption shows as one.
    addItem(file, "mnuSaveExit", QStringLiteral("&Save All && Exit"), [this] { cmdOK_Click(); });
    addItem(file, "mnuExit", QStringLiteral("E&xit without Saving"), [this] { cmdCancel_Click(); });

    QMenu *lines = addMenu("mnuCommandLine", QStringLiteral("&Command line"));
    mnuAddBefore_ = addItem(lines, "mnuAddBefore", QStringLiteral("Add &before"), [this] { cmdAddbefore_Click(); });
    mnuAddAfter_ = addItem(lines, "mnuAddAfter", QStringLiteral("Add &after"), [this] { cmdAddAfter_Click(); });
    addSeparator(lines, "mnuSeparator3");
    mnuReplace_ = addItem(lines, "mnuReplace", QStringLiteral("&Replace"), [this] { cmdReplace_Click(); });
    addSeparator(lines, "mnuSeparator4");
    mnuRemove_ = addItem(lines, "mnuRemove", QStringLiteral("Re&move"), [this] { cmdRemove_Click(); });
}

void frmDynaScript::buildControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    auto label = [this](QWidget *parent, const char *name, const QString &caption, QRect place) {
        auto *l = new QLabel(caption, parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(place);
        return l;
    };
    auto button = [](QWidget *parent, const char *name, const QString &caption, QRect place) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        return b;
    };
    auto rule = [](QWidget *parent, const char *name, int x1, int x2, int y) {
        auto *f = new QFrame(parent);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        f->setGeometry(Px(x1), Px(y), Px(x2 - x1), 2);
        return f;
    };
    // Colour &H00C00000& of the design is blue 0xC0 (the runtime writes colours as BGR).
    const QString blue = QStringLiteral("color: #0000c0;");

    lbScriptName_ = label(client_, "lbScriptName", QStringLiteral("Select a Scrip&t:"), Place(120, 120, 1455, 255));
    lbScriptName_->setFont(CaptionFont(false));
    lbScriptName_->setStyleSheet(blue);
    cboScripts_ = new QComboBox(client_);
    cboScripts_->setObjectName(QStringLiteral("cboScripts"));
    cboScripts_->setEditable(false);
    cboScripts_->setGeometry(Place(1680, 120, 2055, 315));
    cmdNew_ = button(client_, "cmdNew", QStringLiteral("&New"), Place(3840, 120, 1215, 375));
    line1_ = rule(client_, "Line1", 1320, 4560, 600);
    lbSend_ = label(client_, "lbSend", QStringLiteral("Sen&d command..."), Place(120, 720, 1815, 255));
    lbSend_->setFont(CaptionFont(true));
    lbSend_->setStyleSheet(blue);
    lbSpecialCmds_ = label(client_, "lbSpecialCmds", QStringLiteral("S&pecial Commands"), Place(4200, 720, 1455, 255));
    auto *command = new ScriptTextBox(client_);
    txtCommand_ = command;
    txtCommand_->setObjectName(QStringLiteral("txtCommand"));
    txtCommand_->setGeometry(Place(120, 960, 3975, 285));
    txtCommand_->setMaxLength(32767);
    lstSpecialCmd_ = new QListWidget(client_);
    lstSpecialCmd_->setObjectName(QStringLiteral("lstSpecialCmd"));
    lstSpecialCmd_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSpecialCmd_->setGeometry(Place(4200, 960, 1455, 840));
    label1_ = label(client_, "Label1", QStringLiteral("...and &wait for ..."), Place(120, 1440, 1815, 255));
    label1_->setFont(CaptionFont(true));
    label1_->setStyleSheet(blue);
    auto *prompt = new ScriptTextBox(client_);
    txtPrompt_ = prompt;
    txtPrompt_->setObjectName(QStringLiteral("txtPrompt"));
    txtPrompt_->setGeometry(Place(1800, 1440, 2295, 285));
    txtPrompt_->setMaxLength(32767);
    line2_ = rule(client_, "Line2", 1320, 4560, 1920);
    cmdAddbefore_ = button(client_, "cmdAddbefore", QStringLiteral("Add &before"), Place(120, 2040, 1215, 375));
    cmdAddAfter_ = button(client_, "cmdAddAfter", QStringLiteral("Add &after"), Place(1560, 2040, 1215, 375));
    cmdReplace_ = button(client_, "cmdReplace", QStringLiteral("&Replace"), Place(3000, 2040, 1215, 375));
    cmdRemove_ = button(client_, "cmdRemove", QStringLiteral("Re&move"), Place(4440, 2040, 1215, 375));
    fraSequence_ = new QGroupBox(QStringLiteral("Se&quences"), client_);
    fraSequence_->setObjectName(QStringLiteral("fraSequence"));
    fraSequence_->setGeometry(Place(0, 2520, 5655, 1695));
    lstCommands_ = new QListWidget(fraSequence_);
    lstCommands_->setObjectName(QStringLiteral("lstCommands"));
    lstCommands_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstCommands_->setGeometry(Place(120, 360, 4215, 1230));
    // Each box and list is named by the label over it or before it; the sequence by its frame.
    lbScriptName_->setBuddy(cboScripts_);
    lbSend_->setBuddy(txtCommand_);
    lbSpecialCmds_->setBuddy(lstSpecialCmd_);
    label1_->setBuddy(txtPrompt_);
    lstCommands_->setAccessibleName(QStringLiteral("Sequences"));
    cmdSave_ = button(fraSequence_, "cmdSave", QStringLiteral("&Save as..."), Place(4440, 360, 1095, 375));
    cmdReset_ = button(fraSequence_, "cmdReset", QStringLiteral("R&eset"), Place(4440, 840, 1095, 375));
    cmdOK_ = button(client_, "cmdOK", QStringLiteral("OK"), Place(1800, 4320, 1215, 375));
    cmdOK_->setDefault(true);
    cmdCancel_ = button(client_, "cmdCancel", QStringLiteral("Cancel"), Place(3120, 4320, 1215, 375));
    cmdApply_ = button(client_, "cmdApply", QStringLiteral("Appl&y"), Place(4440, 4320, 1215, 375));

    // activated comes from the user's choice and not from setCurrentIndex, also when the entry
    // already selected is picked again. Selections from code raise the same event in selectScript.
    connect(cboScripts_, &QComboBox::activated, this, [this](int) { emit OnScriptSelectionClick(); });
    connect(cmdNew_, &QPushButton::clicked, this, [this] { emit OnNewScriptClick(); });
    connect(cmdSave_, &QPushButton::clicked, this, [this] { emit OnSaveClick(); });
    connect(cmdReset_, &QPushButton::clicked, this, [this] { emit OnResetClick(); });
    connect(cmdApply_, &QPushButton::clicked, this, [this] { emit OnApplyClick(); });
    connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdAddAfter_, &QPushButton::clicked, this, [this] { cmdAddAfter_Click(); });
    connect(cmdAddbefore_, &QPushButton::clicked, this, [this] { cmdAddbefore_Click(); });
    connect(cmdReplace_, &QPushButton::clicked, this, [this] { cmdReplace_Click(); });
    connect(cmdRemove_, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(lstSpecialCmd_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { lstSpecialCmd_DblClick(); });
    // A line picked by the user is split at once; lines selected from code split in selectLine.
    connect(lstCommands_, &QListWidget::currentRowChanged, this, [this](int row) {
        // -1 arrives when the list loses its current row; the boxes then keep their text.
        if (row >= 0) {
            splitSelectedLine();
        }
    });
    // A click on the line that is already current does not change the row, so this connection is
    // what restores the boxes to that line.
    connect(lstCommands_, &QListWidget::itemClicked, this, [this](QListWidgetItem *) { splitSelectedLine(); });

    command->beforeFocusOut = [this] {
        // A selection counts by its start, otherwise the caret does. commandSelStart uses this
        // value when a double-click in the special list has taken the focus away.
        keptSelStart_ = txtCommand_->hasSelectedText() ? txtCommand_->selectionStart() : txtCommand_->cursorPosition();
        keptValid_ = true;
    };
    command->afterFocusOut = [this] { txtCommand_LostFocus(); };
    command->keyDown = [this](const QKeyEvent &event) { commandKeyDown(event); };
    command->keyUp = [this](const QKeyEvent &event) { commandKeyUp(event); };
    // The kept selection start holds only until the caret moves while the box has no focus.
    connect(txtCommand_, &QLineEdit::cursorPositionChanged, this, [this] {
        if (!txtCommand_->hasFocus()) {
            keptValid_ = false;
        }
    });
}

void frmDynaScript::setTabOrder() {
    const std::vector<QWidget *> order = {cboScripts_, cmdNew_,    txtCommand_, lstSpecialCmd_, txtPrompt_,
                                          cmdAddbefore_, cmdAddAfter_, cmdReplace_, cmdRemove_, cmdCancel_,
                                          cmdOK_,        cmdReset_,   cmdSave_,    lstCommands_,  cmdApply_};
    for (QWidget *w : order) {
        w->setFocusPolicy(Qt::StrongFocus);
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
        // The chain is linked pair by pair from its start, as Qt requires. The class name is
        // needed because this class's own setTabOrder hides the static one.
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

// Runs from the constructor and at each loading, before OnFormLoad. Signals are held back so that
// emptying a list is not taken for a choice by the user.
void frmDynaScript::resetControls() {
    {
        const QSignalBlocker block(cboScripts_);
        cboScripts_->clear();
    }
    cboScripts_->setEnabled(true);
    txtCommand_->clear();
    txtPrompt_->clear();
    keptValid_ = false;
    {
        const QSignalBlocker block(lstSpecialCmd_);
        lstSpecialCmd_->clear();
    }
    {
        const QSignalBlocker block(lstCommands_);
        lstCommands_->clear();
    }
    setLineCommandsEnabled(false);
    setApplyEnabled(false);
}

// --- The window's own algorithms -----------------------------------------------------------

void frmDynaScript::alert(const QString &text, bool exclamation) {
    platform::Prompter::instance().message(text, platform::Buttons::OK,
                                           exclamation ? platform::Icon::Exclamation : platform::Icon::Information,
                                           kAlertTitle);
}

void frmDynaScript::markChanged() {
    // Set by inserting or removing a line; text typed in the two boxes alone is no change. The
    // script object asks its save questions by this flag.
    mbChangesMade = true;
    cmdApply_->setEnabled(true);
}

// One filled box is enough: an empty command with the prompt "login:" is accepted and stored as
// "-----login:".
bool frmDynaScript::sequenceIsBlank() const {
    return vb::Trim(txtCommand_->text()).isEmpty() && vb::Trim(txtPrompt_->text()).isEmpty();
}

// position runs from 0 to the number of lines. The command "ATZ#CR#" and the prompt "OK" become
// the line "ATZ#CR#-----OK"; the separator is written even when one side is empty.
void frmDynaScript::insertSequence(int position) {
    {
        const QSignalBlocker block(lstCommands_);
        lstCommands_->insertItem(position, txtCommand_->text() + kSeparator + txtPrompt_->text());
    }
    selectLine(position);
    markChanged();
}

// Add after: the selection is checked first, then the sequence.
void frmDynaScript::cmdAddAfter_Click() {
    const int n = lstCommands_->count();
    const int i = selectedLine();
    if (n > 0 && i == -1) {
        alert(QStringLiteral("Please, select a line in the list"), false);
        return;
    }
    if (sequenceIsBlank()) {
        alert(QStringLiteral("Please, enter a valid sequence"), false);
        return;
    }
    insertSequence(i + 1);
}

// Add before: the same checks in the other order, the sequence first.
void frmDynaScript::cmdAddbefore_Click() {
    const int n = lstCommands_->count();
    const int i = selectedLine();
    if (sequenceIsBlank()) {
        alert(QStringLiteral("Please, enter a valid sequence"), false);
        return;
    }
    if (n > 0 && i == -1) {
        alert(QStringLiteral("Please, select a line in the list"), false);
        return;
    }
    // The new line takes the selected line's index and pushes that line down; in an empty list -1
    // becomes 0.
    insertSequence(std::max(i, 0));
}

void frmDynaScript::cmdRemove_Click() {
    const int n = lstCommands_->count();
    if (n == 0) {
        return;
    }
    const int i = selectedLine();
    if (i == -1) {
        alert(QStringLiteral("Please, select a line in the list"), false);
        return;
    }
    {
        const QSignalBlocker block(lstCommands_);
        // takeItem only detaches the item and hands it to the caller, who has to delete it.
        delete lstCommands_->takeItem(i);
    }
    ClearSelection(lstCommands_);
    if (i > 0) {
        selectLine(i - 1);
    } else if (lstCommands_->count() > 0) {
        selectLine(0);
    }
    markChanged();
}

// Replace: Add after, then the line before the new one (the replaced line) is removed, and the
// new line, now where the replaced one stood, is selected again.
void frmDynaScript::cmdReplace_Click() {
    const int s = selectedLine();
    const int before = lstCommands_->count();
    cmdAddAfter_Click();
    if (lstCommands_->count() == before) {
        return;
    }
    const int added = selectedLine();
    if (added > 0) {
        // This loads the old line into the boxes; the last selectLine brings the new text back.
        selectLine(added - 1);
    }
    cmdRemove_Click();
    selectLine(s);
}

// The line split: command before the first separator, prompt after it. A line without one (only
// the store can hold it) is all command.
void frmDynaScript::splitSelectedLine() {
    const int i = selectedLine();
    if (i < 0) {
        return;
    }
    const QString line = lstCommands_->item(i)->text();
    // The first separator counts, so a prompt may itself contain "-----". In "ATZ#CR#-----OK" p is
    // 7, the command is the 7 characters before it and the prompt starts at 12.
    const qsizetype p = line.indexOf(kSeparator);
    if (p < 0) {
        setCommandText(line);
        setPromptText(QString());
    } else {
        setCommandText(line.left(p));
        setPromptText(line.mid(p + kSeparator.size()));
    }
}

// Three sources in this order: a live selection, the position kept when the focus left, the caret.
// The kept one is used just while the box is without focus and its caret has not moved since.
int frmDynaScript::commandSelStart() const {
    if (txtCommand_->hasSelectedText()) {
        return txtCommand_->selectionStart();
    }
    if (!txtCommand_->hasFocus() && keptValid_) {
        return keptSelStart_;
    }
    return txtCommand_->cursorPosition();
}

void frmDynaScript::lstSpecialCmd_DblClick() {
    // k is the position in the list OnFormLoad fills: 0 carriage return, 1 prompt, 2 encrypted
    // prompt, 3 and 4 the custom fields.
    const int k = SelectedRow(lstSpecialCmd_);
    auto focusCommand = [this] {
        txtCommand_->setFocus(Qt::OtherFocusReason);
        txtCommand_->selectAll();
    };
    if (k < 0) {
        focusCommand();
        return;
    }
    QString command = txtCommand_->text();
    struct Refusal {
        int position;
        const char *token;
        const char *message;
    };
    // The prompt tokens are searched without their closing "#", since the title follows the word,
    // as in "#PromptUserName#". "#EncryptPrompt" does not contain "#Prompt", so a command can hold
    // one of both. The custom fields have no entry and may repeat.
    static const Refusal refusals[] = {{0, "#CR#", "Carriage Return already added"},
                                       {1, "#Prompt", "Prompt already added"},
                                       {2, "#EncryptPrompt", "Encrypt Prompt already added"}};
    for (const Refusal &r : refusals) {
        if (k == r.position && command.contains(QLatin1String(r.token))) {
            alert(QString::fromLatin1(r.message), true);
            focusCommand();
            return;
        }
    }
    QString title;
    if (k == 1 || k == 2) {
        platform::InputRequest request;
        request.prompt = QStringLiteral("Please, enter a title for the prompt") + QChar(13) +
                         QStringLiteral("(ie. 'UserName', 'Password',etc...)");
        request.title = QStringLiteral("Caption to use for the prompt");
        title = platform::Prompter::instance().input(request).value_or(QString());
        if (vb::Trim(title).isEmpty()) {
            return;
        }
    }
    const int c = std::min<int>(commandSelStart(), static_cast<int>(command.size()));
    QString token;
    switch (k) {
    case 0:
        // The carriage return goes to the end wherever the caret is, the place
        // txtCommand_LostFocus keeps for it; the other tokens go in at the caret.
        command += kCRToken;
        break;
    case 1:
        token = QStringLiteral("#Prompt") + title + QStringLiteral("#");
        break;
    case 2:
        token = QStringLiteral("#EncryptPrompt") + title + QStringLiteral("#");
        break;
    case 3:
        token = QStringLiteral("#CustomField1#");
        break;
    case 4:
        token = QStringLiteral("#CustomField2#");
        break;
    default:
        break;
    }
    if (!token.isEmpty()) {
        // With the command "ab#CR#" and c = 2, the first custom field gives
        // "ab#CustomField1##CR#".
        command = command.left(c) + token + command.mid(c);
    }
    setCommandText(command);
    focusCommand();
}

// Adds 1 for Shift, 2 for Ctrl and 4 for Alt, so Ctrl alone is exactly 2 and Ctrl with Shift is 3.
// The value is kept from key-down because Ctrl may already be released when the other key comes
// up.
void frmDynaScript::commandKeyDown(const QKeyEvent &event) {
    qint16 shift = 0;
    if (event.modifiers() & Qt::ShiftModifier) {
        shift |= 1;
    }
    if (event.modifiers() & Qt::ControlModifier) {
        shift |= 2;
    }
    if (event.modifiers() & Qt::AltModifier) {
        shift |= 4;
    }
    miShift = shift;
}

// Ctrl (alone, at the last key-down) with a letter, a keypad digit or operator, or F1-F11 puts
// "#Ctrl+" and the key's character into the command at the caret.
void frmDynaScript::commandKeyUp(const QKeyEvent &event) {
    const int k = KeyCode(event);
    // With miShift at 2 the codes 65..90 and 97..122 pass. They are the letters, and from KeyCode
    // also keypad 1 to 9 (97..105), the keypad operators (106..111) and F1 to F11 (112..122);
    // keypad 0 is 96 and F12 is 123, so both are refused.
    if (!(IsAllowedChar(k, miShift != 0) && k > 61 && miShift == 2)) {
        return;
    }
    const QString command = txtCommand_->text();
    const int c = std::min<int>(commandSelStart(), static_cast<int>(command.size()));
    txtCommand_->setText(command.left(c) + QStringLiteral("#Ctrl+") + QChar(k) + QStringLiteral("#") + command.mid(c));
    // The token is 8 characters long, six for "#Ctrl+", one for the key and one for "#": inserted
    // at 3, it leaves the caret at 11.
    txtCommand_->setCursorPosition(c + 8);
}

// Leaving the command box: a "#CR#" that is not at the very end moves there.
void frmDynaScript::txtCommand_LostFocus() {
    const QString command = txtCommand_->text();
    const qsizetype p = command.indexOf(kCRToken);
    // Nothing to do without the token or with it at the end. "AT#CR#Z" has it at 2 and becomes
    // "ATZ#CR#".
    if (p < 0 || p == command.size() - kCRToken.size()) {
        return;
    }
    setCommandText(command.left(p) + command.mid(p + kCRToken.size()) + kCRToken);
}

void frmDynaScript::cmdOK_Click() {
    // Set before closing, because OnFormUnload reads it to decide whether the scripts are written.
    mbCancelPressed = false;
    closeWindow(kFromCode);
}

void frmDynaScript::cmdCancel_Click() {
    mbCancelPressed = true;
    closeWindow(kFromCode);
}

// Turns a Qt key into the number that commandKeyUp tests and inserts as a character. Letters keep
// Qt's value, 65 for A up to 90 for Z, whatever Shift says; a key without a mapping gives 0, which
// IsAllowedChar refuses.
int frmDynaScript::KeyCode(const QKeyEvent &event) {
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return key;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The 5 of the keypad gives 101, the 5 of the main row 53.
        return keypad ? 96 + (key - Qt::Key_0) : key;
    }
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Comma:
            return 108;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
            return 110;
        case Qt::Key_Slash:
            return 111;
        default:
            break;
        }
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return 112 + (key - Qt::Key_F1);
    }
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Space:
        return 32;
    default:
        return 0;
    }
}

bool frmDynaScript::IsAllowedChar(int code, bool lettersOnly) {
    if (lettersOnly) {
        return (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
    }
    return code == 8 || code == 9 || code == 10 || code == 13 || (code >= 32 && code <= 126);
}

// --- Loading and closing -------------------------------------------------------------------

void frmDynaScript::showModeless() {
    // A window already open keeps its content and position and is just brought forward. After a
    // closing the next showing starts again from empty controls and a new OnFormLoad.
    if (!loaded_) {
        resetControls();
        loaded_ = true;
        // The handler runs to its end here, so the lists are filled before the window appears.
        emit OnFormLoad();
        // Centred on the owner window, or on the screen without one.
        QRect area;
        if (QWidget *owner = parentWidget()) {
            area = owner->window()->frameGeometry();
        } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
            area = screen->availableGeometry();
        }
        if (area.isValid()) {
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    activate();
}

void frmDynaScript::activate() {
    show();
    raise();
    activateWindow();
}

// Returns true when the window is closed at the end, also when it was not open. The query comes
// first and can stop the closing before OnFormUnload has the scripts written; a refusal in either
// step leaves the window open.
bool frmDynaScript::closeWindow(qint16 unloadMode) {
    if (!loaded_ || closing_) {
        return !loaded_;
    }
    qint16 cancel = 0;
    qint16 mode = unloadMode;
    emit OnFormQueryUnload(cancel, mode);
    if (cancel != 0) {
        return false;
    }
    qint16 unloadCancel = 0;
    emit OnFormUnload(unloadCancel);
    if (unloadCancel != 0) {
        return false;
    }
    // Cleared before hide, so that a close or reject arriving meanwhile finds nothing to close.
    // The window object itself stays and can be shown again.
    loaded_ = false;
    closing_ = true;
    hide();
    closing_ = false;
    return true;
}

// The script object releases the window: it closes through its normal closing. A window that the
// subscriber would keep open cannot outlive the object, so it still closes, after OnFormUnload.
void frmDynaScript::unload() {
    if (!loaded_) {
        return;
    }
    if (closeWindow(kFromCode)) {
        return;
    }
    if (loaded_) {
        qint16 unloadCancel = 0;
        emit OnFormUnload(unloadCancel);
        loaded_ = false;
        hide();
    }
}

void frmDynaScript::closeEvent(QCloseEvent *event) {
    // Qt must not close the dialog itself: closeWindow hides it once the events allow it, and
    // otherwise it stays open.
    event->ignore();
    if (loaded_) {
        closeWindow(kCloseBox);
    }
}

// QDialog calls this for Escape. Its own version would hide the window without the query and
// unload events, so it goes through Cancel instead.
void frmDynaScript::reject() {
    if (loaded_) {
        cmdCancel_Click();
    }
}

// --- The interface seen by the script object -------------------------------------------------

void frmDynaScript::setEvents(termscripts::DynaScriptEditorEvents *events) {
    if (events_ != nullptr) {
        // Cuts the connections made below and not those of the controls, whose sender is the
        // control. Without it a second call would have events go to both receivers.
        disconnect(this, nullptr, this, nullptr);
    }
    events_ = events;
    if (events == nullptr) {
        return;
    }
    connect(this, &frmDynaScript::OnSaveClick, this, [events] { events->OnSaveClick(); });
    connect(this, &frmDynaScript::OnApplyClick, this, [events] { events->OnApplyClick(); });
    // cancel travels by reference through a direct call, so closeWindow reads the handler's answer
    // as soon as emit returns.
    connect(this, &frmDynaScript::OnFormQueryUnload, this,
            [events](qint16 &cancel, qint16 &mode) { events->OnFormQueryUnload(cancel, mode); });
    connect(this, &frmDynaScript::OnFormUnload, this, [events](qint16 &cancel) { events->OnFormUnload(cancel); });
    connect(this, &frmDynaScript::OnResetClick, this, [events] { events->OnResetClick(); });
    connect(this, &frmDynaScript::OnScriptSelectionClick, this, [events] { events->OnScriptSelectionClick(); });
    connect(this, &frmDynaScript::OnNewScriptClick, this, [events] { events->OnNewScriptClick(); });
    connect(this, &frmDynaScript::OnFormLoad, this, [events] { events->OnFormLoad(); });
}

QString frmDynaScript::caption() const { return windowTitle(); }

void frmDynaScript::clearScripts() {
    const QSignalBlocker block(cboScripts_);
    cboScripts_->clear();
}

// Kept sorted as a sorted list control keeps it: letter case aside, a new entry after its equals.
void frmDynaScript::addScript(const QString &name) {
    const QSignalBlocker block(cboScripts_);
    const int selected = cboScripts_->currentIndex();
    int at = 0;
    // Adding "beta" to "Alpha", "Beta", "Gamma" steps over the first two and inserts at 2.
    while (at < cboScripts_->count() && QString::compare(cboScripts_->itemText(at), name, Qt::CaseInsensitive) <= 0) {
        ++at;
    }
    cboScripts_->insertItem(at, name);
    // QComboBox selects the first entry added to an empty list by itself; this undoes it, so that
    // no script counts as selected until one is chosen.
    if (selected == -1) {
        cboScripts_->setCurrentIndex(-1);
    }
}

int frmDynaScript::scriptCount() const { return cboScripts_->count(); }

QString frmDynaScript::scriptAt(int index) const { return cboScripts_->itemText(index); }

QString frmDynaScript::selectedScript() const {
    return cboScripts_->currentIndex() < 0 ? QString() : cboScripts_->currentText();
}

int frmDynaScript::selectedScriptIndex() const { return cboScripts_->currentIndex(); }

void frmDynaScript::selectScript(int index) {
    // Choosing the current entry again does nothing and raises no event; OnScriptSelectionClick
    // counts on that when it sets its one-shot flag. -1 removes the selection, also without an
    // event.
    if (index < -1 || index >= cboScripts_->count() || index == cboScripts_->currentIndex()) {
        return;
    }
    {
        const QSignalBlocker block(cboScripts_);
        cboScripts_->setCurrentIndex(index);
    }
    if (index >= 0) {
        emit OnScriptSelectionClick();
    }
}

void frmDynaScript::setScriptsEnabled(bool enabled) { cboScripts_->setEnabled(enabled); }

bool frmDynaScript::scriptsEnabled() const { return cboScripts_->isEnabled(); }

void frmDynaScript::clearLines() {
    const QSignalBlocker block(lstCommands_);
    lstCommands_->clear();
}

void frmDynaScript::addLine(const QString &line) {
    const QSignalBlocker block(lstCommands_);
    lstCommands_->addItem(line);
}

int frmDynaScript::lineCount() const { return lstCommands_->count(); }

QString frmDynaScript::lineAt(int index) const {
    const QListWidgetItem *item = lstCommands_->item(index);
    return item == nullptr ? QString() : item->text();
}

int frmDynaScript::selectedLine() const { return SelectedRow(lstCommands_); }

void frmDynaScript::selectLine(int index) {
    // An index outside the list removes the selection and leaves the two boxes as they are.
    if (index < 0 || index >= lstCommands_->count()) {
        ClearSelection(lstCommands_);
        return;
    }
    {
        const QSignalBlocker block(lstCommands_);
        // The row is made current and selected, as SelectedRow requires both. The split is called
        // directly, since the blocked signal cannot do it.
        lstCommands_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
    splitSelectedLine();
}

// Text set from code puts the caret before the first character, as the original boxes did.
void frmDynaScript::setCommandText(const QString &text) {
    txtCommand_->setText(text);
    txtCommand_->setCursorPosition(0);
}

void frmDynaScript::focusCommand() { txtCommand_->setFocus(Qt::OtherFocusReason); }

void frmDynaScript::setPromptText(const QString &text) {
    txtPrompt_->setText(text);
    txtPrompt_->setCursorPosition(0);
}

void frmDynaScript::clearSpecialCommands() {
    const QSignalBlocker block(lstSpecialCmd_);
    lstSpecialCmd_->clear();
}

void frmDynaScript::addSpecialCommand(const QString &text) {
    const QSignalBlocker block(lstSpecialCmd_);
    lstSpecialCmd_->addItem(text);
}

void frmDynaScript::clearSpecialCommandSelection() { ClearSelection(lstSpecialCmd_); }

void frmDynaScript::setLineCommandsEnabled(bool enabled) {
    // Each button and its menu item change together; New, Reset and Apply are not part of this
    // group.
    for (QPushButton *b : {cmdAddAfter_, cmdAddbefore_, cmdReplace_, cmdRemove_, cmdSave_}) {
        b->setEnabled(enabled);
    }
    for (QAction *a : {mnuAddAfter_, mnuAddBefore_, mnuReplace_, mnuRemove_, mnuSaveAs_}) {
        a->setEnabled(enabled);
    }
}

void frmDynaScript::setApplyEnabled(bool enabled) { cmdApply_->setEnabled(enabled); }

// Raises the event without going through the button, so it works while the button is disabled, and
// returns when the handler is done.
void frmDynaScript::pressSave() { emit OnSaveClick(); }

namespace termscripts::ui {
// Made without an owner window: the caller's pointer is the sole owner, and showModeless centres
// the window on the primary screen.
std::unique_ptr<DynaScriptEditorWindow> MakeEditorWindow() { return std::make_unique<frmDynaScript>(); }
}  // namespace termscripts::ui
