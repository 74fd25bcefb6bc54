/*
 * Reads the airframe metadata XML into memory and walks it token by token, with a state that
 * enforces the nesting of airframes, version, groups and airframes within a group. Each airframe
 * enters PX4AirframeCatalogue as soon as its start tag is read, so a failed walk has to empty the
 * catalogue afterwards. The loaded flag is set only after a complete walk, and from then on
 * loadAirframes returns at once.
 */
#include "PX4AirframeLoader.h"

#include "KVXLoggingCategory.h"
#include "PX4AirframeCatalogue.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QXmlStreamReader>

KVX_LOGGING_CATEGORY(PX4AirframeLoaderLog, "PX4AirframeLoaderLog")

namespace {

// Shared by the whole process like the catalogue it describes. The two must be reset together,
// because loadAirframes refuses to run while the flag is false and the catalogue is filled.
bool g_loaded = false;

// How far the walk has come. VersionSeen also holds between two groups, and InGroup between two
// airframes of a group.
enum class State { None, InAirframes, VersionSeen, InGroup, InAirframe };

// Walks the document; false where it stops early (the reason logged where there is one).
bool parseAirframes(QXmlStreamReader& xml)
{
    State state = State::None;
    QString typeName;
    QString imageName;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // An end tag steps back to the enclosing level, so that a sibling can follow: after an
        // airframe closes, the state is InGroup and the next airframe is accepted.
        if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("airframe")) {
                state = State::InGroup;
            } else if (name == QLatin1String("airframe_group")) {
                state = State::VersionSeen;
            } else if (name == QLatin1String("airframes")) {
                state = State::InAirframes;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringView name = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (name == QLatin1String("airframes")) {
            if (state != State::None) {
                qCWarning(PX4AirframeLoaderLog) << "Badly formed XML";
                return false;
            }
            state = State::InAirframes;
        } else if (name == QLatin1String("version")) {
            if (state != State::InAirframes) {
                qCWarning(PX4AirframeLoaderLog) << "Badly formed XML";
                return false;
            }
            bool ok = false;
            // This reads past the closing version tag, so that end tag does not reach the branch
            // above. Empty or non-numeric text leaves ok false.
            const int version = xml.readElementText().toInt(&ok);
            if (!ok) {
                qCWarning(PX4AirframeLoaderLog) << "Badly formed XML";
                return false;
            }
            // Version 1 and higher numbers pass; 0 and negative ones are refused.
            if (version < 1) {
                qCWarning(PX4AirframeLoaderLog) << "Unsupported airframe metadata version" << version;
                return false;
            }
            state = State::VersionSeen;
        } else if (name == QLatin1String("airframe_version_major") || name == QLatin1String("airframe_version_minor")) {
            // Accepted in whatever state the walk is in and left without effect: the skip consumes
            // the end tag as well, and the state stays as it was.
            xml.skipCurrentElement();
        } else if (name == QLatin1String("airframe_group")) {
            // This also refuses a group nested in another group, since the state is then InGroup
            // or InAirframe.
            if (state != State::VersionSeen) {
                qCWarning(PX4AirframeLoaderLog) << "Airframe group before the version";
                return false;
            }
            if (!attributes.hasAttribute(QLatin1String("name")) || !attributes.hasAttribute(QLatin1String("image"))) {
                qCWarning(PX4AirframeLoaderLog) << "Badly formed XML";
                return false;
            }
            // Held until the next group starts, because each airframe is added with the name and
            // picture of its type. A group without airframes therefore never appears in the
            // catalogue.
            typeName = attributes.value(QLatin1String("name")).toString();
            imageName = attributes.value(QLatin1String("image")).toString();
            state = State::InGroup;
        } else if (name == QLatin1String("airframe")) {
            if (state != State::InGroup || !attributes.hasAttribute(QLatin1String("name"))
                || !attributes.hasAttribute(QLatin1String("id"))) {
                qCWarning(PX4AirframeLoaderLog) << "Badly formed XML";
                return false;
            }
            const int id = attributes.value(QLatin1String("id")).toInt(); // 0 when not a number
            PX4AirframeCatalogue::add(typeName, imageName, attributes.value(QLatin1String("name")).toString(), id);
            state = State::InAirframe;
        } else if (state == State::InAirframe) {
            // The airframe's own details (outputs, maintainer, ...).
            xml.skipCurrentElement();
        } else {
            qCWarning(PX4AirframeLoaderLog) << "Badly formed XML";
            return false;
        }
    }
    // The loop also ends on a parse error, such as a truncated document, because atEnd() is true
    // then too. Only this check tells that apart from a complete walk.
    if (xml.hasError()) {
        qCWarning(PX4AirframeLoaderLog) << "Badly formed XML" << xml.errorString();
        return false;
    }
    return true;
}

} // namespace

PX4AirframeLoader::PX4AirframeLoader(QObject* parent)
    : QObject(parent)
{
}

QString PX4AirframeLoader::airframeMetaDataFile()
{
    const QString cached = QFileInfo(QSettings().fileName()).dir().filePath(QLatin1String(cachedFileName));
    // Existence alone decides which file is used; its content is first judged while parsing.
    return QFile::exists(cached) ? cached : QLatin1String(builtInResource);
}

bool PX4AirframeLoader::loaded()
{
    return g_loaded;
}

void PX4AirframeLoader::resetForTesting()
{
    g_loaded = false;
    PX4AirframeCatalogue::clear();
}

void PX4AirframeLoader::loadAirframes()
{
    if (g_loaded) {
        return;
    }
    if (!PX4AirframeCatalogue::isEmpty()) {
        // An earlier attempt stopped half-way.
        qCWarning(PX4AirframeLoaderLog) << "Internal error";
        // Loading on top of existing entries would list airframes twice, since add() does not look
        // for duplicates.
        return;
    }
    const QString fileName = airframeMetaDataFile();
    if (!QFile::exists(fileName)) {
        qCWarning(PX4AirframeLoaderLog) << "Internal error";
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(PX4AirframeLoaderLog) << "Failed opening airframe XML";
        return;
    }
    const QByteArray content = file.readAll();
    file.close();
    QXmlStreamReader xml(content);
    if (xml.hasError()) {
        qCWarning(PX4AirframeLoaderLog) << "Badly formed XML" << xml.errorString();
        return;
    }
    if (parseAirframes(xml)) {
        // After a failure the flag stays false and the catalogue is empty, so the next call starts
        // afresh.
        g_loaded = true;
    } else {
        // Nothing of a file that stopped half-way is offered.
        PX4AirframeCatalogue::clear();
    }
}
