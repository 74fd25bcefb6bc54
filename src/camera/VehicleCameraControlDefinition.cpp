// VehicleCameraControl: obtaining, localising and loading the camera definition file.

#include "CameraDefinitionCache.h"
#include "CameraVehicle.h"
#include "Fact.h"
#include "KVXCameraOptionExclusion.h"
#include "KVXCameraOptionRange.h"
#include "KVXLZMA.h"
#include "KVXLoggingCategory.h"
#include "VehicleCameraControl.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtQml/QQmlEngine>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <iterator>

// Obtains a camera's XML definition, translates it into the user's language and turns it into
// facts, option exclusions and option ranges. _fetchDefinition tries the cache file, then HTTP or
// MAVLink FTP, and reports the outcome through dataReady, where an empty array stands for failure.
// _onDefinitionData takes such bytes, turns to a locally held definition when they are empty, and
// completes the set-up either way. Loading has a fixed order: parse, translate, check the header,
// build the parameters, then write the cache, so a refused file is not kept. _cached links the two
// halves: bytes that came from the cache are not written back.
KVX_DECLARE_LOGGING_CATEGORY(CameraControlLog)

namespace {

// Upper bound on the hops of one download; with 5, a sixth redirection ends the reply with an
// error.
constexpr int maxRedirects = 5;
// Dynamic property set on a reply that is aborted for its size, so the finished handler can tell
// that case from other aborts.
const char* const tooLargeProperty = "kvxDefinitionTooLarge";

// Accepted "type" names, in the order of FactMetaData::ValueType.
const char* const typeNames[] = { "Uint8", "Int8", "Uint16", "Int16", "Uint32", "Int32", "Uint64", "Int64", "Float",
    "Double", "String", "Bool", "ElapsedSeconds", "Custom" };

// Ignores case, so "uint8" and "Uint8" both match. On an unknown name it returns false and leaves
// type untouched.
bool typeFromName(const QString& name, FactMetaData::ValueType& type)
{
    for (int i = 0; i < int(std::size(typeNames)); i++) {
        if (name.compare(QLatin1String(typeNames[i]), Qt::CaseInsensitive) == 0) {
            // The table index is cast straight to the enum value, so "Uint16" at index 2 becomes
            // value 2. Inserting or reordering a name without the same change in the enum would
            // give parameters the wrong type.
            type = FactMetaData::ValueType(i);
            return true;
        }
    }
    return false;
}

// A flag attribute is on unless it reads exactly "0".
bool flagOn(const QDomElement& element, const QString& name, bool absent)
{
    // The comparison is literal: "false" or an empty attribute still counts as on. A missing
    // attribute yields whatever default the caller passes in absent.
    return element.hasAttribute(name) ? element.attribute(name) != QLatin1String("0") : absent;
}

// Searches at any depth below parent, not just its direct children, in document order.
QDomElement firstDescendant(const QDomElement& parent, const QString& tag)
{
    // With no match, item(0) is a null node and its conversion a null element, so callers test
    // isNull() instead of a count.
    return parent.elementsByTagName(tag).item(0).toElement();
}

// The non-empty texts of every itemTag inside the first listTag below parent.
QStringList listTexts(const QDomElement& parent, const QString& listTag, const QString& itemTag)
{
    QStringList texts;
    const QDomElement list = firstDescendant(parent, listTag);
    // A missing list and a list without usable texts both give an empty result; callers cannot
    // tell them apart and do not need to.
    if (list.isNull()) {
        return texts;
    }
    const QDomNodeList items = list.elementsByTagName(itemTag);
    for (int i = 0; i < items.count(); i++) {
        const QString text = items.item(i).toElement().text();
        // Empty elements are dropped, so the result may be shorter than the number of items in the
        // file.
        if (!text.isEmpty()) {
            texts.append(text);
        }
    }
    return texts;
}

// Goes by the name alone, not by the content, which is why the FTP download has to carry the
// suffix of its source into the local file name.
bool endsCompressed(const QString& path)
{
    return path.endsWith(QLatin1String(".lzma"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".xz"), Qt::CaseInsensitive);
}

} // namespace

// --- Obtaining the file ---

void VehicleCameraControl::_fetchDefinition(const QString& uri)
{
    // The cache counts only if it belongs to this very uri. An unreadable, oversized or unparsable
    // cache file is logged and control falls through to a fresh download.
    if (CameraDefinitionCache::isCachedFor(_cacheFile, uri)) {
        QFile file(_cacheFile);
        QByteArray bytes;
        if (_readDefinitionFile(file, bytes, "Could not read cached camera definition file:")) {
            // A trial parse whose document is thrown away: it keeps a damaged cache file from
            // being delivered when the source could still be asked.
            if (QDomDocument().setContent(bytes)) {
                // Has to be set before the signal, since a slot run directly from it may already
                // reach the load, which reads this flag to decide whether to write the cache.
                _cached = true;
                emit dataReady(bytes);
                return;
            }
            qCWarning(CameraControlLog) << "Could not parse cached camera definition file:" << _cacheFile;
        }
    }
    switch (CameraDefinitionCache::sourceOf(uri)) {
    case CameraDefinitionCache::SourceHttp:
        _httpRequest(uri);
        return;
    // FTP is handled after the switch, because it needs a destination on disk, unlike HTTP, whose
    // body is read from the reply.
    case CameraDefinitionCache::SourceFtp:
        break;
    case CameraDefinitionCache::SourceUnsupported:
        qCWarning(CameraControlLog).noquote()
            << "Camera definition address refused:" << CameraDefinitionCache::displayUri(uri);
        emit dataReady(QByteArray());
        return;
    }
    // The FTP download is stored beside the cache file, so without a cache path there is no
    // directory or name to give it.
    if (_cacheFile.isEmpty()) {
        qCWarning(CameraControlLog).noquote() << "No place to download the camera definition to:" << uri;
        emit dataReady(QByteArray());
        return;
    }
    // The local name keeps the compression suffix because _onFtpDownloadComplete decides by it
    // whether to inflate. A cache file "cam.xml" and a source ending in ".XZ" give "cam.xml.xz",
    // which is later inflated to "cam.xml".
    QString suffix;
    if (uri.endsWith(QLatin1String(".lzma"), Qt::CaseInsensitive)) {
        suffix = QStringLiteral(".lzma");
    } else if (uri.endsWith(QLatin1String(".xz"), Qt::CaseInsensitive)) {
        suffix = QStringLiteral(".xz");
    }
    const QFileInfo cache(_cacheFile);
    // The cache directory may not exist yet on a first run, and the download is told to write into
    // it.
    QDir().mkpath(cache.absolutePath());
    const bool started = _vehicle.downloadFile(
        this,
        [this](const QString& localFile, const QString& errorMsg) { _onFtpDownloadComplete(localFile, errorMsg); },
        _componentId, CameraDefinitionCache::ftpUri(uri), cache.absolutePath(), cache.fileName() + suffix);
    // A download that did not start is answered here with an empty array, so the waiting set-up
    // still goes on.
    if (!started) {
        qCWarning(CameraControlLog).noquote() << "Camera definition download over MAVLink FTP refused:" << uri;
        emit dataReady(QByteArray());
    }
}

// Starts the request and returns at once. Success, error, timeout, refused redirection and excess
// size all end in the reply's finished signal, and so in _onDefinitionDownloadFinished.
void VehicleCameraControl::_httpRequest(const QString& uri)
{
    // Created on first use and kept as a child of this object, so a camera whose definition comes
    // from the cache or over FTP makes no manager here.
    if (!_netManager) {
        _netManager = new QNetworkAccessManager(this);
    }
    QNetworkRequest request { QUrl(uri) };
    // Each redirection is judged below: same host, never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    // A server that takes the connection and never answers would otherwise hold the camera's
    // set-up (settings, storage, capture status) back for good.
    request.setTransferTimeout(_vehicle.timing().definitionDownloadMs);
    QNetworkReply* const reply = _netManager->get(request);
    // Each hop is compared with the address first asked for, not with the previous hop, so a chain
    // of redirections cannot drift step by step to another host.
    const QUrl origin = request.url();
    connect(reply, &QNetworkReply::redirected, reply, [reply, origin](const QUrl& target) {
        // A target may be relative; it is resolved against the reply's current address so that the
        // scheme and host tests below have something to compare.
        const QUrl next = reply->url().resolved(target);
        const QString scheme = next.scheme().toLower();
        const bool sameHost = next.host().compare(origin.host(), Qt::CaseInsensitive) == 0;
        // True when the request did not start on https, or when the target is https. So http to
        // http and http to https pass, while https to http is refused.
        const bool secure = origin.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
            || scheme == QLatin1String("https");
        if (sameHost && secure && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
            // Under the user-verified policy Qt does not follow the redirection until this signal
            // is emitted.
            emit reply->redirectAllowed();
            return;
        }
        qCWarning(CameraControlLog).noquote()
            << "Camera definition redirection refused:"
            << next.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
        // Aborting makes the reply finish with an error, so a refused redirection takes the same
        // route as a failed download and dataReady is still emitted.
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // Both numbers are needed: total is -1 when the server announces no length, and then the
        // bytes received so far are the measure. An announced length over the limit stops the
        // transfer early.
        if (received > CameraDefinitionCache::maxDefinitionSize || total > CameraDefinitionCache::maxDefinitionSize) {
            // The mark must be set before abort(), which can run the finished handler before it
            // returns.
            reply->setProperty(tooLargeProperty, true);
            reply->abort();
        }
    });
    // The handler finds its reply through sender(), so it has to be called by this signal and not
    // directly.
    connect(reply, &QNetworkReply::finished, this, &VehicleCameraControl::_onDefinitionDownloadFinished);
}

void VehicleCameraControl::_onDefinitionDownloadFinished()
{
    auto* const reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply) {
        return;
    }
    // An aborted reply (too large, a refused redirection) is closed and has nothing to read.
    QByteArray data = reply->isOpen() ? reply->readAll() : QByteArray();
    // Read apart from the network error: a reply without an error but with a status other than
    // 200, such as 204, is treated as a failure too.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString url
        = reply->request().url().toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    // Tested before the general error branch, because an aborted reply also carries an error and
    // would otherwise be logged as a plain download failure.
    if (reply->property(tooLargeProperty).toBool()) {
        data.clear();
        qCWarning(CameraControlLog).noquote() << "Camera definition file too large:" << url << "over"
                                              << CameraDefinitionCache::maxDefinitionSize << "bytes";
    } else if (reply->error() != QNetworkReply::NoError || status.toInt() != 200) {
        data.clear();
        qCWarning(CameraControlLog).noquote() << QStringLiteral("Camera Definition (%1) download error: %2 status: %3")
                                                     .arg(url, reply->errorString(), status.toString());
    } else {
        data.append('\n');
    }
    // The manager that owns the reply goes after the set-up, outside this reply's signal.
    emit dataReady(data);
}

// Turns the downloaded file into bytes and removes it from disk on each path. Whatever goes wrong,
// dataReady is emitted exactly once, with an empty array unless a file was read successfully.
void VehicleCameraControl::_onFtpDownloadComplete(const QString& localFile, const QString& errorMsg)
{
    QByteArray bytes;
    if (!errorMsg.isEmpty()) {
        qCWarning(CameraControlLog).noquote() << "Camera definition download failed:" << errorMsg;
        // A failed transfer may have left part of the file behind.
        QFile::remove(localFile);
        emit dataReady(bytes);
        return;
    }
    QString target = localFile;
    if (endsCompressed(localFile)) {
        // Cuts at the last dot only, so "cam.xml.lzma" becomes "cam.xml".
        target = localFile.left(localFile.lastIndexOf(QLatin1Char('.')));
        // The limit applies twice: to the compressed file before any work is done, and through the
        // last argument of decompressFile to the output, since a small archive can inflate to a
        // very large file.
        const bool fits = QFileInfo(localFile).size() <= CameraDefinitionCache::maxDefinitionSize;
        if (!fits || !KVXLZMA::decompressFile(localFile, target, CameraDefinitionCache::maxDefinitionSize)) {
            qCWarning(CameraControlLog) << "Inflate of compressed xml failed" << localFile;
            QFile::remove(target);
            // An empty target marks the failure: the read below is skipped and bytes stays empty.
            target.clear();
        }
        QFile::remove(localFile);
    }
    if (!target.isEmpty()) {
        QFile file(target);
        if (file.exists()) {
            _readDefinitionFile(file, bytes, "Could not read downloaded camera definition file: ");
        }
        // Not a cache file until it has loaded: the load writes it again, with its key.
        file.close();
        QFile::remove(target);
    }
    emit dataReady(bytes);
}

// Accepts a file that is already open as well as one that still has to be opened. On failure it
// logs and returns false, and bytes holds no partial content from an oversized file.
bool VehicleCameraControl::_readDefinitionFile(QFile& file, QByteArray& bytes, const char* readError)
{
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
        qCWarning(CameraControlLog) << readError << file.fileName();
        return false;
    }
    // Asks for one byte more than allowed. A file exactly at the limit returns that many bytes and
    // passes; a larger one returns limit + 1 and is refused, without being read whole.
    bytes = file.read(CameraDefinitionCache::maxDefinitionSize + 1);
    if (bytes.size() > CameraDefinitionCache::maxDefinitionSize) {
        qCWarning(CameraControlLog) << "Camera definition file too large:" << file.fileName();
        bytes.clear();
        return false;
    }
    return true;
}

// The local definition is a substitute for missing data, not for bad data: bytes that arrive but
// fail to load do not lead to it.
void VehicleCameraControl::_onDefinitionData(const QByteArray& data)
{
    if (!data.isEmpty()) {
        _loadCameraDefinitionFile(data);
    } else {
        QFile file;
        QByteArray bytes;
        // The order of the conditions matters: the file is read only once the vehicle has supplied
        // one for this model, and an empty file is not passed to the parser.
        if (_vehicle.localCameraDefinitionFile(_modelName, file)
            && _readDefinitionFile(file, bytes, "Could not read local camera definition file:") && !bytes.isEmpty()) {
            _loadCameraDefinitionFile(bytes);
        }
    }
    // Runs whether or not a definition was loaded, so a camera without one still completes its
    // set-up.
    _completeInitialization();
}

// --- Loading ---

bool VehicleCameraControl::_loadCameraDefinitionFile(const QByteArray& bytes)
{
    if (bytes.size() > CameraDefinitionCache::maxDefinitionSize) {
        qCWarning(CameraControlLog) << "Camera definition file too large:" << bytes.size() << "bytes";
        return false;
    }
    QDomDocument document;
    QString errorMsg;
    int errorLine = 0;
    if (!document.setContent(bytes, false, &errorMsg, &errorLine)) {
        qCCritical(CameraControlLog) << "Unable to parse camera definition file on line:" << errorLine;
        qCCritical(CameraControlLog).noquote() << errorMsg;
        return false;
    }
    // Has to come before anything is read from the document, because the model name, descriptions
    // and option names below are taken from the translated tree.
    if (!_handleLocalization(document)) {
        return false;
    }
    const QDomElement definition = document.elementsByTagName(QStringLiteral("definition")).item(0).toElement();
    const QDomElement model = definition.firstChildElement(QStringLiteral("model"));
    const QDomElement vendor = definition.firstChildElement(QStringLiteral("vendor"));
    bool versionOk = false;
    // A missing or non-numeric attribute leaves versionOk false. Version 0 is accepted, negative
    // numbers are not.
    const int version = definition.attribute(QStringLiteral("version")).toInt(&versionOk);
    if (!definition.isNull() && (!versionOk || version < 0)) {
        qCWarning(CameraControlLog).noquote()
            << "Unknown camera definition version:" << definition.attribute(QStringLiteral("version"));
    }
    // A missing definition element makes model and vendor null as well, but it is tested on its
    // own so that the version warning above stays silent for it.
    if (definition.isNull() || !versionOk || version < 0 || model.isNull() || vendor.isNull()) {
        qCWarning(CameraControlLog) << "Unable to load camera constants from camera definition";
        return false;
    }
    _version = version;
    _modelName = model.text();
    _vendor = vendor.text();
    const QDomNodeList parameters = document.elementsByTagName(QStringLiteral("parameters"));
    if (parameters.isEmpty()) {
        return false;
    }
    if (!_loadSettings(parameters)) {
        qCWarning(CameraControlLog) << "Unable to load camera parameters from camera definition";
        return false;
    }
    // Written last, so a file that failed a check above is downloaded again next time. A failed
    // write is just logged: the definition in memory is usable without the cache.
    if (!_cached && !_cacheFile.isEmpty()) {
        // The bytes as received: a later start in another language translates them again.
        QString error;
        if (!CameraDefinitionCache::write(_cacheFile, bytes, _definitionUri, error)) {
            qCWarning(CameraControlLog).noquote()
                << QStringLiteral("Could not save cache file %1. Error: %2").arg(_cacheFile, error);
        }
    }
    return true;
}

// Finds the best locale entry and applies it to the document. A language without an entry is not
// an error: the file's own texts stay and the load continues.
bool VehicleCameraControl::_handleLocalization(QDomDocument& document)
{
    const QString systemName = QLocale().name();
    // Both sides are reduced to lower case with underscores, so "pt-BR" in the file matches the
    // system's "pt_BR".
    QString language = systemName.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    if (language == QLatin1String("en_us")) {
        return true;
    }
    const QDomElement localization = document.elementsByTagName(QStringLiteral("localization")).item(0).toElement();
    if (localization.isNull()) {
        return true;
    }
    // Two passes, so that an exact match wins wherever it stands: with de_DE listed before de_AT,
    // a de_AT system still gets de_AT.
    const QDomNodeList locales = localization.elementsByTagName(QStringLiteral("locale"));
    for (int i = 0; i < locales.count(); i++) {
        const QDomElement locale = locales.item(i).toElement();
        if (!locale.hasAttribute(QStringLiteral("name"))) {
            qCWarning(CameraControlLog) << "Localization entry is missing its name attribute";
            continue;
        }
        const QString name
            = locale.attribute(QStringLiteral("name")).toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
        if (name == language) {
            return _replaceLocaleStrings(locale, document);
        }
    }
    // Only the language: de_AT takes a de_DE translation.
    language = language.left(3);
    for (int i = 0; i < locales.count(); i++) {
        const QDomElement locale = locales.item(i).toElement();
        if (locale.hasAttribute(QStringLiteral("name"))
            && locale.attribute(QStringLiteral("name")).toLower().startsWith(language)) {
            return _replaceLocaleStrings(locale, document);
        }
    }
    qCWarning(CameraControlLog) << "No match for" << systemName << "in camera definition file";
    return true;
}

bool VehicleCameraControl::_replaceLocaleStrings(const QDomElement& locale, QDomDocument& document)
{
    // Entries apply in file order, each to what the earlier ones left, so "A"->"B" then "B"->"C"
    // turns an "A" into "C". Only whole attribute values and whole texts are replaced, in the
    // parsed document, so a translation holding quotes or angle brackets stays text.
    QList<QString> translations;
    // Maps an original text to the positions of its entries in translations. Positions are
    // appended in file order, so each list is ascending, which the search in translate relies on.
    QHash<QString, QList<int>> entriesOf;
    const QDomNodeList strings = locale.elementsByTagName(QStringLiteral("strings"));
    for (int i = 0; i < strings.count(); i++) {
        const QDomElement entry = strings.item(i).toElement();
        if (entry.hasAttribute(QStringLiteral("original")) && entry.hasAttribute(QStringLiteral("translated"))) {
            entriesOf[entry.attribute(QStringLiteral("original"))].append(int(translations.size()));
            translations.append(entry.attribute(QStringLiteral("translated")));
        }
    }
    if (translations.isEmpty()) {
        return true;
    }
    const auto translate = [&](const QString& value) {
        QString current = value;
        // Position of the last entry applied. Each round must find a later one, so the loop ends
        // even when entries form a circle: with A to B, B to C and C to A at 0, 1 and 2, an "A"
        // goes through B and C back to "A" and stops, as entry 0 is not after 2.
        int after = -1;
        for (;;) {
            const auto entries = entriesOf.constFind(current);
            if (entries == entriesOf.constEnd()) {
                return current;
            }
            const auto next
                = std::find_if(entries->begin(), entries->end(), [after](int index) { return index > after; });
            if (next == entries->end()) {
                return current;
            }
            after = *next;
            current = translations.at(after);
        }
    };
    // An explicit stack in place of recursion, so deeply nested elements do not use up the call
    // stack. The visiting order is irrelevant, since each value is translated on its own.
    QList<QDomElement> pending { document.documentElement() };
    while (!pending.isEmpty()) {
        QDomElement element = pending.takeLast();
        // The translation table itself is left out of the walk, otherwise its "original" and
        // "translated" attributes would be rewritten while they serve as the source.
        if (element.tagName() == QLatin1String("localization")) {
            continue;
        }
        QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); i++) {
            // DOM nodes are handles to shared data, so setting the value on this copy changes the
            // document. The attribute's name plays no part: any value equal to an original is
            // replaced.
            QDomAttr attribute = attributes.item(i).toAttr();
            const QString translated = translate(attribute.value());
            if (translated != attribute.value()) {
                attribute.setValue(translated);
            }
        }
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.isElement()) {
                pending.append(child.toElement());
            } else if (child.nodeType() == QDomNode::TextNode) {
                // The test on the node type leaves CDATA sections as they are, which isText()
                // would have let in.
                QDomText text = child.toText();
                const QString translated = translate(text.data());
                if (translated != text.data()) {
                    text.setData(translated);
                }
            }
        }
    }
    return true;
}

// Works in two passes over the first parameters element. The first checks the names and collects
// the settings, so a nameless or dotted parameter refuses the file before a single fact is made.
bool VehicleCameraControl::_loadSettings(const QDomNodeList& parameters)
{
    const QDomNodeList list = parameters.item(0).toElement().elementsByTagName(QStringLiteral("parameter"));
    QStringList settings;
    for (int i = 0; i < list.count(); i++) {
        const QDomElement parameter = list.item(i).toElement();
        if (!parameter.hasAttribute(QStringLiteral("name"))) {
            qCCritical(CameraControlLog) << "Parameter entry missing parameter name";
            return false;
        }
        // A dot separates fact groups in a lookup: such a parameter could never be found again.
        if (parameter.attribute(QStringLiteral("name")).contains(QLatin1Char('.'))) {
            qCCritical(CameraControlLog).noquote()
                << QStringLiteral("Parameter name %1 holds a dot").arg(parameter.attribute(QStringLiteral("name")));
            return false;
        }
        // A parameter without the attribute counts as a control. One with control="0" still
        // becomes a fact in the second pass but is not listed as a setting.
        if (flagOn(parameter, QStringLiteral("control"), true)) {
            settings.append(parameter.attribute(QStringLiteral("name")));
        }
    }
    for (int i = 0; i < list.count(); i++) {
        const QDomElement parameter = list.item(i).toElement();
        if (!_loadParameter(parameter, parameter.attribute(QStringLiteral("name")))) {
            return false;
        }
    }
    // Reached with an empty map when the parameters element holds no parameter at all, which
    // counts as a failed load.
    if (_nameToFactMetaDataMap.isEmpty()) {
        return false;
    }
    // Listed only once every parameter has loaded: a file refused part-way leaves a basic camera,
    // not settings that name parameters it never made.
    _settings = settings;
    _addFactGroup(this, QStringLiteral("camera"));
    // Comes after the whole list has been loaded, because a range names another parameter, which
    // may stand later in the file than the option that holds it.
    _loadRangeValues();
    _activeSettings = _settings;
    emit activeSettingsChanged();
    return true;
}

// Builds the metadata first and the fact last. A missing type, description or required option
// attribute returns false and ends the load, whereas an unusable default, min, max, step or
// decimalPlaces is logged and skipped.
bool VehicleCameraControl::_loadParameter(const QDomElement& parameter, const QString& factName)
{
    if (!parameter.hasAttribute(QStringLiteral("type"))) {
        qCCritical(CameraControlLog).noquote() << QStringLiteral("Parameter %1 missing parameter type").arg(factName);
        return false;
    }
    const bool control = flagOn(parameter, QStringLiteral("control"), true);
    const bool readOnly = flagOn(parameter, QStringLiteral("readonly"), false);
    const bool writeOnly = flagOn(parameter, QStringLiteral("writeonly"), false);
    if (readOnly && writeOnly) {
        qCCritical(CameraControlLog).noquote()
            << QStringLiteral("Parameter %1 cannot be both read only and write only").arg(factName);
    }
    FactMetaData::ValueType type = FactMetaData::valueTypeInt32;
    if (!typeFromName(parameter.attribute(QStringLiteral("type")), type)) {
        qCCritical(CameraControlLog).noquote() << QStringLiteral("Unknown type for parameter %1").arg(factName);
        return false;
    }
    const QDomElement description = parameter.firstChildElement(QStringLiteral("description"));
    if (description.isNull()) {
        qCCritical(CameraControlLog).noquote()
            << QStringLiteral("Parameter %1 missing parameter description").arg(factName);
        return false;
    }
    const QStringList updates = _loadUpdates(parameter);
    if (!updates.isEmpty()) {
        _requestUpdates[factName] = updates;
    }
    auto* const metaData = new FactMetaData(type, factName, this);
    // Keeps the QML engine from garbage-collecting an object that C++ still refers to through the
    // map and the fact.
    QQmlEngine::setObjectOwnership(metaData, QQmlEngine::CppOwnership);
    metaData->setShortDescription(description.text());
    metaData->setLongDescription(description.text());
    // A parameter of type Custom gets no control, even when the file asks for one.
    metaData->setHasControl(type != FactMetaData::valueTypeCustom && control);
    metaData->setReadOnly(readOnly);
    metaData->setWriteOnly(writeOnly);

    const QDomElement options = firstDescendant(parameter, QStringLiteral("options"));
    // The choices inside parameter ranges use the tag "roption", so this search at any depth does
    // not pick them up as options of the parameter itself. Without an options element the list is
    // empty and the loop does not run.
    const QDomNodeList optionList
        = options.isNull() ? QDomNodeList() : options.elementsByTagName(QStringLiteral("option"));
    for (int i = 0; i < optionList.count(); i++) {
        const QDomElement option = optionList.item(i).toElement();
        QString optName;
        QString optValue;
        QVariant optVariant;
        if (!_loadNameValue(option, factName, *metaData, optName, optValue, optVariant)) {
            // The metadata is not yet in the map or attached to a fact, so it can be deleted here
            // at once instead of staying with its parent.
            delete metaData;
            return false;
        }
        metaData->addEnumInfo(optName, optVariant);
        _originalOptNames[factName].append(optName);
        _originalOptValues[factName].append(optVariant);
        // Exclusions and ranges are tied to the option's value as written in the file, not to the
        // converted variant.
        const QStringList exclusions = _loadExclusions(option);
        if (!exclusions.isEmpty()) {
            _valueExclusions.append(new KVXCameraOptionExclusion(this, factName, optValue, exclusions));
        }
        if (!_loadRanges(option, factName, optValue)) {
            delete metaData;
            return false;
        }
    }

    // The type's own limits: "min" and "max" are read after the options and the default.
    const auto convert = [&](const char* attribute, bool convertOnly, const char* invalid, QVariant& value) {
        const QString text = parameter.attribute(QLatin1String(attribute));
        QString error;
        if (metaData->convertAndValidateRaw(text, convertOnly, value, error)) {
            return true;
        }
        qCWarning(CameraControlLog) << invalid << factName << " type:" << int(type) << " value:" << text
                                    << " error:" << error;
        return false;
    };
    QVariant value;
    if (parameter.hasAttribute(QStringLiteral("default"))
        && convert("default", false, "Invalid default value for", value)) {
        metaData->setRawDefaultValue(value);
    }
    // The first parameter of a given name wins. A repeat is logged and its metadata dropped, but
    // true is returned so that the rest of the file still loads.
    if (_nameToFactMetaDataMap.contains(factName)) {
        qCWarning(CameraControlLog).noquote() << "Duplicate fact name:" << factName;
        delete metaData;
        return true;
    }
    if (parameter.hasAttribute(QStringLiteral("min")) && convert("min", true, "Invalid min value for", value)) {
        metaData->setRawMin(value);
    }
    if (parameter.hasAttribute(QStringLiteral("max")) && convert("max", true, "Invalid max value for", value)) {
        metaData->setRawMax(value);
    }
    if (parameter.hasAttribute(QStringLiteral("step")) && convert("step", true, "Invalid step value for", value)) {
        metaData->setRawIncrement(value.toDouble());
    }
    if (parameter.hasAttribute(QStringLiteral("decimalPlaces"))
        && convert("decimalPlaces", true, "Invalid decimal places value for", value)) {
        metaData->setDecimalPlaces(value.toInt());
    }
    if (parameter.hasAttribute(QStringLiteral("unit"))) {
        metaData->setRawUnits(parameter.attribute(QStringLiteral("unit")));
    }
    _nameToFactMetaDataMap[factName] = metaData;
    auto* const fact = new Fact(_componentId, factName, type, this);
    fact->setMetaData(metaData, false);
    // The fact starts from the metadata's default until another value replaces it, so the default
    // has to be set on the metadata before this point.
    fact->containerSetRawValue(metaData->rawDefaultValue());
    addParameter(fact);
    return true;
}

// Fills the three output arguments. A missing name or value refuses the file, while a value that
// does not fit the parameter's type is logged without ending the load.
bool VehicleCameraControl::_loadNameValue(const QDomElement& option, const QString& factName,
    const FactMetaData& metaData, QString& optName, QString& optValue, QVariant& optVariant)
{
    if (!option.hasAttribute(QStringLiteral("name"))) {
        qCCritical(CameraControlLog).noquote() << QStringLiteral("Malformed option for parameter %1").arg(factName);
        return false;
    }
    if (!option.hasAttribute(QStringLiteral("value"))) {
        qCCritical(CameraControlLog).noquote() << QStringLiteral("Malformed value for parameter %1").arg(factName);
        return false;
    }
    optName = option.attribute(QStringLiteral("name"));
    optValue = option.attribute(QStringLiteral("value"));
    QString error;
    if (!metaData.convertAndValidateRaw(optValue, false, optVariant, error)) {
        qCWarning(CameraControlLog) << "Invalid option value, name:" << factName << " type:" << int(metaData.type())
                                    << " value:" << optValue << " error:" << error;
    }
    return true;
}

QStringList VehicleCameraControl::_loadExclusions(const QDomElement& option)
{
    return listTexts(option, QStringLiteral("exclusions"), QStringLiteral("exclude"));
}

// Reads the texts from the parameter element; _loadParameter stores them under the parameter's
// name, and a parameter without any gets no entry.
QStringList VehicleCameraControl::_loadUpdates(const QDomElement& parameter)
{
    return listTexts(parameter, QStringLiteral("updates"), QStringLiteral("update"));
}

// Collects, for one option, the choices it leaves to other parameters. No parameterranges element
// is the normal case and counts as success; a range without its parameter, or a choice without
// name or value, refuses the file.
bool VehicleCameraControl::_loadRanges(const QDomElement& option, const QString& factName, const QString& paramValue)
{
    const QDomElement ranges = firstDescendant(option, QStringLiteral("parameterranges"));
    if (ranges.isNull()) {
        return true;
    }
    const QDomNodeList rangeList = ranges.elementsByTagName(QStringLiteral("parameterrange"));
    for (int i = 0; i < rangeList.count(); i++) {
        const QDomElement range = rangeList.item(i).toElement();
        if (!range.hasAttribute(QStringLiteral("parameter"))) {
            qCCritical(CameraControlLog).noquote()
                << QStringLiteral("Malformed option range for parameter %1").arg(factName);
            return false;
        }
        // Parallel lists: the name and value at one index belong together. Both attributes are
        // checked before either is appended, so the lists stay equal in length.
        QStringList names;
        QStringList values;
        const QDomNodeList roptions = range.elementsByTagName(QStringLiteral("roption"));
        for (int j = 0; j < roptions.count(); j++) {
            const QDomElement roption = roptions.item(j).toElement();
            if (!roption.hasAttribute(QStringLiteral("name"))) {
                qCCritical(CameraControlLog).noquote()
                    << QStringLiteral("Malformed roption for parameter %1").arg(factName);
                return false;
            }
            if (!roption.hasAttribute(QStringLiteral("value"))) {
                qCCritical(CameraControlLog).noquote()
                    << QStringLiteral("Malformed rvalue for parameter %1").arg(factName);
                return false;
            }
            names.append(roption.attribute(QStringLiteral("name")));
            values.append(roption.attribute(QStringLiteral("value")));
        }
        // A range without choices is ignored. Otherwise an option value "1" whose range for "iso"
        // lists two roptions yields one object with two names and two values; a missing condition
        // is passed on as an empty string.
        if (!names.isEmpty()) {
            _optionRanges.append(
                new KVXCameraOptionRange(this, factName, paramValue, range.attribute(QStringLiteral("parameter")),
                    range.attribute(QStringLiteral("condition")), names, values));
        }
    }
    return true;
}
