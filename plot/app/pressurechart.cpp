#include "pressurechart.h"

#include <QLegendMarker>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "thinning.h"

namespace {

constexpr double minimumSpan = 60 * 1000.0; // ms shown around a single reading
constexpr qint64 day = 24 * 3600 * 1000LL;

// Decades of the pressure axis with no reading to fit: atmosphere to high vacuum.
constexpr double emptyLow = 1e-8;
constexpr double emptyHigh = 1e3;

} // namespace

PressureChart::PressureChart(QGraphicsItem *parent)
    : QChart(parent)
    , xAxis(new QDateTimeAxis)
    , yAxis(new QLogValueAxis)
{
    setAnimationOptions(QChart::NoAnimation);
    legend()->setAlignment(Qt::AlignTop);

    xAxis->setTitleText(QStringLiteral("Date et heure de la mesure"));
    addAxis(xAxis, Qt::AlignBottom);
    yAxis->setBase(10);
    yAxis->setLabelFormat(QStringLiteral("%.0E"));
    yAxis->setTitleText(QStringLiteral("Pression"));
    addAxis(yAxis, Qt::AlignLeft);
    setPressureRange(emptyLow, emptyHigh);

    for (int c = 0; c < Measurements::circuitCount; ++c)
        seriesFor(c, 0)->setName(legendText(c));

    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(0);
    connect(&refreshTimer, &QTimer::timeout, this, &PressureChart::refresh);
    connect(xAxis, &QDateTimeAxis::rangeChanged, this, &PressureChart::userRangeChange);
    connect(yAxis, &QLogValueAxis::rangeChanged, this, &PressureChart::userRangeChange);
    connect(this, &QChart::plotAreaChanged, this, &PressureChart::scheduleRefresh);
}

QColor PressureChart::circuitColor(int circuit)
{
    static const QColor colors[Measurements::circuitCount] = {
        QColor(0x1f, 0x5f, 0xbf), // A1 blue
        QColor(0xe0, 0x7b, 0x00), // A2 orange
        QColor(0x2a, 0x9d, 0x3a), // B1 green
        QColor(0xc8, 0x1e, 0x3c), // B2 red
    };
    return colors[circuit];
}

void PressureChart::setSource(const DataFileParser *parser)
{
    source = parser;
    setFollowing(true);
    scheduleRefresh();
}

void PressureChart::sourceChanged()
{
    scheduleRefresh();
}

void PressureChart::showWholeCampaign()
{
    setFollowing(true);
    scheduleRefresh();
}

void PressureChart::setFollowing(bool on)
{
    if (following == on)
        return;
    following = on;
    emit followingChanged(on);
}

void PressureChart::scheduleRefresh()
{
    refreshTimer.start();
}

void PressureChart::userRangeChange()
{
    if (settingRange)
        return;
    setFollowing(false);
    scheduleRefresh();
}

QLineSeries *PressureChart::seriesFor(int circuit, int index)
{
    QList<QLineSeries *> &pool = pools[circuit];
    while (pool.size() <= index) {
        auto *series = new QLineSeries(this);
        QPen pen(circuitColor(circuit));
        pen.setWidthF(1.6);
        series->setPen(pen);
        series->setMarkerSize(5);
        addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
        // Segments after the first share its legend entry.
        if (!pool.isEmpty()) {
            for (QLegendMarker *marker : legend()->markers(series))
                marker->setVisible(false);
        }
        pool.append(series);
    }
    return pool[index];
}

int PressureChart::columnCount() const
{
    const int width = int(plotArea().width());
    return width > 10 ? width : 1000;
}

void PressureChart::setTimeRange(double from, double to)
{
    settingRange = true;
    xAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(from)), QDateTime::fromMSecsSinceEpoch(qint64(to)));
    settingRange = false;
}

void PressureChart::setPressureRange(double low, double high)
{
    settingRange = true;
    // A hair wider, so that rounding in the axis's logarithms keeps the labels at both ends.
    yAxis->setRange(low * (1 - 1e-9), high * (1 + 1e-9));
    settingRange = false;
    // Minor ticks only where a decade is tall enough to hold them.
    const double decades = std::log10(high / low);
    const double height = plotArea().height() > 10 ? plotArea().height() : 500;
    yAxis->setMinorTickCount(decades > 0 && height / decades >= 60 ? 8 : 0);
}

void PressureChart::refresh()
{
    refreshTimer.stop();
    const Measurements *data = source ? &source->measurements() : nullptr;
    const bool hasData = data && data->size() > 0;

    double from, to;
    if (following) {
        if (hasData) {
            if (data->timeOrdered) {
                from = data->time.first();
                to = data->time.last();
            } else {
                const auto range = std::minmax_element(data->time.cbegin(), data->time.cend());
                from = *range.first;
                to = *range.second;
            }
        } else {
            to = double(QDateTime::currentMSecsSinceEpoch());
            from = to - 3600 * 1000.0;
        }
        if (to - from < minimumSpan) {
            const double middle = (from + to) / 2;
            from = middle - minimumSpan / 2;
            to = middle + minimumSpan / 2;
        }
        setTimeRange(from, to);
    } else {
        from = double(xAxis->min().toMSecsSinceEpoch());
        to = double(xAxis->max().toMSecsSinceEpoch());
    }

    const int columns = columnCount();
    double low = 0, high = 0;
    bool any = false;
    for (int c = 0; c < Measurements::circuitCount; ++c) {
        const Thinning::Curve curve = hasData ? Thinning::thin(*data, c, from, to, columns) : Thinning::Curve();
        used[c] = int(curve.segments.size());
        for (int i = 0; i < used[c]; ++i) {
            QLineSeries *series = seriesFor(c, i);
            series->replace(curve.segments[i]);
            // A reading alone between two gaps has no line: show it as a dot.
            series->setPointsVisible(curve.segments[i].size() == 1);
        }
        for (int i = used[c]; i < pools[c].size(); ++i) {
            if (pools[c][i]->count() > 0)
                pools[c][i]->clear();
        }
        pools[c][0]->setName(legendText(c));
        if (curve.hasValues) {
            low = any ? std::min(low, curve.minimum) : curve.minimum;
            high = any ? std::max(high, curve.maximum) : curve.maximum;
            any = true;
        }
    }

    if (following) {
        if (any) {
            // Whole decades; a reading right on a decade is not pushed to the next one.
            double bottom = std::pow(10.0, std::floor(std::log10(low) + 1e-9));
            double top = std::pow(10.0, std::ceil(std::log10(high) - 1e-9));
            if (top <= bottom)
                top = bottom * 10;
            setPressureRange(bottom, top);
        } else {
            setPressureRange(emptyLow, emptyHigh);
        }
    }
    yAxis->setTitleText(pressureAxisTitle());
    updateTimeLabels(from, to, columns);
    emit refreshed();
}

void PressureChart::updateTimeLabels(double from, double to, int width)
{
    const double span = to - from;
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(qint64(from));
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(qint64(to));
    QString title = QStringLiteral("Date et heure de la mesure");
    QString format;
    int labelWidth;
    if (span <= 3 * 3600 * 1000.0) {
        format = QStringLiteral("HH:mm:ss");
        labelWidth = 90;
    } else if (span <= 10.0 * day) {
        format = QStringLiteral("dd/MM HH:mm");
        labelWidth = 120;
    } else {
        format = QStringLiteral("dd/MM/yyyy");
        labelWidth = 110;
    }
    // Times alone: the title names the day, or the days.
    if (format == QLatin1String("HH:mm:ss")) {
        const QString firstDay = first.toString(QStringLiteral("dd/MM/yyyy"));
        const QString lastDay = last.toString(QStringLiteral("dd/MM/yyyy"));
        title += QStringLiteral(" — ") + firstDay;
        if (lastDay != firstDay)
            title += QStringLiteral(" au ") + lastDay;
    } else if (format == QLatin1String("dd/MM HH:mm")) {
        title += QStringLiteral(" — ") + first.toString(QStringLiteral("yyyy"));
        if (last.date().year() != first.date().year())
            title += QLatin1Char('-') + last.toString(QStringLiteral("yyyy"));
    }
    xAxis->setFormat(format);
    xAxis->setTitleText(title);
    xAxis->setTickCount(std::clamp(width / labelWidth + 1, 2, 12));
}

QString PressureChart::legendText(int circuit) const
{
    const QString name = QLatin1String(Measurements::circuitNames[circuit]);
    if (!source || source->measurements().size() == 0)
        return name;
    const QString text = source->measurements().latestText[circuit];
    if (text.isEmpty())
        return name + QStringLiteral(" : (vide)");
    const QString unit = source->campaigns().isEmpty() ? QString() : source->campaigns().last().displayUnit();
    const QByteArray bytes = text.toLatin1();
    if (!std::isnan(DataFileParser::pressureValue(bytes)) && !unit.isEmpty())
        return name + QStringLiteral(" : ") + text.trimmed() + QLatin1Char(' ') + unit;
    return name + QStringLiteral(" : ") + text.trimmed();
}

QString PressureChart::pressureAxisTitle() const
{
    QStringList units;
    if (source) {
        for (const CampaignHeader &header : source->campaigns()) {
            const QString unit = header.displayUnit().trimmed();
            if (!unit.isEmpty() && !units.contains(unit))
                units.append(unit);
        }
    }
    if (units.isEmpty())
        return QStringLiteral("Pression");
    return QStringLiteral("Pression (") + units.join(QStringLiteral(" / ")) + QLatin1Char(')');
}
