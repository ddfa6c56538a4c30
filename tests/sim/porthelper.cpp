// SPDX-License-Identifier: GPL-3.0-or-later
// A host in a process of its own for the simulator's tests, opening the port
// with QSerialPort as the logger does (which sets the exclusive-use flag).
//   porthelper hold PATH      open, print "open", wait to be killed
//   porthelper ask PATH MNE   open, one transaction, print the data line
// "ask" first gives up CAP_SYS_ADMIN, which would let root open a port held
// exclusively, so that the test means the same as root and as a user.
#include <QCoreApplication>
#include <QSerialPort>

#include <cstdio>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool dropSysAdmin()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective &= ~CAP_TO_MASK(CAP_SYS_ADMIN);
    return syscall(SYS_capset, &header, data) == 0;
}

QByteArray readLine(QSerialPort &port)
{
    QByteArray got;
    while (!got.endsWith('\n') && port.waitForReadyRead(2000))
        got += port.readAll();
    return got;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args[1] == "ask" && args.size() < 4)) {
        std::fprintf(stderr, "usage: porthelper hold PATH | ask PATH MNEMONIC\n");
        return 2;
    }
    if (args[1] == "ask" && !dropSysAdmin()) {
        std::fprintf(stderr, "cannot drop CAP_SYS_ADMIN\n");
        return 2;
    }
    QSerialPort port(args[2]);
    port.setBaudRate(9600);
    if (!port.open(QIODevice::ReadWrite)) {
        std::printf("open failed: %s\n", qPrintable(port.errorString()));
        return 1;
    }
    if (args[1] == "hold") {
        std::printf("open\n");
        std::fflush(stdout);
        for (;;)
            pause();
    }
    port.write(args[3].toLatin1() + "\r\n");
    const QByteArray ack = readLine(port);
    port.write("\x05\r\n");
    const QByteArray data = readLine(port);
    std::printf("%s%s", ack == "\x06\r\n" ? "" : "no ACK: ", data.constData());
    return ack == "\x06\r\n" ? 0 : 1;
}
