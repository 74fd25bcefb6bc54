#pragma once

// Reads an actions file (a JSON file of type "MavlinkActions", version 1) into MavlinkAction objects,
// named by a string fact: a bare name in the actions folder of the save path, or an absolute path.
// It loads again whenever the fact's value changes. A file gives all of its actions or none: every
// fault is shown to the operator once and leaves the list empty.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class Fact;
class QJsonObject;
class QmlObjectListModel;
class MavlinkAction;

Q_MOC_INCLUDE("Fact.h")
Q_MOC_INCLUDE("QmlObjectListModel.h")

class MavlinkActionManager : public QObject
{
    Q_OBJECT

    Q_PROPERTY(
        Fact* actionFileNameFact READ actionFileNameFact WRITE setActionFileNameFact NOTIFY actionFileNameFactChanged)
    Q_PROPERTY(QmlObjectListModel* actions READ actions CONSTANT)

public:
    explicit MavlinkActionManager(QObject* parent = nullptr);
    MavlinkActionManager(Fact* actionFileNameFact, QObject* parent);

    Fact* actionFileNameFact() const;
    void setActionFileNameFact(Fact* actionFileNameFact);
    QmlObjectListModel* actions() const { return _actions; }

signals:
    void actionFileNameFactChanged();

private slots:
    void _loadActionsFile();

private:
    QString _resolvedPath(const QString& fileName) const;
    // Null, and the error text set, when the object is no valid action.
    MavlinkAction* _actionFromJson(const QJsonObject& object, QString& errorString);

    QPointer<Fact> _actionFileNameFact; // not owned
    QmlObjectListModel* _actions = nullptr; // child
};
