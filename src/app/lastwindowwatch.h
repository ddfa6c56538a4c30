// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LASTWINDOWWATCH_H
#define LASTWINDOWWATCH_H

#include <QObject>

// Ends the program once none of its windows is visible, however the last one
// went away: closed, or hidden by a dialog's own button while the main window
// was already closed. Qt alone quits only on a close.
class LastWindowWatch : public QObject
{
    Q_OBJECT

public:
    explicit LastWindowWatch(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void quitIfNoneVisible();
    bool checkQueued = false;
};

#endif
