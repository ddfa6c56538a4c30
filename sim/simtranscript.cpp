// SPDX-License-Identifier: GPL-3.0-or-later
#include "simtranscript.h"

#include <chrono>

namespace tpgsim {

namespace {

// Logs the bytes passing in each direction, in memory and, while a file is open, as a hex and text
// dump. record() feeds both and wakes waitForReceived() when the bytes came from the host. One
// mutex guards the lists and the file, and the readers return copies, so a caller can use a result
// while recording goes on. lines() works on its argument alone and takes no lock.
constexpr char ETX = 0x03;
constexpr char ENQ = 0x05;
constexpr char CR = 0x0d;
constexpr char LF = 0x0a;

} // namespace

bool Transcript::openFile(const QString &path, QString *error)
{
    std::lock_guard<std::mutex> lock(mutex);
    file.setFileName(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
}

void Transcript::closeFile()
{
    std::lock_guard<std::mutex> lock(mutex);
    file.close();
}

void Transcript::record(bool fromHost, const QByteArray &bytes, qint64 atNs)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Events keep whole microseconds, cut off, while the file shows rounded seconds: 1,234,567 ns
    // is 1234 here and 0.001235 there.
    eventList.append(Event{atNs / 1000, fromHost, bytes});
    (fromHost ? receivedBytes : sentBytes) += bytes;
    if (file.isOpen()) {
        QByteArray text = bytes;
        for (char &c : text)
            if (uchar(c) < 0x20 || uchar(c) >= 0x7f)
                c = '.';
        file.write(QByteArray::number(double(atNs) / 1e9, 'f', 6).rightJustified(12) + ' '
                   + (fromHost ? "in  " : "out ") + bytes.toHex(' ').toUpper() + "  |" + text + "|\n");
        // Pushed out after each record, so the file can be followed while the simulator runs.
        file.flush();
    }
    if (fromHost)
        receivedMore.notify_all();
}

void Transcript::clear()
{
    // An open file keeps what it has; only the memory is emptied, and waitForReceived() counts
    // from zero again.
    std::lock_guard<std::mutex> lock(mutex);
    eventList.clear();
    receivedBytes.clear();
    sentBytes.clear();
}

QList<Transcript::Event> Transcript::events() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return eventList;
}

QByteArray Transcript::received() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return receivedBytes;
}

QByteArray Transcript::sent() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return sentBytes;
}

bool Transcript::waitForReceived(int bytes, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex);
    // The count is the total since the last clear(), so enough earlier bytes return true at once.
    // The mutex is released while waiting, which lets record() in; a timeout gives false.
    return receivedMore.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return receivedBytes.size() >= bytes; });
}

QStringList Transcript::lines(const QByteArray &bytes)
{
    QStringList lines;
    QByteArray text;
    char previous = 0;
    for (char c : bytes) {
        if (c == ENQ || c == ETX) {
            if (!text.isEmpty())
                lines << QString::fromLatin1(text);
            text.clear();
            lines << QString(QChar(c));
        } else if (c == CR) {
            // "PA1" CR LF ENQ CR LF gives "PA1" and the ENQ: a line end right after a control byte
            // adds no empty line, nor does the LF of a CR LF pair.
            if (previous != ENQ && previous != ETX)
                lines << QString::fromLatin1(text);
            text.clear();
        } else if (c == LF) {
            if (previous != CR && previous != ENQ && previous != ETX)
                lines << QString::fromLatin1(text);
            text.clear();
        } else {
            text += c;
        }
        previous = c;
    }
    // Text still waiting for its line end or a control byte is left out.
    return lines;
}

} // namespace tpgsim
