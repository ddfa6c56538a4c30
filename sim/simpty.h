// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SIMPTY_H
#define SIMPTY_H

// The pseudo-terminal the simulated controller sits on: the host opens the
// slave like any serial device, the simulator reads and writes the master.
//
// The simulator keeps a slave descriptor of its own: without one the master
// reads EIO whenever no host has the port open, the line settings the host
// chose would have nowhere to live, and the port's exclusive-use flag could
// not be cleared. That flag (TIOCEXCL, which QSerialPort sets) belongs to the
// slave's tty, which lives as long as the master does: on a real serial
// device it goes with the last close, here it would outlive a host killed
// before it could clear it (TIOCNXCL), and every later open would fail with
// EBUSY. Because our own descriptor keeps the slave open, the master never
// sees the host's close (no POLLHUP), so the host is watched with inotify on
// the slave's device node instead: the kernel reports every open and every
// close (also the ones done for a killed process) of that inode. When the
// last host descriptor closes, the flag is cleared through our descriptor,
// as a real device's close would.
#include <QString>

namespace tpgsim {

struct LineSettings {
    int baud;
    int dataBits;
    bool parity;
    int stopBits;
    bool hwFlow;
    bool swFlow;
};

class Pty {
public:
    enum class HostChange { None, Attached, Detached };

    Pty() = default;
    ~Pty() { close(); }
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool open(int baud, QString *error);
    void close();
    bool isOpen() const { return master >= 0; }
    int masterFd() const { return master; }
    int watchFd() const { return watch; } // readable: call readHostEvents(); -1 without inotify
    QString slaveName() const { return slave; }

    // A symbolic link to the slave at path, made beside it and renamed over
    // it so that it never dangles; refused when path is anything but a link.
    bool makeLink(const QString &path, QString *error);
    void removeLink(); // only if it still points to our slave

    // Reads the host's opens and closes: Attached when the first host
    // descriptor appeared, Detached when the last one went (then the
    // exclusive-use flag has been cleared).
    HostChange readHostEvents();

    // From the slave's termios, as the host set it.
    LineSettings lineSettings() const;

private:
    int master = -1;
    int ownSlave = -1;
    int watch = -1;
    int hostDescriptors = 0;
    QString slave;
    QString linkPath;
    QString linkTarget; // what our link points to, so we never remove another's
};

} // namespace tpgsim

#endif
