/*
 * Fills a parameter description from JSON and expands its name template for one channel or item.
 */
#include "Parameter.h"

#include "ActuatorsConfigLog.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

void Parameter::parse(const QJsonValue& object)
{
    const QJsonObject json = object.toObject();
    // The held value is passed as the default, so a missing key or a wrong type leaves it
    // unchanged.
    label = json.value(QStringLiteral("label")).toString(label);
    name = json.value(QStringLiteral("name")).toString(name);
    indexOffset = json.value(QStringLiteral("index-offset")).toInt(indexOffset);
    const QString showAs = json.value(QStringLiteral("show-as")).toString();
    if (showAs == QLatin1String("true-if-positive")) {
        displayOption = DisplayOption::BoolTrueIfPositive;
    } else if (showAs == QLatin1String("bitset")) {
        displayOption = DisplayOption::Bitset;
    } else if (!showAs.isEmpty()) {
        qCDebug(ActuatorsConfigLog) << "Unknown 'show-as':" << showAs;
    }
    advanced = json.value(QStringLiteral("advanced")).toBool(advanced);
}

QString Parameter::nameForIndex(int index) const
{
    QString result = name;
    // Works on a copy; the sum is 64-bit so it cannot overflow. Index 2 with offset 1 gives 3.
    return result.replace(QStringLiteral("${i}"), QString::number(qint64(index) + indexOffset));
}
