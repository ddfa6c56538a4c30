// SPDX-License-Identifier: GPL-3.0-or-later
// The service's standard output in-process, on a clock of the test's own: each
// line carries the moment of its event, also a line held back during a retry
// and printed once the retry has succeeded.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>

#include "logservice.h"
#include "simonpty.h"
#include "testfiles.h"

class TestLogStamps : public QObject
{
    Q_OBJECT

private slots:
    void heldLinesKeepTheirMoment();
};

namespace {

struct Line {
    QDateTime stamp;
    QString text;
};

QList<Line> readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Line> lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        lines.append({QDateTime::fromString(line.section(' ', 0, 0), Qt::ISODate), line.section(' ', 1)});
    return lines;
}

int indexOf(const QList<Line> &lines, const QString &prefix, int from = 0)
{
    for (int i = from; i < lines.size(); ++i) {
        if (lines[i].text.startsWith(prefix))
            return i;
    }
    return -1;
}

} // namespace

void TestLogStamps::heldLinesKeepTheirMoment()
{
    QTemporaryDir dir;
    QTemporaryDir outDir;
    QVERIFY(dir.isValid() && outDir.isValid());
    const QString previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto restoreDir = qScopeGuard([&] { QDir::setCurrent(previousDir); });
    SimOnPty sim; // started once the service is waiting for it
    const QString link = sim.linkPath();
    QVERIFY(QDir().mkpath("data"));
    QVERIFY(TestFiles::writeLoggerSettings(dir.path(), link, 4, 5));
    const QString outPath = outDir.filePath("stdout.txt");
    FILE *out = std::fopen(QFile::encodeName(outPath).constData(), "w");
    QVERIFY(out);
    const auto closeOut = qScopeGuard([&] { std::fclose(out); });

    // A second per reading of the clock: every moment differs from the next.
    const QDateTime t0(QDate(2001, 1, 15), QTime(10, 0, 0));
    std::atomic<int> ticks{0};
    {
        LogService service;
        service.setClock([&] { return t0.addSecs(ticks++); });
        service.setOutput(out);
        service.begin(); // no device yet: the first try fails and is told
        QTRY_VERIFY_WITH_TIMEOUT(indexOf(readLines(outPath), "==> Nouvel essai") >= 0, 10000);
        QVERIFY(sim.start()); // the controller comes on; the retry succeeds
        QTRY_VERIFY_WITH_TIMEOUT(indexOf(readLines(outPath), "Slot ID's") >= 0, 30000);
        service.end();
    }

    const QList<Line> lines = readLines(outPath);
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].stamp.isValid(), qPrintable(lines[i].text));
    // The failed try's cause reaches the journal with the error line.
    const int error = indexOf(lines, "==> Erreur de connexion");
    QVERIFY(error >= 0);
    QCOMPARE(lines.value(error + 1).text,
             "==> Port " + link + " introuvable : vérifier le nom et le branchement (ls /dev/serial/by-id/)");
    // The retry's lines were held until it was over; each keeps its own moment:
    // the opening before the start instant, the start line after it.
    const int opening = indexOf(lines, "Ouverture du port de communication", error);
    const int startLine = indexOf(lines, "Date et heure de départ ==> ", opening);
    QVERIFY(opening > error && startLine > opening);
    const QDateTime start = QDateTime::fromString(lines[startLine].text.section(" ==> ", 1), "dd/MM/yyyy - HH:mm:ss");
    QVERIFY(start.isValid());
    QVERIFY2(lines[opening].stamp < start, qPrintable(lines[opening].stamp.toString(Qt::ISODate)));
    QVERIFY2(start < lines[startLine].stamp, qPrintable(lines[startLine].stamp.toString(Qt::ISODate)));
    // In the order of their events.
    for (int i = 1; i < lines.size(); ++i)
        QVERIFY2(lines[i - 1].stamp < lines[i].stamp, qPrintable(lines[i].text));
}

QTEST_GUILESS_MAIN(TestLogStamps)
#include "test_logstamps.moc"
