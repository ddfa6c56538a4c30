// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PLOTWINDOW_H
#define PLOTWINDOW_H

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <vector>

#include "datafilereader.h"

namespace Ui {
class PlotWindow;
}
class PressureChart;
class QLabel;

// The pressure curves of data files on one time axis, followed while the
// logger writes them, with the controller's configuration from the files'
// headers beside them (a panel that folds away).
class PlotWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit PlotWindow(QWidget *parent = nullptr);
    ~PlotWindow() override;

    void openFiles(const QStringList &fileNames);
    void openFile(const QString &fileName) { openFiles({fileName}); }
    QStringList fileNames() const;
    // Messages about files left out, shown in the status bar.
    void setProblems(const QStringList &messages);

    PressureChart *chart() const { return pressureChart; }
    const DataFileFollower *follower(int i = 0) const { return files[std::size_t(i)].get(); }
    int followerCount() const { return int(files.size()); }
    bool configurationShown() const;

private:
    void fileUpdated(DataFileReader::Update update);
    void chooseFiles();
    void exportImage();
    void updateConfiguration();
    void updateStatus();

    std::unique_ptr<Ui::PlotWindow> ui;
    PressureChart *pressureChart;
    std::vector<std::unique_ptr<DataFileFollower>> files;
    QLabel *statusText;
    QStringList problems;
    qsizetype configurationLines = -1; // header lines in the side panel
};

#endif
