// The answers file and its prompter.
#include "loaddump/AnswerFile.h"

#include <QFile>

#include <array>
#include <stdexcept>
#include <utility>

namespace loaddump {

namespace {

// Answers the program's questions from a prepared text, so that a load can run with nobody at the
// screen. The text is parsed into a queue of answers, and a prompter installed in place of the
// current one takes them strictly from the front as questions arrive. It records each question it
// answers, collects those it had no answer for, and can list the answers left over. A bad line
// stops the parse with an exception, whereas an unanswered question gets a cancelling reply and
// the run goes on. This table is used both ways: from word to reply when parsing, and from reply
// to word when recording.
constexpr std::array<std::pair<const char *, platform::Answer>, 7> kReplies = {{{"OK", platform::Answer::OK},
                                                                                {"Cancel", platform::Answer::Cancel},
                                                                                {"Abort", platform::Answer::Abort},
                                                                                {"Retry", platform::Answer::Retry},
                                                                                {"Ignore", platform::Answer::Ignore},
                                                                                {"Yes", platform::Answer::Yes},
                                                                                {"No", platform::Answer::No}}};

QString ReplyName(platform::Answer reply) {
    for (const auto &[name, value] : kReplies)
        if (value == reply)
            return QString::fromLatin1(name);
    return QStringLiteral("?");
}

[[noreturn]] void Bad(int line, const QString &why) {
    throw std::runtime_error(QStringLiteral("answers line %1: %2").arg(line).arg(why).toStdString());
}

// A question's text on one line.
QString OneLine(const QString &text) {
    QString line = platform::Prompter::displayText(text);
    line.replace(u'\n', u' ');
    return line;
}

}  // namespace

// Turns each line into one answer, in file order. "message Yes | Upgrade" becomes a message answer
// with reply Yes that fits only a question containing "Upgrade".
std::deque<Answer> ParseAnswers(const QString &text) {
    std::deque<Answer> answers;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Splitting at LF leaves the CR of a CR LF line ending behind; it is taken off here.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        Answer answer;
        // Counted from 1 and over skipped lines too, so the number matches what an editor shows.
        answer.line = i + 1;
        // The first bar divides the line. Later bars belong to the expected text, so an input's
        // own text cannot contain one.
        const qsizetype bar = line.indexOf(u'|');
        if (bar >= 0) {
            answer.expect = line.mid(bar + 1).trimmed();
            line = line.left(bar);
        }
        line = line.trimmed();
        // Only a space ends the keyword, and what follows keeps its inner spaces: "input Site One"
        // gives the text "Site One".
        const qsizetype blank = line.indexOf(u' ');
        const QString word = blank < 0 ? line : line.left(blank);
        const QString rest = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        if (word == u"message") {
            answer.kind = Answer::Kind::Message;
            bool known = false;
            // The reply must match a table entry exactly, including case; "message yes" and a bare
            // "message" are both rejected.
            for (const auto &[name, value] : kReplies)
                if (rest == QLatin1String(name)) {
                    answer.reply = value;
                    known = true;
                }
            if (!known)
                Bad(answer.line, QStringLiteral("no such reply: ") + rest);
        } else if (word == u"input") {
            answer.kind = Answer::Kind::Input;
            // A bare "input" gives an empty text, which counts as an entered reply and differs
            // from "input-cancel".
            answer.text = rest;
        } else if (word == u"input-cancel") {
            answer.kind = Answer::Kind::Input;
            answer.cancelInput = true;
        } else if (word == u"choice") {
            answer.kind = Answer::Kind::Choice;
            bool ok = false;
            // toInt returns 0 for text that is not a number, so the flag is needed to tell this
            // from a real choice of 0.
            answer.index = rest.toInt(&ok);
            if (!ok)
                Bad(answer.line, QStringLiteral("choice needs a number"));
        } else {
            Bad(answer.line, QStringLiteral("no such answer: ") + word);
        }
        answers.push_back(answer);
    }
    return answers;
}

std::deque<Answer> ReadAnswers(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read the answers file %1: %2").arg(path, file.errorString()).toStdString());
    return ParseAnswers(QString::fromUtf8(file.readAll()));
}

// Installing returns the prompter active until now; it is kept so that the destructor can put it
// back. Nested prompters must therefore be destroyed in reverse order of creation.
AnswerFilePrompter::AnswerFilePrompter(std::deque<Answer> answers)
    : answers_(std::move(answers)), previous_(platform::Prompter::install(this)) {}

AnswerFilePrompter::~AnswerFilePrompter() { platform::Prompter::install(previous_); }

QStringList AnswerFilePrompter::unused() const {
    QStringList lines;
    for (const Answer &answer : answers_)
        lines << QStringLiteral("answer of line %1 not used").arg(answer.line);
    return lines;
}

// Only the front answer is considered. If its kind or expected text does not fit, it stays in the
// queue and nothing is returned, so one unexpected question does not use up an answer meant for a
// later one. An empty expected text fits any question of the right kind.
std::optional<Answer> AnswerFilePrompter::take(Answer::Kind kind, const QString &question) {
    if (answers_.empty() || answers_.front().kind != kind)
        return std::nullopt;
    if (!answers_.front().expect.isEmpty() && !question.contains(answers_.front().expect))
        return std::nullopt;
    // The answer is moved out before the pop, which destroys the front element.
    std::optional<Answer> taken(std::in_place, std::move(answers_.front()));
    answers_.pop_front();
    return taken;
}

void AnswerFilePrompter::unexpectedQuestion(const QString &what) { unexpected_ << what; }

platform::Answer AnswerFilePrompter::message(const platform::MessageRequest &request) {
    const QString text = OneLine(request.text);
    // A box with an OK button only takes an "OK" line when one is next, and needs none otherwise.
    const bool okOnly = request.buttons == platform::Buttons::OK;
    std::optional<Answer> answer;
    // With "message Yes" next, an OK-only box leaves that line for the question it belongs to and
    // still returns OK. With "message OK" next, the line is used up if its expected text fits.
    if (!okOnly || (!answers_.empty() && answers_.front().kind == Answer::Kind::Message &&
                    answers_.front().reply == platform::Answer::OK))
        answer = take(Answer::Kind::Message, request.text + u' ' + request.title);
    // Without a fitting answer the reply is Cancel, whichever buttons the box has; an OK-only box
    // is set to OK below and is not counted as unexpected.
    platform::Answer reply = answer ? answer->reply : platform::Answer::Cancel;
    if (!answer) {
        if (okOnly)
            reply = platform::Answer::OK;
        else
            unexpectedQuestion(QStringLiteral("message: ") + text);
    }
    asked_ << QStringLiteral("message: ") + text + QStringLiteral(" -> ") + ReplyName(reply);
    return reply;
}

std::optional<QString> AnswerFilePrompter::input(const platform::InputRequest &request) {
    const QString text = OneLine(request.prompt);
    // The expected text is matched against the prompt as received, line breaks included, followed
    // by a space and the title. The one-line form is only for the record.
    const std::optional<Answer> answer = take(Answer::Kind::Input, request.prompt + u' ' + request.title);
    if (!answer)
        unexpectedQuestion(QStringLiteral("input: ") + text);
    std::optional<QString> reply;
    // No value means cancelled, either because the line said so or because no answer fitted; only
    // the second is also noted as unexpected.
    if (answer && !answer->cancelInput)
        reply = answer->text;
    asked_ << QStringLiteral("input: ") + text + QStringLiteral(" -> ") + (reply ? *reply : QStringLiteral("(cancel)"));
    return reply;
}

// The answers text has no line for this kind of question, so it is noted as unexpected and the
// empty path stands for a cancelled dialog.
QString AnswerFilePrompter::openFile(const platform::FileRequest &request) {
    unexpectedQuestion(QStringLiteral("open file: ") + request.title);
    return {};
}

QString AnswerFilePrompter::saveFile(const platform::FileRequest &request) {
    // A save path, once set, answers every save question with the same file and takes nothing from
    // the queue. Without one the question counts as unexpected.
    if (!savePath_.isEmpty()) {
        asked_ << QStringLiteral("save file: ") + request.title + QStringLiteral(" -> ") + savePath_;
        return savePath_;
    }
    unexpectedQuestion(QStringLiteral("save file: ") + request.title);
    return {};
}

QString AnswerFilePrompter::folder(const platform::FolderRequest &request) {
    unexpectedQuestion(QStringLiteral("folder: ") + request.title);
    return {};
}

bool AnswerFilePrompter::printer(platform::PrinterSetup &) {
    unexpectedQuestion(QStringLiteral("printer"));
    return false;
}

std::optional<platform::FontChoice> AnswerFilePrompter::font(const platform::FontRequest &request) {
    unexpectedQuestion(QStringLiteral("font: ") + request.title);
    return std::nullopt;
}

int AnswerFilePrompter::choose(const platform::ChoiceRequest &request) {
    const QString text = OneLine(request.prompt);
    const std::optional<Answer> answer = take(Answer::Kind::Choice, request.prompt + u' ' + request.title);
    if (!answer)
        unexpectedQuestion(QStringLiteral("choice: ") + text);
    // The number from the answers text is passed on as it stands; -1 stands for no choice when no
    // answer fitted.
    const int reply = answer ? answer->index : -1;
    asked_ << QStringLiteral("choice: ") + text + QStringLiteral(" -> ") + QString::number(reply);
    return reply;
}

}  // namespace loaddump
