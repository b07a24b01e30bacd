// The script editor window as the script object sees it. clsDynaScript holds logic only, so it
// reaches its editor ("Modem Scripts", termscripts/ui/frmDynaScript) through this interface and
// receives the window's eight events through DynaScriptEditorEvents. The window's own line
// editing (add, replace, remove, the line split, the special tokens) stays inside the window.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace termscripts {

// The window's events, in the window's order; each runs synchronously inside the window's
// handler that raises it.
class DynaScriptEditorEvents {
public:
    virtual ~DynaScriptEditorEvents() = default;
    virtual void OnSaveClick() = 0;
    virtual void OnApplyClick() = 0;
    // Cancel set non-zero keeps the window open; UnloadMode is the reason of the closing.
    virtual void OnFormQueryUnload(int16_t &Cancel, int16_t &UnloadMode) = 0;
    virtual void OnFormUnload(int16_t &Cancel) = 0;
    virtual void OnResetClick() = 0;
    virtual void OnScriptSelectionClick() = 0;
    virtual void OnNewScriptClick() = 0;
    virtual void OnFormLoad() = 0;
};

// The editor window's controls and flags that the script object reads and sets.
class DynaScriptEditorWindow {
public:
    virtual ~DynaScriptEditorWindow() = default;

    // Connects the window's events to events (not owned; nullptr disconnects).
    virtual void setEvents(DynaScriptEditorEvents *events) = 0;

    // The public flags of the window.
    virtual bool changesMade() const = 0;
    virtual void setChangesMade(bool value) = 0;
    virtual bool cancelPressed() const = 0;
    virtual void setCancelPressed(bool value) = 0;
    virtual int16_t shiftState() const = 0;
    virtual void setShiftState(int16_t value) = 0;
    virtual QString caption() const = 0;

    // cboScripts: the script names, kept sorted by the control.
    virtual void clearScripts() = 0;
    virtual void addScript(const QString &name) = 0;
    virtual int scriptCount() const = 0;
    virtual QString scriptAt(int index) const = 0;
    // The selected name; empty when none is selected.
    virtual QString selectedScript() const = 0;
    virtual int selectedScriptIndex() const = 0;
    // Selects entry index (-1: none). A change of the selection raises OnScriptSelectionClick
    // before this returns; selecting the entry selected already raises nothing.
    virtual void selectScript(int index) = 0;
    virtual void setScriptsEnabled(bool enabled) = 0;
    virtual bool scriptsEnabled() const = 0;

    // lstCommands: the lines of the shown script.
    virtual void clearLines() = 0;
    virtual void addLine(const QString &line) = 0;
    virtual int lineCount() const = 0;
    virtual QString lineAt(int index) const = 0;
    // Selects line index; the window splits it into the command and prompt boxes at once.
    virtual void selectLine(int index) = 0;

    virtual void setCommandText(const QString &text) = 0;
    virtual void setPromptText(const QString &text) = 0;
    // Gives the command box the keyboard (the first line of a new script is typed there).
    virtual void focusCommand() = 0;

    // lstSpecialCmd.
    virtual void clearSpecialCommands() = 0;
    virtual void addSpecialCommand(const QString &text) = 0;
    virtual void clearSpecialCommandSelection() = 0;

    // Add before, Add after, Replace, Remove and Save as..., with their menu items.
    virtual void setLineCommandsEnabled(bool enabled) = 0;
    virtual void setApplyEnabled(bool enabled) = 0;
    // Performs the click of "Save as..." (raises OnSaveClick) whatever its enabled state.
    virtual void pressSave() = 0;

    // Loads the window when it is not loaded (raising OnFormLoad) and shows it modeless.
    virtual void showModeless() = 0;
    // True while the window is loaded (shown and not yet closed).
    virtual bool isLoaded() const = 0;
    // Brings the loaded window to the front.
    virtual void activate() = 0;
    // Closes a loaded window through its normal closing, as the program's own request; a window
    // that is not loaded is left alone.
    virtual void unload() = 0;
};

// Makes the editor window; the script object calls it once, at its construction.
using DynaScriptEditorFactory = std::function<std::unique_ptr<DynaScriptEditorWindow>()>;

}  // namespace termscripts
