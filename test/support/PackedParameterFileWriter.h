#pragma once

// Builds ArduPilot packed parameter files ("@PARAM/param.pck") for the test vehicle's FTP server:
// header (magic, count, count), then one record per parameter with its name prefix shared with the
// previous name, optional default values and optional padding.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <cstring>

namespace PackedParameterFileWriter {

struct Parameter {
    QString name;
    int type = 4; // 1 INT8, 2 INT16, 3 INT32, 4 FLOAT
    double value = 0;
    double defaultValue = 0;
};

inline QByteArray value(int type, double value)
{
    QByteArray bytes;
    switch (type) {
    case 1:
        bytes.append(char(int8_t(value)));
        break;
    case 2: {
        char b[2];
        qToLittleEndian<int16_t>(int16_t(value), b);
        bytes.append(b, 2);
        break;
    }
    case 3: {
        char b[4];
        qToLittleEndian<int32_t>(int32_t(value), b);
        bytes.append(b, 4);
        break;
    }
    default: {
        const float f = float(value);
        uint32_t raw = 0;
        std::memcpy(&raw, &f, 4);
        char b[4];
        qToLittleEndian<uint32_t>(raw, b);
        bytes.append(b, 4);
        break;
    }
    }
    return bytes;
}

// withDefaults: magic 0x671C and flag bit 4 on every record. count: the header's count (-1: the
// number of parameters). padding: zero bytes before each record.
inline QByteArray pack(const QList<Parameter>& parameters, bool withDefaults = false, int count = -1, int padding = 0)
{
    QByteArray file;
    char header[6];
    qToLittleEndian<uint16_t>(withDefaults ? 0x671C : 0x671B, header);
    const uint16_t n = uint16_t(count < 0 ? parameters.count() : count);
    qToLittleEndian<uint16_t>(n, header + 2);
    qToLittleEndian<uint16_t>(n, header + 4);
    file.append(header, 6);
    QByteArray previous;
    for (const Parameter& parameter : parameters) {
        const QByteArray name = parameter.name.toUtf8();
        int common = 0;
        while (
            common < 15 && common < name.size() - 1 && common < previous.size() && name[common] == previous[common]) {
            common++;
        }
        const QByteArray own = name.mid(common);
        file.append(QByteArray(padding, '\0'));
        file.append(char(parameter.type | (withDefaults ? 0x10 : 0)));
        file.append(char(common | ((own.size() - 1) << 4)));
        file.append(own);
        file.append(value(parameter.type, parameter.value));
        if (withDefaults) {
            file.append(value(parameter.type, parameter.defaultValue));
        }
        previous = name;
    }
    return file;
}

} // namespace PackedParameterFileWriter
