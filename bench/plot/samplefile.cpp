// SPDX-License-Identifier: GPL-3.0-or-later
#include "samplefile.h"

#include <QFile>
#include <QTextStream>

#include "datafileformat.h"

#include <cmath>
#include <cstdio>

namespace SampleFile {

namespace {

// A deterministic pseudo-random number in [-1, 1] for reading n and channel c.
double jitter(quint32 seed, qint64 n, int c)
{
    quint64 x = (quint64(n) * 4 + quint64(c)) ^ (quint64(seed) << 40);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return double(x % 2000001) / 1000000.0 - 1.0;
}

// The chamber: rough pumping, then the slow outgassing tail to 1E-07 mbar,
// with a leak opened on the fourth day and closed half a day later, and the
// room's temperature swinging over the day.
double chamber(double t)
{
    double p = 1.0e3 * std::exp(-t / 90.0) + 2.0e-1 * std::exp(-t / 900.0) + 3.0e-4 / std::pow(1.0 + t / 1800.0, 1.2)
        + 1.0e-7;
    const double leakOpen = 3.2 * 86400, leakClosed = 3.7 * 86400;
    if (t > leakOpen)
        p += (t < leakClosed ? 4.0e-6 * (1 - std::exp(-(t - leakOpen) / 600)) : 4.0e-6 * std::exp(-(t - leakClosed) / 3600));
    return p * (1.0 + 0.08 * std::sin(2 * M_PI * t / 86400.0));
}

QString value(double p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4E", p);
    return QString::fromLatin1(text);
}

} // namespace

QString dataLine(const Options &options, qint64 n)
{
    const double t = double(n) * options.interval;
    const QDateTime at = options.start.addSecs(qint64(t));
    const double p = chamber(t);
    QString texts[4];

    // A1: Pirani, 5E-04 to 1E+03 mbar.
    const double a1 = p * (1 + 0.02 * jitter(options.seed, n, 0));
    const auto word = [](StateWords::Word w) { return QLatin1String(StateWords::texts[w]); };
    texts[0] = a1 < 5e-4 ? word(StateWords::Underrange) : value(std::min(a1, 1.0e3));
    // A2: cold cathode, switched on below 1E-02 mbar.
    texts[1] = p > 1e-2 ? word(StateWords::SwitchedOff)
                        : value(0.85 * p * (1 + 0.03 * jitter(options.seed, n, 1)));
    // B1: the foreline, down to the roughing pump's own pressure.
    texts[2] = value((2.0e-2 + 1.0e3 * std::exp(-t / 60.0)) * (1 + 0.05 * jitter(options.seed, n, 2)));
    // B2: a second cold cathode on the load lock, over its range at first.
    const double b2 = 2.5 * p + 3e-7 * (1 + 0.5 * std::sin(2 * M_PI * t / 43200.0));
    texts[3] = b2 > 1e-2 ? word(StateWords::Overrange) : value(b2 * (1 + 0.04 * jitter(options.seed, n, 3)));

    // Outages of the line to the controller: twenty minutes each morning, six
    // hours once a week, and once in a while a single missed reply.
    const qint64 second = qint64(t);
    const qint64 inDay = second % 86400, inWeek = second % (7 * 86400);
    const bool outage = (inDay >= 68000 && inDay < 69200) || (inWeek >= 5 * 86400 && inWeek < 5 * 86400 + 6 * 3600);
    for (int c = 0; c < 4; ++c) {
        if (outage || std::fabs(jitter(options.seed + 7, n, c)) > 0.9998)
            texts[c] = DisplayText::failedText();
    }

    return DataFileFormat::dataLine(at, second, {texts[0], texts[1], texts[2], texts[3]});
}

bool write(const QString &fileName, const Options &options)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::System);
    // The controller's answers, in the order of the header's labels.
    static const char *const values[DataFileFormat::parameterCount] = {
        "304120-C", "0", "No error", "mbar", "Off",
        "lower threshold : 1.0E-05 - upper threshold : 2.0E-05 - Switching function assignment : 1",
        "lower threshold : 5.0E-06 - upper threshold : 1.0E-05 - Switching function assignment : 2",
        "lower threshold : 1.0E-03 - upper threshold : 2.0E-03 - Switching function assignment : 3",
        "lower threshold : 1.0E+02 - upper threshold : 2.0E+02 - Switching function assignment : 4",
        "lower threshold : 1.0E-06 - upper threshold : 2.0E-06 - Switching function assignment : 1",
        "lower threshold : 1.0E-01 - upper threshold : 5.0E-01 - Switching function assignment : 3",
        "Switching function 1 : off - Switching function 2 : on - Switching function 3 : off - Switching function 4 : "
        "off - Switching function A : on - Switching function B : on",
        "Measuring circuit A1 : automatic - Measuring circuit A2 : on - Measuring circuit B1 : automatic - Measuring "
        "circuit B2 : on",
        "Measuring circuit A1 : medium - Measuring circuit A2 : medium - Measuring circuit B1 : medium - Measuring "
        "circuit B2 : medium",
        "PIR-2CH, CC-2CH, IF-RS232"};
    QStringList header{DataFileFormat::startLine(options.start)};
    for (int i = 0; i < DataFileFormat::parameterCount; ++i)
        header << DataFileFormat::headerLine(QLatin1String(DataFileFormat::parameterLabels[i]), QLatin1String(values[i]));
    header << DataFileFormat::headerEnd();
    for (const QString &line : header)
        out << line << '\n';
    for (qint64 n = 0; n < options.lines; ++n)
        out << dataLine(options, n) << '\n';
    out.flush();
    return file.error() == QFile::NoError;
}

} // namespace SampleFile
