// Names planted by another local user for the writers' tests: a folder every user may write, with
// the sticky bit (as /tmp), holding symbolic links to a file of this user in a folder only this
// user may open. A writer asked to write at such a name must replace the name itself: the linked
// file keeps its content and the name becomes a regular file. The links are handed to the user
// "nobody" where the tests may do so (as root), as another user would have left them.
#pragma once

#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// A file's permission bits (of the name itself, not of a link's target); 0 when there is none.
inline mode_t PermissionBits(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class PlantedLinks {
public:
    // root: a scratch folder of the test.
    explicit PlantedLinks(const QString &root)
        : shared_(root + QStringLiteral("/shared")), target_(root + QStringLiteral("/private/precious.txt")) {
        QDir().mkpath(shared_);
        QDir().mkpath(root + QStringLiteral("/private"));
        ::chmod(QFile::encodeName(shared_).constData(), 01777);
        ::chmod(QFile::encodeName(root + QStringLiteral("/private")).constData(), 0700);
        WriteBytes(target_, QByteArray(kContent));
    }

    // The world-writable folder.
    const QString &folder() const { return shared_; }
    // The file the links point to.
    const QString &target() const { return target_; }

    // Plants name in the folder as a link to the target; gives its path.
    QString plant(const QString &name) const {
        const QString path = shared_ + u'/' + name;
        QFile::remove(path);
        QFile::link(target_, path);
        // The user "nobody", where this user may hand it over.
        [[maybe_unused]] const int handed = ::lchown(QFile::encodeName(path).constData(), 65534, 65534);
        return path;
    }

    // The target holds what it held and the name is a regular file of its own.
    ::testing::AssertionResult replaced(const QString &path) const {
        if (ReadBytes(target_) != QByteArray(kContent))
            return ::testing::AssertionFailure() << "the linked file was written through " << path.toStdString();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return ::testing::AssertionFailure() << path.toStdString() << " is not a regular file";
        return ::testing::AssertionSuccess();
    }
    // The target holds what it held (the name may still be the link: a writer that refused it).
    bool targetIntact() const { return ReadBytes(target_) == QByteArray(kContent); }

private:
    static constexpr const char *kContent = "precious, in a folder the other user cannot open\n";
    QString shared_;
    QString target_;
};

}  // namespace testsupport
