// The scripted prompter: answers from a queue, records questions, fails the test on surprises.
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <utility>

namespace testsupport {

using platform::Answer;

const char *KindName(ScriptedPrompter::Kind kind) {
    switch (kind) {
    case ScriptedPrompter::Kind::Message: return "message box";
    case ScriptedPrompter::Kind::Input: return "input box";
    case ScriptedPrompter::Kind::OpenFile: return "open-file dialog";
    case ScriptedPrompter::Kind::SaveFile: return "save-file dialog";
    case ScriptedPrompter::Kind::Folder: return "folder dialog";
    case ScriptedPrompter::Kind::Printer: return "printer dialog";
    case ScriptedPrompter::Kind::Font: return "font dialog";
    case ScriptedPrompter::Kind::Choice: return "choice dialog";
    }
    return "question";
}

QString ScriptedPrompter::Question::describe() const {
    QString what;
    switch (kind) {
    case Kind::Message: what = message.title + QStringLiteral(": ") + message.text; break;
    case Kind::Input: what = input.title + QStringLiteral(": ") + input.prompt; break;
    case Kind::OpenFile:
    case Kind::SaveFile: what = file.title; break;
    case Kind::Folder: what = folder.title; break;
    case Kind::Printer: what = printer.printerName; break;
    case Kind::Font: what = font.title; break;
    case Kind::Choice: what = choice.title + QStringLiteral(": ") + choice.prompt; break;
    }
    // Show line breaks visibly in the failure text.
    what.replace(u'\r', QStringLiteral("<CR>"));
    what.replace(u'\n', QStringLiteral("<LF>"));
    return QString::fromLatin1(KindName(kind)) + QStringLiteral(" \"") + what + u'"';
}

ScriptedPrompter::ScriptedPrompter() { previous_ = platform::Prompter::install(this); }

ScriptedPrompter::~ScriptedPrompter() {
    verifyAllUsed();
    platform::Prompter::install(previous_);
}

void ScriptedPrompter::verifyAllUsed() {
    for (const Reply &reply : script_) {
        ADD_FAILURE() << "scripted answer for a " << KindName(reply.kind) << " was never used"
                      << (reply.expectText.isEmpty() ? std::string()
                                                     : " (expected text: " + reply.expectText.toStdString() + ")");
    }
    script_.clear();
}

ScriptedPrompter &ScriptedPrompter::answer(Answer reply, const QString &expectText) {
    Reply r;
    r.kind = Kind::Message;
    r.answer = reply;
    r.expectText = expectText;
    script_.push_back(std::move(r));
    return *this;
}

ScriptedPrompter &ScriptedPrompter::answerText(Kind kind, std::optional<QString> reply, const QString &expectText) {
    Reply r;
    r.kind = kind;
    r.text = std::move(reply);
    r.expectText = expectText;
    script_.push_back(std::move(r));
    return *this;
}

ScriptedPrompter &ScriptedPrompter::answerInput(std::optional<QString> reply, const QString &expectText) {
    return answerText(Kind::Input, std::move(reply), expectText);
}

ScriptedPrompter &ScriptedPrompter::answerOpenFile(const QString &path, const QString &expectText) {
    return answerText(Kind::OpenFile, path, expectText);
}

ScriptedPrompter &ScriptedPrompter::answerSaveFile(const QString &path, const QString &expectText) {
    return answerText(Kind::SaveFile, path, expectText);
}

ScriptedPrompter &ScriptedPrompter::answerFolder(const QString &path, const QString &expectText) {
    return answerText(Kind::Folder, path, expectText);
}

ScriptedPrompter &ScriptedPrompter::answerPrinter(std::optional<platform::PrinterSetup> reply) {
    Reply r;
    r.kind = Kind::Printer;
    r.printer = std::move(reply);
    script_.push_back(std::move(r));
    return *this;
}

ScriptedPrompter &ScriptedPrompter::answerFont(std::optional<platform::FontChoice> reply) {
    Reply r;
    r.kind = Kind::Font;
    r.font = std::move(reply);
    script_.push_back(std::move(r));
    return *this;
}

ScriptedPrompter &ScriptedPrompter::answerNoFonts() {
    Reply r;
    r.kind = Kind::Font;
    r.noFonts = true;
    script_.push_back(std::move(r));
    return *this;
}

ScriptedPrompter &ScriptedPrompter::answerChoice(int index, const QString &expectText) {
    Reply r;
    r.kind = Kind::Choice;
    r.choice = index;
    r.expectText = expectText;
    script_.push_back(std::move(r));
    return *this;
}

std::vector<platform::MessageRequest> ScriptedPrompter::messages() const {
    std::vector<platform::MessageRequest> out;
    for (const Question &q : asked_)
        if (q.kind == Kind::Message)
            out.push_back(q.message);
    return out;
}

std::optional<ScriptedPrompter::Reply> ScriptedPrompter::take(const Question &question, const QString &askedText) {
    asked_.push_back(question);
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected " << question.describe().toStdString() << " (no answer scripted)";
        return std::nullopt;
    }
    if (script_.front().kind != question.kind) {
        ADD_FAILURE() << "unexpected " << question.describe().toStdString() << " (the next scripted answer is for a "
                      << KindName(script_.front().kind) << ")";
        return std::nullopt;
    }
    Reply reply = std::move(script_.front());
    script_.pop_front();
    if (!reply.expectText.isEmpty() && !askedText.contains(reply.expectText)) {
        ADD_FAILURE() << question.describe().toStdString() << " does not contain the expected text \""
                      << reply.expectText.toStdString() << "\"";
    }
    return reply;
}

Answer ScriptedPrompter::message(const platform::MessageRequest &request) {
    Question q;
    q.kind = Kind::Message;
    q.message = request;
    const auto reply = take(q, request.text);
    return reply ? reply->answer : Answer::Cancel;
}

Answer ScriptedPrompter::messageWithHelp(const platform::MessageRequest &request, const platform::HelpTopic &help) {
    Question q;
    q.kind = Kind::Message;
    q.message = request;
    q.help = help;
    const auto reply = take(q, request.text);
    return reply ? reply->answer : Answer::Cancel;
}

std::optional<QString> ScriptedPrompter::input(const platform::InputRequest &request) {
    Question q;
    q.kind = Kind::Input;
    q.input = request;
    q.help = request.help;
    const auto reply = take(q, request.prompt);
    return reply ? reply->text : std::nullopt;
}

// The answer to a file or folder dialog: the scripted path, or empty text as a cancelled dialog gives.
QString ScriptedPrompter::takePath(const Question &question, const QString &askedText) {
    const auto reply = take(question, askedText);
    return reply ? reply->text.value_or(QString()) : QString();
}

QString ScriptedPrompter::openFile(const platform::FileRequest &request) {
    Question q;
    q.kind = Kind::OpenFile;
    q.file = request;
    return takePath(q, request.title);
}

QString ScriptedPrompter::saveFile(const platform::FileRequest &request) {
    Question q;
    q.kind = Kind::SaveFile;
    q.file = request;
    return takePath(q, request.title);
}

QString ScriptedPrompter::folder(const platform::FolderRequest &request) {
    Question q;
    q.kind = Kind::Folder;
    q.folder = request;
    return takePath(q, request.title);
}

bool ScriptedPrompter::printer(platform::PrinterSetup &setup) {
    Question q;
    q.kind = Kind::Printer;
    q.printer = setup;
    const auto reply = take(q, setup.printerName);
    if (!reply || !reply->printer)
        return false;
    setup = *reply->printer;
    return true;
}

std::optional<platform::FontChoice> ScriptedPrompter::font(const platform::FontRequest &request) {
    Question q;
    q.kind = Kind::Font;
    q.font = request;
    const auto reply = take(q, request.title);
    if (!reply)
        return std::nullopt;
    if (reply->noFonts)
        throw platform::NoFontsError();
    return reply->font;
}

int ScriptedPrompter::choose(const platform::ChoiceRequest &request) {
    Question q;
    q.kind = Kind::Choice;
    q.choice = request;
    const auto reply = take(q, request.title + u'\n' + request.prompt);
    return reply ? reply->choice : -1;
}

}  // namespace testsupport
