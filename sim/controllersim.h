// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONTROLLERSIM_H
#define CONTROLLERSIM_H

// A simulated TPG 300 controller on a pseudo-terminal. The host opens the
// pty's slave like any serial device; a worker thread answers on the master
// with the controller's acknowledge/enquiry protocol, paced at the emulated
// line speed. Every public function is thread-safe.
//
// The parts: the protocol (simmodel.h, a pure model), its faults
// (simfaults.h, where each kind is described), the paced wire (simwire.h),
// the pty and its host watch (simpty.h) and the transcript (simtranscript.h).
#include "simfaults.h"
#include "simpty.h"
#include "simtranscript.h"
#include "vacuummodel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ControllerSim {
public:
    struct Options {
        int baud = 9600;           // emulated line speed, 10 bits per byte
        int latencyMs = 3;         // before every reply
        QString linkPath;          // symbolic link made to the slave, if not empty
        QString transcriptFile;    // one line per byte chunk, if not empty
        // From atmosphere to base pressure, counted from the first command
        // line after a host opened the port (so each campaign sees it).
        double pumpDownSeconds = 600;
        quint32 seed = 1;          // of the pressure noise
        VacuumModel::Leak leak;    // none unless its start is set
    };

    using FaultKind = tpgsim::FaultKind;
    using Fault = tpgsim::Fault;
    using LineSettings = tpgsim::LineSettings;
    using Event = tpgsim::Transcript::Event;

    ControllerSim();
    explicit ControllerSim(Options options);
    ~ControllerSim(); // stops, removes the link
    ControllerSim(const ControllerSim &) = delete;
    ControllerSim &operator=(const ControllerSim &) = delete;

    bool start(QString *error = nullptr);
    void stop();
    QString portPath() const; // the link path when one was given, else the slave path
    QString slavePath() const;

    // A fixed data line from now on. A new mnemonic becomes a known one.
    void setValue(const QString &mnemonic, const QByteArray &dataLine);
    // The data line in force (for a pumping gauge: its last reading).
    QByteArray value(const QString &mnemonic) const;
    void setBaud(int baud);
    void setLatencyMs(int ms);
    // "*" = every mnemonic without a fault of its own. Kind None removes the mnemonic's fault.
    void setFault(const QString &mnemonic, Fault fault); // for ever
    // One-shot: the fault hits the mnemonic's next `transactions` transactions
    // (a command line naming it, its acknowledgement and the data lines of the
    // enquiries that follow), once `after` of them have gone by healthy; then
    // the mnemonic is healthy again. transactions < 0: for ever.
    void setFault(const QString &mnemonic, Fault fault, int transactions, int after = 0);
    void clearFaults();
    int faultsApplied() const;         // transactions a fault has hit since start()
    void stopAfterTransactions(int n); // then silent, as switched off; -1 = never
    void switchOn();                   // answers again, interface freshly reset
    void hangUp();                     // close the pty: the host sees a pulled cable
    bool comeBack();                   // new pty, link path re-pointed to it
    bool hostAttached() const;         // a host holds the port open

    QList<Event> transcript() const;   // every byte chunk received and sent
    QByteArray receivedBytes() const;  // all bytes from the host, concatenated
    QByteArray sentBytes() const;
    QStringList receivedLines() const; // complete host lines without CR/LF; ENQ as "\x05", ETX as "\x03"
    void clearTranscript();
    int transactionCount() const;      // data lines answered
    bool waitForReceived(int bytes, int timeoutMs) const;
    // From the pty's termios, as the host set it. A pty always keeps 8 data
    // bits and no parity, so only baud, stop bits and flow control show the host's choice.
    LineSettings lineSettings() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

#endif
