// SPDX-License-Identifier: GPL-3.0-or-later
#include "socketinfo.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SocketInfo {

qint64 unreadBytes(qintptr socket)
{
    int unread = 0;
    return ::ioctl(int(socket), FIONREAD, &unread) == 0 ? unread : 0;
}

Progress progress(qintptr socket)
{
    Progress p;
    // Zeroed, because an older kernel may fill in only part of the structure: fields it does not
    // know then read 0.
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(int(socket), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return p;
    p.known = true;
    p.sinceLastReceiveMs = info.tcpi_last_data_recv;
    // Counts only segments that carried data, so bare acknowledgements do not pass for progress.
    p.segmentsIn = info.tcpi_data_segs_in;
    return p;
}

void close(qintptr socket)
{
    ::close(int(socket));
}

} // namespace SocketInfo
