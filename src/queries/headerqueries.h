// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HEADERQUERIES_H
#define HEADERQUERIES_H

#include <QString>

// The controller parameters that a campaign start reads, in the order of the
// data file's header lines 2 to 16: each one's label, the mnemonic that asks
// for it and the decoding of its data line.
struct HeaderQuery {
    const char *label;
    const char *mnemonic;
    QString (*decode)(const QString &data);
};

namespace HeaderQueries {

constexpr int count = 15;
extern const HeaderQuery all[count];

// The query whose mnemonic is `mnemonic`, or nullptr.
const HeaderQuery *byMnemonic(const char *mnemonic);

// A transaction's data line as display text: "-1" (failed transaction) stays
// as it is, anything else goes through the decoding.
QString decoded(const QString &data, QString (*decode)(const QString &));

} // namespace HeaderQueries

#endif
