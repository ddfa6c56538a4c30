// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CSVEXPORT_H
#define CSVEXPORT_H

#include <QString>
#include <QStringList>

// The readings of data files as one CSV table for other programs (pandas'
// read_csv, gnuplot, a spreadsheet) with no option: a header row, then one
// row per reading: its instant in ISO 8601 with the UTC offset, the elapsed
// seconds as written, the four pressures as plain numbers (empty when the
// reading has none) and the state of each circuit ("value", "underrange",
// "overrange", "circuit_error", "switched_off", "no_hardware", "no_reply",
// "empty", "other"). Files are streamed: a year costs no memory.
namespace CsvExport {

bool write(const QStringList &dataFiles, const QString &target, QString *error);

} // namespace CsvExport

#endif
