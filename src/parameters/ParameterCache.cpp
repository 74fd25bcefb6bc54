/*
 * Turns a component's parameter map into a cache file and back, and computes the CRC that tells
 * whether such a map matches the vehicle. writeFile lets Qt's stream operators write the map,
 * while readFile walks the same layout by hand and passes each value through readFlatNumber and
 * acceptable before it enters the result. crc runs over the entries with crcValueBytes supplying
 * the value part. The functions share no state, but writer and reader have to agree on the stream
 * version and the entry layout.
 */
#include "ParameterCache.h"

#include "FactMetaData.h"
#include "KVXNumericHelpers.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>

#include <cmath>
#include <cstring>

namespace {

// Fixes the layout that readFile decodes by hand. Writer and reader must use the same version, or
// the bytes no longer line up.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;

// The value's bytes as the CRC takes them: little-endian, the type's size.
QByteArray crcValueBytes(int type, const QVariant& value)
{
    const auto valueType = FactMetaData::ValueType(type);
    const int size = FactMetaData::typeToSize(valueType);
    uint8_t bytes[8] = {};
    if (valueType == FactMetaData::valueTypeFloat) {
        const float f = value.toFloat();
        std::memcpy(bytes, &f, 4);
    } else if (valueType == FactMetaData::valueTypeDouble) {
        const double d = value.toDouble();
        std::memcpy(bytes, &d, 8);
    } else {
        uint64_t u = value.toULongLong();
        if (value.metaType().id() == QMetaType::Int || value.metaType().id() == QMetaType::LongLong) {
            u = uint64_t(value.toLongLong());
        }
        // The shifts put the lowest byte first whatever the host's byte order, and the return
        // below cuts the result to the type's size. In a 16-bit type 258 gives 02 01, and an int
        // of -2, widened with its sign, gives FE FF.
        for (int i = 0; i < 8; i++) {
            bytes[i] = uint8_t(u >> (8 * i));
        }
    }
    return QByteArray(reinterpret_cast<const char*>(bytes), qBound(0, size, 8));
}

// Stored is the type read from the stream, Held the one the QVariant reports afterwards. Under the
// stream's default double precision a float takes eight bytes, in writing and reading alike.
template <typename Stored, typename Held = Stored> QVariant readNumber(QDataStream& stream)
{
    Stored value {};
    stream >> value;
    return QVariant::fromValue(Held(value));
}

// One value as QVariant stores it (meta type id, null flag, the number), read by hand: QVariant's
// own reader would follow a list or map in the file as deep as the file nests it, and a deep
// enough one overflows the stack.
QVariant readFlatNumber(QDataStream& stream)
{
    quint32 typeId = 0;
    qint8 isNull = 0;
    stream >> typeId >> isNull;
    // A failed read or a null value gives an invalid QVariant, which acceptable() then turns down.
    if (stream.status() != QDataStream::Ok || isNull != 0) {
        return QVariant();
    }
    switch (typeId) {
    case QMetaType::Int:
        return readNumber<qint32, int>(stream);
    case QMetaType::UInt:
        return readNumber<quint32, uint>(stream);
    case QMetaType::LongLong:
        return readNumber<qint64, qlonglong>(stream);
    case QMetaType::ULongLong:
        return readNumber<quint64, qulonglong>(stream);
    case QMetaType::Short:
        return readNumber<qint16, short>(stream);
    case QMetaType::UShort:
        return readNumber<quint16, ushort>(stream);
    case QMetaType::Char:
        return readNumber<qint8, char>(stream);
    case QMetaType::SChar:
        return readNumber<qint8, signed char>(stream);
    case QMetaType::UChar:
        return readNumber<quint8, uchar>(stream);
    case QMetaType::Float:
        return readNumber<float>(stream);
    case QMetaType::Double:
        return readNumber<double>(stream);
    default:
        return QVariant();
    }
}

bool isFloatingType(int type)
{
    return type == FactMetaData::valueTypeFloat || type == FactMetaData::valueTypeDouble;
}

// The range test relies on FactMetaData listing its types from valueTypeUint8 up to
// valueTypeDouble. Floating-point parameters may hold NaN, so the finite test is limited to
// integer types.
bool acceptable(const QString& name, int type, const QVariant& value)
{
    if (name.isEmpty() || type < FactMetaData::valueTypeUint8 || type > FactMetaData::valueTypeDouble
        || !value.isValid()) {
        return false;
    }
    const int id = value.metaType().id();
    if ((id == QMetaType::Float || id == QMetaType::Double) && !isFloatingType(type)) {
        // An integer parameter has no NaN or infinity.
        return std::isfinite(value.toDouble());
    }
    return true;
}

} // namespace

QDir ParameterCache::directory()
{
    const QString settingsDir = QFileInfo(QSettings().fileName()).absolutePath();
    return QDir(settingsDir + QDir::separator() + QStringLiteral("ParamCache"));
}

QString ParameterCache::fileName(int vehicleId, int componentId)
{
    return directory().filePath(QStringLiteral("%1_%2.v2").arg(vehicleId).arg(componentId));
}

uint32_t ParameterCache::crc(const Map& map, const std::function<bool(const QString&, int)>& isVolatile)
{
    uint32_t crc = 0;
    // QMap iterates in key order, which makes the result repeatable, and each update carries on
    // from the previous CRC. A volatile entry drops out with both its name and its value; an empty
    // map gives 0.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (isVolatile && isVolatile(it.key(), it.value().first)) {
            continue;
        }
        const QByteArray name = it.key().toLocal8Bit().left(int(it.key().length()));
        crc = crc32Update(reinterpret_cast<const uint8_t*>(name.constData()), size_t(name.size()), crc);
        const QByteArray value = crcValueBytes(it.value().first, it.value().second);
        crc = crc32Update(reinterpret_cast<const uint8_t*>(value.constData()), size_t(value.size()), crc);
    }
    return crc;
}

bool ParameterCache::readFile(const QString& fileName, Map& map)
{
    map.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QDataStream stream(&file);
    stream.setVersion(streamVersion);
    // QMap's layout: the entry count, then name and (type, value) per entry.
    quint32 count = 0;
    stream >> count;
    Map read;
    // The count reserves no memory, so an exaggerated one merely runs into the end of the file and
    // fails there.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString name;
        qint32 type = 0;
        stream >> name >> type;
        if (stream.status() != QDataStream::Ok) {
            return false;
        }
        const QVariant value = readFlatNumber(stream);
        if (stream.status() != QDataStream::Ok || !acceptable(name, type, value)) {
            return false;
        }
        read.insert(name, qMakePair(int(type), value));
    }
    // The status test also covers a file too short to hold the count. The caller's map is filled
    // after this point, so a failure halfway leaves it empty rather than partly loaded.
    if (stream.status() != QDataStream::Ok || !stream.atEnd()) {
        return false;
    }
    map = read;
    return true;
}

bool ParameterCache::writeFile(const QString& fileName, const Map& map)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(). Leaving without a
    // commit keeps the former cache file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QDataStream stream(&file);
    stream.setVersion(streamVersion);
    stream << map;
    if (stream.status() != QDataStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
