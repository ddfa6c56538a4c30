// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KNOWNCONTROLLER_H
#define KNOWNCONTROLLER_H

// A controller with known values, and the texts a logger must make of them:
// the header's parameters, the pressures, the traffic of a start.
#include <QByteArray>
#include <QChar>
#include <QList>
#include <QPair>
#include <QStringList>

#include "controllersim.h"

namespace KnownController {

// The controller's values and the texts the logger must make of them.
inline QList<QPair<QString, QByteArray>> values()
{
    return {{"PNR", "A1B2-03"},
            {"COD", "0"},
            {"ERR", "0000"},
            {"UNI", "1"},
            {"PUC", "1"},
            {"SP1", "1.0E-05,2.0E-05,1"},
            {"SP2", "2.0E-05,3.0E-05,2"},
            {"SP3", "3.0E-05,4.0E-05,3"},
            {"SP4", "4.0E-05,5.0E-05,4"},
            {"SPA", "5.0E-05,6.0E-05,5"},
            {"SPB", "6.0E-05,7.0E-05,6"},
            {"SPS", "0,1,0,0,1,1"},
            {"SEN", "2,3,1,0"},
            {"FIL", "1,2,3,2"},
            {"TID", "PIR-2CH,CC-2CH,IF-RS232"},
            {"PA1", "0,1.2345E-02"},
            {"PA2", "0,5.0000E-05"},
            {"PB1", "1,0.0000E+00"},
            {"PB2", "5,0.0000E+00"}};
}
inline QStringList parameterLines(const QString &separator)
{
    const QStringList text = {
        "A1B2-03",
        "0",
        "No error",
        "mbar",
        "On",
        "lower threshold : 1.0E-05 - upper threshold : 2.0E-05 - Switching function assignment : 1",
        "lower threshold : 2.0E-05 - upper threshold : 3.0E-05 - Switching function assignment : 2",
        "lower threshold : 3.0E-05 - upper threshold : 4.0E-05 - Switching function assignment : 3",
        "lower threshold : 4.0E-05 - upper threshold : 5.0E-05 - Switching function assignment : 4",
        "lower threshold : 5.0E-05 - upper threshold : 6.0E-05 - Switching function assignment : 5",
        "lower threshold : 6.0E-05 - upper threshold : 7.0E-05 - Switching function assignment : 6",
        "Switching function 1 : off - Switching function 2 : on - Switching function 3 : off - "
        "Switching function 4 : off - Switching function A : on - Switching function B : on",
        "Measuring circuit A1 : automatic - Measuring circuit A2 : on - Measuring circuit B1 : off - "
        "Measuring circuit B2 : no measuring channel",
        "Measuring circuit A1 : fast - Measuring circuit A2 : medium - Measuring circuit B1 : slow - "
        "Measuring circuit B2 : medium",
        "Identification slot A : PIR-2CH - Identification slot B : CC-2CH - Identification slot C : IF-RS232",
    };
    const QStringList labels = {"Programm number", "Code lock", "Error Status", "Display Unit",
                                "Underrange control", "Set Point 1", "Set Point 2", "Set Point 3",
                                "Set Point 4", "Set Point A", "Set Point B",
                                "Switching function status", "Sensor On/Off", "Filter Time",
                                "Slot ID's"};
    QStringList lines;
    for (int i = 0; i < labels.size(); ++i)
        lines << labels[i] + separator + text[i];
    return lines;
}
inline QStringList pressures() { return {"1.2345E-02", "5.0000E-05", "Underrange", "No hardware"}; }
inline QStringList startMnemonics()
{
    return {"PNR", "COD", "ERR", "UNI", "PUC", "SP1", "SP2", "SP3", "SP4", "SPA",
            "SPB", "SPS", "SEN", "FIL", "TID", "PA1", "PA2", "PB1", "PB2"};
}
// Each mnemonic followed by its enquiry, as the controller sees them.
inline QStringList withEnquiries(const QStringList &mnemonics)
{
    QStringList lines;
    for (const QString &m : mnemonics)
        lines << m << QString(QChar(0x05));
    return lines;
}

// Gives `sim` these values.
inline void setValues(ControllerSim &sim)
{
    for (const auto &[mnemonic, value] : values())
        sim.setValue(mnemonic, value);
}

} // namespace KnownController

#endif
