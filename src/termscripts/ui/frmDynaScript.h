// "Modem Scripts": the editor of the user's terminal scripts. The window edits the lines of one
// script in its list (Add before, Add after, Replace, Remove), composes a line from the command
// and prompt boxes, puts the special tokens into the command (carriage return, prompts, custom
// fields, Ctrl keys) and raises an event for every command that concerns whole scripts. The
// script object (clsDynaScript) answers those events through DynaScriptEditorEvents; without a
// subscriber the window still edits its list.
//
// The eight events are Qt signals, raised in this order of identity: OnSaveClick, OnApplyClick,
// OnFormQueryUnload, OnFormUnload, OnResetClick, OnScriptSelectionClick, OnNewScriptClick,
// OnFormLoad. They run synchronously (direct connections), and a change made from code (a script
// selected, a line selected, a button pressed) runs the same handler before it returns.
//
// Loading and closing: showModeless() loads the window (controls in their start states, then
// OnFormLoad) unless it is loaded already, and shows it. Every way of closing (OK, Cancel, the
// File menu, the close box, unload()) raises OnFormQueryUnload, which may keep the window open,
// then OnFormUnload; the window is then hidden and loads afresh when shown again.
//
// Children by objectName: lbScriptName, cboScripts, cmdNew, Line1, lbSend, lbSpecialCmds,
// txtCommand, lstSpecialCmd, Label1, txtPrompt, Line2, cmdAddbefore, cmdAddAfter, cmdReplace,
// cmdRemove, fraSequence (with lstCommands, cmdSave, cmdReset), cmdOK, cmdCancel, cmdApply; the
// menus mnuFile (mnuNew, mnuSeparator1, mnuSaveAs, mnuReset, mnuSeparator2, mnuSaveExit, mnuExit)
// and mnuCommandLine (mnuAddBefore, mnuAddAfter, mnuSeparator3, mnuReplace, mnuSeparator4,
// mnuRemove).
#pragma once

#include <QDialog>

#include "termscripts/DynaScriptEditorWindow.h"

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QWidget;

class frmDynaScript : public QDialog, public termscripts::DynaScriptEditorWindow {
    Q_OBJECT
public:
    // The reasons of a closing passed as UnloadMode: the close box, or the program's own request
    // (OK, Cancel, the File menu, the script object releasing the window).
    static constexpr qint16 kCloseBox = 0;
    static constexpr qint16 kFromCode = 1;

    explicit frmDynaScript(QWidget *owner = nullptr);
    ~frmDynaScript() override;

    // The public flags: edits in the list not yet stored; shift state of the last key pressed
    // down in the command box (1 Shift, 2 Ctrl, 4 Alt, added); the window closed with Cancel.
    bool mbChangesMade = false;
    qint16 miShift = 0;
    bool mbCancelPressed = false;

    // The key code of a key event as the script tokens know them: letters 65-90, digits 48-57,
    // keypad 1-9 97-105 (keypad 0 96), keypad * + separator - . / 106-111, F1-F12 112-123;
    // 8, 9, 13 and 32 for Backspace, Tab, Enter and Space; 0 for any other key.
    static int KeyCode(const QKeyEvent &event);
    // Letters only: 65-90 and 97-122. Otherwise 8, 9, 10, 13 and 32-126.
    static bool IsAllowedChar(int code, bool lettersOnly);

    // The window's handlers, public so that menu items, code and tests run the same steps.
    void cmdAddAfter_Click();
    void cmdAddbefore_Click();
    void cmdRemove_Click();
    void cmdReplace_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void lstSpecialCmd_DblClick();
    void txtCommand_LostFocus();

    // DynaScriptEditorWindow
    void setEvents(termscripts::DynaScriptEditorEvents *events) override;
    bool changesMade() const override { return mbChangesMade; }
    void setChangesMade(bool value) override { mbChangesMade = value; }
    bool cancelPressed() const override { return mbCancelPressed; }
    void setCancelPressed(bool value) override { mbCancelPressed = value; }
    int16_t shiftState() const override { return miShift; }
    void setShiftState(int16_t value) override { miShift = value; }
    QString caption() const override;
    void clearScripts() override;
    void addScript(const QString &name) override;
    int scriptCount() const override;
    QString scriptAt(int index) const override;
    QString selectedScript() const override;
    int selectedScriptIndex() const override;
    void selectScript(int index) override;
    void setScriptsEnabled(bool enabled) override;
    bool scriptsEnabled() const override;
    void clearLines() override;
    void addLine(const QString &line) override;
    int lineCount() const override;
    QString lineAt(int index) const override;
    void selectLine(int index) override;
    void setCommandText(const QString &text) override;
    void setPromptText(const QString &text) override;
    void focusCommand() override;
    void clearSpecialCommands() override;
    void addSpecialCommand(const QString &text) override;
    void clearSpecialCommandSelection() override;
    void setLineCommandsEnabled(bool enabled) override;
    void setApplyEnabled(bool enabled) override;
    void pressSave() override;
    void showModeless() override;
    bool isLoaded() const override { return loaded_; }
    void activate() override;
    void unload() override;

    // The position of the selected line of lstCommands, -1 when none.
    int selectedLine() const;

signals:
    void OnSaveClick();
    void OnApplyClick();
    void OnFormQueryUnload(qint16 &Cancel, qint16 &UnloadMode);
    void OnFormUnload(qint16 &Cancel);
    void OnResetClick();
    void OnScriptSelectionClick();
    void OnNewScriptClick();
    void OnFormLoad();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape is Cancel, as the Cancel button and "Exit without Saving".
    void reject() override;

private:
    void buildControls();
    void buildMenus();
    void setTabOrder();
    // Brings every control back to its start state (a freshly loaded window).
    void resetControls();
    // Runs the closing: the two events, then hides and unloads unless kept open. True when closed.
    bool closeWindow(qint16 unloadMode);
    // Inserts command & "-----" & prompt at position, selects it, marks the change.
    void insertSequence(int position);
    bool sequenceIsBlank() const;
    // The line split of the selected line into the command and prompt boxes.
    void splitSelectedLine();
    // The selection start of the command box, kept while another control has the focus.
    int commandSelStart() const;
    void commandKeyDown(const QKeyEvent &event);
    void commandKeyUp(const QKeyEvent &event);
    void alert(const QString &text, bool exclamation);
    void markChanged();

    termscripts::DynaScriptEditorEvents *events_ = nullptr;
    bool loaded_ = false;
    bool closing_ = false;
    int keptSelStart_ = 0;
    bool keptValid_ = false;

    QMenuBar *menuBar_ = nullptr;
    QWidget *client_ = nullptr;
    QLabel *lbScriptName_ = nullptr;
    QComboBox *cboScripts_ = nullptr;
    QPushButton *cmdNew_ = nullptr;
    QFrame *line1_ = nullptr;
    QLabel *lbSend_ = nullptr;
    QLabel *lbSpecialCmds_ = nullptr;
    QLineEdit *txtCommand_ = nullptr;
    QListWidget *lstSpecialCmd_ = nullptr;
    QLabel *label1_ = nullptr;
    QLineEdit *txtPrompt_ = nullptr;
    QFrame *line2_ = nullptr;
    QPushButton *cmdAddbefore_ = nullptr;
    QPushButton *cmdAddAfter_ = nullptr;
    QPushButton *cmdReplace_ = nullptr;
    QPushButton *cmdRemove_ = nullptr;
    QGroupBox *fraSequence_ = nullptr;
    QListWidget *lstCommands_ = nullptr;
    QPushButton *cmdSave_ = nullptr;
    QPushButton *cmdReset_ = nullptr;
    QPushButton *cmdOK_ = nullptr;
    QPushButton *cmdCancel_ = nullptr;
    QPushButton *cmdApply_ = nullptr;
    QAction *mnuSaveAs_ = nullptr;
    QAction *mnuAddBefore_ = nullptr;
    QAction *mnuAddAfter_ = nullptr;
    QAction *mnuReplace_ = nullptr;
    QAction *mnuRemove_ = nullptr;
};

namespace termscripts::ui {
// The factory the script object uses: a new, unloaded editor window without owner.
std::unique_ptr<DynaScriptEditorWindow> MakeEditorWindow();
}  // namespace termscripts::ui
