/*
 * Lets camera code run against a vehicle held in memory, with nothing sent over a real connection.
 * Plain commands, commands with a handler and message requests all go through sendCommand(), so
 * they share one list in call order, which commandsOf() filters by command number. Downloads are
 * kept apart, together with their handler, so that a test can finish them later. Public fields
 * decide what the overrides answer, and a test sets them before the camera code asks.
 */
#pragma once

// A CameraVehicle of the camera unit tests: it records the commands and triggers the cameras send
// (and, given a link, their messages),
// answers message requests as told, and gives a video that records on request and a
// "showSimpleCameraControl" fact of its own. Messages reach the manager through receive().

#include "CameraJoystick.h"
#include "CameraVehicle.h"
#include "CameraVideo.h"
#include "Fact.h"
#include "VehicleCameraControl.h"

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QPointer>

class FakeCameraVideo : public CameraVideo
{
    Q_OBJECT

public:
    bool hasVideo() const override { return available; }
    bool recording() const override { return isRecording; }
    void startRecording(const QString& file) override
    {
        // The file name and the flag are stored before the signal goes out, so a slot that reads
        // recording() or the list already sees the new state.
        recordings << file;
        isRecording = true;
        emit recordingChanged();
    }
    void stopRecording() override
    {
        isRecording = false;
        emit recordingChanged();
    }
    void grabImage(const QString& file) override { grabs << file; }

    // Separate from hasVideoObject in the vehicle: here the video object exists but reports that
    // it has no video.
    bool available = true;
    bool isRecording = false;
    QStringList recordings;
    QStringList grabs;
};

class FakeCameraVehicle : public CameraVehicle
{
    Q_OBJECT

public:
    // The parameters are stored from zero, so param1 of a call is params[0] and param7 is
    // params[6].
    struct Command {
        int componentId = 0;
        int command = 0;
        bool showError = false;
        float params[7] = { 0, 0, 0, 0, 0, 0, 0 };
    };

    explicit FakeCameraVehicle(int id = 1)
        : _id(id)
        , showSimple(0, QStringLiteral("showSimpleCameraControl"), FactMetaData::valueTypeBool)
    {
        showSimple.setRawValue(true);
    }

    int vehicleId() const override { return _id; }
    void sendCommand(int componentId, int command, bool showError, float param1, float param2, float param3,
        float param4, float param5, float param6, float param7) override
    {
        Command entry;
        entry.componentId = componentId;
        entry.command = command;
        entry.showError = showError;
        // An array member can't be assigned from seven arguments in one go, so they are gathered
        // here and copied across.
        const float params[7] = { param1, param2, param3, param4, param5, param6, param7 };
        std::copy(std::begin(params), std::end(params), entry.params);
        commands << entry;
    }
    void sendCommandWithHandler(QObject* context, const CommandHandler& handler, int componentId, int command,
        float param1, float param2) override
    {
        // The five parameters this call lacks are recorded as 0 and showError as false, so the
        // entry looks like any plain command.
        sendCommand(componentId, command, false, param1, param2, 0, 0, 0, 0, 0);
        Q_UNUSED(context)
        Q_UNUSED(handler)
    }
    void requestMessage(QObject*, const RequestHandler&, int componentId, int messageId) override
    {
        // Recorded as command 512 with the message id in params[0]; commandsOf(512) therefore
        // lists the requests. A float holds whole numbers exactly up to 16777216, which covers the
        // 24-bit ids of MAVLink.
        sendCommand(componentId, 512, false, float(messageId), 0, 0, 0, 0, 0, 0);
    }
    bool sendMessage(const Packer& pack) override
    {
        // Without a link the packer isn't called at all, and messages stays as it was.
        if (!hasLink) {
            return false;
        }
        mavlink_message_t message {};
        pack(message, 255, 190, 0);
        messages << message;
        return true;
    }
    void triggerSimpleCamera() override { triggers++; }
    MavlinkCameraControl* makeCameraControl(const mavlink_message_t& info, int componentId, QObject* parent) override
    {
        // Builds the real control class with this object as its vehicle, so what the control sends
        // ends up in the lists here.
        return new VehicleCameraControl(info, *this, componentId, parent);
    }
    // The getter is const but must hand out a mutable pointer, hence the cast. A null result
    // stands for a vehicle with no video object.
    CameraVideo* video() const override { return hasVideoObject ? const_cast<FakeCameraVideo*>(&fakeVideo) : nullptr; }
    Fact* showSimpleCameraControl() const override { return const_cast<Fact*>(&showSimple); }
    QString photoSavePath() const override { return photoPath; }
    QString parameterSavePath() const override { return parameterPath; }
    // Recorded; the test answers through the handler (or refuses with refuseDownloads).
    bool downloadFile(QObject* context, const FileHandler& handler, int componentId, const QString& uri,
        const QString& directory, const QString& fileName) override
    {
        if (refuseDownloads) {
            return false;
        }
        // True means only that the download was taken on; the handler is not called here. The
        // QPointer turns null if the context is destroyed, which a test can check before it calls
        // the handler.
        downloads << Download { QPointer<QObject>(context), handler, componentId, uri, directory, fileName };
        return true;
    }
    bool localCameraDefinitionFile(const QString& model, QFile& file) const override
    {
        // Noted before the check, so lookups that find nothing are listed too.
        localDefinitionModels << model;
        if (localDefinition.isEmpty()) {
            return false;
        }
        // Only the name is set; opening the file is left to the caller.
        file.setFileName(localDefinition);
        return true;
    }
    bool isActiveVehicle() const override { return active; }
    CameraJoystick* activeJoystick() const override { return joystick; }

    QList<Command> commandsOf(int command) const
    {
        QList<Command> matching;
        for (const Command& entry : commands) {
            if (entry.command == command) {
                matching << entry;
            }
        }
        return matching;
    }

    // Becomes the active vehicle with its parameters ready, as the vehicle manager announces it.
    void makeActive(bool isActive)
    {
        // Set before the signals, so slots that call isActiveVehicle() get the new answer. The
        // parameter signal follows only on activation; deactivating emits just the first one.
        active = isActive;
        emit activeVehicleChanged(isActive);
        if (isActive) {
            emit parameterReadyVehicleAvailableChanged(true);
        }
    }

    int _id = 1;
    FakeCameraVideo fakeVideo;
    bool hasVideoObject = true;
    Fact showSimple;
    QString photoPath;
    QString parameterPath;
    struct Download {
        QPointer<QObject> context;
        FileHandler handler;
        int componentId = 0;
        QString uri;
        QString directory;
        QString fileName;
    };
    QList<Download> downloads;
    bool refuseDownloads = false;
    QString localDefinition;
    // Mutable because the lookup that fills it is const.
    mutable QStringList localDefinitionModels;
    bool active = false;
    QPointer<CameraJoystick> joystick;
    QList<Command> commands;
    bool hasLink = false; // a primary link to send on; messages records what went out
    QList<mavlink_message_t> messages;
    int triggers = 0;
};
