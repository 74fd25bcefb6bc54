#pragma once

// The persisted description of a link: name, kind, flags and, in the subclasses, the port, hosts
// or file. It exists whether or not the link is connected; it holds only a weak reference to its
// connected link, so a configuration never keeps a link alive.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class LinkInterface;
class QSettings;

Q_MOC_INCLUDE("LinkInterface.h")

class LinkConfiguration;
using SharedLinkConfigurationPtr = std::shared_ptr<LinkConfiguration>;
using SharedLinkInterfacePtr = std::shared_ptr<LinkInterface>;
using WeakLinkInterfacePtr = std::weak_ptr<LinkInterface>;

class LinkConfiguration : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(LinkInterface* link READ link NOTIFY linkChanged)
    Q_PROPERTY(LinkType linkType READ type CONSTANT)
    Q_PROPERTY(bool dynamic READ isDynamic WRITE setDynamic NOTIFY dynamicChanged)
    Q_PROPERTY(bool autoConnect READ isAutoConnect WRITE setAutoConnect NOTIFY autoConnectChanged)
    Q_PROPERTY(QString settingsURL READ settingsURL CONSTANT)
    Q_PROPERTY(QString settingsTitle READ settingsTitle CONSTANT)
    Q_PROPERTY(bool highLatency READ isHighLatency WRITE setHighLatency NOTIFY highLatencyChanged)

public:
    // The numbers are what the settings file stores as "type".
    enum LinkType {
        TypeSerial = 0,
        TypeUdp = 1,
        TypeTcp = 2,
        TypeBluetooth = 3,
        TypeLogReplay = 4,
        TypeLast = 5 // the count, not a kind
    };
    Q_ENUM(LinkType)

    LinkConfiguration(const QString& name, QObject* parent = nullptr);
    // Takes the link reference, name and flags; a subclass's copy constructor then calls copyFrom.
    LinkConfiguration(const LinkConfiguration& source, QObject* parent = nullptr);
    ~LinkConfiguration() override;

    QString name() const { return _name; }
    void setName(const QString& name);
    LinkInterface* link() const;
    // Used by the link manager. The same link again does nothing.
    void setLink(const SharedLinkInterfacePtr& link);

    bool isDynamic() const { return _dynamic; }
    void setDynamic(bool dynamic);
    bool isAutoConnect() const { return _autoConnect; }
    void setAutoConnect(bool autoConnect);
    bool isHighLatency() const { return _highLatency; }
    void setHighLatency(bool highLatency);

    virtual void copyFrom(const LinkConfiguration* source);
    virtual LinkType type() const = 0;
    // Read and write the subclass's own keys under the group path root.
    virtual void loadSettings(QSettings& settings, const QString& root) = 0;
    virtual void saveSettings(QSettings& settings, const QString& root) const = 0;
    virtual QString settingsURL() const = 0;
    virtual QString settingsTitle() const = 0;

    // A new configuration of the class for the type, without parent; null for any other value.
    static LinkConfiguration* createSettings(int type, const QString& name);
    // A full copy made with the source type's copy constructor; null for an unknown type.
    static LinkConfiguration* duplicateSettings(const LinkConfiguration* source);

signals:
    void nameChanged(const QString& name);
    void linkChanged();
    void dynamicChanged();
    void autoConnectChanged();
    void highLatencyChanged();

private:
    QString _name;
    WeakLinkInterfacePtr _link;
    QMetaObject::Connection _linkDisconnectedConnection;
    QMetaObject::Connection _linkDestroyedConnection;
    bool _dynamic = false;
    bool _autoConnect = false;
    bool _highLatency = false;
};
