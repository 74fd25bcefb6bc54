/*
 * Puts a FirmwareUpgradeController into a closed environment and lets a test read what it
 * reported. The constructor starts the server, points the process-wide settings at it and creates
 * the QML item; makeController() then wires a controller to that item, the port list and short
 * waits. The settings belong to the SettingsManager singleton, so a later rig redirects them to
 * its own server. Trust in the certificate has to be set up before the first connection.
 */
#pragma once

// What the firmware page's controller needs in a test: the firmware servers on one HTTPS responder on
// 127.0.0.1 with a certificate the test trusts, a status log and a progress bar made by a real QML
// engine, and the ports the upgrade worker lists.

#include "Fact.h"
#include "FirmwareFixtures.h"
#include "FirmwareTestSupport.h"
#include "FirmwareUpgradeController.h"
#include "FirmwareUpgradeSettings.h"
#include "KvxTestPath.h"
#include "TestHttpServer.h"
#include "TestPortList.h"

#include <QtCore/QFile>
#include <QtNetwork/QSslConfiguration>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

class ControllerTestRig
{
public:
    // Call once per process, before the first rig.
    static void trustTestCertificate()
    {
        // defaultConfiguration() returns a copy, so the change takes effect only once it is set
        // back, and only for connections made afterwards.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(certificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
    }

    static QSslCertificate certificate()
    {
        QFile file(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.crt"));
        file.open(QIODevice::ReadOnly);
        return QSslCertificate(&file, QSsl::Pem);
    }

    // This must be the private key that belongs to certificate(), or the TLS handshake fails.
    static QSslKey key()
    {
        QFile file(kvxTestPath(KVX_TEST_TLS_DIR "/tls-test.key"));
        file.open(QIODevice::ReadOnly);
        return QSslKey(&file, QSsl::Rsa, QSsl::Pem);
    }

    ControllerTestRig()
    {
        server.useTls(certificate(), key());
        server.listen();
        FirmwareUpgradeSettings* settings = SettingsManager::instance()->firmwareUpgradeSettings();
        settings->px4FirmwareServer()->setRawValue(server.url(QString()));
        settings->px4ReleasesServer()->setRawValue(server.url(QString()));
        settings->ardupilotFirmwareServer()->setRawValue(server.url(QString()));
        settings->apmChibiOS()->setRawValue(0);
        settings->apmVehicleType()->setRawValue(0);
        // Empty catalogues unless a test serves its own.
        server.setResponse(QStringLiteral("/repos/PX4/Firmware/releases"), { 200, "[]", {} });
        server.setResponse(
            QStringLiteral("/manifest.json.gz"), { 200, FirmwareFixtures::gzip("{\"firmware\": []}"), {} });

        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Item {
                property var lines: []
                property real value: 0
                function append(text: string) { lines.push(text) }
            })",
            QUrl());
        // create() hands the item to the caller, and statusLog takes it over.
        statusLog.reset(qobject_cast<QQuickItem*>(component.create()));
    }

    // The controller works with the rig's log item and port list, so it must be destroyed before
    // the rig.
    std::unique_ptr<FirmwareUpgradeController> makeController(
        int statusTimeoutMs = 3000, const QString& singleFirmwareUrl = QString())
    {
        FirmwareUpgradeController::Config config;
        config.singleFirmwareUrl = singleFirmwareUrl;
        config.worker.portLister = ports.lister();
        config.worker.bootloader = FirmwareTest::fastSettings(statusTimeoutMs);
        config.worker.retryMs = 10;
        config.eraseTickMs = 5;
        // It gets no QObject parent, which leaves the returned pointer as its sole owner.
        auto controller = std::make_unique<FirmwareUpgradeController>(config, nullptr);
        // One item plays both parts: append() collects the log lines and the value property holds
        // the progress.
        controller->setStatusLog(statusLog.get());
        controller->setProgressBar(statusLog.get());
        return controller;
    }

    QStringList lines() const { return statusLog->property("lines").toStringList(); }
    double progress() const { return statusLog->property("value").toDouble(); }

    TestHttpServer server;
    TestPortList ports;
    QQmlEngine engine;
    // Declared after the engine so that the item is destroyed before the engine that created it.
    std::unique_ptr<QQuickItem> statusLog;
};
