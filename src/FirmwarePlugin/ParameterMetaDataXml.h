#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Shared by the firmwares' parameter metadata readers.
namespace ParameterMetaDataXml {

// Walks the whole document once before anything is stored, so a file with an XML error
// (truncated, damaged) contributes nothing instead of a partial table.
bool wellFormed(const QByteArray& bytes, QString& errorString);

} // namespace ParameterMetaDataXml
