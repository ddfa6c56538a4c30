// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that keeps start sequences and cycles from running inside each other.
#include <QTest>

#include "sequenceguard.h"

using K = SequenceGuard::Kind;
Q_DECLARE_METATYPE(SequenceGuard::Kind)

class TestSequenceGuard : public QObject
{
    Q_OBJECT

private slots:
    void heldBack_data();
    void heldBack();
    void idleAfterFinish();
};

// `running` begins; `arrivals` come while it runs; `next` is what runs after it.
void TestSequenceGuard::heldBack_data()
{
    QTest::addColumn<SequenceGuard::Kind>("running");
    QTest::addColumn<QList<SequenceGuard::Kind>>("arrivals");
    QTest::addColumn<SequenceGuard::Kind>("next");
    QTest::newRow("nothing arrives") << K::Start << QList<K>{} << K::None;
    QTest::newRow("start during start runs after") << K::Start << QList<K>{K::Start} << K::Start;
    QTest::newRow("clicks coalesce") << K::Start << QList<K>{K::Start, K::Start, K::Start} << K::Start;
    QTest::newRow("cycle during start dropped") << K::Start << QList<K>{K::Cycle} << K::None;
    QTest::newRow("cycle during cycle runs after") << K::Cycle << QList<K>{K::Cycle} << K::Cycle;
    QTest::newRow("start during cycle runs after") << K::Cycle << QList<K>{K::Start} << K::Start;
    QTest::newRow("start wins over held cycle") << K::Cycle << QList<K>{K::Cycle, K::Start} << K::Start;
}

void TestSequenceGuard::heldBack()
{
    QFETCH(SequenceGuard::Kind, running);
    QFETCH(QList<SequenceGuard::Kind>, arrivals);
    QFETCH(SequenceGuard::Kind, next);

    SequenceGuard guard;
    QVERIFY(guard.tryBegin(running));
    QVERIFY(guard.busy());
    for (K k : arrivals)
        QVERIFY(!guard.tryBegin(k)); // never begins inside the running one
    QCOMPARE(guard.current(), running);
    QCOMPARE(guard.finish(), next);
    QVERIFY(!guard.busy());
    QCOMPARE(guard.finish(), K::None); // each held-back request runs once
}

void TestSequenceGuard::idleAfterFinish()
{
    SequenceGuard guard;
    QVERIFY(guard.tryBegin(K::Cycle));
    QCOMPARE(guard.finish(), K::None);
    QVERIFY(guard.tryBegin(K::Start));
    QCOMPARE(guard.current(), K::Start);
}

QTEST_APPLESS_MAIN(TestSequenceGuard)
#include "test_sequenceguard.moc"
