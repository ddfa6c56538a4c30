// SPDX-License-Identifier: GPL-3.0-or-later
#include "campaignengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>

#include "datafileformat.h"
#include "decoders.h"
#include "headerqueries.h"
#include "porterror.h"
#include "textfile.h"

namespace {

const QString monitorArrow = QStringLiteral(" ==> ");
const QString failedText = DisplayText::failedText();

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
    connect(&recorder, &CampaignRecorder::recordingEvent, this, [this](const QString &text) { reportEvent(text); });

    // The pacing thread's one owner: every cycle event runs this engine's cycle.
    pacing.owner = this;
    pacing.cycle = [this] { runMeasurementCycle(); };
    pacing.start(QThread::InheritPriority);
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
    pacing.setDelaySource(std::move(source));
}

void CampaignEngine::setClock(std::function<QDateTime()> clock)
{
    now = std::move(clock);
}

void CampaignEngine::setMonotonicClock(std::function<qint64()> clock)
{
    monotonic = std::move(clock);
}

void CampaignEngine::setLine(QIODevice *device, qint32 baud, SerialLink::Waiter waiter)
{
    given = {device, baud, std::move(waiter)};
}

void CampaignEngine::stopPacing()
{
    pacing.state = RenderThread::Idle;
    pacing.stop();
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
    s.lineUp = lineUp && ((serialPort && serialPort->isOpen()) || given.device);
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

void CampaignEngine::reportEvent(const QString &text, const QDateTime &moment)
{
    emit monitorLine(Stamp::shown(moment.isValid() ? moment : now()) + monitorArrow + text);
}

void CampaignEngine::noteClock(const QDateTime &wall, qint64 monotonicMs)
{
    // NTP or an operator set the clock: the moments jump, the elapsed time
    // does not. Small drifts (slewing, the time between the two reads) are no event.
    if (lastWall.isValid()) {
        const qint64 stepMs = lastWall.msecsTo(wall) - (monotonicMs - lastMonotonicMs);
        if (qAbs(stepMs) > clockStepMs) {
            const qint64 seconds = qRound64(double(stepMs) / 1000.0);
            emit monitorLine(Stamp::shown(wall) + monitorArrow
                             + QCoreApplication::translate("CampaignEngine", "Horloge du système décalée de %1%2 s")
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
    serialLine = serialPort ? std::make_unique<SerialLink::Line>(serialPort.get()) : nullptr;
    if (serialPort) {
        // Queued: the port is never destroyed inside its own notification.
        connect(serialPort.get(), &QIODevice::aboutToClose, this, &CampaignEngine::onPortClosed,
                Qt::QueuedConnection);
    }
}

SerialLink::Line *CampaignEngine::line() const
{
    return serialPort || given.device ? serialLine.get() : nullptr;
}

void CampaignEngine::onPortClosed()
{
    // Only a line that went away on its own; a port replaced by a start is not.
    if (!line() || !line()->lost())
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
    if (serialPort && (line()->lost() || !serialPort->isOpen())) {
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

QString CampaignEngine::runQuery(const QString &mnemonic)
{
    if (quitSeen)
        return failedText;
    SerialLink::WaitOutcome outcome;
    const QString data = given.device ? SerialLink::runQueryOn(line(), given.baud, mnemonic, given.waiter, &outcome)
                                      : SerialLink::runQuery(line(), mnemonic, &outcome);
    noteTransaction(outcome);
    dropLostPort();
    return data;
}

QString CampaignEngine::readPressure(const char *circuit)
{
    return HeaderQueries::decoded(runQuery(QStringLiteral("P") + QLatin1String(circuit)), Decode::pressure);
}

void CampaignEngine::controllerAnswered(bool answered)
{
    // Told once per episode, and only in a campaign that had an answer before.
    if (!answered && answering) {
        silentEpisode = true;
        reportEvent(QCoreApplication::translate("CampaignEngine", "Contrôleur sans réponse"));
    } else if (answered && silentEpisode) {
        silentEpisode = false;
        reportEvent(QCoreApplication::translate("CampaignEngine", "Contrôleur de nouveau joignable"));
    }
    answering = answered;
    lineUp = answered;
}

// ---- The start sequence ----

void CampaignEngine::failStart()
{
    // A failed start ends the running campaign: no pacing, no port.
    pacing.state = RenderThread::Idle;
    running = false;
    lineUp = false;
    emit statusChanged(status());
    emit startFinished(false);
}

void CampaignEngine::runStartSequence()
{
    emit monitorCleared();
    // The listeners' settings are read again at every start, like the others.
    emit startBegun();
    // Another logger writing into the same data/ would mix two controllers'
    // values in one current-values file: this one touches nothing.
    if (folderClaim.claim() == FolderClaim::Result::HeldByOther) {
        emit monitorLine(QCoreApplication::translate("CampaignEngine", "==> Dossier data utilisé par un autre enregistreur"));
        serialPort.reset();
        reconnectWanted = false;
        failStart();
        return;
    }
    // data/ is ours now: a header left by a logger killed during its start
    // (however recently) goes, so that it never outlives the next start.
    recorder.removeStaleDrafts();
    emit monitorLine(QCoreApplication::translate("CampaignEngine", "Ouverture du port de communication"));

    const PortSettings settings = portSettings ? portSettings() : PortSettings{};
    SerialLink::OpenFailure failure;
    if (given.device) {
        serialPort.reset();
        serialLine = std::make_unique<SerialLink::Line>(given.device);
    } else {
        adoptPort(SerialLink::openSerialPort(std::move(serialPort), settings.name, settings.baud, &failure));
    }
    reconnectWanted = false;
    if (!line()) {
        emit monitorLine(QCoreApplication::translate("CampaignEngine", "==> Erreur de connexion"));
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
    campaignFile = DataFileFormat::dataFileName(t);
    running = true;
    emit campaignStarted(t, campaignFile);

    const QString startText = Stamp::shown(t);
    recorder.begin(campaignFile);
    // The Monitor's label is translated, the file's is not.
    emit monitorLine(QCoreApplication::translate("CampaignEngine", "Date et heure de départ") + monitorArrow + startText);
    recorder.addHeaderLine(DataFileFormat::startLine(t));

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
        recorder.addHeaderLine(DataFileFormat::headerLine(QLatin1String(q.label), value));
    }

    emit headerRead(unit);

    // Each field shows its reading as soon as it is read.
    QStringList pressures;
    for (int i = 0; i < 4; ++i) {
        pressures << readPressure(Pressure::circuitNames[i]);
        emit pressureRead(i, pressures.last());
    }
    if (quitSeen)
        return;

    // The two empty lines and the column header come with the first reading.
    recorder.addReading(t, 0, pressures);

    answering = answered || anyAnswer(pressures);
    lineUp = anyAnswer(pressures);
    pacing.state = RenderThread::Pacing;
    emit readingTaken({t, 0, pressures});
    emit statusChanged(status());
    emit startFinished(true);
}

// ---- The cycle ----

// What a cycle leaves of its delay for writing its line and for the event's way.
constexpr qint64 cycleMarginMs = 500;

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

    // All four are read before anything is shown, within the delay: the
    // link's waits never push the next cycle out of its rhythm.
    const qint64 delay = delaySource ? delaySource() : 5000;
    if (line())
        // On the clock the link's waits count on: a given line's own.
        line()->budgetUntil = (given.device ? given.waiter.nowMs() : SerialLink::monotonicMs()) + delay - cycleMarginMs;
    QStringList pressures;
    for (const char *circuit : Pressure::circuitNames)
        pressures << readPressure(circuit);
    if (line())
        line()->budgetUntil = -1;
    if (quitSeen)
        return;

    if (running)
        controllerAnswered(anyAnswer(pressures));
    recorder.addReading(m, elapsed, pressures);
    emit readingTaken({m, elapsed, pressures});
    emit statusChanged(status());
}
