// The user's own terminal scripts ("Modem Scripts"): kept in the per-user settings, listed as the
// items of the host window's "&Modem Scripts" submenu, and expanded into the command, command-end
// and prompt lists that the script runner sends.
//
// The script array maMenuArray: row r is one script, column 0 its name (also its menu caption),
// columns 1..m its lines, each stored as command & "-----" & prompt. All rows have the same width;
// cells a script does not fill are empty. An empty store is one row with an empty name and no line
// column. Until the first loadDynaArray the array holds nothing.
//
// Settings layout (application area "Trelvane"): one section "CustomizeCommand" & n per script,
// n = 1..99; key "Name" the script's name; keys "Line" & i its non-empty lines. A load reads the
// sections 1..99 in ascending order and ignores gaps; a save writes the rows as sections 1, 2, 3...
// in one replacement of the settings file. Sections above 99 are never read, written or deleted.
//
// The host (the terminal window) creates one object at its load, calls loadDynaArray and
// addMenuDyna, rebuilds its menu on OnChangeCommit (clearMenuDyna, loadDynaArray, addMenuDyna)
// and releases the object at its unload.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "state/Array2D.h"
#include "termscripts/DynaScriptEditorWindow.h"

// What the host window offers the script menu: the control array "mnuDyna" whose element 0 exists
// from the start (empty caption, the click handler of all script items) inside the submenu
// "mnuSecurity" ("&Modem Scripts", hidden at start).
class DynaMenuHost {
public:
    virtual ~DynaMenuHost();
    // Loads a new element of "mnuDyna" at index (1 or more) with that caption, visible.
    // Throws platform::VbError (360, object already loaded) when the index exists already.
    virtual void addDynaItem(int index, const QString &caption) = 0;
    // The indexes of the "mnuDyna" elements that exist, 0 included.
    virtual QList<int> dynaItemIndexes() const = 0;
    // Unloads the element (never element 0).
    virtual void removeDynaItem(int index) = 0;
    // Shows or hides element index of "mnuDyna".
    virtual void setDynaItemVisible(int index, bool visible) = 0;
    // Shows or hides the submenu "mnuSecurity".
    virtual void setScriptMenuVisible(bool visible) = 0;
};

class clsDynaScript : public QObject, public termscripts::DynaScriptEditorEvents {
    Q_OBJECT
public:
    explicit clsDynaScript(QObject *parent = nullptr);
    ~clsDynaScript() override;

    // Scripts the class keeps in the settings: sections 1..kMaxScripts.
    static constexpr int kMaxScripts = 99;

    // The scripts, as above.
    state::Array2D<QString> maMenuArray;

    // Constants, set once by the constructor.
    const QString Separator;            // "-----": between command and prompt in a stored line
    const QString sMenuName;            // "mnuDyna": the host's menu control array
    const QString sDelimiter;           // "#": delimiter of line tokens
    const QString sCRToken;             // "CR"
    const QString sPromptToken;         // "Prompt"
    const QString sEncryptPromptToken;  // "EncryptPrompt"
    const QString sSectionPrefix;       // "CustomizeCommand": prefix of the settings sections
    const QString sNameKey;             // "Name": settings key of the script name
    const QString sLineKey;             // "Line": prefix of the settings keys of the lines
    const QString sCtrlToken;           // "Ctrl+"
    const QString sCustomField1Token;   // "CustomField1"
    const QString sCustomField2Token;   // "CustomField2"

    // The editor window once shown; empty before, and again once that window is gone.
    QPointer<QObject> UserInterfacehWnd;
    // Rows of the script array after the last load.
    int16_t iScriptCount = 0;
    // The editor window's caption, taken each time the window loads; title of its questions.
    QString sEditorCaption;
    // Values put in place of "#CustomField1#" and "#CustomField2#"; the host sets them before
    // each read_CommandPromptFromDynaMnu.
    QString sCurrentCustomField1;
    QString sCurrentCustomField2;

    // Bounds of the script array in dimension 1 (rows) or 2 (columns). Throws platform::VbError
    // (9, subscript out of range) before the first load or for another dimension.
    int16_t UBoundMenuArray(int16_t Dimension) const;
    int16_t LBoundMenuArray(int16_t Dimension) const;
    // Cell (X, Y); empty when it does not exist. Never fails.
    QString getMenuItem(int16_t X, int16_t Y) const;

    // Shows the script editor window modeless and stores it in UserInterfacehWnd.
    virtual void show();

    // The script named strScriptName (exact, case-sensitive; the first such row) as the three
    // parallel lists the runner sends: element 0 empty, then one element per non-empty line with
    // its command expanded (asking the user for the values it prompts for), "vbcr" or "[none]",
    // and its prompt. Throws platform::VbError 9 for an unknown name (when the array has line
    // columns) and 5 for a line without "-----"; the lists then keep what was stored so far.
    bool read_CommandPromptFromDynaMnu(const QString &strScriptName, QStringList &a_command,
                                       QStringList &a_commandEnd, QStringList &a_Prompt);

    // Adds the script items 1..n to the host's menu and shows it; nothing for an empty store.
    // Failures are shown ("ERROR#n : ..." titled "Error"); the result is always 0.
    int32_t addMenuDyna(DynaMenuHost &vForm);
    // Removes the script items and hides the menu. Failures are shown; the result is always 0.
    int32_t clearMenuDyna(DynaMenuHost &vForm);
    // Replaces the script array by the settings' scripts (an empty store gets an empty "Name" in
    // "CustomizeCommand1"). Failures are shown; the result is always 0.
    int32_t loadDynaArray();

    // Writes the script array to the settings as sections 1, 2, 3... (at most 99) in place of
    // the sections 1..99 held before, in one replacement of the settings file: a failure leaves
    // the previous sections as they were. Failures go to the caller (the editor logic).
    void SaveAllScripts();

signals:
    // The scripts in the settings changed (the editor saved them): the host rebuilds its menu.
    void OnChangeCommit();

private:
    // The command of one stored line with its tokens expanded; iLine names the line in the
    // message of a malformed command.
    QString ConvertCommandLine(const QString &line, int16_t iLine);
    // The settings section of script number n (from 1).
    QString sectionName(int n) const;

public:
    // --- The script editor (clsDynaScriptEditor.cpp) ---------------------------------------
    // The object with its editor window, made (not shown) by editorFactory; the window's events
    // come to the handlers below. Made without a factory, the object has no editor.
    clsDynaScript(const termscripts::DynaScriptEditorFactory &editorFactory, QObject *parent = nullptr);

    // The editor window, owned; at the object's destruction an open window goes through its
    // normal closing.
    class EditorWindowHolder {
    public:
        EditorWindowHolder() = default;
        EditorWindowHolder(const EditorWindowHolder &) = delete;
        EditorWindowHolder &operator=(const EditorWindowHolder &) = delete;
        ~EditorWindowHolder();
        termscripts::DynaScriptEditorWindow *get() const { return window_.get(); }
        termscripts::DynaScriptEditorWindow *operator->() const { return window_.get(); }
        termscripts::DynaScriptEditorWindow &operator*() const { return *window_; }
        explicit operator bool() const { return window_ != nullptr; }
        void reset(std::unique_ptr<termscripts::DynaScriptEditorWindow> window);

    private:
        std::unique_ptr<termscripts::DynaScriptEditorWindow> window_;
    };

    // Name of the script whose lines the editor list was last filled with; kept across openings.
    QString sShownScript;
    // One-shot: the next selection step returns at once (set only while putting the previous
    // script back raises its selection event).
    bool bIgnoreNextSelection = false;

    // True while the editor window is open; bringing it to the front.
    bool editorIsOpen() const;
    void activateEditor();

    // The editor window's eight events.
    void OnSaveClick() override;
    void OnApplyClick() override;
    void OnFormQueryUnload(int16_t &Cancel, int16_t &UnloadMode) override;
    void OnFormUnload(int16_t &Cancel) override;
    void OnResetClick() override;
    void OnScriptSelectionClick() override;
    void OnNewScriptClick() override;
    void OnFormLoad() override;

private:
    // iMode 2 removes the script sName from the script array; any other stores the editor's
    // lines as the script sName, replacing it or adding it at the end.
    void StoreEditedScript(const QString &sName, int16_t iMode);
    // Appends the non-empty lines of the script sName to the editor's line list.
    void ShowScriptLines(const QString &sName);
    // Fills the editor's script list from the script array (disabled for the placeholder).
    void refillScriptList();
    // SaveAllScripts, with a failure shown to the user; true when written.
    bool writeAllScripts();

public:
    // Declared last: destroyed first, while everything the closing uses still exists.
    EditorWindowHolder m_FrmInterface;
};
