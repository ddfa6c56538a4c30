// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SIMMODEL_H
#define SIMMODEL_H

// The simulated controller's protocol as a pure model: one byte from the
// host, with the time its last bit arrived, in; what the controller sends in
// answer out. No port, no thread and no clock of its own: time is what the
// caller says it is, so a test can run a ten-minute pump-down in no time.
//
// What it does (the acknowledge/enquiry protocol):
// - a command line is a mnemonic ended by CR (an LF after it is ignored);
//   known: ACK CR LF, and the mnemonic becomes the current one; unknown,
//   too long, or with parameters: NAK CR LF, no current mnemonic, and ERR
//   reads "0001" until the next accepted command other than ERR. A command
//   with parameters would change a setting, which the logger must never do:
//   it is refused and nothing changes.
// - ENQ: the current mnemonic's data line and CR LF; another ENQ, another
//   line (for a pumping gauge, a new reading). Nothing current: no answer.
// - ETX resets the interface: the partial line and the current mnemonic are
//   dropped, and so is whatever reply has not gone out yet (but not a late
//   reply a fault has already put in transit).
// - Faults are taken from the table once per command line, and shape that
//   command's acknowledgement and the data lines of its enquiries.
// - The pumping gauges A1 and A2 follow a pump-down that starts at the first
//   command line after hostAttached() (and after construction).
#include "simfaults.h"
#include "simreply.h"
#include "vacuummodel.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace tpgsim {

class ControllerModel {
public:
    ControllerModel(double pumpDownSeconds, quint32 seed);

    Reply receive(char byte, qint64 atNs);

    // A host opened the port: the next command line starts a new pump-down.
    void hostAttached();
    // The interface forgets its partial line and current mnemonic (a cable pulled, a switch-on).
    void resetInterface();

    void setValue(const QString &mnemonic, const QByteArray &dataLine);
    // The data line in force; for a pumping gauge its last reading, or a
    // reading at atNs when it has not been read yet.
    QByteArray value(const QString &mnemonic, qint64 atNs);

    // A leak into the chamber, on the pump-down's clock (both pumping gauges see it).
    void setLeak(const VacuumModel::Leak &leak) { vacuum.setLeak(leak); }

    FaultTable &faults() { return faultTable; }
    void stopAfterTransactions(int n); // then silent, as switched off; -1 = never
    void switchOn();                   // answers again, interface freshly reset
    int transactionCount() const { return transactions; } // data lines answered

private:
    Reply answerCommand(const QByteArray &command, bool tooLong, qint64 atNs);
    Reply answerEnquiry(qint64 atNs);
    QByteArray dataLine(const QString &mnemonic, qint64 atNs);
    QByteArray reading(const QString &mnemonic, qint64 atNs);
    bool known(const QString &mnemonic) const;

    QHash<QString, QByteArray> values;
    QHash<QString, QByteArray> lastReading;
    FaultTable faultTable;
    VacuumModel vacuum;
    std::optional<qint64> pumpDownStart; // none yet: at atmosphere
    bool pumpDownPending = true;         // the next command line starts a pump-down
    QByteArray line;
    bool lineTooLong = false;
    QString current;     // the mnemonic last acknowledged
    Fault currentFault;  // its transaction's fault
    bool syntaxError = false;
    bool endless = false;
    bool switchedOff = false;
    int remaining = -1;
    int transactions = 0;
};

} // namespace tpgsim

#endif
