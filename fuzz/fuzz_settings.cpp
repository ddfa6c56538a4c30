// SPDX-License-Identifier: GPL-3.0-or-later
// The settings-file loaders on arbitrary file contents, and the delay rule on
// arbitrary text.
//
// The input is written as the file (one temporary file, rewritten for every
// input) and read by both loaders. Checked: both find the file; the port name
// is one line; a number read from the file is 0 or has its digits in the file;
// the delay rule never gives less than 5 and otherwise the number itself; and
// what was read, saved again, reads back the same.
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "fuzzcheck.h"
#include "settingsfiles.h"

namespace {

struct Files {
    QTemporaryDir dir;
    QString input = dir.filePath("input.ini");
    QString copy = dir.filePath("copy.ini");
};

Files &files()
{
    static Files f;
    if (!f.dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        std::abort();
    }
    return f;
}

bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A file that opens with a byte-order mark (once text mode has dropped its CRs)
// is read in that encoding and saved again in the system's without one, so it
// does not come back as it was.
bool startsWithByteOrderMark(QByteArray content)
{
    content.replace('\r', QByteArray());
    return content.startsWith("\xEF\xBB\xBF") || content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF")
        || content.startsWith(QByteArray("\x00\x00\xFE\xFF", 4));
}

// Text mode drops every CR on reading, so digits count as neighbours across one.
void checkNumberFromFile(int value, const QByteArray &content, bool plainEncoding, const char *what)
{
    if (value == 0 || !plainEncoding)
        return;
    QByteArray read = content;
    read.replace('\r', QByteArray());
    fuzzCheck(read.contains(QByteArray::number(qAbs(qint64(value)))), what, QString::number(value));
}

void checkDelayRule(const QString &text)
{
    const int delay = SettingsFiles::measurementDelayFromText(text);
    fuzzCheck(delay >= 5, "the delay rule never gives less than 5 s", text);
    bool isNumber = false;
    const int value = text.toInt(&isNumber, 10);
    fuzzCheck(delay == (isNumber && value > 5 ? value : 5), "the delay is the number, or 5", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    Files &f = files();
    const QByteArray content(reinterpret_cast<const char *>(bytes), qsizetype(size));
    const QString text = QString::fromUtf8(content);
    fuzzCheck(write(f.input, content), "the input file is written");
    const bool plain = !startsWithByteOrderMark(content);

    const auto serial = SettingsFiles::loadSerialSettings(f.input);
    fuzzCheck(serial.has_value(), "an existing serial file is loaded");
    fuzzCheck(!serial->portName.contains(QLatin1Char('\n')) && !serial->portName.contains(QLatin1Char('\r')),
              "the port name is one line", serial->portName);
    checkNumberFromFile(serial->baudIndex, content, plain, "the baud-rate index is read from the file");

    const auto delay = SettingsFiles::loadMeasurementDelay(f.input);
    fuzzCheck(delay.has_value(), "an existing delay file is loaded");
    checkNumberFromFile(*delay, content, plain, "the delay is read from the file");
    checkDelayRule(QString::number(*delay));
    checkDelayRule(text);

    if (plain) {
        fuzzCheck(SettingsFiles::saveSerialSettings(f.copy, *serial), "the serial file is saved");
        fuzzCheck(SettingsFiles::loadSerialSettings(f.copy) == serial, "saved serial settings read back the same",
                  serial->portName);
    }
    // The delay is saved as the text the operator typed: here the file's own,
    // when it is text as the program writes it (UTF-8, no CR).
    if (plain && !content.contains('\r') && text.toUtf8() == content) {
        fuzzCheck(SettingsFiles::saveMeasurementDelay(f.copy, text), "the delay file is saved");
        QFile saved(f.copy);
        fuzzCheck(saved.open(QIODevice::ReadOnly) && saved.readAll() == content,
                  "the delay text is stored exactly as given", text);
        fuzzCheck(SettingsFiles::loadMeasurementDelay(f.copy) == delay, "a saved delay text reads back the same",
                  QString::number(*delay));
    }
    return 0;
}
