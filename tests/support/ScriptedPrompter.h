// A prompter for tests: it answers every question from a script, in order, and records every
// question asked so that a test can check texts, buttons, icons and titles.
//
//   testsupport::ScriptedPrompter prompter;          // installs itself
//   prompter.answer(platform::Answer::Yes, u"Do you want to save");
//   ... code under test asks its question ...
//   EXPECT_EQ(prompter.messages().at(0).title, QStringLiteral("Trelvane 6.1"));
//                                                    // destructor: every answer used, uninstalled
//
// A question for which no answer of its kind is next in the script fails the test (ADD_FAILURE)
// and gets a cancelling answer (Cancel, no text, no file, no font, -1), so the code under test
// never blocks. Answers left unused when the prompter is destroyed fail the test too.
#pragma once

#include "platform/Prompter.h"

#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace testsupport {

class ScriptedPrompter : public platform::Prompter {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Printer, Font, Choice };

    // One question as it was asked; only the request of its kind is filled.
    struct Question {
        Kind kind = Kind::Message;
        platform::MessageRequest message;
        std::optional<platform::HelpTopic> help;   // set when the box (message or input) offered a Help button
        platform::InputRequest input;
        platform::FileRequest file;
        platform::FolderRequest folder;
        platform::PrinterSetup printer;
        platform::FontRequest font;
        platform::ChoiceRequest choice;
        // The text that describes the question in failure messages.
        QString describe() const;
    };

    // Installs itself as the prompter in use; the previous one comes back on destruction.
    ScriptedPrompter();
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter &) = delete;
    ScriptedPrompter &operator=(const ScriptedPrompter &) = delete;

    // Scripting the answers, in the order the questions will come. expectText, when given, must be
    // contained in the question's text (message text, input prompt, dialog title or choice prompt).
    ScriptedPrompter &answer(platform::Answer reply, const QString &expectText = QString());
    ScriptedPrompter &answerInput(std::optional<QString> reply, const QString &expectText = QString());
    ScriptedPrompter &answerOpenFile(const QString &path, const QString &expectText = QString());
    ScriptedPrompter &answerSaveFile(const QString &path, const QString &expectText = QString());
    ScriptedPrompter &answerFolder(const QString &path, const QString &expectText = QString());
    // nullopt: the user cancels the printer dialog.
    ScriptedPrompter &answerPrinter(std::optional<platform::PrinterSetup> reply);
    // nullopt: the user cancels the font dialog.
    ScriptedPrompter &answerFont(std::optional<platform::FontChoice> reply);
    // The font dialog finds no fonts (throws platform::NoFontsError).
    ScriptedPrompter &answerNoFonts();
    ScriptedPrompter &answerChoice(int index, const QString &expectText = QString());

    // Every question asked so far, in order.
    const std::vector<Question> &asked() const { return asked_; }
    // The message boxes asked so far, in order.
    std::vector<platform::MessageRequest> messages() const;
    // Scripted answers not used yet.
    std::size_t pending() const { return script_.size(); }
    // Fails the test for every answer not used yet and drops them (the destructor calls it).
    void verifyAllUsed();

    using platform::Prompter::message;
    platform::Answer message(const platform::MessageRequest &request) override;
    platform::Answer messageWithHelp(const platform::MessageRequest &request, const platform::HelpTopic &help) override;
    std::optional<QString> input(const platform::InputRequest &request) override;
    QString openFile(const platform::FileRequest &request) override;
    QString saveFile(const platform::FileRequest &request) override;
    QString folder(const platform::FolderRequest &request) override;
    bool printer(platform::PrinterSetup &setup) override;
    std::optional<platform::FontChoice> font(const platform::FontRequest &request) override;
    int choose(const platform::ChoiceRequest &request) override;

private:
    struct Reply {
        Kind kind = Kind::Message;
        QString expectText;
        platform::Answer answer = platform::Answer::OK;
        std::optional<QString> text;           // input, file and folder answers
        std::optional<platform::PrinterSetup> printer;
        std::optional<platform::FontChoice> font;
        bool noFonts = false;
        int choice = -1;
    };

    // Queues a text answer (input box, file or folder dialog) of the given kind.
    ScriptedPrompter &answerText(Kind kind, std::optional<QString> reply, const QString &expectText);

    // The next reply when it is of the question's kind, after recording the question; nullopt
    // (and a test failure) otherwise.
    std::optional<Reply> take(const Question &question, const QString &askedText);
    QString takePath(const Question &question, const QString &askedText);

    std::deque<Reply> script_;
    std::vector<Question> asked_;
    platform::Prompter *previous_ = nullptr;
};

const char *KindName(ScriptedPrompter::Kind kind);

}  // namespace testsupport
