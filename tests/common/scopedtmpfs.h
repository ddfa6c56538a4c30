// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SCOPEDTMPFS_H
#define SCOPEDTMPFS_H

// A small tmpfs mounted over a directory for the life of the object (root
// only), to make a full or read-only disk for real.
#include <QDir>
#include <QFile>
#include <QProcess>

struct ScopedTmpfs {
    QString path;
    bool mounted = false;

    bool mount(const QString &directory, const QString &size)
    {
        path = QDir(directory).absolutePath();
        mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=" + size, "tpg300-test", path}) == 0;
        return mounted;
    }
    bool remount(const QString &mode) { return QProcess::execute("mount", {"-o", "remount," + mode, path}) == 0; }
    ~ScopedTmpfs()
    {
        if (mounted)
            QProcess::execute("umount", {path});
    }

    // Fills the file system to its last byte with the file `name`.
    static bool fillWith(const QString &name)
    {
        QFile filler(name);
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
        return true;
    }
};

#endif
