// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef OPENMETRICSEXPORT_H
#define OPENMETRICSEXPORT_H

#include <QString>
#include <QStringList>

// The readings of data files as OpenMetrics text with timestamps, for
// Prometheus to import as history (promtool tsdb create-blocks-from
// openmetrics). The series are those of the live /metrics:
// tpg300_pressure{circuit,unit} for each reading with a value, and
// tpg300_circuit_state{circuit,state}: 1 on the series of each reading's
// state, 0 on the series of the state just left where a state ends; with a
// controller label when one is given. Each reading is placed as the plot
// places it (its campaign's start plus its elapsed seconds). Files that
// overlap are merged in time order; of two readings at the same instant the
// one of the file given first (of the same file, the earlier line) is kept,
// whole.
namespace OpenMetricsExport {

bool write(const QStringList &dataFiles, const QString &target, const QString &controller, QString *error);

} // namespace OpenMetricsExport

#endif
