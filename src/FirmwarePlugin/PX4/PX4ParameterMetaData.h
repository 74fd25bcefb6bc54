#pragma once

// PX4's parameter metadata XML file turned into one FactMetaData per parameter name. The PX4
// plugin loads one object per vehicle from the built-in file or a newer cached copy; parameters the
// file does not describe get default metadata of their value type on request.
//
// A file that is not well-formed XML loads nothing (a truncated download must not leave half a
// table that looks complete); a well-formed file whose structure goes wrong keeps what was read up
// to that point.
//
// Threading: GUI thread only.

#include "FactMetaData.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class QXmlStreamReader;

class PX4ParameterMetaData : public QObject
{
    Q_OBJECT

public:
    explicit PX4ParameterMetaData(QObject* parent = nullptr);

    // Once per object; a second call only warns.
    void loadParameterFactMetaDataFile(const QString& metaDataFile);
    // Owned by this object; the same object for the same name on every call.
    FactMetaData* getMetaDataForFact(const QString& name, int vehicleType, FactMetaData::ValueType type);

    // The file's parameter_version_major/minor; -1 for what cannot be read.
    static void getParameterMetaDataVersionInfo(const QString& metaDataFile, int& majorVersion, int& minorVersion);

    bool loaded() const { return _parameterMetaDataLoaded; }
    int parameterCount() const { return int(_mapParameterName2FactMetaData.count()); }

    static constexpr int minimumFileFormatVersion = 3;

private:
    enum class State { None, Parameters, Version, Group, Parameter };

    // Each returns false when the load must stop.
    bool _readStartElement(QXmlStreamReader& xml);
    bool _readParameterElement(QXmlStreamReader& xml);
    void _readParameterChild(QXmlStreamReader& xml);
    void _readEndElement(const QString& elementName);
    void _checkDefaultAgainstLimits() const;

    bool _parameterMetaDataLoaded = false;
    QMap<QString, FactMetaData*> _mapParameterName2FactMetaData; // children of this object

    // Walk state of one load.
    State _state = State::None;
    QString _groupName;
    FactMetaData* _currentMetaData = nullptr;
    QString _currentName;
    QString _currentDefault;
    bool _ignoringParameter = false;
    bool _versionTooOld = false;
};
