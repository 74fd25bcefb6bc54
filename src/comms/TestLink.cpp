/*
 * Stands in for a real transport: it connects at once on the caller's thread, records what is
 * written and how often it was asked to disconnect, and can forward writes over UDP. Its
 * configuration's public fields steer this behaviour, including a refused connect. The factory
 * builds both classes and turns away configurations of other kinds.
 */
#include "TestLink.h"

#include <QtCore/QSettings>
#include <QtNetwork/QUdpSocket>

TestLinkConfiguration::TestLinkConfiguration(const QString& name, LinkType type, QObject* parent)
    : LinkConfiguration(name, parent)
    , _type(type)
{
}

TestLinkConfiguration::TestLinkConfiguration(const TestLinkConfiguration& source, QObject* parent)
    : LinkConfiguration(source, parent)
    , _type(source._type)
{
    // Brings over the public fields; _type is set in the initializer list because copyFrom leaves
    // it alone, so a later copyFrom cannot change a configuration's link type.
    copyFrom(&source);
}

void TestLinkConfiguration::copyFrom(const LinkConfiguration* source)
{
    LinkConfiguration::copyFrom(source);
    if (const auto* testSource = qobject_cast<const TestLinkConfiguration*>(source)) {
        port = testSource->port;
        secure = testSource->secure;
        refuseConnect = testSource->refuseConnect;
        udpTargetAddress = testSource->udpTargetAddress;
        udpTargetPort = testSource->udpTargetPort;
    }
}

void TestLinkConfiguration::loadSettings(QSettings& settings, const QString& root)
{
    // A missing or non-numeric value gives 0, replacing the current port. The other test fields
    // are not stored and keep their values.
    port = settings.value(root + QStringLiteral("/port"), 0).toInt();
}

void TestLinkConfiguration::saveSettings(QSettings& settings, const QString& root) const
{
    settings.setValue(root + QStringLiteral("/port"), port);
}

TestLink::TestLink(const SharedLinkConfigurationPtr& config, QObject* parent)
    : LinkInterface(config, parent)
{
}

TestLink::~TestLink() = default;

bool TestLink::connect()
{
    const auto* config = qobject_cast<const TestLinkConfiguration*>(linkConfiguration().get());
    // A refusal returns false without any signal and leaves the connected state as it was.
    if (config && config->refuseConnect) {
        return false;
    }
    if (config && config->udpTargetPort != 0) {
        _udpSocket = new QUdpSocket(this);
    }
    _connected = true;
    // Emitted before connect() returns, unlike a threaded link, whose signal arrives later through
    // the event loop.
    emit connected();
    return true;
}

void TestLink::disconnect()
{
    // Counted before the state check, so repeated calls show up here while disconnected is emitted
    // once per connection.
    disconnectCalls++;
    if (!_connected) {
        return;
    }
    _connected = false;
    emit disconnected();
}

bool TestLink::isSecureConnection() const
{
    const auto* config = qobject_cast<const TestLinkConfiguration*>(linkConfiguration().get());
    return config && config->secure;
}

void TestLink::_writeBytes(const QByteArray& bytes)
{
    // Both lists grow together: writeThreads[i] is the thread on which written[i] was handed over.
    // The connected state is not consulted, so writes before connect() are recorded too.
    written.append(bytes);
    writeThreads.append(QThread::currentThread());
    if (_udpSocket) {
        // The socket exists only if connect() found a TestLinkConfiguration, which is why the cast
        // result is used without a test.
        const auto* config = qobject_cast<const TestLinkConfiguration*>(linkConfiguration().get());
        _udpSocket->writeDatagram(bytes, config->udpTargetAddress, config->udpTargetPort);
    }
    emit bytesSent(this, bytes);
}

LinkConfiguration* TestLinkFactory::createConfiguration(int type, const QString& name)
{
    // TypeLast marks the end of the range and is not a type itself, so it is refused like a
    // negative number.
    if (type < 0 || type >= LinkConfiguration::TypeLast) {
        return nullptr;
    }
    return new TestLinkConfiguration(name, static_cast<LinkConfiguration::LinkType>(type));
}

LinkConfiguration* TestLinkFactory::duplicateConfiguration(const LinkConfiguration& source)
{
    if (const auto* testSource = qobject_cast<const TestLinkConfiguration*>(&source)) {
        return new TestLinkConfiguration(*testSource);
    }
    return nullptr;
}

SharedLinkInterfacePtr TestLinkFactory::createLink(const SharedLinkConfigurationPtr& config)
{
    // The check keeps TestLink from being built on a foreign configuration, whose test fields it
    // could not read; the caller gets an empty pointer.
    if (!qobject_cast<TestLinkConfiguration*>(config.get())) {
        return SharedLinkInterfacePtr();
    }
    return std::make_shared<TestLink>(config);
}
