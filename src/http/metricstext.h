// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef METRICSTEXT_H
#define METRICSTEXT_H

#include "endpointstate.h"

#include <QByteArray>
#include <QDateTime>

// The bodies of /metrics and /api/current, built from the endpoint's state.
namespace MetricsText {

// Prometheus text exposition format 0.0.4.
QByteArray metrics(const EndpointState &state);

// The latest reading as JSON; `now` lets the page tell the age of the reading
// by the logger's clock rather than the browser's.
QByteArray currentJson(const EndpointState &state, const QDateTime &now);

// The shortest text that reads back as the same double ("0.00123", "1e-05").
QByteArray number(double v);

// ISO 8601 with the local offset, "2024-05-01T14:03:27+02:00".
QString isoWithOffset(const QDateTime &t);

} // namespace MetricsText

#endif
