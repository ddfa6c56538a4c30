// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DATAFILELIST_H
#define DATAFILELIST_H

#include <QString>
#include <QStringList>

// Which data files to show: those named, every campaign file of a folder
// named, or of the folder where the logger writes.
namespace DataFileList {

// The files of the arguments, in order; a folder gives its campaign files in
// the order of their names (that of their campaigns). Each argument that is
// no file, or a folder without campaign files, adds a message to problems.
QStringList collect(const QStringList &arguments, QStringList *problems);

// The folder to show with no argument: ./data, else the data folder of the
// logger started from the menu ($TPG300_DIR/data, else tpg300/data in the
// documents folder, else tpg300/data in the home folder as the launcher does
// without a documents folder); the first that holds a campaign file. Empty
// when none does.
QString defaultFolder();

// Whether the start of a file reads as a data file (a campaign header or a
// reading). An empty file passes: the logger may be about to write it.
bool isDataFile(const QString &fileName, QString *problem);

} // namespace DataFileList

#endif
