// SPDX-License-Identifier: GPL-3.0-or-later
#include "portchoices.h"

#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSerialPortInfo>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

// Feeds a line edit's completer with the serial ports present and keeps the field wide enough for
// its text. The constructor fills the list once; after that, each Show event of the field's window
// reaches eventFilter(), which fills it again through refresh(). Text changes go to fitText(),
// which changes widths and never the text. The object is a child of the field, and the model and
// completer are its children, so all go with the field.
PortChoices::PortChoices(QLineEdit *field)
    : QObject(field), field(field), model(new QStringListModel(this)), completion(new QCompleter(model, this))
{
    // "usb" or "ttyS" anywhere in the name offers the matching ports; "/"
    // offers them all.
    completion->setFilterMode(Qt::MatchContains);
    completion->setCaseSensitivity(Qt::CaseInsensitive);
    completion->setCompletionMode(QCompleter::PopupCompletion);
    field->setCompleter(completion);
    connect(field, &QLineEdit::textChanged, this, &PortChoices::fitText);
    // The filter goes on the window the field has now, so the field must already sit in its dialog
    // at construction.
    field->window()->installEventFilter(this);
    refresh();
    fitText();
}

bool PortChoices::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field->window() && event->type() == QEvent::Show)
        refresh();
    return QObject::eventFilter(watched, event);
}

QStringList PortChoices::names(const QStringList &devices, const QString &byIdFolder)
{
    QStringList out;
    const QDir folder(byIdFolder);
    // System lets in links to device files, which Files alone leaves out. A missing folder gives
    // an empty list, and only the devices are offered.
    for (const QFileInfo &link : folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (link.isSymLink())
            out << link.absoluteFilePath();
    }
    for (const QString &device : devices) {
        // Compares texts, not targets: a by-id link and the /dev/ttyUSB0 it points to are both
        // offered.
        if (!out.contains(device))
            out << device;
    }
    return out;
}

void PortChoices::refresh()
{
    QStringList devices;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        devices << port.systemLocation();
    // Plain text order: /dev/ttyS10 comes before /dev/ttyS2.
    devices.sort();
    model->setStringList(names(devices, QStringLiteral("/dev/serial/by-id")));
    field->setToolTip(model->stringList().isEmpty()
                          ? QString()
                          : tr("Ports présents :") + QStringLiteral("\n") + model->stringList().join('\n'));
}

QStringList PortChoices::choices() const
{
    return model->stringList();
}

void PortChoices::fitText()
{
    // Wide enough for the whole name (a by-id name or the demo's link is
    // longer than the field), up to most of the screen; the dialog grows
    // with it, its layout unchanged.
    QStyleOptionFrame option;
    option.initFrom(field);
    const int text = field->fontMetrics().horizontalAdvance(field->text() + QStringLiteral("  "));
    const QSize wanted = field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, field->height()), field);
    const QScreen *screen = field->screen() ? field->screen() : QGuiApplication::primaryScreen();
    // A 1920-pixel-wide screen gives a limit of 1440.
    const int limit = screen ? screen->availableGeometry().width() * 3 / 4 : 1200;
    // The minimum follows the text both ways, while the window below is only ever widened.
    field->setMinimumWidth(std::min(wanted.width(), limit));
    QWidget *window = field->window();
    if (window && window->width() < window->minimumSizeHint().width())
        window->resize(window->minimumSizeHint().width(), window->height());
}
