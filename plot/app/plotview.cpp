/*
 * Turns wheel, drag and double-click events into changes of the chart's visible range and leaves
 * the rest to QChartView. A press starts a pan, moves scroll by the distance since the last
 * position, and a release ends it, so these handlers share panning and lastPosition. During a pan,
 * moves and releases are kept from the base class and its rubber band.
 */
#include "plotview.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

PlotView::PlotView(QWidget *parent)
    : QChartView(parent)
{
    setRubberBand(QChartView::RectangleRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(false);
}

void PlotView::wheelEvent(QWheelEvent *event)
{
    QChart *c = chart();
    const QRectF area = c->plotArea();
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0 || area.isEmpty()) {
        event->ignore();
        return;
    }
    // 1.25 per wheel step, around the point under the pointer.
    const double factor = std::pow(1.25, steps);
    const QPointF at = c->mapFromScene(mapToScene(event->position().toPoint()));
    QRectF zoomed = area;
    if (event->modifiers() & Qt::ShiftModifier) {
        const double y = std::clamp(at.y(), area.top(), area.bottom());
        zoomed.setHeight(area.height() / factor);
        zoomed.moveTop(y - (y - area.top()) / factor);
    } else {
        const double x = std::clamp(at.x(), area.left(), area.right());
        zoomed.setWidth(area.width() / factor);
        // Keeps the point under the pointer in place. With left 100, width 500 and the pointer at
        // 350, one step gives width 400 and left 350 - 250 / 1.25 = 150: still halfway. A negative
        // step gives a larger rectangle, which zooms out.
        zoomed.moveLeft(x - (x - area.left()) / factor);
    }
    c->zoomIn(zoomed);
    event->accept();
}

void PlotView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton
        || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier))) {
        panning = true;
        lastPosition = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void PlotView::mouseMoveEvent(QMouseEvent *event)
{
    if (panning) {
        const QPoint position = event->position().toPoint();
        const QPoint delta = position - lastPosition;
        lastPosition = position;
        // The view moves against the drag, so that the curves follow the pointer. The vertical
        // sign differs because widget coordinates grow downwards.
        chart()->scroll(-delta.x(), delta.y());
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void PlotView::mouseReleaseEvent(QMouseEvent *event)
{
    if (panning) {
        panning = false;
        unsetCursor();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void PlotView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit wholeCampaignRequested();
        event->accept();
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}
