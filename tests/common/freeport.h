// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FREEPORT_H
#define FREEPORT_H

// A loopback TCP port that was free a moment ago (0 if none could be had), for
// a server the test starts next.
#include <QTcpServer>

namespace Loopback {

inline quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace Loopback

#endif
