#pragma once

// The ArduPilot frame pages' controller: the vehicle's frame classes (APMFrameClass objects, from
// FRAME_CLASS and FRAME_TYPE) and the loading of a frame's default parameters from the ArduPilot
// repository's frame parameter files through the code-hosting service's contents interface.
//
// Safety: the contents answer names the file's address; only an https address on the configured
// service (or, for GitHub's interface, its raw-content host) is downloaded. The file's lines are
// checked against the vehicle's parameters and their metadata, and nothing is written until the
// page confirms the list of changes (applyParameterChanges).
//
// Threading: GUI thread only.

#include "FactPanelController.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class KVXFileDownload;
class QmlObjectListModel;

Q_MOC_INCLUDE("QmlObjectListModel.h")

class APMAirframeComponentController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(QmlObjectListModel* frameClassModel MEMBER _frameClassModel CONSTANT)
    // Each element a map of "name", "oldValue" and "newValue" (texts) of a change offered.
    Q_PROPERTY(QVariantList parameterChanges READ parameterChanges NOTIFY parameterChangesChanged)
    // The file's lines that were not offered, each with the reason.
    Q_PROPERTY(QStringList rejectedLines READ rejectedLines NOTIFY parameterChangesChanged)

public:
    explicit APMAirframeComponentController(QObject* parent = nullptr);
    ~APMAirframeComponentController() override;

    // paramFile: a path below the repository's "Tools/Frame_params" folder.
    Q_INVOKABLE void loadParameters(const QString& paramFile);
    // Writes the offered changes and re-reads the vehicle's parameters.
    Q_INVOKABLE void applyParameterChanges();
    Q_INVOKABLE void discardParameterChanges();

    QmlObjectListModel* frameClassModel() const { return _frameClassModel; }
    QVariantList parameterChanges() const;
    QStringList rejectedLines() const { return _rejectedLines; }

signals:
    void parameterChangesChanged();
    // A file was read and its changes wait for confirmation (the list may be empty).
    void parameterChangesReady();

private slots:
    void _githubJsonDownloadComplete(const QString& remoteFile, const QString& localFile, const QString& errorMsg);
    void _paramFileDownloadComplete(const QString& remoteFile, const QString& localFile, const QString& errorMsg);

private:
    struct Change {
        QPointer<Fact> fact;
        QString name;
        QString oldValue;
        QVariant newValue;
    };

    void _buildFrameClasses();
    void _readParameterFile(const QString& localFile);
    bool _downloadAllowed(const QUrl& url) const;
    QUrl _serverUrl() const;
    void _finishLoading();

    QmlObjectListModel* _frameClassModel = nullptr; // child
    Fact* _frameClassFact = nullptr; // owned by the parameter manager; may be absent
    Fact* _frameTypeFact = nullptr;
    QPointer<KVXFileDownload> _download;
    QList<Change> _changes;
    QStringList _rejectedLines;
    bool _cursorOverridden = false;
};
