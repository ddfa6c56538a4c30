#ifndef PLOTWINDOW_H
#define PLOTWINDOW_H

#include <QMainWindow>

#include <memory>

#include "datafilereader.h"

namespace Ui {
class PlotWindow;
}
class PlotView;
class PressureChart;
class QLabel;

// The pressure curves of one data file, followed while the logger writes it,
// with the controller's configuration from the file's headers beside them.
class PlotWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit PlotWindow(QWidget *parent = nullptr);
    ~PlotWindow() override;

    void openFile(const QString &fileName);
    QString fileName() const;

    PressureChart *chart() const { return pressureChart; }
    PlotView *view() const;
    const DataFileFollower *follower() const { return file.get(); }

private:
    void fileUpdated(DataFileReader::Update update);
    void chooseFile();
    void exportImage();
    void updateConfiguration();
    void updateStatus();

    std::unique_ptr<Ui::PlotWindow> ui;
    PressureChart *pressureChart;
    std::unique_ptr<DataFileFollower> file;
    QLabel *statusText;
    qsizetype configurationShown = -1; // header lines in the side panel
};

#endif
