// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGINT and SIGHUP: the handler only writes the signal's number to
// a socket pair; the event loop reads it.
#include "controlrequests.h"

#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};

void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing else is safe in a handler; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[0], &byte, 1);
}

} // namespace

struct ControlRequests::Native {
    std::unique_ptr<QSocketNotifier> notifier;
};

ControlRequests::ControlRequests(QObject *parent)
    : QObject(parent), native(new Native)
{
    attach();
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeFds) != 0)
        return;
    native->notifier = std::make_unique<QSocketNotifier>(pipeFds[1], QSocketNotifier::Read);
    connect(native->notifier.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(pipeFds[1], &byte, 1) == 1)
            emitRequest(byte == SIGHUP ? Request::Reload : Request::Terminate);
    });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

ControlRequests::~ControlRequests()
{
    detach();
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    native->notifier.reset();
    if (pipeFds[0] >= 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
    }
    pipeFds[0] = pipeFds[1] = -1;
    delete native;
}
