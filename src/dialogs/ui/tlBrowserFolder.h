// tlBrowserFolder: the folder browser that the forms use whenever the user is to pick a folder
// (the folder settings of System Defaults, the release import, the order-file folder).
//
// BrowseFolder disables the calling form, asks the prompter for a folder (folders only) with the
// title and the start folder less one trailing separator, enables the form again however the
// question ends, and returns the chosen folder, or "" when the user cancels.
#pragma once

#include <QString>

class QWidget;

class tlBrowserFolder {
public:
    static QString BrowseFolder(QWidget &sForm, const QString &sTitle, const QString &sStartPath);

    // The path without one trailing "/" or "\"; the root "/" stays "/", and "" stays "".
    static QString UnqualifyPath(const QString &path);
    // Asks for a folder with the title, starting at path: the chosen folder, "" on cancel.
    static QString BrowseForFolderByPath(const QString &path, const QString &title);
};
