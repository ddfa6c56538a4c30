#include "tpg300.h"

#include <QByteArray>
#include <QSerialPort>

TPG300::TPG300(QWidget *parent)
    : QMainWindow(parent)
{
    setupUi(this);
    // Never smaller than the layout needs.
    resize(size().expandedTo(minimumSizeHint()));
    renderThread.owner = this;
    renderThread.start(QThread::InheritPriority);
}

TPG300::~TPG300()
{
    // The pacing thread asks the delay dialog for its delay: it must be at rest
    // before the members it uses go away.
    renderThread.stop();
}

void TPG300::on_pushButton_1_1_clicked()
{
    rs232Dialog.show();
}

void TPG300::on_pushButton_1_2_clicked()
{
    parametresDialog.show();
}

void TPG300::appendMonitorLine(const QString &text)
{
    // The log holds Latin-1 text only: what Latin-1 cannot hold shows as "?",
    // and an embedded NUL ends the line there, line feed included.
    QByteArray bytes = text.toLatin1();
    bytes.append('\n');
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    textEdit_2_1->insertPlainText(QString::fromLatin1(bytes));
}
