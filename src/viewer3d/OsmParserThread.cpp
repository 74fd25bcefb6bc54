/*
 * Streams an OpenStreetMap XML file once, on a worker thread, and builds the table of building
 * outlines. Nodes fill a position table, ways turn into chains of node ids and candidate
 * buildings, and relations join the chains of their member ways into outlines with holes. Only
 * after the last element are the ids converted to metres around the centre of the bounds. The
 * finished result is stored under a mutex before fileParsed is emitted, and takeResult hands it
 * over once. The _stopping flag, set from another thread, ends the read between top-level
 * elements.
 */
#include "OsmParserThread.h"

#include "Viewer3DUtils.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutexLocker>
#include <QtCore/QXmlStreamReader>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(OsmParserLog, "kvx.viewer3d.osmparser")

namespace {

// Beyond these a tag is a typo or vandalism, not a building.
constexpr float maxBuildingHeight = 2000.0f;
constexpr float maxBuildingLevels = 500.0f;

// A building of one of these kinds counts as one level when no size is known; other kinds count as
// two.
const QStringList singleLevelBuildings
    = { QStringLiteral("bungalow"), QStringLiteral("shed"), QStringLiteral("kiosk"), QStringLiteral("cabin") };
const QStringList leisureBuildings
    = { QStringLiteral("stadium"), QStringLiteral("sports_hall"), QStringLiteral("sauna") };

using NodeChain = std::vector<qint64>;

// Degrees, as read from the file; _readNode admits only values within 90 and 180.
struct NodePosition {
    double latitude;
    double longitude;
};

// Outlines stay as node ids until _convert, because the reference they are measured from may not
// be known yet. A height or level count of 0 means unknown.
struct PendingBuilding {
    std::vector<NodeChain> outer;
    std::vector<NodeChain> inner;
    float height = 0;
    float levels = 0;
};

// The whole text must be a number: "12.5" gives 12.5, while "12 m" gives 0, the value for unknown.
// A number above the limit also gives 0 and is not cut down to the limit.
float tagNumber(QStringView text, float limit)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > limit) {
        return 0;
    }
    return value;
}

// Chains of node ids (the member ways of a multipolygon) joined end to end, reversed where needed,
// into closed rings. A chain that finds no partner is closed on itself when it still has an area.
std::vector<NodeChain> joinRings(std::vector<NodeChain> chains)
{
    // For the chains 1-2-3, 5-4-3 and 5-1, the ring starts as 5-1, takes 1-2-3 to become 5-1-2-3,
    // then takes 5-4-3 reversed and ends as 5-1-2-3-4-5, which is closed.
    std::vector<NodeChain> rings;
    while (!chains.empty()) {
        // The chains must not be empty, as front() and back() are read at once; _readWay stores
        // only chains of two or more nodes.
        NodeChain ring = std::move(chains.back());
        chains.pop_back();
        while (ring.front() != ring.back()) {
            auto partner = std::find_if(chains.begin(), chains.end(),
                [&](const NodeChain& chain) { return chain.front() == ring.back() || chain.back() == ring.back(); });
            if (partner == chains.end()) {
                break;
            }
            if (partner->back() == ring.back()) {
                std::reverse(partner->begin(), partner->end());
            }
            // The partner's first node is skipped, as it is already the ring's last.
            ring.insert(ring.end(), partner->begin() + 1, partner->end());
            chains.erase(partner);
        }
        if (ring.front() != ring.back()) {
            qCDebug(OsmParserLog) << "multipolygon ring left open, closed on itself";
            ring.push_back(ring.front());
        }
        // The closing node counts too, so four entries are the least that can make a triangle. A
        // lone chain 1-2 is closed to 1-2-1 and dropped here.
        if (ring.size() >= 4) {
            rings.push_back(std::move(ring));
        }
    }
    return rings;
}

// Reads one file in one pass. Ways look up nodes, and relations look up ways, among what has
// already been read, so a reference to something later in the file finds nothing. The device and
// the stop flag are only referred to and must outlive the reader.
class OsmFileReader
{
public:
    OsmFileReader(QIODevice* device, const std::atomic<bool>& stopping)
        : _xml(device)
        , _stopping(stopping)
    {
    }

    void read(OsmParseResult& result, QGeoCoordinate& gpsRef)
    {
        // Enters the root element, whatever its name; the loop below then walks its children.
        if (!_xml.readNextStartElement()) {
            return;
        }
        // Each branch must consume its element up to the end tag, otherwise the next call would go
        // on inside that element and take its end for the end of the file's list. The flag is
        // looked at only here, so a stop waits for the element in progress.
        while (!_stopping && _xml.readNextStartElement()) {
            const QStringView name = _xml.name();
            if (name == u"bounds") {
                _readBounds(result, gpsRef);
            } else if (name == u"node") {
                _readNode();
            } else if (name == u"way") {
                _readWay(result);
            } else if (name == u"relation") {
                _readRelation();
            } else {
                _xml.skipCurrentElement();
            }
        }
        // An XML error ends the loop but keeps what was read: if the bounds came before it, the
        // buildings so far are still converted.
        if (_xml.hasError()) {
            qCWarning(OsmParserLog) << "OSM file read up to an error:" << _xml.errorString() << "line"
                                    << _xml.lineNumber();
        }
        if (result.valid) {
            _convert(result, gpsRef);
        }
    }

private:
    void _readBounds(OsmParseResult& result, QGeoCoordinate& gpsRef)
    {
        const QXmlStreamAttributes attributes = _xml.attributes();
        // A missing, unreadable or non-finite attribute counts as 0.
        auto value = [&](QLatin1String name) {
            const float number = attributes.hasAttribute(name) ? attributes.value(name).toFloat() : 0.0f;
            return std::isfinite(number) ? double(number) : 0.0;
        };
        const double minLat = value(QLatin1String("minlat"));
        const double minLon = value(QLatin1String("minlon"));
        const double maxLat = value(QLatin1String("maxlat"));
        const double maxLon = value(QLatin1String("maxlon"));
        result.coordinateMin = QGeoCoordinate(minLat, minLon, 0);
        result.coordinateMax = QGeoCoordinate(maxLat, maxLon, 0);
        // The midpoint of the bounds: latitudes 47.25 and 47.75 give 47.5. Outlines are measured
        // from here, and _grow does not move it when it widens the bounds.
        gpsRef = QGeoCoordinate(float(minLat + maxLat) / 2.0f, float(minLon + maxLon) / 2.0f, 0);
        result.valid = result.coordinateMin.isValid() && result.coordinateMax.isValid() && gpsRef.isValid();
        if (!result.valid) {
            qCWarning(OsmParserLog) << "OSM bounds outside the earth, file not used";
        }
        _xml.skipCurrentElement();
    }

    void _readNode()
    {
        // Taken before skipCurrentElement, which moves the reader past the start tag that holds
        // them.
        const QXmlStreamAttributes attributes = _xml.attributes();
        const qint64 id
            = attributes.hasAttribute(QLatin1String("id")) ? attributes.value(QLatin1String("id")).toLongLong() : -1;
        const double latitude = attributes.value(QLatin1String("lat")).toDouble();
        const double longitude = attributes.value(QLatin1String("lon")).toDouble();
        _xml.skipCurrentElement();
        if (id < 1) {
            return;
        }
        if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90
            || std::abs(longitude) > 180) {
            qCDebug(OsmParserLog) << "node" << id << "has no usable position, skipped";
            // A repeated id follows its last entry, so an unusable one also removes the position
            // stored before.
            _nodes.remove(id);
            return;
        }
        _nodes.insert(id, { latitude, longitude });
    }

    // Keeps the way in two roles: as a chain that relations can join, and as a candidate building.
    // Roads and other ways with three or more known nodes become candidates too; they have no
    // size, and buildingToMesh passes over them.
    void _readWay(OsmParseResult& result)
    {
        const qint64 id = _xml.attributes().value(QLatin1String("id")).toLongLong();
        NodeChain chain;
        PendingBuilding building;
        // Starts inside out, so that the first known node sets all four limits.
        double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
        int missingNodes = 0;
        while (_xml.readNextStartElement()) {
            const QXmlStreamAttributes attributes = _xml.attributes();
            if (_xml.name() == u"nd") {
                const qint64 ref = attributes.value(QLatin1String("ref")).toLongLong();
                const auto node = _nodes.constFind(ref);
                if (ref > 0 && node != _nodes.cend()) {
                    // Only ids with a known position enter the chain; the outline runs straight
                    // across a missing node.
                    chain.push_back(ref);
                    minLat = std::min(minLat, node->latitude);
                    maxLat = std::max(maxLat, node->latitude);
                    minLon = std::min(minLon, node->longitude);
                    maxLon = std::max(maxLon, node->longitude);
                } else if (ref > 0) {
                    missingNodes++;
                }
            } else if (_xml.name() == u"tag") {
                _applyTag(building, attributes.value(QLatin1String("k")), attributes.value(QLatin1String("v")));
            }
            _xml.skipCurrentElement();
        }
        // An id that is missing or not a number reads as 0. The test comes after the loop because
        // the element has to be consumed in any case.
        if (id == 0) {
            return;
        }
        if (missingNodes > 0) {
            qCDebug(OsmParserLog) << "way" << id << "names" << missingNodes << "nodes the file lacks; left out";
        }
        // Two nodes outline nothing alone but can be one side of a multipolygon ring. The chain is
        // copied here, as it is moved into the building below.
        if (chain.size() >= 2) {
            _wayChains.insert(id, chain);
        }
        if (chain.size() < 3) {
            _buildings.erase(id);
            return;
        }
        // Only ways with a size widen the bounds, so a long road does not stretch the map.
        if (building.levels > 0 || building.height > 0) {
            _grow(result, minLat, minLon, maxLat, maxLon);
        }
        building.outer.push_back(std::move(chain));
        _buildings[id] = std::move(building);
    }

    // Called for each tag in file order. The guessed levels apply only while no size is known, and
    // a later explicit tag replaces them: building=yes sets 2 and building:levels=5 then makes it
    // 5; in the other order the 5 stays.
    static void _applyTag(PendingBuilding& building, QStringView key, QStringView value)
    {
        const bool unknownSize = building.levels == 0 && building.height == 0;
        if (key == u"building:levels") {
            building.levels = tagNumber(value, maxBuildingLevels);
        } else if (key == u"height") {
            building.height = tagNumber(value, maxBuildingHeight);
        } else if (key == u"building" && unknownSize) {
            building.levels = singleLevelBuildings.contains(value) ? 1 : 2;
        } else if (key == u"leisure" && unknownSize && leisureBuildings.contains(value)) {
            building.levels = 2;
        }
    }

    static void _grow(OsmParseResult& result, double minLat, double minLon, double maxLat, double maxLon)
    {
        // Before the bounds element there is nothing to widen, and reading that element sets both
        // corners afresh.
        if (!result.coordinateMin.isValid() || !result.coordinateMax.isValid()) {
            return;
        }
        result.coordinateMin.setLatitude(std::min(result.coordinateMin.latitude(), minLat));
        result.coordinateMin.setLongitude(std::min(result.coordinateMin.longitude(), minLon));
        result.coordinateMax.setLatitude(std::max(result.coordinateMax.latitude(), maxLat));
        result.coordinateMax.setLongitude(std::max(result.coordinateMax.longitude(), maxLon));
    }

    // Turns a multipolygon into one building. Its members are gathered first and acted on only
    // after the loop, because the type tag that makes it a multipolygon can follow them.
    void _readRelation()
    {
        const qint64 id = _xml.attributes().value(QLatin1String("id")).toLongLong();
        PendingBuilding building;
        std::vector<NodeChain> outer;
        std::vector<NodeChain> inner;
        std::vector<qint64> members;
        bool multipolygon = false;
        bool isBuilding = false;
        while (_xml.readNextStartElement()) {
            const QXmlStreamAttributes attributes = _xml.attributes();
            if (_xml.name() == u"member") {
                _takeMember(attributes, building, outer, inner, members);
            } else if (_xml.name() == u"tag") {
                if (attributes.value(QLatin1String("k")) == u"type"
                    && attributes.value(QLatin1String("v")) == u"multipolygon") {
                    multipolygon = true;
                } else if (attributes.value(QLatin1String("k")) == u"building") {
                    isBuilding = true;
                }
            }
            _xml.skipCurrentElement();
        }
        if (id == 0 || !multipolygon || members.empty()) {
            return;
        }
        // A size taken from the members comes first; the two levels are a fallback for a relation
        // tagged as a building.
        if (isBuilding && building.levels == 0 && building.height == 0) {
            building.levels = 2;
        }
        // The members' own records go, or their walls would be drawn twice and a way around a
        // courtyard could stand as a building of its own. Their sizes were already taken in
        // _takeMember.
        for (const qint64 member : members) {
            _buildings.erase(member);
        }
        for (NodeChain& ring : joinRings(std::move(outer))) {
            building.outer.push_back(std::move(ring));
        }
        for (NodeChain& ring : joinRings(std::move(inner))) {
            building.inner.push_back(std::move(ring));
        }
        if (!building.outer.empty()) {
            _buildings[members.front()] = std::move(building);
        }
    }

    // A member way: its nodes join the relation's outer or inner chains, its size the relation's.
    void _takeMember(const QXmlStreamAttributes& attributes, PendingBuilding& building, std::vector<NodeChain>& outer,
        std::vector<NodeChain>& inner, std::vector<qint64>& members)
    {
        // Node, way and relation ids are counted apart: only ways outline a building.
        if (attributes.hasAttribute(QLatin1String("type")) && attributes.value(QLatin1String("type")) != u"way") {
            return;
        }
        const qint64 ref = attributes.value(QLatin1String("ref")).toLongLong();
        const auto chain = _wayChains.constFind(ref);
        // A way not read so far, or with fewer than two known nodes, has no chain and is left out.
        // Of the others, only the role "inner" makes a hole; an empty or unknown role counts as
        // outer.
        if (chain == _wayChains.cend()) {
            return;
        }
        (attributes.value(QLatin1String("role")) == u"inner" ? inner : outer).push_back(*chain);
        const auto record = _buildings.find(ref);
        if (record != _buildings.end()) {
            // The largest size among the members wins: an outline of height 12 and a hole without
            // one give 12.
            building.height = std::max(building.height, record->second.height);
            building.levels = std::max(building.levels, record->second.levels);
        }
        members.push_back(ref);
    }

    Earcut::Ring _ring(const NodeChain& chain, const QGeoCoordinate& gpsRef) const
    {
        Earcut::Ring ring;
        ring.reserve(chain.size());
        for (const qint64 id : chain) {
            const NodePosition node = _nodes.value(id);
            // Converted at altitude 0 and stored without the third component, since the mesh adds
            // the heights itself.
            const QVector3D enu = convertGpsToEnu(QGeoCoordinate(node.latitude, node.longitude, 0), gpsRef);
            ring.emplace_back(enu.x(), enu.y());
        }
        return ring;
    }

    // Outlines go into metres once the whole file is read, so that ways before the bounds use the
    // file's own reference too.
    void _convert(OsmParseResult& result, const QGeoCoordinate& gpsRef)
    {
        for (auto& [id, pending] : _buildings) {
            BuildingType_t& building = result.buildings[id];
            building.height = pending.height;
            building.levels = pending.levels;
            for (const NodeChain& chain : pending.outer) {
                building.outerRings.push_back(_ring(chain, gpsRef));
            }
            for (const NodeChain& chain : pending.inner) {
                building.innerRings.push_back(_ring(chain, gpsRef));
            }
        }
    }

    QXmlStreamReader _xml;
    // The flag belongs to OsmParserThread and is set by stop() while this reader runs.
    const std::atomic<bool>& _stopping;
    // Needed until the end of the read, as _convert looks up the positions again.
    QHash<qint64, NodePosition> _nodes;
    // Kept apart from _buildings so that a way stays available to later relations after its
    // building record is erased.
    QHash<qint64, NodeChain> _wayChains;
    std::map<qint64, PendingBuilding> _buildings;
};

} // namespace

OsmParserThread::OsmParserThread(QObject* parent)
    : QObject(parent)
{
    _thread.setObjectName(QStringLiteral("OsmParser"));
    // The receiver's thread is looked up when the signal is emitted, so the slot runs on _thread
    // although the connection is made before the move.
    connect(this, &OsmParserThread::startThread, this, &OsmParserThread::_startThreadEvent, Qt::QueuedConnection);
    // Qt refuses to move an object that has a parent, so this one must be created without.
    moveToThread(&_thread);
    _thread.start();
}

OsmParserThread::~OsmParserThread()
{
    stop();
}

void OsmParserThread::stop()
{
    // The flag comes first: quit() ends only the event loop, which cannot return while a read is
    // still running in the slot. Calling stop() again does no harm, and the destructor does so.
    _stopping = true;
    _thread.quit();
    _thread.wait();
}

QSharedPointer<const OsmParseResult> OsmParserThread::takeResult()
{
    QMutexLocker lock(&_resultMutex);
    // Leaves null behind, so a second call before the next finished read gets nothing.
    return std::exchange(_result, {});
}

// The outcome is in two flags: opened is false when the file cannot be read at all, while opened
// without valid means that no usable bounds were found.
OsmParseResult OsmParserThread::parseFile(const QString& filePath, quint64 request)
{
    OsmParseResult result;
    result.request = request;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(OsmParserLog) << "OSM file cannot be opened:" << filePath << file.errorString();
        return result;
    }
    result.opened = true;
    OsmFileReader reader(&file, _stopping);
    reader.read(result, _gpsRef);
    if (result.valid) {
        result.gpsRef = _gpsRef;
    }
    return result;
}

void OsmParserThread::_startThreadEvent(const QString& filePath, quint64 request)
{
    // No signal answers this request; OsmParser has already set its message.
    if (filePath == QLatin1String(noFileText)) {
        return;
    }
    auto result = QSharedPointer<OsmParseResult>::create(parseFile(filePath, request));
    // A stopped read may hold only part of the file, so it is not handed over.
    if (_stopping) {
        return;
    }
    if (!result->opened) {
        emit fileUnreadable(request);
        return;
    }
    const bool valid = result->valid;
    {
        // Stored before the signal, so that the receiver finds it. A result nobody has taken yet
        // is replaced by the newer one.
        QMutexLocker lock(&_resultMutex);
        _result = result;
    }
    emit fileParsed(valid);
}
