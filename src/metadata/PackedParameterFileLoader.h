#pragma once

// An ArduPilot vehicle's whole parameter set as one packed file, "@PARAM/param.pck" on the
// autopilot, fetched over MAVLink FTP; with the fall-back rules to the ordinary list request when
// the file is missing, broken or the transfer fails. The parameter manager owns one and is its
// Target: the loader makes the decisions, the manager keeps the facts and the timers.
//
// File: magic 0x671B (0x671C: each record may carry a default), num_params, total_params (uint16
// each, little-endian), then records, each after any number of zero padding bytes: type and flags
// byte (type 1..4 = INT8, INT16, INT32, FLOAT; flag bit 4: a default follows), lengths byte
// (common_len | (name_len - 1) << 4), the name bytes after the common prefix, value, [default].
//
// Threading: GUI thread only.

#include "FactMetaData.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

class FTPManager;

class PackedParameterFileLoader : public QObject
{
    Q_OBJECT

public:
    // What the loader needs of the parameter manager.
    class Target
    {
    public:
        virtual ~Target() = default;
        // A parameter of component 1 from the file: create the fact or set it from the vehicle side.
        virtual void packedParameterReceived(const QString& name, FactMetaData::ValueType type, const QVariant& value)
            = 0;
        // The whole file was read: component 1 has numParams parameters and awaits none.
        virtual void packedParametersLoaded(int numParams) = 0;
        virtual int initialRequestRetries() const = 0;
        virtual void setInitialRequestRetries(int retries) = 0;
        virtual void startInitialRequestTimer() = 0;
        virtual void stopInitialRequestTimer() = 0;
        virtual void stopWaitTimer() = 0;
        // Runs the expiry of the initial-request timer at once.
        virtual void initialRequestTimeout() = 0;
        virtual double loadProgress() const = 0;
        virtual void setLoadProgress(double progress) = 0;
    };

    using ParameterFn = std::function<void(const QString& name, FactMetaData::ValueType type, const QVariant& value)>;

    static constexpr uint16_t magic = 0x671B;
    static constexpr uint16_t magicWithDefaults = 0x671C;
    static constexpr const char* remotePath = "@PARAM/param.pck";

    // tryFtp: set for ArduPilot vehicles.
    PackedParameterFileLoader(FTPManager& ftpManager, Target& target, bool tryFtp, QObject* parent = nullptr);

    // Set until the first fall-back clears it for good.
    bool tryFtp() const { return _tryFtp; }
    // From refreshallParameters while tryFtp is set, for component 0 or 1. False: the FTP client
    // was busy or refused; the initial-request timer, left running, repeats the attempt. True
    // while a download of this loader is already under way (it is not started twice).
    bool start();
    bool running() const { return _running; }
    // While the file is awaited a PARAM_VALUE stream of the autopilot must not interfere.
    bool dropParamValue(int componentId, bool initialLoadComplete) const
    {
        return _tryFtp && !initialLoadComplete && componentId == 1;
    }

    // Reads the file, calling parameter for each record in order. False when the file is refused or
    // broken (the records read before stay delivered); numParams is the count from the header.
    static bool parseParamFile(const QString& file, const ParameterFn& parameter, int& numParams);

private slots:
    void _packedFileProgress(float value);
    void _packedFileDownloaded(const QString& file, const QString& errorMsg);

private:
    bool _parseParamFile(const QString& file);
    void _disconnectFtp();

    FTPManager& _ftpManager;
    Target& _target;
    bool _tryFtp = false;
    bool _running = false;
};
