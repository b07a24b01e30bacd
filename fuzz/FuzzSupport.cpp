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
    std::optional<QString> input(const platform::InputRequest &request) override { return request.defaultText; }
    int choose(const platform::ChoiceRequest &request) override { return request.preselected; }
};

struct Session {
    std::unique_ptr<QApplication> app;
    QTemporaryDir scratch;
    std::unique_ptr<platform::ScopedUserFolders> folders;
    EnterPrompter prompter;  // in place from here on
};

Session *session = nullptr;

}  // namespace

void Init() {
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

QString CleanFolder(const QString &name) {
    Init();
    QDir folder(session->scratch.filePath(name));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    return folder.path();
}

QString WriteFile(const QString &name, const QByteArray &bytes) {
    Init();
    const QString path = session->scratch.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

}  // namespace fuzzsupport
