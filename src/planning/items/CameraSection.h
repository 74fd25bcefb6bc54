/*
 * Declares a section whose state is six Facts and two specify flags. A Fact keeps its value while
 * its flag is off, so switching a setting off and on again brings the value back; the camera
 * action needs no flag, as CameraActionNone is its off state. The Section overrides write items
 * from that state or fill it from scanned ones.
 */
#pragma once

// The camera and gimbal settings an item applies when reached: gimbal angles, camera mode and a
// photo or video action, sent as one to four mission items behind the item and folded back out of
// a loaded or downloaded list (scanSection). The stop-photos and stop-video items are also written
// and recognised by the landing patterns.
//
// Threading: GUI thread only.

#include "Fact.h"
#include "Section.h"

class CameraSection : public Section
{
    Q_OBJECT
    Q_PROPERTY(bool specifyGimbal READ specifyGimbal WRITE setSpecifyGimbal NOTIFY specifyGimbalChanged)
    Q_PROPERTY(Fact* gimbalPitch READ gimbalPitch CONSTANT)
    Q_PROPERTY(Fact* gimbalYaw READ gimbalYaw CONSTANT)
    Q_PROPERTY(Fact* cameraAction READ cameraAction CONSTANT)
    Q_PROPERTY(Fact* cameraPhotoIntervalTime READ cameraPhotoIntervalTime CONSTANT)
    Q_PROPERTY(Fact* cameraPhotoIntervalDistance READ cameraPhotoIntervalDistance CONSTANT)
    Q_PROPERTY(bool cameraModeSupported READ cameraModeSupported CONSTANT)
    Q_PROPERTY(bool specifyCameraMode READ specifyCameraMode WRITE setSpecifyCameraMode NOTIFY specifyCameraModeChanged)
    Q_PROPERTY(Fact* cameraMode READ cameraMode CONSTANT)

public:
    // The numbers are the raw values of the camera action Fact, stored by the scan and switched on
    // when items are written.
    enum CameraAction {
        CameraActionNone = 0,
        TakePhotosIntervalTime = 1,
        TakePhotoIntervalDistance = 2,
        StopTakingPhotos = 3,
        TakeVideo = 4,
        StopTakingVideo = 5,
        TakePhoto = 6,
    };
    Q_ENUM(CameraAction)

    CameraSection(PlanItemContext* masterController, QObject* parent = nullptr);
    ~CameraSection() override;

    bool specifyGimbal() const { return _specifyGimbal; }
    bool specifyCameraMode() const { return _specifyCameraMode; }
    // These point into the section's own members: they are valid as long as it lives and must not
    // be deleted.
    Fact* gimbalPitch() { return &_gimbalPitchFact; }
    Fact* gimbalYaw() { return &_gimbalYawFact; }
    Fact* cameraAction() { return &_cameraActionFact; }
    Fact* cameraPhotoIntervalTime() { return &_cameraPhotoIntervalTimeFact; }
    Fact* cameraPhotoIntervalDistance() { return &_cameraPhotoIntervalDistanceFact; }
    Fact* cameraMode() { return &_cameraModeFact; }
    bool cameraModeSupported() const;
    void setSpecifyGimbal(bool specifyGimbal);
    void setSpecifyCameraMode(bool specifyCameraMode);
    // The fact values while specifyGimbal, else NaN.
    double specifiedGimbalYaw() const;
    double specifiedGimbalPitch() const;

    // False until setAvailable(true) is called; until then scanSection takes nothing.
    bool available() const override { return _available; }
    bool settingsSpecified() const override { return _settingsSpecified; }
    bool dirty() const override { return _dirty; }
    void setAvailable(bool available) override;
    void setDirty(bool dirty) override;
    bool scanSection(QmlObjectListModel* visualItems, int scanIndex) override;
    void appendSectionItems(QList<MissionItem*>& items, QObject* missionItemParent, int& seqNum) override;
    int itemCount() const override;

    // Static, since they need no section state: callers pass their own list and a sequence number,
    // which is advanced past what was added.
    static void appendStopPhotoItems(QList<MissionItem*>& items, int& seqNum, QObject* parent);
    static void appendStopVideoItem(QList<MissionItem*>& items, int& seqNum, QObject* parent);
    // With removeScannedItems false these only test and the list keeps its items; the stop-photos
    // pair then fills two places the caller has to step over.
    static bool scanStopPhotoItems(QmlObjectListModel* visualItems, int scanIndex, bool removeScannedItems);
    static bool scanStopVideoItem(QmlObjectListModel* visualItems, int scanIndex, bool removeScannedItems);

signals:
    void specifyGimbalChanged(bool specifyGimbal);
    void specifyCameraModeChanged(bool specifyCameraMode);
    void specifiedGimbalYawChanged(double gimbalYaw);
    void specifiedGimbalPitchChanged(double gimbalPitch);

private slots:
    void _setDirty();
    void _setDirtyAndUpdateItemCount();
    void _updateSpecifiedGimbalYaw();
    void _updateSpecifiedGimbalPitch();
    void _specifyChanged();
    void _updateSettingsSpecified();
    void _cameraActionChanged();
    void _dirtyIfSpecified();

private:
    // The action Fact is of type double, so its raw value is brought to an int before it is
    // compared with the enum.
    int _cameraActionValue() const { return _cameraActionFact.rawValue().toInt(); }
    void _initFact(Fact& fact);
    // The three scanners return true only after removing what they matched and setting the Facts;
    // on false the list is untouched.
    bool _scanGimbal(QmlObjectListModel* visualItems, int scanIndex);
    bool _scanCameraMode(QmlObjectListModel* visualItems, int scanIndex);
    bool _scanAction(QmlObjectListModel* visualItems, int scanIndex);
    void _takeAction(QmlObjectListModel* visualItems, int scanIndex, CameraAction action);

    bool _available = false;
    // Kept as a copy of the combined state, so that _updateSettingsSpecified can tell a real
    // change.
    bool _settingsSpecified = false;
    bool _specifyGimbal = false;
    bool _specifyCameraMode = false;
    Fact _gimbalYawFact;
    Fact _gimbalPitchFact;
    Fact _cameraActionFact;
    Fact _cameraPhotoIntervalDistanceFact;
    Fact _cameraPhotoIntervalTimeFact;
    Fact _cameraModeFact;
    // Raised by the slots above; writing the items does not lower it, only setDirty(false) does.
    bool _dirty = false;
};
