#pragma once

// ArduPilot's parameter metadata XML (one file per vehicle family and firmware version) read into
// raw records by section, and turned into a parameter's FactMetaData when the parameter asks for
// it. Vehicle sections are kept under their vehicle name, every library section under "libraries".
//
// A file that is not well-formed XML, or that cannot be read, loads nothing and says so: a
// truncated file must not leave half a table. A well-formed file whose structure goes wrong keeps
// what was read until then.
//
// Threading: GUI thread only.

#include "FactMetaData.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class APMFactMetaDataRaw;
class QXmlStreamReader;

class APMParameterMetaData : public QObject
{
    Q_OBJECT

public:
    explicit APMParameterMetaData(QObject* parent = nullptr);

    // Once per object; later calls do nothing.
    void loadMetaDataFile(const QString& metaDataFile);
    // A new FactMetaData of the type, owned by this object, from the parameter's record or generic.
    FactMetaData* getMetaDataForFact(const QString& name, int vehicleType, FactMetaData::ValueType type);

    // From a name ending ".<major>.<minor>.xml" (one digit each); -1 and a warning otherwise.
    static void metaDataVersionFromFileName(const QString& metaDataFile, int& majorVersion, int& minorVersion);
    // "BATT2_MONITOR" -> "BATT": the part before the first "_" without trailing digits.
    static QString groupFromParameterName(const QString& name);
    // The vehicle section a MAV_TYPE reads ("ArduCopter", "ArduPlane", ...); empty for others.
    static QString vehicleNameForMavType(int vehicleType);

    bool loaded() const { return _loaded; }
    // Records of one section (vehicle name or "libraries").
    int parameterCount(const QString& category) const;

private:
    enum class XmlState { None, ParamFile, Vehicles, Libraries, Parameters, UnnamedParameters, Param };
    using ParameterMap = QMap<QString, APMFactMetaDataRaw*>;

    // Each returns false when the reading must stop.
    bool _readStartElement(QXmlStreamReader& xml);
    bool _readParametersElement(QXmlStreamReader& xml);
    bool _readParamElement(QXmlStreamReader& xml);
    void _readParameterFields(QXmlStreamReader& xml);
    void _readField(QXmlStreamReader& xml);
    void _readEndElement(const QString& elementName);
    void _collapseGroups();
    XmlState _top() const { return _stateStack.isEmpty() ? XmlState::None : _stateStack.last(); }

    const APMFactMetaDataRaw* _findRecord(const QString& vehicleName, const QString& name) const;
    static void _applyEnumeration(const APMFactMetaDataRaw& raw, FactMetaData& metaData);
    static void _applyBitmask(const APMFactMetaDataRaw& raw, FactMetaData& metaData);

    bool _loaded = false;
    QMap<QString, ParameterMap> _vehicleName2ParameterMap; // records are children of this object

    // Reading state of one load.
    QList<XmlState> _stateStack;
    QString _currentCategory;
    APMFactMetaDataRaw* _currentRecord = nullptr;
    QMap<QString, QStringList> _groupMembers;
};
