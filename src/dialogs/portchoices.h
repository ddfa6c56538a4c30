// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PORTCHOICES_H
#define PORTCHOICES_H

#include <QObject>
#include <QStringList>

class QCompleter;
class QLineEdit;
class QStringListModel;

// The serial ports present, offered as the operator types a port name: the
// stable names of /dev/serial/by-id/ first, then the devices themselves
// (/dev/ttyS0, /dev/ttyUSB0, ...). The field stays a free text field: a port
// not in the list (a pseudo-terminal, a name typed ahead of plugging the
// adapter in) is taken as typed. The field is also kept wide enough to show
// the whole name, without moving anything in its form.
class PortChoices : public QObject
{
    Q_OBJECT

public:
    explicit PortChoices(QLineEdit *field);

    // Reads the ports present again (adapters come and go); done each time
    // the field's window is shown.
    void refresh();
    QStringList choices() const;
    QCompleter *completer() const { return completion; }

    // The names to offer for these devices: each link of `byIdFolder` first
    // (its full path, in name order), then the devices, in order, once each.
    static QStringList names(const QStringList &devices, const QString &byIdFolder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitText();

    QLineEdit *field;
    QStringListModel *model;
    QCompleter *completion;
};

#endif
