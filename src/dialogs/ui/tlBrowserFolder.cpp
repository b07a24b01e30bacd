// The folder browser.
#include "dialogs/ui/tlBrowserFolder.h"

#include <QPointer>
#include <QWidget>

#include "platform/Prompter.h"

namespace {
// Enables the form again however the question ends (an error included).
class FormDisabled {
public:
    explicit FormDisabled(QWidget &form) : form_(&form) { form_->setEnabled(false); }
    ~FormDisabled() {
        // The QPointer turns null when the form is destroyed while the question is open.
        if (form_)
            form_->setEnabled(true);
    }
    // A copy would enable the form a second time, at its own end.
    FormDisabled(const FormDisabled &) = delete;
    FormDisabled &operator=(const FormDisabled &) = delete;

private:
    QPointer<QWidget> form_;
};
}  // namespace

QString tlBrowserFolder::BrowseFolder(QWidget &sForm, const QString &sTitle, const QString &sStartPath) {
    // A named object, so that it lives until the folder has been chosen; a temporary would enable
    // the form again at once.
    FormDisabled disabled(sForm);
    return BrowseForFolderByPath(UnqualifyPath(sStartPath), sTitle);
}

QString tlBrowserFolder::UnqualifyPath(const QString &path) {
    // Without this case the root would be cut to an empty path.
    if (path == QStringLiteral("/"))
        return path;
    if (path.endsWith(u'/') || path.endsWith(u'\\'))
        return path.chopped(1);
    return path;
}

QString tlBrowserFolder::BrowseForFolderByPath(const QString &path, const QString &title) {
    platform::FolderRequest request;
    request.title = title;
    request.directory = path;
    return platform::Prompter::instance().folder(request);
}
