// The script editor's half of clsDynaScript: it answers the events of the "Modem Scripts" window.
//
// Three copies of the scripts exist while the editor is open: the lines of one script in the
// window's list, every script in the script array, and the settings store. "Save as...", "New"
// and the save questions move the list into the array; Apply and closing (other than with
// Cancel) write the array to the store and raise OnChangeCommit; Reset reloads the array.
#include "termscripts/clsDynaScript.h"

#include <algorithm>

#include "platform/Errors.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/vb/Strings.h"

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

const QString kAlertTitle = QStringLiteral("Alert");

void Alert(const QString &text, Icon icon) { platform::Prompter::instance().message(text, Buttons::OK, icon, kAlertTitle); }

// The number of rows, 0 for an array never loaded.
int Rows(const state::Array2D<QString> &a) { return a.isEmpty() ? 0 : a.ubound(1) + 1; }
int LastColumn(const state::Array2D<QString> &a) { return a.isEmpty() ? 0 : a.ubound(2); }

// The highest column that holds a line in any row (0 when none).
int HighestUsedColumn(const state::Array2D<QString> &a) {
    // Rows are scanned from the right and no further than the column found so far. With lines up
    // to column 2 in one row and column 5 in another, the result goes 0, 2, 5; column 0, the name,
    // is not looked at.
    int highest = 0;
    for (int r = 0; r < Rows(a); ++r) {
        for (int c = LastColumn(a); c > highest; --c) {
            if (!a(r, c).isEmpty()) {
                highest = c;
                break;
            }
        }
    }
    return highest;
}

// The array without the rows for which drop is true, others in their order.
template <typename Drop>
void RemoveRows(state::Array2D<QString> &a, Drop drop) {
    const int columns = LastColumn(a);
    std::vector<int> kept;
    // The test sees the row numbers from before the removal and has run for the whole array before
    // a is changed. A test may therefore read that same array, as the one at the end of
    // StoreEditedScript does.
    for (int r = 0; r < Rows(a); ++r) {
        if (!drop(r)) {
            kept.push_back(r);
        }
    }
    if (kept.empty()) {
        a.redim(0, 0);   // the placeholder: one row, no name, no lines
        return;
    }
    // Bounds are upper bounds, not sizes: three kept rows need 0..2. The width stays as it was;
    // shrinking it is left to the caller.
    state::Array2D<QString> fresh(static_cast<int>(kept.size()) - 1, columns);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        for (int c = 0; c <= columns; ++c) {
            fresh(static_cast<int>(i), c) = a(kept[i], c);
        }
    }
    a = std::move(fresh);
}

}  // namespace

clsDynaScript::EditorWindowHolder::~EditorWindowHolder() {
    if (window_) {
        window_->unload();
    }
}

void clsDynaScript::EditorWindowHolder::reset(std::unique_ptr<termscripts::DynaScriptEditorWindow> window) {
    window_ = std::move(window);
}

clsDynaScript::clsDynaScript(const termscripts::DynaScriptEditorFactory &editorFactory, QObject *parent)
    : clsDynaScript(parent) {
    // An empty factory, or one that returns no window, leaves the holder empty; show then tells
    // the user so, and editorIsOpen gives false.
    if (editorFactory) {
        m_FrmInterface.reset(editorFactory());
    }
    if (m_FrmInterface) {
        // The handlers are attached before the window can be shown, because its first showing
        // raises OnFormLoad, which fills the lists.
        m_FrmInterface->setEvents(this);
        m_FrmInterface->setCancelPressed(false);
        m_FrmInterface->setChangesMade(false);
    }
}

void clsDynaScript::show() {
    if (!m_FrmInterface) {
        platform::Prompter::instance().message(QStringLiteral("The script editor is not available in this build."),
                                               Buttons::OK, Icon::Information);
        return;
    }
    m_FrmInterface->showModeless();
    UserInterfacehWnd = dynamic_cast<QObject *>(m_FrmInterface.get());
}

bool clsDynaScript::editorIsOpen() const { return m_FrmInterface && m_FrmInterface->isLoaded(); }

void clsDynaScript::activateEditor() {
    if (editorIsOpen()) {
        m_FrmInterface->activate();
    }
}

// Refilling the script list: the placeholder lists nothing and disables the list.
void clsDynaScript::refillScriptList() {
    termscripts::DynaScriptEditorWindow &w = *m_FrmInterface;
    // Both an array never loaded (0 rows) and the placeholder (1 row without a name) pass this
    // test.
    if (Rows(maMenuArray) <= 1 && getMenuItem(0, 0).isEmpty()) {
        w.setScriptsEnabled(false);
        return;
    }
    // This adds to the list, so callers clear it first. The window sorts the names, and list
    // positions can then differ from array rows; the code that links the two goes by name.
    for (int r = 0; r < Rows(maMenuArray); ++r) {
        w.addScript(maMenuArray(r, 0));
    }
    w.setScriptsEnabled(true);
}

// Callers raise OnChangeCommit only when this returns true: the host rebuilds its menu from the
// settings, which a failed write has left unchanged.
bool clsDynaScript::writeAllScripts() {
    try {
        SaveAllScripts();
        return true;
    } catch (const std::exception &e) {
        const auto *error = dynamic_cast<const platform::Error *>(&e);
        const QString why = error != nullptr ? error->description() : QString::fromLocal8Bit(e.what());
        platform::Prompter::instance().message(
            QStringLiteral("The scripts could not be written to the settings file ") + platform::Settings::filePath() +
                QChar(13) + why + QChar(13) + QStringLiteral("The scripts stay in the editor; Apply writes them again."),
            Buttons::OK, Icon::Critical, QStringLiteral("Error"));
        return false;
    }
}

void clsDynaScript::OnFormLoad() {
    termscripts::DynaScriptEditorWindow &w = *m_FrmInterface;
    sEditorCaption = w.caption();
    w.setShiftState(0);
    w.setCancelPressed(false);
    w.setChangesMade(false);
    w.clearScripts();
    refillScriptList();
    w.clearSpecialCommands();
    // The order is fixed: lstSpecialCmd_DblClick in the editor window chooses the token by
    // position, 0 for the carriage return up to 4 for the second custom field. An entry moved here
    // has to move there as well.
    for (const char *entry : {"Carriage Return", "Prompt", "Encrypted Prompt", "Custom Field 1", "Custom Field 2"}) {
        w.addSpecialCommand(QString::fromLatin1(entry));
    }
}

void clsDynaScript::OnScriptSelectionClick() {
    termscripts::DynaScriptEditorWindow &w = *m_FrmInterface;
    // Reached from inside selectScript in the Cancel branch below: the list still holds the edits
    // of the script being put back, and going on would refill it from the array.
    if (bIgnoreNextSelection) {
        bIgnoreNextSelection = false;
        return;
    }
    // By now the window's selection is already the new script, while the line list still belongs
    // to sShownScript. The question and the save therefore use sShownScript.
    if (w.changesMade()) {
        const Answer answer = platform::Prompter::instance().message(
            QStringLiteral("Do you wish to save changes in ") + sShownScript, Buttons::YesNoCancel, Icon::Question,
            sEditorCaption);
        if (answer == Answer::Yes) {
            StoreEditedScript(sShownScript, 0);
            w.setChangesMade(false);
        } else if (answer != Answer::No) {
            // Cancel: the previous script is put back with its edits. Only a real change of the
            // selection raises the event that the flag absorbs, so the flag never outlives it.
            for (int i = 0; i < w.scriptCount(); ++i) {
                if (w.scriptAt(i) == sShownScript) {
                    bIgnoreNextSelection = i != w.selectedScriptIndex();
                    w.selectScript(i);
                    bIgnoreNextSelection = false;
                    break;
                }
            }
            return;
        }
    }
    bIgnoreNextSelection = false;
    w.setCommandText(QString());
    w.setPromptText(QString());
    w.clearLines();
    const QString selected = w.selectedScript();
    ShowScriptLines(selected);
    const bool enable = w.selectedScriptIndex() >= 0 && !(w.scriptCount() == 1 && w.scriptAt(0).isEmpty());
    w.setLineCommandsEnabled(enable);
    if (w.lineCount() > 0) {
        w.selectLine(0);
    }
    w.setChangesMade(false);
    // Recorded last, so that the next change of selection asks about the script now in the list.
    sShownScript = selected;
}

void clsDynaScript::OnNewScriptClick() {
    termscripts::DynaScriptEditorWindow &w = *m_FrmInterface;
    platform::Prompter &prompter = platform::Prompter::instance();
    if (w.changesMade()) {
        const QString selected = w.selectedScript();
        const Answer answer = prompter.message(QStringLiteral("Do you wish to save changes in ") + selected,
                                               Buttons::YesNoCancel, Icon::Question, sEditorCaption);
        if (answer == Answer::Yes) {
            StoreEditedScript(selected, 1);
            w.setChangesMade(false);
        } else if (answer != Answer::No) {
            return;
        }
    }
    // The placeholder row gives way to the first script stored, so it counts neither towards the
    // limit nor in the suggested number.
    const bool emptyStore = getMenuItem(0, 0).isEmpty();
    if (!emptyStore && Rows(maMenuArray) >= kMaxScripts) {
        Alert(QStringLiteral("There are already %1 scripts, the most the settings keep.").arg(kMaxScripts) + QChar(13) +
                  QStringLiteral("Remove a script before adding a new one."),
              Icon::Exclamation);
        return;
    }
    platform::InputRequest request;
    request.prompt = QStringLiteral("Enter the name for the new script") + QChar(13) +
                     QStringLiteral("(this name will be used in the Terminal Screen menu)");
    request.title = QStringLiteral("New script");
    // With four scripts the suggestion is "Script5", in an empty store it is "Script1". It can
    // clash with a name in use and is checked below like typed text.
    request.defaultText = QStringLiteral("Script") + QString::number(emptyStore ? 1 : Rows(maMenuArray) + 1);
    const QString name = prompter.input(request).value_or(QString());
    if (name.isEmpty()) {
        return;
    }
    for (int r = 0; r < Rows(maMenuArray); ++r) {
        if (maMenuArray(r, 0) == name) {
            Alert(name + QStringLiteral(" is already used"), Icon::Exclamation);
            return;
        }
    }
    // StoreEditedScript copies whatever the line list holds, so the list is emptied first;
    // otherwise the new script would start with the previous one's lines.
    w.clearLines();
    w.setCommandText(QString());
    w.setPromptText(QString());
    // Must be false before selectScript below, whose selection event would otherwise ask to save.
    w.setChangesMade(false);
    StoreEditedScript(name, 1);
    w.clearScripts();
    refillScriptList();
    w.setApplyEnabled(true);
    for (int i = 0; i < w.scriptCount(); ++i) {
        if (w.scriptAt(i) == name) {
            w.selectScript(i);
            break;
        }
    }
    // The new script's first line is typed next.
    w.focusCommand();
}

void clsDynaScript::OnSaveClick() {
    termscripts::DynaScriptEditorWindow &w = *m_FrmInterface;
    platform::Prompter &prompter = platform::Prompter::instance();
    const QString selected = w.selectedScript();
    QString savedAs = selected;
    bool removed = false;
    if (w.lineCount() == 0) {
        const Answer answer =
            prompter.message(QStringLiteral("Do you wish to remove >") + selected + QStringLiteral("< from the list of Scripts"),
                             Buttons::YesNo, Icon::Question, sEditorCaption);
        if (answer == Answer::Yes) {
            StoreEditedScript(selected, 2);
            savedAs.clear();
            w.setChangesMade(false);
            removed = true;
        }
    }
    if (!removed) {
        platform::InputRequest request;
        request.prompt = QStringLiteral("Save changes into ") + selected + QStringLiteral(" as...");
        request.title = QStringLiteral("Script Name");
        request.defaultText = selected;
        const QString answer = prompter.input(request).value_or(QString());
        // Trim serves just this test: a name with leading or trailing spaces is stored as typed.
        // Returning with the changes flag still set tells OnFormQueryUnload that nothing was
        // saved.
        if (vb::Trim(answer).isEmpty()) {
            Alert(QStringLiteral("No Script saved"), Icon::Information);
            return;
        }
        bool exists = false;
        for (int r = 0; r < Rows(maMenuArray); ++r) {
            exists = exists || maMenuArray(r, 0) == answer;
        }
        if (answer != selected && exists) {
            Alert(answer + QStringLiteral(" is already used"), Icon::Exclamation);
            return;
        }
        // The limit matters only when a row would be added: overwriting at 99 scripts is allowed,
        // and so is filling the placeholder.
        if (!exists && !getMenuItem(0, 0).isEmpty() && Rows(maMenuArray) >= kMaxScripts) {
            Alert(QStringLiteral("There are already %1 scripts, the most the settings keep.").arg(kMaxScripts) +
                      QChar(13) + QStringLiteral("Save under the name of an existing script, or remove one first."),
                  Icon::Exclamation);
            return;
        }
        // Under a new name this adds a second script and leaves the one selected before as the
        // array held it, so it copies rather than renames.
        StoreEditedScript(answer, 1);
        w.setChangesMade(false);
        savedAs = answer;
    }
    w.clearLines();
    w.setCommandText(QString());
    w.setPromptText(QString());
    w.clearScripts();
    refillScriptList();
    w.selectScript(-1);
    if (savedAs.isEmpty()) {
        return;
    }
    for (int i = 0; i < w.scriptCount(); ++i) {
        if (w.scriptAt(i) == savedAs) {
            w.selectScript(i);
        }
    }
}

void clsDynaScript::OnResetClick() {
    termscripts::DynaScriptEditorWindow &w = *m_FrmInterface;
    // Reloading replaces the array, so scripts stored since the last write to the settings are
    // dropped along with the edits in the window.
    loadDynaArray();
    w.setCommandText(QString());
    w.setPromptText(QString());
    w.clearLines();
    w.clearScripts();
    refillScriptList();
    w.setChangesMade(false);
}

void clsDynaScript::OnApplyClick() {
    termscripts::DynaScriptEditorWindow &w = *m_FrmInterface;
    if (w.changesMade()) {
        w.pressSave();
    }
    if (!writeAllScripts()) {
        return;   // nothing changed in the store: Apply stays available
    }
    w.setApplyEnabled(false);
    // Raised after the write, since the host reloads the scripts from the settings.
    emit OnChangeCommit();
}

void clsDynaScript::OnFormQueryUnload(int16_t &Cancel, int16_t &) {
    termscripts::DynaScriptEditorWindow &w = *m_FrmInterface;
    if (!w.changesMade()) {
        return;
    }
    const Answer answer = platform::Prompter::instance().message(
        QStringLiteral("Do you wish to save the latest changes before exiting"), Buttons::YesNoCancel, Icon::Question,
        sEditorCaption);
    if (answer == Answer::Yes) {
        w.pressSave();
        // The user asked for the edits to be kept: when the save did not happen (its name box
        // cancelled or the name refused) the window stays open with them.
        if (w.changesMade()) {
            Cancel = 1;
        }
    } else if (answer != Answer::No) {
        Cancel = 1;
    }
}

void clsDynaScript::OnFormUnload(int16_t &) {
    if (m_FrmInterface->cancelPressed()) {
        return;
    }
    // Written without asking changesMade: "Save as...", "New" and removals reset that flag
    // although they have changed the array.
    if (writeAllScripts()) {
        emit OnChangeCommit();
    }
}

void clsDynaScript::StoreEditedScript(const QString &sName, int16_t iMode) {
    termscripts::DynaScriptEditorWindow &w = *m_FrmInterface;
    w.clearSpecialCommandSelection();
    if (maMenuArray.isEmpty()) {
        maMenuArray.redim(0, 0);
    }
    const int n = w.lineCount();
    const int L = LastColumn(maMenuArray);
    auto findRow = [this, &sName] {
        for (int r = 0; r < Rows(maMenuArray); ++r) {
            if (maMenuArray(r, 0) == sName) {
                return r;
            }
        }
        return -1;
    };

    if (iMode == 2) {
        const int row = findRow();
        if (row < 0) {
            return;
        }
        // The array keeps at least one row, so removing the last script brings back the
        // placeholder, and the script list is disabled with it.
        if (Rows(maMenuArray) == 1) {
            maMenuArray.redim(0, 0);
            w.setScriptsEnabled(false);
            return;
        }
        RemoveRows(maMenuArray, [row](int r) { return r == row; });
        // The removed script may have been the longest. When the rows left use 3 of 6 line
        // columns, the array narrows to columns 0..3; the code relies on redim with true keeping
        // the remaining cells.
        const int M = HighestUsedColumn(maMenuArray);
        if (M < LastColumn(maMenuArray)) {
            maMenuArray.redim(Rows(maMenuArray) - 1, M, true);
        }
        return;
    }

    // The line dimension: grown to the list, or shrunk to what any row still uses.
    if (n > L) {
        maMenuArray.redim(Rows(maMenuArray) - 1, n, true);
    } else if (n < L) {
        const int M = HighestUsedColumn(maMenuArray);
        // The row being replaced still counts with its old lines here. std::max keeps room for the
        // new list when the rows use less: L = 6, M = 2 and n = 4 give 4.
        if (M < L) {
            maMenuArray.redim(Rows(maMenuArray) - 1, std::max(M, n), true);
        }
    }
    int row = findRow();
    if (row < 0) {
        // The row count taken as upper bound adds one row: three rows 0..2 become 0..3, and the
        // new script gets row 3.
        maMenuArray.redim(Rows(maMenuArray), LastColumn(maMenuArray), true);
        row = Rows(maMenuArray) - 1;
    }
    for (int c = 0; c <= LastColumn(maMenuArray); ++c) {
        maMenuArray(row, c).clear();
    }
    maMenuArray(row, 0) = sName;
    for (int j = 0; j < n; ++j) {
        maMenuArray(row, j + 1) = w.lineAt(j);
    }
    // The first real script pushes out the nameless placeholder row here. A store under an empty
    // name leaves no row either.
    RemoveRows(maMenuArray, [this](int r) { return maMenuArray(r, 0).isEmpty(); });
    w.setScriptsEnabled(true);
}

void clsDynaScript::ShowScriptLines(const QString &sName) {
    if (maMenuArray.isEmpty()) {
        return;
    }
    for (int r = 0; r < Rows(maMenuArray); ++r) {
        if (maMenuArray(r, 0) != sName) {
            continue;
        }
        for (int c = 1; c <= LastColumn(maMenuArray); ++c) {
            // Rows are as wide as the longest script, so shorter ones end in empty cells, which
            // are skipped.
            if (!maMenuArray(r, c).isEmpty()) {
                m_FrmInterface->addLine(maMenuArray(r, c));
            }
        }
    }
}
