// SPDX-License-Identifier: GPL-3.0-or-later
// Another program on the line, for the open-failure tests:
//   porthold hold PATH       opens PATH with QSerialPort (lock file and all),
//                            says "held", and keeps it until its input ends;
//   porthold excl PATH       the same without a lock file: the terminal
//                            opened for itself alone (TIOCEXCL);
//   porthold try PATH [UID]  opens PATH through the link, as user UID when
//                            given, and prints what the Monitor would say.
#include <QCoreApplication>
#include <QSerialPort>

#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "porterror.h"
#include "seriallink.h"

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode == QLatin1String("try") && argc > 3) {
        // Root is refused nothing: the test drops to an ordinary user here.
        const uid_t uid = uid_t(std::atol(argv[3]));
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(uid)) != 0 || ::setuid(uid) != 0) {
            std::perror("porthold: setuid");
            return 3;
        }
    }
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == QLatin1String("hold")) {
        QSerialPort port(path);
        if (!port.open(QIODevice::ReadWrite)) {
            std::printf("failed %s\n", qPrintable(port.errorString()));
            return 1;
        }
        std::printf("held\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    if (mode == QLatin1String("excl")) {
        const int fd = ::open(argv[2], O_RDWR | O_NOCTTY);
        if (fd < 0 || ::ioctl(fd, TIOCEXCL) != 0) {
            std::perror("porthold: excl");
            return 1;
        }
        std::printf("held\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    if (mode == QLatin1String("try")) {
        SerialLink::OpenFailure failure;
        const auto port = SerialLink::openSerialPort(nullptr, path, 9600, &failure);
        const QByteArray text = port ? QByteArray("opened")
                                     : SerialLink::openFailureText(failure, SerialLink::runsUnderService()).toUtf8();
        std::printf("%s\n", text.constData());
        return 0;
    }
    return 2;
}
