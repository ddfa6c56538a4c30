// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

#include "plotexport.h"
#include "pressurechart.h"
#include "ui_plotwindow.h"

namespace {
// Read when used, so that it comes in the installed translation.
QString fileFilter()
{
    return QCoreApplication::translate("PlotWindow", "Fichiers de données (data_TPG300_*.txt);;Tous les fichiers (*)");
}
}

// The label has no parent at first; addWidget hands it to the status bar, which then owns it.
PlotWindow::PlotWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::PlotWindow)
    , statusText(new QLabel)
{
    ui->setupUi(this);
    pressureChart = ui->chart;
    // The sizes give the starting split between chart and panel; the stretch factors share out
    // later changes of the window's width, most of it to the chart.
    ui->splitter->setStretchFactor(0, 4);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({820, 360});
    ui->configurationTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // A long status must not widen the window.
    statusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(statusText, 1);

    // The chart reports when it stops or resumes following, and the status line shows which. The
    // first updateStatus comes by hand, as nothing has been signalled yet.
    connect(ui->wholeCampaignButton, &QPushButton::clicked, pressureChart, &PressureChart::showWholeCampaign);
    connect(ui->openButton, &QPushButton::clicked, this, &PlotWindow::chooseFiles);
    connect(ui->exportButton, &QPushButton::clicked, this, &PlotWindow::exportImage);
    connect(ui->configurationButton, &QPushButton::toggled, ui->configurationBox, &QWidget::setVisible);
    connect(pressureChart, &PressureChart::followingChanged, this, &PlotWindow::updateStatus);
    updateStatus();
}

// Defined here, where Ui::PlotWindow is a complete type, as its unique_ptr needs. The followers
// are members and go before the base class deletes the child widgets, the chart among them.
PlotWindow::~PlotWindow()
{
    // The chart reads the followers' data until they are gone.
    pressureChart->setSources({});
}

bool PlotWindow::configurationShown() const
{
    // Asked relative to the window, so the answer is right even before the window itself is shown.
    return ui->configurationBox->isVisibleTo(this);
}

QStringList PlotWindow::fileNames() const
{
    QStringList names;
    for (const auto &file : files)
        names.append(file->reader().fileName());
    return names;
}

void PlotWindow::setProblems(const QStringList &messages)
{
    // Kept until the next call, because updateStatus rebuilds the whole line and adds these
    // messages again. openFiles does not clear them.
    problems = messages;
    updateStatus();
}

// Replaces the whole set of files. The chart lets go of the old parsers before files.clear()
// destroys them, and gets the new ones once the list is complete.
void PlotWindow::openFiles(const QStringList &fileNames)
{
    pressureChart->setSources({});
    files.clear();
    QList<const DataFileParser *> sources;
    for (const QString &name : fileNames) {
        files.push_back(std::make_unique<DataFileFollower>(name));
        connect(files.back().get(), &DataFileFollower::updated, this, &PlotWindow::fileUpdated);
        files.back()->check();
        // Points into the follower, which files keeps on the heap, so the address holds while the
        // vector grows and until the next clear.
        sources.append(&files.back()->reader().parser());
    }
    QString title = QCoreApplication::translate("PlotWindow", "Courbes de pression");
    if (fileNames.size() == 1)
        title += QStringLiteral(" — ") + QFileInfo(fileNames.first()).fileName();
    else if (fileNames.size() > 1)
        title += QCoreApplication::translate("PlotWindow", " — %1 fichiers").arg(fileNames.size());
    setWindowTitle(title);
    // The new files may have as many header lines as the old ones. No count is ever -1, so the
    // panel is sure to be rebuilt.
    configurationLines = -1;
    pressureChart->setSources(sources);
    updateConfiguration();
    updateStatus();
}

void PlotWindow::fileUpdated(DataFileReader::Update update)
{
    // A reloaded file may hold other headers with the same number of lines, which the count alone
    // would miss.
    if (update == DataFileReader::Update::Reloaded)
        configurationLines = -1;
    // This just restarts the chart's timer, so several files updated in one go lead to one redraw.
    // The panel and the status line are brought up to date at once.
    pressureChart->sourceChanged();
    updateConfiguration();
    updateStatus();
}

void PlotWindow::chooseFiles()
{
    // The dialog opens in the folder of the first open file, or in data when there is none.
    const QString dir = files.empty() ? QStringLiteral("data") : QFileInfo(fileNames().first()).absolutePath();
    const QStringList chosen =
        QFileDialog::getOpenFileNames(this, QCoreApplication::translate("PlotWindow", "Ouvrir des fichiers de données"), dir, fileFilter());
    if (!chosen.isEmpty()) {
        // The old messages were about the previous choice. A cancelled dialog skips this and
        // leaves files and messages as they are.
        setProblems({});
        openFiles(chosen);
    }
}

void PlotWindow::exportImage()
{
    const QFileInfo info(files.empty() ? QCoreApplication::translate("PlotWindow", "courbes") : fileNames().last());
    // completeBaseName drops the last suffix alone: a.b.txt suggests a.b.png in the same folder.
    // With no file open, the name is relative to the current folder.
    const QString suggested = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png");
    const QString target = QFileDialog::getSaveFileName(this, QCoreApplication::translate("PlotWindow", "Exporter l'image"), suggested,
                                                        QCoreApplication::translate("PlotWindow", "Image PNG (*.png);;Dessin SVG (*.svg)"));
    if (target.isEmpty())
        return;
    QString error;
    if (!PlotExport::write(pressureChart, target, &error))
        QMessageBox::warning(this, QCoreApplication::translate("PlotWindow", "Exporter l'image"), error);
}

void PlotWindow::updateConfiguration()
{
    // One line for a start without header, and one per campaign plus its fields: such a start
    // followed by a campaign of 10 fields makes 1 + 11 = 12. The same total as before leaves the
    // tree alone, with its scrolling and folded branches; this runs at each file update.
    qsizetype lines = 0;
    for (const auto &file : files) {
        const DataFileParser &parser = file->reader().parser();
        lines += parser.startsWithoutHeader() ? 1 : 0;
        for (const CampaignHeader &header : parser.campaigns())
            lines += 1 + header.fields.size();
    }
    if (lines == configurationLines)
        return;
    configurationLines = lines;

    QTreeWidget *tree = ui->configurationTree;
    tree->clear();
    const QLocale locale(QLocale::French);
    for (const auto &file : files) {
        const DataFileParser &parser = file->reader().parser();
        const QString fileName = QFileInfo(file->reader().fileName()).fileName();
        if (parser.startsWithoutHeader()) {
            // The rows ahead of the first header: all of them when no header follows, else the
            // first campaign's starting row. French uses the singular for 0 and 1, hence the test
            // for more than 1.
            const qsizetype rows = parser.campaigns().isEmpty() ? parser.measurements().size()
                                                                : parser.campaigns().first().firstRow;
            auto *item = new QTreeWidgetItem(tree, {QCoreApplication::translate("PlotWindow", "Sans en-tête (%1 %2)")
                                                        .arg(locale.toString(rows), rows > 1 ? QCoreApplication::translate("PlotWindow", "mesures")
                                                                                             : QCoreApplication::translate("PlotWindow", "mesure"))});
            item->setFirstColumnSpanned(true);
            item->setToolTip(0, fileName + QCoreApplication::translate("PlotWindow", " : le fichier commence par des mesures, "
                                                          "l'en-tête de la campagne n'a pas pu être écrit."));
        }
        for (const CampaignHeader &header : parser.campaigns()) {
            QString title = header.start.isValid()
                ? QCoreApplication::translate("PlotWindow", "Campagne du ")
                      + header.start.toString(QCoreApplication::translate("PlotWindow", "dd/MM/yyyy HH:mm:ss"))
                : QCoreApplication::translate("PlotWindow", "Campagne");
            title += QCoreApplication::translate("PlotWindow", " (ligne %1)").arg(header.lineNumber);
            auto *item = new QTreeWidgetItem(tree, {title});
            item->setFirstColumnSpanned(true);
            item->setToolTip(0, fileName);
            for (const auto &field : header.fields) {
                // Values that list thresholds, circuits or switching functions
                // ("lower threshold : 1.0E-05 - upper threshold : ..."): each
                // part on a row of its own across the panel, so that none is
                // cut to "lower threshold :…" beside a long label.
                const bool listed = field.second.count(QStringLiteral(" : ")) > 1;
                // A listed value leaves the second column empty, since its parts follow as child
                // rows. The tooltips carry the full value in both cases.
                auto *line = new QTreeWidgetItem(item, {field.first, listed ? QString() : field.second});
                line->setToolTip(0, field.second);
                line->setToolTip(1, field.second);
                if (!listed)
                    continue;
                // The spaces in the separator matter: "lower threshold : 1.0E-05 - upper threshold
                // : 2.0E-05" gives two rows, and the minus signs of the exponents stay whole.
                for (const QString &part : field.second.split(QStringLiteral(" - "))) {
                    auto *row = new QTreeWidgetItem(line, {part});
                    row->setFirstColumnSpanned(true);
                    row->setToolTip(0, field.second);
                }
            }
        }
    }
    // Expanded before measuring, because the column's width is taken from the rows that are laid
    // out, not from folded ones.
    tree->expandAll();
    // The panel is never narrower than its widest row, so that each value is
    // read whole, never cut short with an ellipsis.
    tree->resizeColumnToContents(0);
    const QFontMetrics metrics = tree->fontMetrics();
    // The style's margin plus one pixel on both sides, and four pixels to spare: a margin of 2
    // gives 2 * 3 + 4 = 10.
    const int cellMargin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) + 4;
    int widest = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QTreeWidgetItem *row = *it;
        // A top-level row counts as 1, since the tree indents it too. A part under a field under a
        // campaign has depth 3, so with an indentation of 20 its text starts 60 pixels in.
        int depth = 1;
        for (const QTreeWidgetItem *p = row->parent(); p; p = p->parent())
            ++depth;
        // A row that spans the panel or has no second text needs its indentation and its own text;
        // otherwise the value starts after the first column, whose width was fitted above.
        const int width = row->isFirstColumnSpanned() || row->text(1).isEmpty()
            ? depth * tree->indentation() + metrics.horizontalAdvance(row->text(0)) + cellMargin
            : tree->columnWidth(0) + metrics.horizontalAdvance(row->text(1)) + cellMargin;
        widest = std::max(widest, width);
    }
    // The frame on both sides and the vertical scroll bar take their room from the same width, so
    // they are added to the widest row.
    tree->setMinimumWidth(widest + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width());
    // The latest campaign is the one worth reading.
    if (tree->topLevelItemCount() > 0)
        tree->scrollToItem(tree->topLevelItem(tree->topLevelItemCount() - 1), QAbstractItemView::PositionAtTop);
}

// Builds the line from scratch out of the followers, the chart's state and the stored problems, so
// it can be called after any change and in any order.
void PlotWindow::updateStatus()
{
    QStringList parts;
    const QLocale locale(QLocale::French);
    qsizetype readings = 0, campaigns = 0;
    qint64 ignored = 0;
    double last = 0;
    bool any = false;
    for (const auto &file : files) {
        // A missing file is named and adds nothing to the totals; the other files still count.
        if (!file->reader().fileExists()) {
            parts << QCoreApplication::translate("PlotWindow", "Fichier introuvable : %1, en attente de sa création").arg(file->reader().fileName());
            continue;
        }
        const DataFileParser &parser = file->reader().parser();
        const Measurements &data = parser.measurements();
        readings += data.size();
        campaigns += parser.campaigns().size();
        ignored += parser.ignoredLineCount();
        if (data.size() > 0) {
            // The files may come in any order of time, so the latest of their last rows is kept.
            // any marks the first one found, as 0 would be a valid time.
            last = any ? std::max(last, data.msecs(data.size() - 1)) : data.msecs(data.size() - 1);
            any = true;
        }
    }
    if (files.empty())
        parts << QCoreApplication::translate("PlotWindow", "Aucun fichier");
    else
        parts << QCoreApplication::translate("PlotWindow", "%1 mesures").arg(locale.toString(readings));
    if (any)
        parts << QCoreApplication::translate("PlotWindow", "dernière : ")
                + QDateTime::fromMSecsSinceEpoch(qint64(last)).toString(QCoreApplication::translate("PlotWindow", "dd/MM/yyyy HH:mm:ss"));
    // Shown from two campaigns on; a single one is the normal case and would just lengthen the
    // line.
    if (campaigns > 1)
        parts << QCoreApplication::translate("PlotWindow", "%1 campagnes").arg(campaigns);
    if (ignored > 0)
        parts << QCoreApplication::translate("PlotWindow", "%1 lignes illisibles ignorées").arg(locale.toString(ignored));
    parts << (pressureChart->isFollowing() ? QCoreApplication::translate("PlotWindow", "vue : tout, suivi en direct") : QCoreApplication::translate("PlotWindow", "vue : zoom"));
    parts += problems;
    statusText->setText(parts.join(QStringLiteral(" · ")));
}
