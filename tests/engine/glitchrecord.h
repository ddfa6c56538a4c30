// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GLITCHRECORD_H
#define GLITCHRECORD_H

// Every value a campaign wrote (the Monitor, the data file's header and
// lines, each rewrite of the current-values file), by the transaction that
// produced it, held against the controller's: each must be the controller's
// value or a failed transaction's text, and only the glitched transaction and
// the next may show the latter.
#include <QTest>

#include "decoders.h"
#include "enginefixture.h"
#include "headerqueries.h"

class GlitchRecord
{
public:
    explicit GlitchRecord(EngineFixture &fixture) : f(fixture) {}

    // The start: the fifteen parameters on the Monitor and in the header, the
    // first readings in the data file and in the current-values file.
    void addStart()
    {
        const QStringList monitor = f.monitor.mid(2);
        const QStringList file = TestFiles::lines(f.engine->dataFileName());
        const QStringList controller = KnownController::parameterLines(QString());
        for (int i = 0; i < HeaderQueries::count; ++i) {
            const HeaderQuery &q = HeaderQueries::all[i];
            const QString label = QLatin1String(q.label);
            const QString expected = controller.value(i).mid(label.size());
            const QStringList failed{"-1", q.decode(QString())};
            add(i, "Monitor", afterPrefix(monitor.value(i), label + " ==> "), expected, failed);
            add(i, "header", afterPrefix(file.value(1 + i), label + " : "), expected, failed);
        }
        addReadings(file.value(19));
    }

    // One cycle just run: its line in the data file, the current-values file.
    void addCycle()
    {
        addReadings(TestFiles::lines(f.engine->dataFileName()).last());
    }

    // `hit`: the transaction the glitch was placed in (0 the first of the start);
    // `lateMs`: how late its reply comes. Failures may follow up to the
    // transactions that ran before the late bytes were in: each gives up
    // after its 0.3 s wait, so that a controller that does not answer costs
    // no more.
    void check(int hit, int lateMs = 0) const
    {
        const int last = hit + 1 + (lateMs + 299) / 300;
        for (const Value &v : values) {
            const QString where = QString("transaction %1 (%2): \"%3\", the controller's \"%4\"")
                                      .arg(v.transaction)
                                      .arg(v.where, v.shown, v.expected);
            if (v.shown == v.expected)
                continue;
            QVERIFY2(v.failed.contains(v.shown), qPrintable("neither the value nor a failure: " + where));
            QVERIFY2(v.transaction >= hit && v.transaction <= last,
                     qPrintable("a failure outside the glitch's transactions: " + where));
        }
    }

    int transactions() const { return readings; }

private:
    struct Value {
        int transaction;
        QString where;
        QString shown;
        QString expected;
        QStringList failed;
    };

    static QString afterPrefix(const QString &line, const QString &prefix)
    {
        return line.startsWith(prefix) ? line.mid(prefix.size()) : "<line missing: " + line + ">";
    }

    void add(int transaction, const char *where, const QString &shown, const QString &expected,
             const QStringList &failed)
    {
        values.append(Value{transaction, QString::fromLatin1(where), shown, expected, failed});
    }

    void addReadings(const QString &dataLine)
    {
        const QStringList fields = dataLine.split('\t').mid(2);
        const QStringList current = TestFiles::lines("data/data_TPG300_current.txt").mid(1);
        const QStringList failed{"-1", Decode::pressure(QString())};
        for (int c = 0; c < 4; ++c) {
            const QString expected = KnownController::pressures()[c];
            add(readings, "data line", fields.value(c, "<missing>"), expected, failed);
            add(readings, "current values", current.value(c).section("\t:\t", 1), expected, failed);
            ++readings;
        }
    }

    EngineFixture &f;
    QList<Value> values;
    int readings = HeaderQueries::count; // the next reading's transaction
};

#endif
