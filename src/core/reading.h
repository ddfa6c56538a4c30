// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef READING_H
#define READING_H

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "vocabulary.h"

// The reading and the campaign's status: the plain values the campaign engine
// hands to its listeners (the window, the daemon, the HTTP endpoint, the
// alarms), which need nothing of the engine to read them. No widget, no port.

// One measurement of the four circuits, exactly as the data file holds it.
struct Reading {
    QDateTime moment;          // local time of the measurement
    qint64 elapsedSeconds = 0; // since the campaign start, as in the data line
    QStringList pressures;     // A1, A2, B1, B2 display texts ("-1", empty, state words included)
};

// The state of the campaign as a whole, for views that show it apart from
// the readings (the metrics, the live page).
struct CampaignStatus {
    bool running = false;       // a campaign started and was not ended by a failed start
    QDateTime start;            // the campaign's start instant
    QString dataFileName;       // "data/data_TPG300_....txt"
    QString displayUnit;        // the header's "Display Unit" value ("mbar", "Torr", "Pa", or as received)
    int delaySeconds = 5;       // the measurement delay in force
    int cycleCount = 0;         // cycles since the start
    bool lineUp = false;        // the port is open and the controller answered the latest reading
    qint64 failedWrites = 0;    // writes of either file that failed, since the program started
    qint64 droppedReadings = 0; // readings lost because the backlog overflowed, since the program started
};

// A pressure text's meaning, for programs that need numbers.
enum class PressureState { Ok, Underrange, Overrange, SensorError, SensorOff, NoHardware, NoAnswer };

namespace Pressure {

// The state a display text stands for: the controller's state words, "-1"
// (failed transaction) and empty text (unanswered enquiry) as NoAnswer; any
// other text that reads as a number is Ok, anything else NoAnswer.
PressureState state(const QString &text);
// The value of an Ok text, in the controller's display unit.
std::optional<double> value(const QString &text);
// "ok", "underrange", "overrange", "sensor_error", "sensor_off", "no_hardware", "no_answer".
const char *stateName(PressureState state);
// The circuits' names in data-file order: "A1", "A2", "B1", "B2".
inline constexpr const auto &circuitNames = Circuits::names;

} // namespace Pressure

#endif
