// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DECODERS_H
#define DECODERS_H

#include <QString>

// Turns a controller data line (CR and LF already removed) into its display
// text. Pure functions: no port, no widget. The "-1" of a failed transaction
// never reaches them; the queries return it before decoding.
namespace Decode {

QString pressure(const QString &data);
QString programNumber(const QString &data);
QString codeLock(const QString &data);
QString errorStatus(const QString &data);
QString displayUnit(const QString &data);
QString underrangeControl(const QString &data);
QString slotIdentification(const QString &data);
QString setPoint(const QString &data);
QString switchingFunctionStatus(const QString &data);
QString sensorOnOff(const QString &data);
QString filterTime(const QString &data);

} // namespace Decode

#endif
