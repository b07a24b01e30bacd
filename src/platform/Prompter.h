// Every question the program asks the user goes through one Prompter: message boxes, input boxes
// (plain and masked), file, folder, printer and font dialogs, and choice lists. The application
// installs the Qt implementation (platform/ui); tests install a scripted one that answers in order,
// so no test ever blocks on a modal window.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace platform {

// Message box buttons, icons and answers, with the runtime's numbers (the script host's MsgBox uses them).
enum class Buttons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
    QString text;                 // CR (and CR LF) in the text are line breaks
    QString title;                // empty: the bare application name "Trelvane"
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    int defaultButton = 1;        // 1, 2 or 3: which button is the default
};

// A help topic: the help file and the context number of the topic in it.
struct HelpTopic {
    QString file;
    int context = 0;
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
    bool masked = false;          // password entry: shows "*", the text is never logged or stored
    std::optional<HelpTopic> help;  // set when the box offers a Help button opening this topic
};

struct FileRequest {
    QString title;
    QString filter;               // "LOG files (*.log *.txt);;All files (*)"
    QString directory;            // initial folder
    QString fileName;             // proposed name
    bool confirmOverwrite = true; // saveFile: the dialog asks before an existing file is chosen
};

struct FolderRequest {
    QString title;
    QString directory;
};

struct PrinterSetup {
    QString printerName;          // empty: the default printer
    QString outputFile;           // non-empty: print to this PDF file instead of a printer
    int copies = 1;
};

struct FontChoice {
    QString name;
    double size = 10;
    bool bold = false;
    bool italic = false;
};

struct FontRequest {
    QString title;
    FontChoice preset;
    int minSize = 6;
    int maxSize = 14;
    bool printerFontsOnly = true;
};

struct ChoiceRequest {
    QString title;
    QString prompt;
    QStringList items;
    int preselected = -1;
};

// Raised by Prompter::font when no fonts can be offered (no printer is set up).
class NoFontsError : public std::runtime_error {
public:
    NoFontsError() : std::runtime_error("no fonts can be offered") {}
};

class Prompter {
public:
    virtual ~Prompter();

    virtual Answer message(const MessageRequest &request) = 0;
    // A message box that also offers a Help button opening the topic; pressing Help does not close
    // the box. The default shows the box without the button.
    virtual Answer messageWithHelp(const MessageRequest &request, const HelpTopic &help);
    // The text entered, or nullopt when the user cancelled.
    virtual std::optional<QString> input(const InputRequest &request) = 0;
    // The chosen path, or empty text when the user cancelled.
    virtual QString openFile(const FileRequest &request) = 0;
    virtual QString saveFile(const FileRequest &request) = 0;
    virtual QString folder(const FolderRequest &request) = 0;
    // True when the user confirmed; setup holds the choice.
    virtual bool printer(PrinterSetup &setup) = 0;
    // The chosen font, or nullopt when the user cancelled. Throws NoFontsError when no fonts can be offered.
    virtual std::optional<FontChoice> font(const FontRequest &request) = 0;
    // The index of the chosen item, or -1 when the user cancelled.
    virtual int choose(const ChoiceRequest &request) = 0;

    // Shorthand for a message box.
    Answer message(const QString &text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
                   const QString &title = QString(), int defaultButton = 1);
    // Shorthand for a Yes/No question: true when the answer is Yes.
    bool askYesNo(const QString &text, const QString &title = QString(), Icon icon = Icon::Question,
                  int defaultButton = 1);
    // Shorthand for a masked input box: the text entered, or nullopt when the user cancelled.
    std::optional<QString> inputPassword(const QString &prompt, const QString &title = QString());

    // The text of a message with its CR, CR LF and LF line breaks as single "\n", for display.
    static QString displayText(const QString &text);

    // The prompter in use. The application installs the Qt one at start; tests install a scripted one.
    static Prompter &instance();
    // Installs p (not owned; nullptr uninstalls) and returns the one it replaces.
    static Prompter *install(Prompter *p);
};

}  // namespace platform
