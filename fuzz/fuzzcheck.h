// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FUZZCHECK_H
#define FUZZCHECK_H

// A broken invariant aborts: libFuzzer reports it as a crash and keeps the
// input that caused it.
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

inline void fuzzCheck(bool holds, const char *what, const QString &detail = QString())
{
    if (holds)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    if (!detail.isEmpty()) {
        // Escaped, so that control characters and zero bytes stay visible.
        QByteArray shown;
        for (const QChar c : detail) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
                shown += char(c.unicode());
            else
                shown += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
        }
        std::fprintf(stderr, "  %s\n", shown.constData());
    }
    std::abort();
}

#endif
