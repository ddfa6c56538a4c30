#include "plotwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QTreeWidget>

#include "plotexport.h"
#include "plotview.h"
#include "pressurechart.h"
#include "ui_plotwindow.h"

PlotWindow::PlotWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::PlotWindow)
    , pressureChart(new PressureChart)
    , statusText(new QLabel)
{
    ui->setupUi(this);
    // setChart() releases the view's own empty chart without deleting it.
    QChart *placeholder = ui->plotView->chart();
    ui->plotView->setChart(pressureChart);
    delete placeholder;
    ui->splitter->setStretchFactor(0, 4);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({780, 460});
    ui->configurationTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    statusBar()->addWidget(statusText, 1);

    connect(ui->wholeCampaignButton, &QPushButton::clicked, pressureChart, &PressureChart::showWholeCampaign);
    connect(ui->plotView, &PlotView::wholeCampaignRequested, pressureChart, &PressureChart::showWholeCampaign);
    connect(ui->openButton, &QPushButton::clicked, this, &PlotWindow::chooseFile);
    connect(ui->exportButton, &QPushButton::clicked, this, &PlotWindow::exportImage);
    connect(pressureChart, &PressureChart::followingChanged, this, &PlotWindow::updateStatus);
    updateStatus();
}

PlotWindow::~PlotWindow()
{
    // The chart reads the follower's data until it is gone.
    pressureChart->setSource(nullptr);
}

PlotView *PlotWindow::view() const
{
    return ui->plotView;
}

QString PlotWindow::fileName() const
{
    return file ? file->reader().fileName() : QString();
}

void PlotWindow::openFile(const QString &fileName)
{
    pressureChart->setSource(nullptr);
    file = std::make_unique<DataFileFollower>(fileName);
    connect(file.get(), &DataFileFollower::updated, this, &PlotWindow::fileUpdated);
    setWindowTitle(QStringLiteral("Courbes de pression — ") + QFileInfo(fileName).fileName());
    configurationShown = -1;
    file->check();
    pressureChart->setSource(&file->reader().parser());
    updateConfiguration();
    updateStatus();
}

void PlotWindow::fileUpdated(DataFileReader::Update update)
{
    if (update == DataFileReader::Update::Reloaded)
        configurationShown = -1;
    pressureChart->sourceChanged();
    updateConfiguration();
    updateStatus();
}

void PlotWindow::chooseFile()
{
    const QString dir = fileName().isEmpty() ? QStringLiteral("data") : QFileInfo(fileName()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir un fichier de données"), dir,
                                                        QStringLiteral("Fichiers de données (data_TPG300_*.txt);;Tous les fichiers (*)"));
    if (!chosen.isEmpty())
        openFile(chosen);
}

void PlotWindow::exportImage()
{
    const QFileInfo info(fileName());
    const QString suggested = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png");
    const QString target = QFileDialog::getSaveFileName(this, QStringLiteral("Exporter l'image"), suggested,
                                                        QStringLiteral("Image PNG (*.png);;Dessin SVG (*.svg)"));
    if (target.isEmpty())
        return;
    QString error;
    if (!PlotExport::write(ui->plotView, target, &error))
        QMessageBox::warning(this, QStringLiteral("Exporter l'image"), error);
}

void PlotWindow::updateConfiguration()
{
    const DataFileParser &parser = file->reader().parser();
    qsizetype shown = parser.startsWithoutHeader() ? 1 : 0;
    for (const CampaignHeader &header : parser.campaigns())
        shown += 1 + header.fields.size();
    if (shown == configurationShown)
        return;
    configurationShown = shown;

    QTreeWidget *tree = ui->configurationTree;
    tree->clear();
    const QLocale locale(QLocale::French);
    if (parser.startsWithoutHeader()) {
        const qsizetype rows = parser.campaigns().isEmpty() ? parser.measurements().size()
                                                            : parser.campaigns().first().firstRow;
        auto *item = new QTreeWidgetItem(tree, {QStringLiteral("Sans en-tête (%1 %2)")
                                                    .arg(locale.toString(rows), rows > 1 ? QStringLiteral("mesures")
                                                                                         : QStringLiteral("mesure"))});
        item->setFirstColumnSpanned(true);
        item->setToolTip(0, QStringLiteral("Le fichier commence par des mesures : l'en-tête de la campagne n'a pas pu être écrit."));
    }
    for (const CampaignHeader &header : parser.campaigns()) {
        QString title = header.start.isValid()
            ? QStringLiteral("Campagne du ") + header.start.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
            : QStringLiteral("Campagne");
        title += QStringLiteral(" (ligne %1)").arg(header.lineNumber);
        auto *item = new QTreeWidgetItem(tree, {title});
        item->setFirstColumnSpanned(true);
        for (const auto &field : header.fields) {
            // Values that list the circuits or the switching functions: one a line.
            QString shown = field.second;
            if (shown.count(QStringLiteral(" : ")) > 1)
                shown.replace(QStringLiteral(" - "), QStringLiteral("\n"));
            auto *line = new QTreeWidgetItem(item, {field.first, shown});
            line->setToolTip(1, field.second);
        }
    }
    tree->expandAll();
    // The latest campaign is the one worth reading.
    if (tree->topLevelItemCount() > 0)
        tree->scrollToItem(tree->topLevelItem(tree->topLevelItemCount() - 1), QAbstractItemView::PositionAtTop);
}

void PlotWindow::updateStatus()
{
    QStringList parts;
    const QLocale locale(QLocale::French);
    if (!file) {
        parts << QStringLiteral("Aucun fichier");
    } else if (!file->reader().fileExists()) {
        parts << QStringLiteral("Fichier introuvable : ") + file->reader().fileName()
              << QStringLiteral("en attente de sa création");
    } else {
        const DataFileParser &parser = file->reader().parser();
        const Measurements &data = parser.measurements();
        parts << QStringLiteral("%1 mesures").arg(locale.toString(data.size()));
        if (data.size() > 0) {
            parts << QStringLiteral("dernière : ")
                    + QDateTime::fromMSecsSinceEpoch(qint64(data.time.last())).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        if (parser.campaigns().size() > 1)
            parts << QStringLiteral("%1 campagnes").arg(parser.campaigns().size());
        if (parser.ignoredLineCount() > 0)
            parts << QStringLiteral("%1 lignes illisibles ignorées").arg(locale.toString(parser.ignoredLineCount()));
    }
    parts << (pressureChart->isFollowing() ? QStringLiteral("vue : toute la campagne, suivie en direct")
                                           : QStringLiteral("vue : zoom"));
    statusText->setText(parts.join(QStringLiteral(" · ")));
}
