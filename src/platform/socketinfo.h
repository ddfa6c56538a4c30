// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SOCKETINFO_H
#define SOCKETINFO_H

#include <QtGlobal>

// What the system knows of a connected TCP socket that Qt does not show:
// bytes received but not yet read, and how far the client has got (how
// often it sent, how long ago it last did), which tells a handshake that
// makes progress from one that only holds its place.
namespace SocketInfo {

// Bytes waiting in the system's receive queue; 0 when unknown.
qint64 unreadBytes(qintptr socket);

struct Progress {
    bool known = false;
    qint64 sinceLastReceiveMs = 0;
    quint32 segmentsIn = 0;
};
// Known on Linux (TCP_INFO); elsewhere `known` stays false.
Progress progress(qintptr socket);

// Closes a socket the program accepted but never handed to Qt.
void close(qintptr socket);

} // namespace SocketInfo

#endif
