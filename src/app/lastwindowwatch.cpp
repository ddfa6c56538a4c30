// SPDX-License-Identifier: GPL-3.0-or-later
#include "lastwindowwatch.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

LastWindowWatch::LastWindowWatch(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool LastWindowWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && !checkQueued) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow()) {
            // Looked at once the hiding is over.
            checkQueued = true;
            QTimer::singleShot(0, this, &LastWindowWatch::quitIfNoneVisible);
        }
    }
    return QObject::eventFilter(watched, event);
}

void LastWindowWatch::quitIfNoneVisible()
{
    checkQueued = false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        if (w->isVisible() && !(w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup))
            return;
    }
    QCoreApplication::quit();
}
