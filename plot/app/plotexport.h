#ifndef PLOTEXPORT_H
#define PLOTEXPORT_H

#include <QSize>
#include <QString>

class QChartView;

// Pictures of the plot for reports: PNG, or SVG when the file name ends in .svg.
namespace PlotExport {

constexpr QSize defaultSize(1200, 700);

// The view as it is shown, at its own size.
bool write(QChartView *view, const QString &target, QString *error);

// The whole campaign of a data file, drawn without showing a window.
bool writeDataFile(const QString &dataFile, const QString &target, QSize size, QString *error);

} // namespace PlotExport

#endif
