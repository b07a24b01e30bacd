// The program's folders on Linux.
//
//  - The install data folder (read only) holds what is delivered with the program: TLFiles/ (the
//    reference databases and the delivered bookmark files), Config/ and help/. It is the folder
//    named by TRELVANE_HOME when that is set, otherwise ../share/trelvane beside the executable
//    (the same layout after installing and in the build tree). It plays the part of the
//    "Program Files" folder.
//  - The per-user work folder holds what the program writes while it runs: working copies of LOG
//    files, temporary files, temporary reports and logs ("the program folder" of the working
//    files). Deleting every *.tmp of "the program folder" deletes only there.
//  - The per-user data folder holds the files that the program keeps changing and that are
//    delivered in TLFiles/ (the bookmark files): each is copied there from the delivered one on
//    first use.
// Both per-user folders lie under the user's application data folder and are created on demand;
// tests move them to a scratch folder with ScopedUserFolders.
#pragma once

#include <QString>

namespace platform {

class Paths {
public:
    // The install data folder, without a trailing separator.
    static QString installFolder();
    // A path inside the install data folder ("TLFiles/TLMain61.mdb", "Config/capacity.15").
    static QString installFile(const QString &relative);

    // The per-user root: the application data folder, or the folder set by setUserRoot.
    static QString userFolder();
    // userFolder()/work and userFolder()/data, created when missing.
    static QString workFolder();
    static QString dataFolder();
    // The per-user copy of the delivered TLFiles/<name>: dataFolder()/<name>, copied from the
    // install data folder (and made writable) when it does not exist yet. The path is returned
    // even when there is nothing to copy; whoever opens it then reports the missing file.
    static QString userDataFile(const QString &name);

    // The user's desktop folder, without a trailing separator.
    static QString desktopFolder();
    // Where the user's own files go unless a setting names another folder: the documents folder,
    // or the home folder where there is none. Never the work folder, which the user does not see.
    static QString documentsFolder();

    // Moves the per-user folders under root (tests); an empty text restores the default.
    static void setUserRoot(const QString &root);
    static QString userRoot();
};

// Moves the per-user folders to a folder for its lifetime and restores the previous root after.
class ScopedUserFolders {
public:
    explicit ScopedUserFolders(const QString &root);
    ~ScopedUserFolders();
    ScopedUserFolders(const ScopedUserFolders &) = delete;
    ScopedUserFolders &operator=(const ScopedUserFolders &) = delete;

private:
    QString previous_;
};

}  // namespace platform
