// The measurement campaign: the start sequence behind "Démarrage" and the
// measurement cycle that each pacing event runs.
#include "tpg300.h"

#include <QSerialPort>
#include <functional>

#include "datafiles.h"
#include "seriallink.h"

namespace {

const QString monitorArrow = QStringLiteral(" ==> ");
const QString fileColon = QStringLiteral(" : ");
const char *const circuits[] = {"A1", "A2", "B1", "B2"};

// The date and time of the start line, the header and the current field.
QString displayStamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
}

} // namespace

void TPG300::on_pushButton_1_3_clicked()
{
    if (!sequences.tryBegin(SequenceGuard::Start))
        return;
    runStartSequence();
    runDeferred();
}

void TPG300::runMeasurementCycle()
{
    if (!sequences.tryBegin(SequenceGuard::Cycle))
        return;
    runCycle();
    runDeferred();
}

void TPG300::runDeferred()
{
    // Whatever was held back while a sequence ran starts now, one at a time.
    for (SequenceGuard::Kind next = sequences.finish(); next != SequenceGuard::None;
         next = sequences.finish()) {
        if (SerialLink::quitting())
            continue; // the program is ending: nothing more starts
        sequences.tryBegin(next);
        if (next == SequenceGuard::Start)
            runStartSequence();
        else
            runCycle();
    }
}

void TPG300::runStartSequence()
{
    textEdit_2_1->clear();
    appendMonitorLine(QStringLiteral("Ouverture du port de communication"));

    port = rs232Dialog.openSerialPort(std::move(port));
    reconnectWanted = false;
    if (!port) {
        appendMonitorLine(QStringLiteral("==> Erreur de connexion"));
        renderThread.state = RenderThread::Idle;
        return;
    }

    campaignPortName = rs232Dialog.lineEdit->text();
    campaignBaudText = rs232Dialog.comboBox->currentText();

    lineEdit_1_8->setText(QStringLiteral("0"));
    cycleCount = 0;

    // One start instant for every date and time the start shows or writes.
    const QDateTime t = QDateTime::currentDateTime();
    startTime = t;
    lineEdit_1_5->setText(t.toString(QStringLiteral("dd/MM/yyyy")));
    lineEdit_1_6->setText(t.toString(QStringLiteral("HH:mm:ss")));
    dataFileName = DataFiles::dataFileName(t);
    textEdit_1_1->insertPlainText(QStringLiteral("./") + dataFileName + QStringLiteral("\n"));
    textEdit_1_1->insertPlainText(QStringLiteral("./") + QLatin1String(DataFiles::currentValuesFileName));
    const QString startText = displayStamp(t);
    lineEdit_1_7->setText(startText);

    DataFiles::DataFile file(dataFileName);
    appendMonitorLine(DataFiles::startLabel() + monitorArrow + startText);
    file.writeLine(DataFiles::startLabel() + fileColon + startText);

    const std::function<QString()> parameters[] = {
        [this] { return queryProgramNumber(); },
        [this] { return queryCodeLock(); },
        [this] { return queryErrorStatus(); },
        [this] { return queryDisplayUnit(); },
        [this] { return queryUnderrangeControl(); },
        [this] { return querySetPoint(QStringLiteral("1")); },
        [this] { return querySetPoint(QStringLiteral("2")); },
        [this] { return querySetPoint(QStringLiteral("3")); },
        [this] { return querySetPoint(QStringLiteral("4")); },
        [this] { return querySetPoint(QStringLiteral("A")); },
        [this] { return querySetPoint(QStringLiteral("B")); },
        [this] { return querySwitchingFunctionStatus(); },
        [this] { return querySensorOnOff(); },
        [this] { return queryFilterTime(); },
        [this] { return querySlotIdentification(); },
    };
    const QStringList labels = DataFiles::parameterLabels();
    for (int i = 0; i < labels.size(); ++i) {
        const QString value = parameters[i]();
        // A program that is quitting gets no answers any more: write no made-up values.
        if (SerialLink::quitting())
            return;
        appendMonitorLine(labels[i] + monitorArrow + value);
        file.writeLine(labels[i] + fileColon + value);
    }

    // Each field shows its reading as soon as it is read.
    QLineEdit *const fields[] = {lineEdit_1_1, lineEdit_1_2, lineEdit_1_3, lineEdit_1_4};
    QStringList pressures;
    for (int i = 0; i < 4; ++i) {
        pressures << readPressure(QLatin1String(circuits[i]));
        fields[i]->setText(pressures.last());
    }
    if (SerialLink::quitting())
        return;

    file.writeLine(QString());
    file.writeLine(QString());
    file.writeLine(DataFiles::columnHeader());
    file.writeLine(DataFiles::dataLine(t, 0, pressures));

    DataFiles::writeCurrentValues(QLatin1String(DataFiles::currentValuesFileName),
                                  DataFiles::currentValues(t, pressures));
    renderThread.state = RenderThread::Pacing;
}

void TPG300::runCycle()
{
    reconnectLostPort();
    ++cycleCount;
    lineEdit_1_8->setText(QString::number(cycleCount));

    const QDateTime m = QDateTime::currentDateTime();
    const qint64 elapsed = startTime.secsTo(m);

    // All four are read before anything is shown.
    QStringList pressures;
    for (const char *circuit : circuits)
        pressures << readPressure(QLatin1String(circuit));
    if (SerialLink::quitting())
        return;

    lineEdit_1_1->setText(pressures[0]);
    lineEdit_1_2->setText(pressures[1]);
    lineEdit_1_3->setText(pressures[2]);
    lineEdit_1_4->setText(pressures[3]);
    lineEdit_1_7->setText(displayStamp(m));

    DataFiles::appendDataLine(dataFileName, DataFiles::dataLine(m, elapsed, pressures));
    DataFiles::writeCurrentValues(QLatin1String(DataFiles::currentValuesFileName),
                                  DataFiles::currentValues(m, pressures));
}
