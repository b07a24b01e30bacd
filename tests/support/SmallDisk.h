// A really full disk for tests: a small memory file system (tmpfs) mounted on a scratch folder,
// filled up to a few kilobytes, so that writes fail with ENOSPC from the system itself, after some
// of them went through. Mounting needs root (the tests run as root); where it is not permitted,
// mounted() is false and the test skips itself.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace testsupport {

class SmallDisk {
public:
    // sizeKiB: the whole file system; freeKiB: what stays free once it is filled.
    SmallDisk(int sizeKiB, int freeKiB) {
        if (!scratch_.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0755";
        mounted_ = ::mount("tmpfs", QFile::encodeName(scratch_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           options.constData()) == 0;
        if (!mounted_)
            return;
        QFile filler(path(QStringLiteral(".filler")));
        if (filler.open(QIODevice::WriteOnly))
            filler.write(QByteArray((sizeKiB - freeKiB) * 1024, 'f'));
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(QFile::encodeName(scratch_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    // Takes what room is left, so that every later write that needs a block fails.
    void fillCompletely() const {
        QFile rest(path(QStringLiteral(".rest")));
        if (rest.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            while (rest.write(QByteArray(4096, 'r')) == 4096) {
            }
    }
    // The disk's root folder.
    QString root() const { return scratch_.path(); }
    // A path on the disk.
    QString path(const QString &relative) const { return scratch_.path() + u'/' + relative; }
    // A folder on the disk, made.
    QString folder(const QString &relative) const {
        QDir().mkpath(path(relative));
        return path(relative);
    }

private:
    QTemporaryDir scratch_;
    bool mounted_ = false;
};

}  // namespace testsupport
