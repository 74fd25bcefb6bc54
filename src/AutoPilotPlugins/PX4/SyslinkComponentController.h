#pragma once

// The controller of the Syslink radio page ("qrc:/qml/SyslinkComponent.qml") of PX4 Crazyflies: the
// radio's channel, data rate and 40-bit address, which the autopilot keeps as SLNK_RADIO_CHAN,
// SLNK_RADIO_RATE and the two halves SLNK_RADIO_ADDR1 (upper 32 bits) and SLNK_RADIO_ADDR2 (lower).
// The address reaches the page as one hexadecimal text.
//
// Threading: GUI thread only.

#include "FactPanelController.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class SyslinkComponentController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(int radioChannel READ radioChannel WRITE setRadioChannel NOTIFY radioChannelChanged)
    Q_PROPERTY(QString radioAddress READ radioAddress WRITE setRadioAddress NOTIFY radioAddressChanged)
    Q_PROPERTY(int radioRate READ radioRate WRITE setRadioRate NOTIFY radioRateChanged)
    Q_PROPERTY(QStringList radioRates READ radioRates CONSTANT)

public:
    explicit SyslinkComponentController(QObject* parent = nullptr);

    int radioChannel();
    // Lowercase hexadecimal without prefix or leading zeros.
    QString radioAddress();
    int radioRate();
    QStringList radioRates() const { return _radioRates; }

    void setRadioChannel(int channel);
    // A text that is not hexadecimal writes 0 to both halves.
    void setRadioAddress(const QString& text);
    // Only 0 to 2 (the indexes of radioRates).
    void setRadioRate(int rate);

    Q_INVOKABLE void resetDefaults();

signals:
    void radioChannelChanged();
    void radioAddressChanged();
    void radioRateChanged();

private slots:
    void _channelChanged(const QVariant& value);
    void _addressChanged(const QVariant& value);
    void _rateChanged(const QVariant& value);

private:
    Fact* _radioParameter(const char* name);

    const QStringList _radioRates;
};
