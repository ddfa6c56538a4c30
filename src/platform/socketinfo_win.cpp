// SPDX-License-Identifier: GPL-3.0-or-later
#include "socketinfo.h"

#include <winsock2.h>

namespace SocketInfo {

qint64 unreadBytes(qintptr socket)
{
    u_long unread = 0;
    return ioctlsocket(SOCKET(socket), FIONREAD, &unread) == 0 ? qint64(unread) : 0;
}

// The handshakes are then told apart by the moments Qt itself sees.
Progress progress(qintptr)
{
    return {};
}

void close(qintptr socket)
{
    closesocket(SOCKET(socket));
}

} // namespace SocketInfo
