#ifndef PLOTVIEW_H
#define PLOTVIEW_H

#include <QChartView>
#include <QPoint>

// The chart's view with the mouse: drag a rectangle to zoom into it, the
// wheel zooms the time axis around the pointer (with Shift, the pressure
// axis), drag with the middle button or with Ctrl to pan, right click to
// zoom out, double click for the whole campaign.
class PlotView : public QChartView
{
    Q_OBJECT
public:
    explicit PlotView(QWidget *parent = nullptr);

signals:
    void wholeCampaignRequested();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool panning = false;
    QPoint lastPosition;
};

#endif
