// The program: builds the application object, installs the dialogs of the running program, runs
// the main window's start-up and, when it lets the program go on, shows the main window.
#include <QApplication>
#include <QTextStream>

#include "load/ui/MainWindowLoadView.h"
#include "platform/Prompter.h"
#include "platform/ui/QtPrompter.h"
#include "platform/ui/WindowCare.h"
#include "state/LoadState.h"
#include "shell/CommandLine.h"
#include "shell/Startup.h"
#include "platform/Version.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/Order_scr.h"
#include "shell/ui/Signon_scr.h"
#include "terminal/ui/frmProperty.h"
#include "refdata/StartupTables.h"
#include "refdata/ui/frmCreateRls.h"

#include <QComboBox>

namespace {

// The commands of the main window whose windows exist in this build; the others tell the user
// that they are not available.
Order_scr::Commands AvailableCommands(LoadState &state) {
    Order_scr::Commands commands;
    // "&Extract" and the /x start: the connection dialog, modeless; it shows the main window again
    // when it closes.
    commands.openConnection = [&state](Order_scr &window) { frmProperty::OpenModeless(state, &window); };
    load::ui::AddLoadCommands(commands, state);
    commands.clearDetailsPanel = load::ui::ClearDetailsPanel;
    commands.showDetailsPanel = load::ui::ShowDetailsPanel;
    commands.printLd22Listing = load::ui::PrintCommand(state);
    // "&Add new Features and Releases": the release table editor, modal; after a change the main
    // window's release list is filled again.
    commands.releaseTableEditor = [&state](Order_scr &window) {
        frmCreateRls editor(state, [&state, &window] {
            modTools::ControlItems<QComboBox> items(*window.releaseList());
            modTools::FillReleaseList(state.env, items);
            window.releaseList()->model()->sort(0);
        }, &window);
        editor.exec();
    };
    return commands;
}

}  // namespace

int main(int argc, char *argv[]) {
    {
        // --help needs no display: the usage on standard output.
        QCoreApplication probe(argc, argv);
        if (modTools::AsksForUsage(QCoreApplication::arguments().mid(1))) {
            QTextStream(stdout) << QStringLiteral("Usage:\n") << modTools::UsageLines(u'\n');
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(platform::AppName());
    QApplication::setApplicationName(platform::AppName());
    QApplication::setApplicationVersion(shell::VersionText());
    QApplication::setWindowIcon(shell::ui::ProgramIcon());
    // The program ends through the main window's exit question only, also while the main window is
    // hidden behind the terminal or the upgrade screen.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window shows its captions whole, opens on screen and takes the keyboard focus.
    platform::ui::InstallWindowCare(app);

    platform::ui::QtPrompter prompter;
    prompter.setHelpHandler([](const platform::HelpTopic &topic) { helpapi::ShowHelpContext(topic.context); });
    platform::Prompter::install(&prompter);

    LoadState state;
    Order_scr window(state, AvailableCommands(state));
    prompter.setParentWindow(&window);
    if (!window.Form_Load(QApplication::arguments().mid(1))) {
        platform::Prompter::install(nullptr);
        return shell::ProgramExitCode();
    }
    window.showCentred();
    const int code = QApplication::exec();
    helpapi::QuitHelp();
    platform::Prompter::install(nullptr);
    return shell::ProgramEnding() ? shell::ProgramExitCode() : code;
}
