#pragma once

// The metadata of one COMP_METADATA_TYPE for one component: where it is found (the URI record the
// general metadata lists) and what receives the downloaded file (setJson).
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class MetadataVehicleInterface;

// Where one metadata type is found, as an entry of the general metadata lists it.
struct CompInfoUris {
    bool crcMetaDataValid = false;
    bool crcMetaDataFallbackValid = false;
    uint32_t crcMetaData = 0;
    uint32_t crcMetaDataFallback = 0;
    QString uriMetaData;
    QString uriMetaDataFallback;
    QString uriTranslation;
    QString uriTranslationFallback;
};

class CompInfo : public QObject
{
    Q_OBJECT

public:
    // COMP_METADATA_TYPE values used here.
    enum Type {
        TypeGeneral = 0,
        TypeParameter = 1,
        TypeEvents = 4,
        TypeActuators = 5,
    };

    CompInfo(int type, uint8_t compId, MetadataVehicleInterface* vehicle, QObject* parent = nullptr);

    // The local metadata file of the type; empty when none was obtained.
    virtual void setJson(const QString& metadataJsonFileName) = 0;

    void setUriMetaData(const QString& uri, uint32_t crc);
    bool available() const { return !uris.uriMetaData.isEmpty(); }

    const int type;
    MetadataVehicleInterface* const vehicle; // not owned; may be null in tests
    const uint8_t compId;
    CompInfoUris uris;
};
