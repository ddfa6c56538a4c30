// SPDX-License-Identifier: GPL-3.0-or-later
// tpg300_files_helper claim DIR: claims DIR, prints the result, then holds the
//   claim until its standard input closes (or it is killed).
// tpg300_files_helper strays DIR: removes the stray temporaries in DIR older
//   than this process, prints the names removed, one a line.
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <unistd.h>

#include "folderclaim.h"
#include "textfile.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    QTextStream out(stdout);
    if (args[1] == QLatin1String("claim")) {
        FolderClaim claim(args[2]);
        const FolderClaim::Result result = claim.claim();
        out << (result == FolderClaim::Result::Claimed       ? "Claimed"
                : result == FolderClaim::Result::HeldByOther ? "HeldByOther"
                                                              : "NoDirectory")
            << Qt::endl;
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
        return 0;
    }
    if (args[1] == QLatin1String("strays")) {
        for (const QString &name : TextFile::removeStrayTemporaries(args[2]))
            out << name << Qt::endl;
        return 0;
    }
    return 2;
}
