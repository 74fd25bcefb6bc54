#pragma once

// The vehicle's parameter manager. Placeholder until the parameter protocol exists: it holds the
// parameter facts it is given (addParameter stands in for the download) and records the re-reads it
// is asked for instead of sending PARAM_REQUEST_READ. It also names where the parameter cache lives,
// which the application object clears on a settings reset and on "--clear-cache".
//
// Threading: GUI thread only.

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

class Fact;

class ParameterManager : public QObject
{
    Q_OBJECT

public:
    // defaultComponentId: the component a component id of -1 stands for.
    explicit ParameterManager(int defaultComponentId, QObject* parent = nullptr);

    // The directory "ParamCache" beside the settings file; nothing is created by the call.
    static QDir parameterCacheDir();

    bool parameterExists(int componentId, const QString& name) const;
    // Null when the parameter does not exist; the fact belongs to the manager.
    Fact* getParameter(int componentId, const QString& name) const;
    void refreshParameter(int componentId, const QString& name);

    // Takes the fact as a parameter of the component (the manager becomes its parent), replacing one
    // of the same name.
    void addParameter(int componentId, Fact* fact);
    // The re-reads asked for, in order, with -1 resolved.
    QList<QPair<int, QString>> refreshRequests() const { return _refreshRequests; }

private:
    int _resolvedComponentId(int componentId) const;

    const int _defaultComponentId;
    QHash<int, QHash<QString, Fact*>> _parameters;
    QList<QPair<int, QString>> _refreshRequests;
};
