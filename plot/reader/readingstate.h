// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef READINGSTATE_H
#define READINGSTATE_H

#include <QByteArrayView>
#include <QString>

// What a pressure text of a data line says: a number, one of the
// controller's states, no reply ("-1"), an empty reply, or something else.
namespace ReadingState {

enum State {
    Value,
    Underrange,
    Overrange,
    CircuitError,
    SwitchedOff,
    NoHardware,
    NoReply, // "-1": the transaction failed
    Empty,   // the controller answered nothing
    Other,   // none of these texts
};

// The state of a text, and its number when it is a Value (zero or less included).
State classify(QByteArrayView text, double *value);

// A short code for other programs' columns: "value", "underrange", ...
const char *code(State state);
// The state in words for the legend.
QString words(State state);

} // namespace ReadingState

#endif
