/*
 * Maps the page's three radio settings onto four vehicle parameters. Getters and setters look the
 * parameter up on each call, and a missing one reads as 0 and ignores writes. Changes travel back
 * through the valueChanged connections made in the constructor, which are re-emitted as the
 * property signals.
 */
#include "SyslinkComponentController.h"

#include "Fact.h"
#include "KVXLoggingCategory.h"

KVX_LOGGING_CATEGORY(SyslinkComponentControllerLog, "SyslinkComponentControllerLog")

namespace {

const char* const channelName = "SLNK_RADIO_CHAN";
const char* const rateName = "SLNK_RADIO_RATE";
const char* const address1Name = "SLNK_RADIO_ADDR1";
const char* const address2Name = "SLNK_RADIO_ADDR2";

// PX4 declares the address halves INT32, though the lower half of the default address, 0xE7E7E7E7,
// takes all 32 bits: a half goes out as the same 32 bits in the parameter's own type, since the
// unsigned value would not fit a signed parameter and would not be written at all.
QVariant addressHalf(const Fact* fact, quint32 bits)
{
    // For 0xE7E7E7E7 the signed branch yields -404232217 and the other 3890735079; both have the
    // same 32 bits.
    return fact->type() == FactMetaData::valueTypeInt32 ? QVariant(qint32(bits)) : QVariant(bits);
}

} // namespace

SyslinkComponentController::SyslinkComponentController(QObject* parent)
    : FactPanelController(parent)
    , _radioRates({ QStringLiteral("750Kb/s"), QStringLiteral("1Mb/s"), QStringLiteral("2Mb/s") })
{
    // Connections are made only here, so a parameter that is absent at construction never triggers
    // a notification from this controller later.
    if (Fact* const fact = _radioParameter(channelName)) {
        connect(fact, &Fact::valueChanged, this, &SyslinkComponentController::_channelChanged);
    }
    if (Fact* const fact = _radioParameter(rateName)) {
        connect(fact, &Fact::valueChanged, this, &SyslinkComponentController::_rateChanged);
    }
    // Both halves feed one signal, so an address that changes both can notify twice, and the first
    // time the page may read one new half with one old.
    for (const char* name : { address1Name, address2Name }) {
        if (Fact* const fact = _radioParameter(name)) {
            connect(fact, &Fact::valueChanged, this, &SyslinkComponentController::_addressChanged);
        }
    }
}

Fact* SyslinkComponentController::_radioParameter(const char* name)
{
    return getParameterFact(-1, QLatin1String(name), true);
}

int SyslinkComponentController::radioChannel()
{
    Fact* const fact = _radioParameter(channelName);
    return fact ? int(fact->rawValue().toUInt()) : 0;
}

QString SyslinkComponentController::radioAddress()
{
    Fact* const upper = _radioParameter(address1Name);
    Fact* const lower = _radioParameter(address2Name);
    // The upper half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. Halves 0xE7 and 0xE7E7E7E7 give "e7e7e7e7e7".
    const quint64 address
        = (quint64(upper ? upper->rawValue().toUInt() : 0u) << 32) | quint64(lower ? lower->rawValue().toUInt() : 0u);
    return QString::number(address, 16);
}

int SyslinkComponentController::radioRate()
{
    Fact* const fact = _radioParameter(rateName);
    return fact ? fact->rawValue().toInt() : 0;
}

void SyslinkComponentController::setRadioChannel(int channel)
{
    // The parameter's metadata checks the range.
    if (Fact* const fact = _radioParameter(channelName)) {
        fact->setRawValue(channel);
    }
}

void SyslinkComponentController::setRadioAddress(const QString& text)
{
    bool ok = false;
    // Parsing also fails for empty text and for values beyond 64 bits, which then count as 0.
    quint64 address = text.toULongLong(&ok, 16);
    if (!ok) {
        address = 0;
    }
    if (Fact* const upper = _radioParameter(address1Name)) {
        upper->setRawValue(addressHalf(upper, quint32(address >> 32)));
    }
    if (Fact* const lower = _radioParameter(address2Name)) {
        lower->setRawValue(addressHalf(lower, quint32(address & 0xFFFFFFFFu)));
    }
}

void SyslinkComponentController::setRadioRate(int rate)
{
    if (rate < 0 || rate > 2) {
        return;
    }
    Fact* const fact = _radioParameter(rateName);
    // Skips the write when the rate is already set.
    if (fact && fact->rawValue().toInt() != rate) {
        fact->setRawValue(rate);
    }
}

void SyslinkComponentController::resetDefaults()
{
    for (const char* name : { channelName, rateName, address1Name, address2Name }) {
        if (Fact* const fact = _radioParameter(name)) {
            fact->setRawValue(fact->rawDefaultValue());
        }
    }
}

void SyslinkComponentController::_channelChanged(const QVariant&)
{
    emit radioChannelChanged();
}

void SyslinkComponentController::_addressChanged(const QVariant&)
{
    emit radioAddressChanged();
}

void SyslinkComponentController::_rateChanged(const QVariant&)
{
    emit radioRateChanged();
}
