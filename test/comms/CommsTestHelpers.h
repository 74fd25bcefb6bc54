#pragma once

// Fixtures of the link tests: a process of its own (home, settings file and temporary directory
// in a temporary directory), a fake vehicle list, recorded application messages, MAVLink frames
// as bytes, and the clean-up that leaves no link or configuration behind for the next test.

#include "AppSettings.h"
#include "Fact.h"
#include "KVXAppServices.h"
#include "KVXCredentialStore.h"
#include "KVXMemoryCredentialBackend.h"
#include "LinkManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "TestLink.h"
#include "VehicleCountSource.h"
#include "mavlink_wire.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <cstring>

// Once per test process, before anything reads a path: home, settings file and credential store
// of the test's own, and the settings groups.
inline void initCommsTestProcess()
{
    static QTemporaryDir home;
    static KVXMemoryCredentialBackend credentials;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Meradon"));
    QCoreApplication::setApplicationName(QStringLiteral("TalvenkoCommsTest"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + QStringLiteral("/settings"));
    KVXCredentialStore::setBackend(&credentials);
    SettingsManager::instance()->init();
}

class FakeVehicleSource : public VehicleCountSource
{
    Q_OBJECT

public:
    int vehicleCount() const override { return count; }
    void removeVehicle()
    {
        if (count > 0) {
            count--;
            emit liveVehicleRemoved();
        }
    }

    int count = 0;
};

class RecordingAppBackend : public KVXAppServices::Backend
{
public:
    RecordingAppBackend() { KVXAppServices::setBackend(this); }
    ~RecordingAppBackend() override { KVXAppServices::setBackend(nullptr); }

    void showAppMessage(const QString& message, const QString& title) override
    {
        messages << message;
        titles << title;
    }
    void showRebootAppMessage(const QString& message, const QString&) override { messages << message; }
    void showCriticalVehicleMessage(const QString& message) override { messages << message; }
    void noteMissingParameter(int, const QString&) override { }
    void registerCompressedSignal(const QMetaMethod&) override { }
    QQuickWindow* rootQuickWindow() override { return nullptr; }

    QStringList messages;
    QStringList titles;
};

namespace CommsTest {

// A frame of any message from its payload struct, MAVLink 2 (untrimmed) or MAVLink 1.
template <class Payload>
QByteArray frame(
    uint32_t msgid, const Payload& payload, uint8_t seq, uint8_t sysid = 1, uint8_t compid = 1, bool mavlink1 = false)
{
    const mavlink_message_table_entry_t* entry = mavlink_get_message_entry(msgid);
    const QByteArray body(
        reinterpret_cast<const char*>(&payload), mavlink1 ? entry->min_len : qsizetype(sizeof(payload)));
    QByteArray f;
    if (mavlink1) {
        f.append(char(MAVLINK_STX_MAVLINK1));
        f.append(char(body.size()));
        f.append(char(seq));
        f.append(char(sysid));
        f.append(char(compid));
        f.append(char(msgid & 0xFF));
    } else {
        f.append(char(MAVLINK_STX));
        f.append(char(body.size()));
        f.append(char(0));
        f.append(char(0));
        f.append(char(seq));
        f.append(char(sysid));
        f.append(char(compid));
        f.append(char(msgid & 0xFF));
        f.append(char((msgid >> 8) & 0xFF));
        f.append(char((msgid >> 16) & 0xFF));
    }
    f.append(body);
    uint16_t crc = mavlink_crc_calculate(reinterpret_cast<const uint8_t*>(f.constData()) + 1, size_t(f.size() - 1));
    mavlink_crc_accumulate(entry->crc_extra, &crc);
    f.append(char(crc & 0xFF));
    f.append(char(crc >> 8));
    return f;
}

// Sets an application setting by its name, as the settings pages do.
inline void setAppSetting(const QString& name, const QVariant& value)
{
    Fact* fact = qvariant_cast<Fact*>(SettingsManager::instance()->appSettings()->property(qPrintable(name)));
    if (!fact) {
        qFatal("no application setting %s", qPrintable(name));
    }
    fact->setRawValue(value);
}

// Disconnects and forgets every link and configuration the test made.
inline void cleanUpLinks()
{
    LinkManager* manager = LinkManager::instance();
    const QList<SharedLinkInterfacePtr> links = manager->links();
    for (const SharedLinkInterfacePtr& link : links) {
        link->disconnect();
    }
    const QList<SharedLinkConfigurationPtr> configurations = manager->configurations();
    for (const SharedLinkConfigurationPtr& config : configurations) {
        manager->removeConfiguration(config.get());
    }
    manager->setConnectionsAllowed();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A connected test link on a configuration the manager holds.
inline std::shared_ptr<TestLink> connectTestLink(const QString& name,
    LinkConfiguration::LinkType type = LinkConfiguration::TypeUdp, TestLinkConfiguration** configOut = nullptr)
{
    LinkManager* manager = LinkManager::instance();
    auto* config = new TestLinkConfiguration(name, type);
    if (configOut) {
        *configOut = config;
    }
    const SharedLinkConfigurationPtr shared = manager->addConfiguration(config);
    if (!manager->createConnectedLink(shared)) {
        return nullptr;
    }
    return std::static_pointer_cast<TestLink>(manager->links().last());
}

} // namespace CommsTest
