// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotexport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSvgGenerator>

#include <memory>
#include <vector>

#include "datafilereader.h"
#include "pressurechart.h"

namespace PlotExport {

// The chart is drawn anew at its current size, not copied from the screen. error is written on
// failure and left alone otherwise.
bool write(PressureChart *chart, const QString &target, QString *error)
{
    const QSize size = chart->size();
    bool done;
    if (target.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(target);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QCoreApplication::translate("PlotExport", "Courbes de pression"));
        QCPPainter painter;
        done = painter.begin(&svg);
        // begin fails when the file cannot be opened; end finishes the SVG, so its result counts
        // too.
        if (done) {
            chart->toPainter(&painter, size.width(), size.height());
            done = painter.end();
        }
    } else {
        done = chart->savePng(target, size.width(), size.height());
    }
    if (!done)
        *error = QCoreApplication::translate("PlotExport", "Impossible d'écrire %1").arg(target);
    return done;
}

bool writeDataFiles(const QStringList &dataFiles, const QString &target, QSize size, QString *error)
{
    // These own the parsers that sources points to. Heap objects keep their addresses while the
    // vector grows, and being declared before the chart they outlive it.
    std::vector<std::unique_ptr<DataFileReader>> readers;
    QList<const DataFileParser *> sources;
    for (const QString &name : dataFiles) {
        readers.push_back(std::make_unique<DataFileReader>(name));
        readers.back()->update();
        // One missing file fails the whole export before anything is drawn.
        if (!readers.back()->fileExists()) {
            *error = QCoreApplication::translate("PlotExport", "Impossible de lire %1").arg(name);
            return false;
        }
        sources.append(&readers.back()->parser());
    }

    // Laid out and drawn at the picture's size, never shown.
    PressureChart chart;
    chart.setPictureSize(size);
    // The title takes a new first row, which moves the curves and the legend down by one.
    if (dataFiles.size() == 1) {
        chart.plotLayout()->insertRow(0);
        chart.plotLayout()->addElement(0, 0, new QCPTextElement(&chart, QFileInfo(dataFiles.first()).fileName()));
    }
    chart.setSources(sources);
    // Called directly, since setSources just starts a timer and no event loop runs here to fire
    // it.
    chart.refresh();
    const bool done = write(&chart, target, error);
    chart.setSources({});
    return done;
}

} // namespace PlotExport
