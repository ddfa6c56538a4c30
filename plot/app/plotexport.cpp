#include "plotexport.h"

#include <QApplication>
#include <QChartView>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "datafilereader.h"
#include "pressurechart.h"

namespace PlotExport {

namespace {

bool isSvg(const QString &target)
{
    return target.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

} // namespace

bool write(QChartView *view, const QString &target, QString *error)
{
    const QSize size = view->size();
    if (isSvg(target)) {
        QSvgGenerator svg;
        svg.setFileName(target);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Courbes de pression"));
        QPainter painter;
        if (!painter.begin(&svg)) {
            *error = QStringLiteral("Impossible d'écrire %1").arg(target);
            return false;
        }
        view->render(&painter);
        painter.end();
        return true;
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view->render(&painter);
    painter.end();
    if (!image.save(target, "PNG")) {
        *error = QStringLiteral("Impossible d'écrire %1").arg(target);
        return false;
    }
    return true;
}

bool writeDataFile(const QString &dataFile, const QString &target, QSize size, QString *error)
{
    DataFileReader reader(dataFile);
    reader.update();
    if (!reader.fileExists()) {
        *error = QStringLiteral("Impossible de lire %1").arg(dataFile);
        return false;
    }

    auto *chart = new PressureChart;
    chart->setTitle(QFileInfo(dataFile).fileName());
    chart->setSource(&reader.parser());
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.setFrameShape(QFrame::NoFrame);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(size);
    // Laid out and painted like a window, but never put on a screen.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QApplication::processEvents();
    chart->refresh();
    QApplication::processEvents();
    const bool done = write(&view, target, error);
    chart->setSource(nullptr);
    return done;
}

} // namespace PlotExport
