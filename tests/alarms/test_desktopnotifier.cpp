// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop notification, sent on a private session bus to a small
// notification service of the test's own.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "desktopnotifier.h"

namespace {

// Registered and given up through this one constant, so that both always concern the same name.
const QString service = QStringLiteral("org.freedesktop.Notifications");

// Records each Notify call it receives.
class NotificationListener : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // The fields follow the order of Notify's parameters, which the brace initialisation there
    // relies on.
    struct Call {
        QString appName;
        uint replacesId;
        QString appIcon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };
    // Shared by the tests. Those that receive calls clear it at their end, so that each one counts
    // from zero.
    QList<Call> calls;

public slots:
    // Qt matches an incoming call to this slot by name and argument types. Changing a type here
    // would make the notifier's calls fail instead of being recorded.
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        calls << Call{appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout};
        // The call is stored first, so ids begin at 1.
        return uint(calls.size());
    }
};

// Sets only what varies between tests beside a fixed moment and circuit A1. The moment reappears
// as 05/03/2024 - 02:00:10 in the expected bodies.
AlarmEvent change(bool active, const QString &text)
{
    AlarmEvent e;
    e.moment = QDateTime(QDate(2024, 3, 5), QTime(2, 0, 10));
    e.circuit = 0;
    e.active = active;
    e.text = text;
    return e;
}

} // namespace

// initTestCase() starts a private bus and puts the listener on it, the tests send notices through
// a DesktopNotifier, and cleanupTestCase() stops the bus. Listener and notifier share one thread,
// so calls arrive only while a test runs the event loop, in QTRY or qWait.
class TestDesktopNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void notifies();
    void nothingWithoutService();
    void nothingWithoutBus();

private:
    // Declared before bus_ and therefore destroyed after it: the directory holding the socket
    // outlasts the daemon.
    QTemporaryDir dir_;
    QProcess bus_;
    QString address_;
    std::unique_ptr<NotificationListener> listener_;
};

void TestDesktopNotifier::initTestCase()
{
    // A failure in this function makes Qt Test skip the tests, so a missing daemon gives one clear
    // message.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    QVERIFY2(!daemon.isEmpty(), "dbus-daemon (package dbus-daemon) is needed");
    QVERIFY(dir_.isValid());
    // A bus of our own: no service directories, so nothing on this machine is
    // started on demand, and it listens on a socket in the test's directory.
    QFile config(dir_.filePath("bus.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The policy lets any client own any name and send to any other; without the right to own,
    // registering the service below would be refused.
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:dir="
                 + dir_.path().toUtf8()
                 + "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    config.close();

    bus_.setProgram(daemon);
    // The address goes to standard output, where it is read below. --nofork keeps the daemon in
    // the process that bus_ holds, so that terminate() reaches it.
    bus_.setArguments({"--config-file=" + config.fileName(), "--print-address", "--nofork"});
    bus_.setStandardErrorFile(dir_.filePath("bus.err")); // its complaints about limits are no concern here
    bus_.start();
    QVERIFY(bus_.waitForStarted());
    // Waits for a complete line, so the address is not read half written.
    QTRY_VERIFY(bus_.canReadLine());
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    QVERIFY(!address_.isEmpty());
    // The notifier's default bus is the session bus of the environment.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());

    // A named connection of its own, which the other functions find again by the name "listener".
    QDBusConnection listening = QDBusConnection::connectToBus(address_, QStringLiteral("listener"));
    QVERIFY(listening.isConnected());
    listener_ = std::make_unique<NotificationListener>();
    // The object is registered before the service name, so whoever finds the name also finds
    // something that answers. Registering does not pass ownership, which stays with listener_.
    QVERIFY(listening.registerObject(QStringLiteral("/org/freedesktop/Notifications"), listener_.get(),
                                     QDBusConnection::ExportAllSlots));
    QVERIFY(listening.registerService(service));
}

void TestDesktopNotifier::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
    // This runs even when initTestCase() failed, possibly before the daemon was started.
    if (bus_.state() != QProcess::NotRunning) {
        bus_.terminate();
        QVERIFY(bus_.waitForFinished(5000));
    }
}

void TestDesktopNotifier::notifies()
{
    DesktopNotifier notifier;
    notifier.notify(change(true, QStringLiteral("Alarme A1 : 2.3000E-04 > 1.0000E-04")));
    notifier.notify(change(false, QStringLiteral("Fin d'alarme A1 : 8.0000E-05")));
    // The calls travel over the bus, so they are waited for and not expected as soon as notify()
    // returns.
    QTRY_COMPARE(listener_->calls.size(), 2);

    const NotificationListener::Call &on = listener_->calls.at(0);
    QCOMPARE(on.appName, QStringLiteral("tpg300-logger"));
    QCOMPARE(on.replacesId, 0u);
    QCOMPARE(on.appIcon, QStringLiteral("tpg300-logger"));
    QCOMPARE(on.summary, QStringLiteral("Alarme A1"));
    QCOMPARE(on.body, QStringLiteral("05/03/2024 - 02:00:10 ==> Alarme A1 : 2.3000E-04 > 1.0000E-04"));
    QCOMPARE(on.actions, QStringList{});
    // The urgency must be a byte, or services ignore it: 2 critical.
    QCOMPARE(on.hints.value("urgency").metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(on.hints.value("urgency").value<uchar>(), uchar(2));
    QCOMPARE(on.hints.value("desktop-entry").toString(), QStringLiteral("org.tpg300_logger.TPG300Logger"));
    // 0 asks for a notice that stays until dismissed. The end of an alarm has normal urgency and
    // -1 below, which leaves the duration to the service.
    QCOMPARE(on.expireTimeout, 0);

    const NotificationListener::Call &off = listener_->calls.at(1);
    QCOMPARE(off.summary, QStringLiteral("Fin d'alarme A1"));
    QCOMPARE(off.body, QStringLiteral("05/03/2024 - 02:00:10 ==> Fin d'alarme A1 : 8.0000E-05"));
    QCOMPARE(off.hints.value("urgency").value<uchar>(), uchar(1));
    QCOMPARE(off.expireTimeout, -1);
    listener_->calls.clear();
}

// The bus answers that nobody owns the name; the notifier says nothing and
// keeps nothing back for later.
void TestDesktopNotifier::nothingWithoutService()
{
    // Refers to the connection opened in initTestCase() and opens no new one.
    QDBusConnection listening(QStringLiteral("listener"));
    QVERIFY(listening.unregisterService(service));
    // From here on any warning fails the test, which is how the notifier's silence is checked.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));

    DesktopNotifier notifier;
    notifier.notify(change(true, QStringLiteral("Alarme A1 : pas de valeur (-1)")));
    QTest::qWait(200); // the bus's error answer comes back in the meantime

    // With the name back, a notice kept from before would now have somewhere to go.
    QVERIFY(listening.registerService(service));
    notifier.notify(change(false, QStringLiteral("Fin d'alarme A1 : valeur revenue (1.0000E-05)")));
    QTRY_COMPARE(listener_->calls.size(), 1);
    // One call is already there; the extra wait gives a late second one time to show itself.
    QTest::qWait(100);
    QCOMPARE(listener_->calls.size(), 1);
    QCOMPARE(listener_->calls.at(0).summary, QStringLiteral("Fin d'alarme A1"));
    listener_->calls.clear();
}

void TestDesktopNotifier::nothingWithoutBus()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // The directory exists but the socket does not, so connecting fails at once.
    DesktopNotifier notifier(QStringLiteral("unix:path=") + dir_.filePath("no-bus"));
    QVERIFY(!QDBusConnection(QStringLiteral("tpg300-notice")).isConnected());
    notifier.notify(change(true, QStringLiteral("Alarme A1 : 2.3000E-04 > 1.0000E-04")));
    QTest::qWait(100);
    // The listener is still on the environment's bus, so a notifier that fell back to that bus
    // would be counted here.
    QCOMPARE(listener_->calls.size(), 0);
}

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "test_desktopnotifier.moc"
