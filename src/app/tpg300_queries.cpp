// The controller queries: one transaction each, then the decoding of its data line.
#include "tpg300.h"

#include "decoders.h"

namespace {

QString decoded(const QString &data, QString (*decode)(const QString &))
{
    return data == QLatin1String("-1") ? data : decode(data);
}

} // namespace

QString TPG300::readPressure(const QString &channel)
{
    return decoded(runQuery(QStringLiteral("P") + channel), Decode::pressure);
}

QString TPG300::queryProgramNumber()
{
    return decoded(runQuery(QStringLiteral("PNR")), Decode::programNumber);
}

QString TPG300::queryCodeLock()
{
    return decoded(runQuery(QStringLiteral("COD")), Decode::codeLock);
}

QString TPG300::queryErrorStatus()
{
    return decoded(runQuery(QStringLiteral("ERR")), Decode::errorStatus);
}

QString TPG300::queryDisplayUnit()
{
    return decoded(runQuery(QStringLiteral("UNI")), Decode::displayUnit);
}

QString TPG300::queryUnderrangeControl()
{
    return decoded(runQuery(QStringLiteral("PUC")), Decode::underrangeControl);
}

QString TPG300::querySlotIdentification()
{
    return decoded(runQuery(QStringLiteral("TID")), Decode::slotIdentification);
}

QString TPG300::querySetPoint(const QString &name)
{
    return decoded(runQuery(QStringLiteral("SP") + name), Decode::setPoint);
}

QString TPG300::querySwitchingFunctionStatus()
{
    return decoded(runQuery(QStringLiteral("SPS")), Decode::switchingFunctionStatus);
}

QString TPG300::querySensorOnOff()
{
    return decoded(runQuery(QStringLiteral("SEN")), Decode::sensorOnOff);
}

QString TPG300::queryFilterTime()
{
    return decoded(runQuery(QStringLiteral("FIL")), Decode::filterTime);
}
