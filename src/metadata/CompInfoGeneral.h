#pragma once

// The general metadata of a component: which other metadata types it offers, with their URIs and
// CRCs.

#include "CompInfo.h"

#include <QtCore/QMap>

#include <optional>

class CompInfoGeneral : public CompInfo
{
    Q_OBJECT

public:
    CompInfoGeneral(uint8_t compId, MetadataVehicleInterface* vehicle, QObject* parent = nullptr);

    void setJson(const QString& metadataJsonFileName) override;
    // Copies the listed record of compInfo's type into it; an unlisted type gets an empty record.
    void setUris(CompInfo& compInfo) const;
    bool isMetaDataTypeSupported(int type) const;

private:
    std::optional<QMap<int, CompInfoUris>> _supportedTypes;
};
