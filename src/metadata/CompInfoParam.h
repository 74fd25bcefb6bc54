#pragma once

// The parameter metadata of one component: for each parameter name the FactMetaData from, in
// order, the component's own metadata JSON, the firmware plugin's metadata file (autopilot only,
// while no JSON was given), the "{n}" patterns of indexed parameters, or a default from the name.
// Also keeps the newest PX4 parameter metadata XML as a cache file beside the settings file.
//
// Threading: GUI thread only.

#include "CompInfo.h"
#include "FactMetaData.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRegularExpression>

class Vehicle;

class CompInfoParam : public CompInfo
{
    Q_OBJECT

public:
    CompInfoParam(uint8_t compId, MetadataVehicleInterface* vehicle, QObject* parent = nullptr);

    void setJson(const QString& metadataJsonFileName) override;
    // Never null; owned by this object; the same object for repeated lookups of a name.
    FactMetaData* factMetaDataForName(const QString& name, FactMetaData::ValueType type);

    // Offers a PX4 parameter metadata XML (after a firmware upgrade) for the cache file.
    static void cacheParameterMetaDataFile(const QString& metaDataFile);
    // The parameter metadata file to load for an autopilot type; the versions are set for PX4 only.
    static QString _parameterMetaDataFile(Vehicle* vehicle, int firmwareType, int& majorVersion, int& minorVersion);
    // "ParameterFactMetaData.12.<major>.xml" in the directory of the settings file.
    static QString cacheFileName(int majorVersion);

    // "{n}" becomes "(\d+)", everything else matches literally, the whole name is anchored.
    static QRegularExpression indexedNameExpression(const QString& pattern);

private:
    struct IndexedParam {
        QString pattern;
        QRegularExpression expression;
        FactMetaData* metaData = nullptr; // child
    };

    FactMetaData* _firmwareMetaData(const QString& name, FactMetaData::ValueType type);
    FactMetaData* _indexedMetaData(const QString& name);

    bool _noJsonMetadata = true;
    QHash<QString, FactMetaData*> _nameToMetaDataMap; // children
    QList<IndexedParam> _indexedNameMetaDataList;
    QObject* _parameterMetaData = nullptr; // from the firmware plugin; owned by this object
    bool _parameterMetaDataLoaded = false;
};
