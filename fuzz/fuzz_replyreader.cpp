// The reply reader on an arbitrary byte stream that arrives in arbitrary
// pieces, one piece per wait slice.
//
// Input:
//   byte 0   bits 0-2: the line speed (300 ... 9600 baud, none, or a fast one);
//            bits 3-6: the length of the command line just sent (0 ... 15);
//            bit 7: the first piece is already waiting when the read starts.
//   then one step per slice:
//     0x00          a slice in which nothing arrives
//     0x01 - 0x7F   a piece of that many bytes, taken from the input
//     0x80 - 0xFC   1 to 125 slices in which nothing arrives
//     0xFD          the line is lost: the device closes during this slice
//     0xFE n        a piece of 128 + n bytes
//     0xFF          the wait is abandoned (the slice returns false)
//   When the steps run out, nothing more arrives.
//
// Checked: the reply holds only bytes that were read, in their order, no zero
// byte, and at most one LF, at its end; the reader never waits more slices than
// its bounds allow, and never gives up early: a reply without its LF means the
// wait was abandoned, the line was lost, 30 slices passed without a byte, or
// the overall bound was reached; a complete line ends the wait at once.
#include <QIODevice>

#include <algorithm>
#include <cstdint>

#include "fuzzcheck.h"
#include "seriallink.h"

namespace {

// The reader's documented waits, in 10 ms slices.
constexpr int quietSlices = 30;
constexpr int longestLineBytes = 512;

int slicesForBytes(qint32 baud, int bytes)
{
    if (baud <= 0 || bytes <= 0)
        return 0;
    const qint64 ms = (qint64(bytes) * 10 * 1000 + baud - 1) / baud;
    return int((ms + 9) / 10);
}

// A serial line seen from the host: bytes become readable when a slice delivers them.
class FedDevice : public QIODevice
{
public:
    QByteArray pending;   // delivered, not yet taken by a read
    QByteArray consumed;  // taken by reads, in order
    int reads = 0;
    int slicesAtFirstRead = -1;
    int slicesAtLastRead = -1;
    int slices = 0;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return pending.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, pending.size());
        if (n > 0) {
            std::copy(pending.constData(), pending.constData() + n, data);
            consumed += pending.left(n);
            pending.remove(0, n);
            ++reads;
            if (slicesAtFirstRead < 0)
                slicesAtFirstRead = slices;
            slicesAtLastRead = slices;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// The run in progress; the slice function is a plain function, so it reaches it here.
struct Run {
    FedDevice *device = nullptr;
    const uint8_t *steps = nullptr;
    size_t left = 0;
    int silentToGo = 0;
    int bound = 0;
    bool abandoned = false;
    bool lost = false;
    int trailingQuiet = 0; // slices in a row that ended with nothing to read
    QByteArray fed;
};
Run run;

void deliver(size_t length)
{
    length = std::min(length, run.left);
    const QByteArray piece(reinterpret_cast<const char *>(run.steps), qsizetype(length));
    run.steps += length;
    run.left -= length;
    run.device->pending += piece;
    run.fed += piece;
}

// One step of the input; false when the slice is to return false.
bool step()
{
    if (run.silentToGo > 0) {
        --run.silentToGo;
        return true;
    }
    if (run.left == 0)
        return true;
    const uint8_t op = *run.steps++;
    --run.left;
    if (op == 0xFF) {
        run.abandoned = true;
        return false;
    }
    if (op == 0xFD) {
        run.lost = true;
        run.device->close();
    } else if (op == 0xFE) {
        if (run.left > 0) {
            const size_t length = 128 + *run.steps++;
            --run.left;
            deliver(length);
        }
    } else if (op >= 0x80) {
        run.silentToGo = op - 0x80; // this slice is the first silent one
    } else {
        deliver(op);
    }
    return true;
}

bool slice()
{
    fuzzCheck(!run.abandoned, "no slice after the wait was abandoned");
    fuzzCheck(!run.lost, "no slice after the line was lost");
    ++run.device->slices;
    fuzzCheck(run.device->slices <= run.bound, "the reader stays within its slice bounds");
    const bool goOn = step();
    if (run.device->isOpen() && run.device->bytesAvailable() == 0)
        ++run.trailingQuiet;
    else
        run.trailingQuiet = 0;
    return goOn;
}

bool isSubsequence(const QString &reply, const QByteArray &stream)
{
    qsizetype at = 0;
    for (const QChar c : reply) {
        while (at < stream.size() && uchar(stream[at]) != c.unicode())
            ++at;
        if (at == stream.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0)
        return 0;
    static const qint32 rates[] = {300, 600, 1200, 2400, 4800, 9600, 0, 115200};
    const qint32 baud = rates[bytes[0] & 0x07];
    const int commandBytes = (bytes[0] >> 3) & 0x0F;
    const bool waiting = bytes[0] & 0x80;

    // Unbuffered, so that every byte the reader takes is one read of this
    // device at the moment it takes it.
    FedDevice device;
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    run = Run();
    run.device = &device;
    run.steps = bytes + 1;
    run.left = size - 1;
    const int firstBudget = quietSlices + slicesForBytes(baud, commandBytes);
    const int lineBound = quietSlices + slicesForBytes(baud, longestLineBytes);
    run.bound = firstBudget + lineBound;
    if (waiting && run.left > 0 && *run.steps < 0x80)
        step();

    const QString reply = SerialLink::readReplyFrom(&device, baud, commandBytes, slice);

    fuzzCheck(reply.size() <= device.consumed.size() && device.consumed.size() <= run.fed.size(),
              "never more text than was read, never more read than was fed", reply);
    fuzzCheck(isSubsequence(reply, device.consumed), "the reply is made of the bytes read, in order", reply);
    fuzzCheck(!reply.contains(QChar(0)), "no zero byte in the reply", reply);
    const qsizetype lf = reply.indexOf(QLatin1Char('\n'));
    fuzzCheck(lf < 0 || lf == reply.size() - 1, "at most one LF, at the end", reply);

    if (run.abandoned || run.lost)
        return 0;
    if (lf >= 0) {
        fuzzCheck(device.slices == device.slicesAtLastRead, "a complete line ends the wait", reply);
    } else if (device.reads == 0) {
        fuzzCheck(run.fed.isEmpty() && device.slices == firstBudget,
                  "with nothing read, the reader waited for the first byte exactly its budget", reply);
    } else {
        fuzzCheck(run.trailingQuiet >= quietSlices || device.slices - device.slicesAtFirstRead >= lineBound,
                  "an unfinished line is given up only after the quiet slices or the bound", reply);
    }
    return 0;
}
