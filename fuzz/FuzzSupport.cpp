// The fuzz targets' shared set-up.
#include "fuzz/FuzzSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "support/SilentPrompter.h"

#include <memory>

namespace fuzzsupport {

namespace {

// Every question answered as pressing Enter does: the default button, the proposed text, the
// preselected item; dialogs that choose a file, a folder, a printer or a font are cancelled.
class EnterPrompter : public testsupport::SilentPrompter {
public:
    platform::Answer message(const platform::MessageRequest &request) override {
        using platform::Answer;
        using platform::Buttons;
        const int button = request.defaultButton;
        switch (request.buttons) {
        case Buttons::OK: return Answer::OK;
        case Buttons::OKCancel: return button == 2 ? Answer::Cancel : Answer::OK;
        case Buttons::AbortRetryIgnore: return button == 2 ? Answer::Retry : button == 3 ? Answer::Ignore : Answer::Abort;
        case Buttons::YesNoCancel: return button == 2 ? Answer::No : button == 3 ? Answer::Cancel : Answer::Yes;
        case Buttons::YesNo: return button == 2 ? Answer::No : Answer::Yes;
        case Buttons::RetryCancel: return button == 2 ? Answer::Cancel : Answer::Retry;
        }
        return Answer::OK;
    }
    // A box that checks what is typed asks again, the same, after an answer it does not take (its
    // proposed text is often the instruction "Your input must be between 0 and N"): that repeat is
    // cancelled, as a user who cannot answer would, rather than answered the same way for ever.
    std::optional<QString> input(const platform::InputRequest &request) override {
        if (last_ && last_->prompt == request.prompt && last_->title == request.title &&
            last_->defaultText == request.defaultText) {
            last_.reset();
            return std::nullopt;
        }
        last_ = request;
        return request.defaultText;
    }
    int choose(const platform::ChoiceRequest &request) override { return request.preselected; }

    // Each input starts with no box answered.
    void forget() { last_.reset(); }

private:
    std::optional<platform::InputRequest> last_;  // the box answered last, until another comes
};

struct Session {
    std::unique_ptr<QApplication> app;
    QTemporaryDir scratch;
    std::unique_ptr<platform::ScopedUserFolders> folders;
    EnterPrompter prompter;  // in place from here on
};

Session *session = nullptr;

void Start() {
    if (session)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    session = new Session;
    session->app = std::make_unique<QApplication>(argc, argv);
    session->folders = std::make_unique<platform::ScopedUserFolders>(session->scratch.filePath(QStringLiteral("user")));
    platform::Settings::setFolder(session->scratch.filePath(QStringLiteral("settings")));
    QDir().mkpath(session->scratch.filePath(QStringLiteral("settings")));
}

}  // namespace

void Init() {
    Start();
    session->prompter.forget();
}

QString CleanFolder(const QString &name) {
    Start();
    QDir folder(session->scratch.filePath(name));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    return folder.path();
}

QString WriteFile(const QString &name, const QByteArray &bytes) {
    Start();
    const QString path = session->scratch.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

}  // namespace fuzzsupport
