// SPDX-License-Identifier: GPL-3.0-or-later
#include "headerqueries.h"

#include <cstring>

#include "decoders.h"

namespace HeaderQueries {

const HeaderQuery all[count] = {
    {"Programm number", "PNR", Decode::programNumber},
    {"Code lock", "COD", Decode::codeLock},
    {"Error Status", "ERR", Decode::errorStatus},
    {"Display Unit", "UNI", Decode::displayUnit},
    {"Underrange control", "PUC", Decode::underrangeControl},
    {"Set Point 1", "SP1", Decode::setPoint},
    {"Set Point 2", "SP2", Decode::setPoint},
    {"Set Point 3", "SP3", Decode::setPoint},
    {"Set Point 4", "SP4", Decode::setPoint},
    {"Set Point A", "SPA", Decode::setPoint},
    {"Set Point B", "SPB", Decode::setPoint},
    {"Switching function status", "SPS", Decode::switchingFunctionStatus},
    {"Sensor On/Off", "SEN", Decode::sensorOnOff},
    {"Filter Time", "FIL", Decode::filterTime},
    {"Slot ID's", "TID", Decode::slotIdentification},
};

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
    return data == QLatin1String("-1") ? data : decode(data);
}

} // namespace HeaderQueries
