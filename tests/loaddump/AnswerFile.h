// The answers to a load's questions, read from a file, and the prompter that gives them: the form
// of the scripted prompter of the tests, for a tool that runs without a window.
//
//   # one answer per line, in the order the questions come; "|" starts the text the question
//   # must contain (optional)
//   message Yes | Do you want to proceed
//   message OK
//   input 12 | CLASS
//   input-cancel
//   choice 1
//
// A question that has no answer of its kind next gets a cancelling answer (Cancel, no text, no
// file, -1) and is recorded as unexpected, so a tool never blocks on it.
#pragma once

#include "platform/Prompter.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace loaddump {

struct Answer {
    enum class Kind { Message, Input, Choice };
    Kind kind = Kind::Message;
    platform::Answer reply = platform::Answer::OK;  // Message
    QString text;                                   // Input: the text entered
    bool cancelInput = false;                       // Input: the box is cancelled
    int index = -1;                                 // Choice
    QString expect;                                 // the question must contain it
    int line = 0;                                   // line of the answers file
};

// Parses the answers text; a line it cannot read throws std::runtime_error naming the line.
std::deque<Answer> ParseAnswers(const QString &text);
// Reads and parses the file; a missing file throws std::runtime_error naming it.
std::deque<Answer> ReadAnswers(const QString &path);

class AnswerFilePrompter : public platform::Prompter {
public:
    // Installs itself as the prompter in use; the previous one comes back on destruction.
    explicit AnswerFilePrompter(std::deque<Answer> answers);
    ~AnswerFilePrompter() override;
    AnswerFilePrompter(const AnswerFilePrompter &) = delete;
    AnswerFilePrompter &operator=(const AnswerFilePrompter &) = delete;

    // "kind: text -> answer" for every question asked, in order.
    const QStringList &asked() const { return asked_; }
    // The questions that had no answer of their kind next, and the answers left unused.
    const QStringList &unexpected() const { return unexpected_; }
    QStringList unused() const;
    // The save dialog's answer (empty: the question is unexpected and cancelled).
    void setSaveFileAnswer(const QString &path) { savePath_ = path; }

    using platform::Prompter::message;
    platform::Answer message(const platform::MessageRequest &request) override;
    std::optional<QString> input(const platform::InputRequest &request) override;
    QString openFile(const platform::FileRequest &request) override;
    QString saveFile(const platform::FileRequest &request) override;
    QString folder(const platform::FolderRequest &request) override;
    bool printer(platform::PrinterSetup &setup) override;
    std::optional<platform::FontChoice> font(const platform::FontRequest &request) override;
    int choose(const platform::ChoiceRequest &request) override;

private:
    // The next answer when it is of the kind and its expected text is in the question.
    std::optional<Answer> take(Answer::Kind kind, const QString &question);
    void unexpectedQuestion(const QString &what);

    std::deque<Answer> answers_;
    QStringList asked_;
    QStringList unexpected_;
    platform::Prompter *previous_;
    QString savePath_;
};

}  // namespace loaddump
