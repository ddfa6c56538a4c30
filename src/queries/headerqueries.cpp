// SPDX-License-Identifier: GPL-3.0-or-later
#include "headerqueries.h"

#include <cstring>

#include "datafileformat.h"
#include "decoders.h"

namespace HeaderQueries {

// Ties each header label to the mnemonic that asks for its value and the decoder that words the
// reply. A row's decoder goes to decoded() with the data line, which keeps failures out of it.
static_assert(count == DataFileFormat::parameterCount, "one query per header line");

// The labels are the data file's, line by line: "Programm number" for PNR, ...
constexpr const char *const *label = DataFileFormat::parameterLabels;

// A missing row would be zero-filled, and byMnemonic() would pass its null mnemonic to strcmp.
const HeaderQuery all[count] = {
    {label[0], "PNR", Decode::programNumber},
    {label[1], "COD", Decode::codeLock},
    {label[2], "ERR", Decode::errorStatus},
    {label[3], "UNI", Decode::displayUnit},
    {label[4], "PUC", Decode::underrangeControl},
    {label[5], "SP1", Decode::setPoint},
    {label[6], "SP2", Decode::setPoint},
    {label[7], "SP3", Decode::setPoint},
    {label[8], "SP4", Decode::setPoint},
    {label[9], "SPA", Decode::setPoint},
    {label[10], "SPB", Decode::setPoint},
    {label[11], "SPS", Decode::switchingFunctionStatus},
    {label[12], "SEN", Decode::sensorOnOff},
    {label[13], "FIL", Decode::filterTime},
    {label[14], "TID", Decode::slotIdentification},
};

// The match is exact, case included; the result points into the static table and is not to be
// freed.
const HeaderQuery *byMnemonic(const char *mnemonic)
{
    for (const HeaderQuery &q : all) {
        if (std::strcmp(q.mnemonic, mnemonic) == 0)
            return &q;
    }
    return nullptr;
}

QString decoded(const QString &data, QString (*decode)(const QString &))
{
    // Decoding "-1" would hide the failure: Decode::pressure finds no code "-" and gives empty
    // text.
    return DisplayText::isFailed(data) ? data : decode(data);
}

} // namespace HeaderQueries
