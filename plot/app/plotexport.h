// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLOTEXPORT_H
#define PLOTEXPORT_H

#include <QSize>
#include <QString>
#include <QStringList>

class PressureChart;

// Pictures of the plot for reports: PNG, or SVG when the file name ends in .svg.
namespace PlotExport {

constexpr QSize defaultSize(1200, 700);

// The chart as it is shown, at its own size.
bool write(PressureChart *chart, const QString &target, QString *error);

// Every campaign of the data files, drawn without a window.
bool writeDataFiles(const QStringList &dataFiles, const QString &target, QSize size, QString *error);

} // namespace PlotExport

#endif
