#pragma once

// The UI metadata of one mission command: names, picker category, how it uses a position and an
// altitude, and its parameters. A full entry comes from the base MavCmdInfo file; override entries
// of the firmware and vehicle files are merged into a copy of it by the command tree.
//
// Threading: GUI thread only.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QVariant>

class MissionCmdParamInfo;
class QJsonObject;

class MissionCommandUIInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(bool friendlyEdit READ friendlyEdit CONSTANT)
    Q_PROPERTY(QString friendlyName READ friendlyName CONSTANT)
    Q_PROPERTY(QString rawName READ rawName CONSTANT)
    Q_PROPERTY(bool isStandaloneCoordinate READ isStandaloneCoordinate CONSTANT)
    Q_PROPERTY(bool specifiesCoordinate READ specifiesCoordinate CONSTANT)
    Q_PROPERTY(bool specifiesAltitudeOnly READ specifiesAltitudeOnly CONSTANT)
    Q_PROPERTY(bool isLandCommand READ isLandCommand CONSTANT)
    Q_PROPERTY(bool isTakeoffCommand READ isTakeoffCommand CONSTANT)
    Q_PROPERTY(bool isLoiterCommand READ isLoiterCommand CONSTANT)
    Q_PROPERTY(int command READ command CONSTANT)

public:
    explicit MissionCommandUIInfo(QObject* parent = nullptr);
    // Own copies of the other entry's parameter objects, children of the copy.
    MissionCommandUIInfo(const MissionCommandUIInfo& other, QObject* parent);

    QString category() const;
    QString description() const;
    bool friendlyEdit() const;
    QString friendlyName() const;
    QString rawName() const;
    bool isStandaloneCoordinate() const;
    bool specifiesCoordinate() const;
    bool specifiesAltitudeOnly() const;
    bool isLandCommand() const;
    bool isTakeoffCommand() const;
    bool isLoiterCommand() const;
    int command() const { return _command; }

    // Full entries (the base file) require a raw name and get the defaults; override entries must
    // not name the command.
    bool loadJsonInfo(const QJsonObject& jsonObject, bool requireFullObject, QString& errorString);

    // Null (shown false) when the command has no such parameter; shown false when it is hidden.
    MissionCmdParamInfo* paramInfoForIndex(int index, bool& showUI) const;

    // Later files win key by key; a parameter an override defines is shown again even where an
    // earlier file hid it. The parameter objects are shared, not copied.
    void _overrideInfo(const MissionCommandUIInfo& other);

private:
    bool _infoBool(const char* key) const;
    QString _infoString(const char* key) const;
    QString _errorWithRawName(const QString& message) const;
    bool _checkEntryKeys(const QJsonObject& jsonObject, bool requireFullObject, QString& errorString) const;
    void _readEntryKeys(const QJsonObject& jsonObject, bool requireFullObject);
    bool _loadParam(const QJsonObject& paramObject, int index, QString& errorString);

    int _command = 0;
    QMap<QString, QVariant> _info;
    QMap<int, MissionCmdParamInfo*> _paramInfo;
    QList<int> _removedParams;
};
