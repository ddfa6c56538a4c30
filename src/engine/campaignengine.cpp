// SPDX-License-Identifier: GPL-3.0-or-later
#include "campaignengine.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include "datafiles.h"
#include "decoders.h"
#include "alarmrules.h"
#include "headerqueries.h"
#include "httpconfig.h"
#include "porterror.h"
#include "textfile.h"

namespace {

const QString monitorArrow = QStringLiteral(" ==> ");
const QString fileColon = QStringLiteral(" : ");
const QString failedText = QStringLiteral("-1");

bool anyAnswer(const QStringList &texts)
{
    for (const QString &text : texts) {
        if (text != failedText)
            return true;
    }
    return false;
}

} // namespace

CampaignEngine::CampaignEngine(QObject *parent)
    : QObject(parent)
    , now([] { return QDateTime::currentDateTime(); })
{
    QElapsedTimer monotonicClock; // CLOCK_MONOTONIC on Linux
    monotonicClock.start();
    monotonic = [monotonicClock] { return monotonicClock.elapsed(); };
    // What an interrupted write of an earlier run left behind.
    TextFile::removeStrayTemporaries(QStringLiteral("data"));
    TextFile::removeStrayTemporaries(QStringLiteral("config"));
    connect(&recorder, &CampaignRecorder::recordingEvent, this, &CampaignEngine::reportEvent);
    connect(&alarms, &AlarmMonitor::alarmChanged, this, &CampaignEngine::onAlarm);
    connect(&alarms, &AlarmMonitor::reported, this, &CampaignEngine::reportEvent);
    connect(&alarmCommand, &AlarmCommand::reported, this, &CampaignEngine::reportEvent);
    connect(this, &CampaignEngine::statusChanged, &http, &HttpEndpoint::setStatus);
    connect(this, &CampaignEngine::readingTaken, &http, &HttpEndpoint::addReading);
    connect(this, &CampaignEngine::campaignStarted, &http, [this] { http.campaignStarted(status()); });
    connect(this, &CampaignEngine::alarmChanged, &http,
            [this](const AlarmEvent &e) { http.setAlarmActive(e.circuit, alarms.isActive(e.circuit)); });

    renderThread.owner = this;
    renderThread.cycle = [this] { runMeasurementCycle(); };
    renderThread.start(QThread::InheritPriority);
}

CampaignEngine::~CampaignEngine()
{
    // The pacing thread asks its delay source: it must be at rest before the
    // objects the source uses go away.
    stopPacing();
}

void CampaignEngine::setPortSettingsSource(std::function<PortSettings()> source)
{
    portSettings = std::move(source);
}

void CampaignEngine::setDelaySource(std::function<qint64()> source)
{
    delaySource = source;
    renderThread.setDelaySource(std::move(source));
}

void CampaignEngine::setHttpAddress(const QString &addressPort)
{
    httpAddress = addressPort;
}

void CampaignEngine::startHttp()
{
    // What the settings say now: the same address keeps its socket, another
    // one is bound in its place, none closes it.
    QString address = httpAddress;
    if (address.isEmpty()) {
        const HttpConfig config = loadHttpConfig();
        if (!config.error.isEmpty()) {
            http.close();
            reportEvent(config.error);
            return;
        }
        if (!config.enabled) {
            http.close();
            return;
        }
        address = config.addressPort;
    }
    QString error;
    if (!http.listen(address, &error))
        reportEvent(error);
}

void CampaignEngine::setClock(std::function<QDateTime()> clock)
{
    now = std::move(clock);
}

void CampaignEngine::setMonotonicClock(std::function<qint64()> clock)
{
    monotonic = std::move(clock);
}

void CampaignEngine::stopPacing()
{
    renderThread.state = RenderThread::Idle;
    renderThread.stop();
}

CampaignStatus CampaignEngine::status() const
{
    CampaignStatus s;
    s.running = running;
    s.start = campaignStart;
    s.dataFileName = campaignFile;
    s.displayUnit = unit;
    s.delaySeconds = delaySource ? int(delaySource() / 1000) : 5;
    s.cycleCount = cycles;
    s.lineUp = lineUp && serialPort && serialPort->isOpen();
    s.failedWrites = recorder.failedWrites();
    s.droppedReadings = recorder.droppedReadings();
    return s;
}

void CampaignEngine::start()
{
    if (quitSeen || !sequences.tryBegin(SequenceGuard::Start))
        return;
    runStartSequence();
    runDeferred();
}

void CampaignEngine::runMeasurementCycle()
{
    if (quitSeen || !sequences.tryBegin(SequenceGuard::Cycle))
        return;
    runCycle();
    runDeferred();
}

void CampaignEngine::runDeferred()
{
    // Whatever was held back while a sequence ran starts now, one at a time.
    for (SequenceGuard::Kind next = sequences.finish(); next != SequenceGuard::None;
         next = sequences.finish()) {
        if (quitSeen)
            continue; // the program is ending: nothing more starts
        sequences.tryBegin(next);
        if (next == SequenceGuard::Start)
            runStartSequence();
        else
            runCycle();
    }
}

void CampaignEngine::reportEvent(const QString &text)
{
    emit monitorLine(DataFiles::displayStamp(now()) + monitorArrow + text);
}

void CampaignEngine::noteClock(const QDateTime &wall, qint64 monotonicMs)
{
    // NTP or an operator set the clock: the moments jump, the elapsed time
    // does not. Small drifts (slewing, the time between the two reads) are no event.
    if (lastWall.isValid()) {
        const qint64 stepMs = lastWall.msecsTo(wall) - (monotonicMs - lastMonotonicMs);
        if (qAbs(stepMs) > clockStepMs) {
            const qint64 seconds = qRound64(double(stepMs) / 1000.0);
            emit monitorLine(DataFiles::displayStamp(wall) + monitorArrow
                             + QStringLiteral("Horloge du système décalée de %1%2 s")
                                   .arg(seconds > 0 ? QStringLiteral("+") : QString())
                                   .arg(seconds));
        }
    }
    lastWall = wall;
    lastMonotonicMs = monotonicMs;
}

// ---- The line ----

void CampaignEngine::adoptPort(std::unique_ptr<QSerialPort> port)
{
    serialPort = std::move(port);
    if (serialPort) {
        // Queued: the port is never destroyed inside its own notification.
        connect(serialPort.get(), &QIODevice::aboutToClose, this, &CampaignEngine::onPortClosed,
                Qt::QueuedConnection);
    }
}

void CampaignEngine::onPortClosed()
{
    // Only a line that went away on its own; a port replaced by a start is not.
    if (!serialPort || !SerialLink::lineLost(serialPort.get()))
        return;
    if (running && answering) {
        controllerAnswered(false);
        emit statusChanged(status());
    }
    // The port itself is dropped after the transaction that may still be
    // waiting on it, or at the next cycle.
}

void CampaignEngine::dropLostPort()
{
    // The port of a lost line is already closed; it is destroyed here, never
    // while a transaction is using it. The campaign goes on without it and
    // the next cycles try to open the line again.
    if (serialPort && (SerialLink::lineLost(serialPort.get()) || !serialPort->isOpen())) {
        serialPort.reset();
        reconnectWanted = true;
    }
}

void CampaignEngine::reconnectLostPort()
{
    // One try per cycle, with the campaign's own settings; no wait of its own.
    if (serialPort || !reconnectWanted)
        return;
    adoptPort(SerialLink::openSerialPort(nullptr, campaignPort.name, campaignPort.baud));
    if (serialPort)
        reconnectWanted = false;
}

void CampaignEngine::noteTransaction(SerialLink::WaitOutcome outcome)
{
    if (outcome == SerialLink::WaitOutcome::Quitting)
        quitSeen = true;
}

int CampaignEngine::sendCommand(const QString &command)
{
    return SerialLink::sendCommand(serialPort.get(), command);
}

QString CampaignEngine::readReply()
{
    SerialLink::WaitOutcome outcome;
    const QString reply = SerialLink::readReply(serialPort.get(), 0, &outcome);
    noteTransaction(outcome);
    return reply;
}

QString CampaignEngine::runQuery(const QString &mnemonic)
{
    if (quitSeen)
        return failedText;
    SerialLink::WaitOutcome outcome;
    const QString data = SerialLink::runQuery(serialPort.get(), mnemonic, &outcome);
    noteTransaction(outcome);
    dropLostPort();
    return data;
}

QString CampaignEngine::readPressure(const QString &channel)
{
    return HeaderQueries::decoded(runQuery(QStringLiteral("P") + channel), Decode::pressure);
}

QString CampaignEngine::query(const char *mnemonic)
{
    const HeaderQuery *q = HeaderQueries::byMnemonic(mnemonic);
    if (!q)
        return failedText;
    return HeaderQueries::decoded(runQuery(QLatin1String(q->mnemonic)), q->decode);
}

void CampaignEngine::controllerAnswered(bool answered)
{
    // Told once per episode, and only in a campaign that had an answer before.
    if (!answered && answering) {
        silentEpisode = true;
        reportEvent(QStringLiteral("Contrôleur sans réponse"));
    } else if (answered && silentEpisode) {
        silentEpisode = false;
        reportEvent(QStringLiteral("Contrôleur de nouveau joignable"));
    }
    answering = answered;
    lineUp = answered;
}

// ---- Alarms ----

void CampaignEngine::loadAlarmRules()
{
    // Read again at each start; no file, no alarm.
    const AlarmConfig config = AlarmRules::load(QStringLiteral("config/config_alarmes.ini"));
    for (const QString &report : config.reports)
        reportEvent(report);
    alarms.setRules(config.rules);
    alarmCommand.setProgram(config.command);
    alarms.startCampaign(unit);
}

void CampaignEngine::onAlarm(const AlarmEvent &event)
{
    emit monitorLine(DataFiles::displayStamp(event.moment) + monitorArrow + event.text);
    // Runs on its own: a slow command never holds a cycle.
    alarmCommand.run(event);
    emit alarmChanged(event);
}

// ---- The start sequence ----

void CampaignEngine::failStart()
{
    // A failed start ends the running campaign: no pacing, no port.
    renderThread.state = RenderThread::Idle;
    running = false;
    lineUp = false;
    emit statusChanged(status());
    emit startFinished(false);
}

void CampaignEngine::runStartSequence()
{
    emit monitorCleared();
    // The HTTP settings are read again at every start, like the others.
    startHttp();
    // Another logger writing into the same data/ would mix two controllers'
    // values in one current-values file: this one touches nothing.
    if (folderClaim.claim() == FolderClaim::Result::HeldByOther) {
        emit monitorLine(QStringLiteral("==> Dossier data utilisé par un autre enregistreur"));
        serialPort.reset();
        reconnectWanted = false;
        failStart();
        return;
    }
    // data/ is ours now: a header left by a logger killed during its start
    // (however recently) goes, so that it never outlives the next start.
    recorder.removeStaleDrafts();
    emit monitorLine(QStringLiteral("Ouverture du port de communication"));

    const PortSettings settings = portSettings ? portSettings() : PortSettings{};
    SerialLink::OpenFailure failure;
    adoptPort(SerialLink::openSerialPort(std::move(serialPort), settings.name, settings.baud, &failure));
    reconnectWanted = false;
    if (!serialPort) {
        emit monitorLine(QStringLiteral("==> Erreur de connexion"));
        // The cause and what to do: the error line alone looks the same for all.
        emit monitorLine(SerialLink::openFailureText(failure, underService));
        failStart();
        return;
    }
    campaignPort = settings;
    cycles = 0;
    answering = false;
    silentEpisode = false;

    // One start instant for every date and time the start shows or writes.
    // The data file is never shared: a start in a second whose file exists
    // (the previous start came in the same second) starts in the next free
    // one, its name, header, fields and elapsed time alike.
    const QDateTime wall = now();
    const qint64 startMs = monotonic();
    const QDateTime t = recorder.freeStart(wall);
    campaignStart = t;
    campaignStartMs = startMs + wall.msecsTo(t);
    lastWall = QDateTime();
    noteClock(wall, startMs);
    campaignFile = DataFiles::dataFileName(t);
    running = true;
    emit campaignStarted(t, campaignFile);

    const QString startText = DataFiles::displayStamp(t);
    recorder.begin(campaignFile);
    emit monitorLine(DataFiles::startLabel() + monitorArrow + startText);
    recorder.addHeaderLine(DataFiles::startLabel() + fileColon + startText);

    bool answered = false;
    for (const HeaderQuery &q : HeaderQueries::all) {
        const QString value = HeaderQueries::decoded(runQuery(QLatin1String(q.mnemonic)), q.decode);
        // A program that is quitting gets no answers any more: write no made-up values.
        if (quitSeen)
            return;
        answered = answered || value != failedText;
        if (q.decode == Decode::displayUnit)
            unit = value;
        emit monitorLine(QLatin1String(q.label) + monitorArrow + value);
        recorder.addHeaderLine(QLatin1String(q.label) + fileColon + value);
    }

    loadAlarmRules();

    // Each field shows its reading as soon as it is read.
    QStringList pressures;
    for (int i = 0; i < 4; ++i) {
        pressures << readPressure(QLatin1String(Pressure::circuitNames[i]));
        emit pressureRead(i, pressures.last());
    }
    if (quitSeen)
        return;

    // The two empty lines and the column header come with the first reading.
    recorder.addReading(t, 0, pressures);

    answering = answered || anyAnswer(pressures);
    lineUp = anyAnswer(pressures);
    renderThread.state = RenderThread::Pacing;
    alarms.addReading({t, 0, pressures});
    emit readingTaken({t, 0, pressures});
    emit statusChanged(status());
    emit startFinished(true);
}

// ---- The cycle ----

void CampaignEngine::runCycle()
{
    dropLostPort();
    reconnectLostPort();
    ++cycles;
    emit cycleBegun(cycles);

    const QDateTime m = now();
    const qint64 mMs = monotonic();
    noteClock(m, mMs);
    // True seconds since the start, whatever the wall clock did meanwhile;
    // never before the start's own line (a start moved to a later second).
    const qint64 elapsed = qMax<qint64>(0, (mMs - campaignStartMs) / 1000);

    // All four are read before anything is shown.
    QStringList pressures;
    for (const char *circuit : Pressure::circuitNames)
        pressures << readPressure(QLatin1String(circuit));
    if (quitSeen)
        return;

    if (running)
        controllerAnswered(anyAnswer(pressures));
    recorder.addReading(m, elapsed, pressures);
    if (running)
        alarms.addReading({m, elapsed, pressures});
    emit readingTaken({m, elapsed, pressures});
    emit statusChanged(status());
}
