// The prompter of the running program: every question as a real modal Qt dialog, centred on the
// window in front (the modal window that asks, else the active window, else the main window),
// wide enough for its whole title.
//
// Message texts keep the program's CR line breaks; they are shown as line breaks. A box without
// a title carries the application's name. A box with a help topic has a Help button that opens the
// topic through the help handler and leaves the box open.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/Prompter.h"

class QFileDialog;
class QInputDialog;
class QMessageBox;
class QPrintDialog;
class QPrinter;
class QWidget;

namespace platform::ui {

class QtPrompter : public Prompter {
public:
    // parent: the window the dialogs belong to (may be null).
    explicit QtPrompter(QWidget *parent = nullptr);

    void setParentWindow(QWidget *parent) { parent_ = parent; }
    // Whether a printer is set up (the font dialog offers printer fonts only); by default the
    // printers of the system.
    void setPrinterCheck(std::function<bool()> check) { printerConfigured_ = std::move(check); }
    // Opens a help topic (the help window of the program); without one the Help button does nothing.
    void setHelpHandler(std::function<void(const HelpTopic &)> handler) { help_ = std::move(handler); }

    using Prompter::message;
    Answer message(const MessageRequest &request) override;
    Answer messageWithHelp(const MessageRequest &request, const HelpTopic &help) override;
    std::optional<QString> input(const InputRequest &request) override;
    QString openFile(const FileRequest &request) override;
    QString saveFile(const FileRequest &request) override;
    QString folder(const FolderRequest &request) override;
    bool printer(PrinterSetup &setup) override;
    std::optional<FontChoice> font(const FontRequest &request) override;
    int choose(const ChoiceRequest &request) override;

    // The window title of a request: the title, or the application's name when it is empty.
    static QString titleOf(const QString &title);

    // The dialogs as the questions above show them, built and not yet shown (the checks of every
    // window open them as they are, without their modal loop).
    std::unique_ptr<QMessageBox> messageBox(const MessageRequest &request, const HelpTopic *help = nullptr);
    std::unique_ptr<QInputDialog> inputBox(const InputRequest &request);
    std::unique_ptr<QFileDialog> openDialog(const FileRequest &request);
    std::unique_ptr<QFileDialog> saveDialog(const FileRequest &request);
    std::unique_ptr<QFileDialog> folderDialog(const FolderRequest &request);
    std::unique_ptr<QPrintDialog> printDialog(QPrinter &printer);

private:
    Answer showBox(const MessageRequest &request, const HelpTopic *help);
    // The window a question opens centred on.
    QWidget *owner() const;
    // Where a save, folder or print-to-file dialog opens: the folder asked for unless that is the
    // program's own work folder (or inside it) or the default folder, else the folder of the last
    // save, else the default folder (the user's documents folder, or home).
    QString saveFolder(const QString &asked) const;
    // The box that refuses a place in the work folder.
    void refuseWorkFolder(const QString &title);
    // When path lies in the work folder: refuses it and turns the dialog to saveFolder, true.
    bool refusedInWorkFolder(QFileDialog &dialog, const QString &path, const QString &title);
    QString lastSaveFolder_;

    QPointer<QWidget> parent_;
    std::function<bool()> printerConfigured_;
    std::function<void(const HelpTopic &)> help_;
};

}  // namespace platform::ui
