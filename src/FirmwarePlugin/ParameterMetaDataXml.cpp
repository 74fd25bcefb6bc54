/*
 * Reads token after token with Qt's stream reader until the end or an error, whose text goes out
 * only on failure.
 */
#include "ParameterMetaDataXml.h"

#include <QtCore/QXmlStreamReader>

namespace ParameterMetaDataXml {

bool wellFormed(const QByteArray& bytes, QString& errorString)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
    }
    if (xml.hasError()) {
        errorString = xml.errorString();
        return false;
    }
    return true;
}

} // namespace ParameterMetaDataXml
