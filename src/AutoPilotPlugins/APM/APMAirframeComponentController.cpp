/*
 * Fills the list of frame classes for copters and rovers, and turns a chosen parameter file into
 * changes the user can apply or drop. A load takes two downloads in turn: a JSON description from
 * the configured server, then the file at the address it names, once that address passes a check.
 * The file's lines are matched against the vehicle's parameters and held as pending changes.
 * Nothing is written to the vehicle until applyParameterChanges() runs.
 */
#include "APMAirframeComponentController.h"

#include "APMFrameClass.h"
#include "Fact.h"
#include "FactMetaData.h"
#include "FirmwarePlugin.h"
#include "FirmwareUpgradeSettings.h"
#include "KVXAppServices.h"
#include "KVXFileDownload.h"
#include "KVXLoggingCategory.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTextStream>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

KVX_LOGGING_CATEGORY(APMAirframeComponentControllerLog, "kvx.autopilotplugins.apmairframecomponentcontroller")

namespace {

constexpr int defaultComponent = -1;
constexpr int skippedCopterFrameClass = 6; // the helicopter: ArduCopter's heli build has no frame choice
// The placeholder takes the parameter file's name. The text carries a query as well as a path, so
// loadParameters() has to split it.
const QString contentsPath = QStringLiteral("/repos/ArduPilot/ardupilot/contents/Tools/Frame_params/%1?ref=master");
const QString githubApiHost = QStringLiteral("api.github.com");
const QString githubRawHost = QStringLiteral("raw.githubusercontent.com");

} // namespace

APMAirframeComponentController::APMAirframeComponentController(QObject* parent)
    : FactPanelController(parent)
    , _frameClassModel(new QmlObjectListModel(this))
{
    if (_vehicle) {
        _frameClassFact = getParameterFact(defaultComponent, QStringLiteral("FRAME_CLASS"), false);
        _frameTypeFact = getParameterFact(defaultComponent, QStringLiteral("FRAME_TYPE"), false);
        _buildFrameClasses();
    }
}

// The override cursor belongs to the whole application, so destroying the controller during a load
// must give it back or the wait cursor would stay.
APMAirframeComponentController::~APMAirframeComponentController()
{
    _finishLoading();
}

void APMAirframeComponentController::_buildFrameClasses()
{
    FirmwarePlugin* const plugin = _vehicle->firmwarePlugin();
    const bool copter = plugin && plugin->inherits("ArduCopterFirmwarePlugin");
    const bool rover = plugin && plugin->inherits("ArduRoverFirmwarePlugin");
    if ((!copter && !rover) || !_frameClassFact) {
        return;
    }
    const QStringList strings = _frameClassFact->enumStrings();
    const QVariantList values = _frameClassFact->enumValues();
    // The first enum entry is left out. Both lists bound the loop, so with 16 strings and 14
    // values it covers indexes 1 to 13.
    for (qsizetype i = 1; i < strings.count() && i < values.count(); i++) {
        const int frameClass = values.at(i).toInt();
        // The value is skipped on copters only; a rover class with the same number stays in the
        // list.
        if (copter && frameClass == skippedCopterFrameClass) {
            continue;
        }
        _frameClassModel->append(
            new APMFrameClass(strings.at(i), copter, frameClass, _frameTypeFact, _frameClassModel));
    }
}

QUrl APMAirframeComponentController::_serverUrl() const
{
    return QUrl(
        SettingsManager::instance()->firmwareUpgradeSettings()->ardupilotFrameParamsServer()->rawValue().toString());
}

// Can be called more than once for a load: Qt stacks override cursors, and the flag makes sure one
// set is matched by one restore. The download is deleted later, not at once, because this also
// runs inside the handler of its own signal.
void APMAirframeComponentController::_finishLoading()
{
    if (_cursorOverridden) {
        _cursorOverridden = false;
        QGuiApplication::restoreOverrideCursor();
    }
    if (_download) {
        _download->deleteLater();
    }
}

void APMAirframeComponentController::loadParameters(const QString& paramFile)
{
    // Only a GUI application has a cursor to override. The flag keeps a second load, started
    // before the first has ended, from stacking another one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !_cursorOverridden) {
        _cursorOverridden = true;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (_download) {
        _download->deleteLater();
    }
    _download = new KVXFileDownload(this);
    connect(_download, &KVXFileDownload::downloadComplete, this,
        &APMAirframeComponentController::_githubJsonDownloadComplete);
    QUrl url = _serverUrl();
    // Parsing the text as a URL separates "?ref=master" from the path; given to setPath() whole,
    // the question mark would be encoded as part of the path. The server's own path is kept as a
    // prefix, so a server ending in /base asks for /base/repos/...
    const QUrl path(contentsPath.arg(paramFile));
    url.setPath(url.path() + path.path());
    url.setQuery(path.query());
    // The scheme is tested first, so a server address without https never starts a download.
    if (url.scheme() != QLatin1String("https") || !_download->download(url.toString())) {
        qCWarning(APMAirframeComponentControllerLog) << "Frame parameter server refused:" << _serverUrl().host();
        KVXAppServices::showAppMessage(
            tr("Param file github json download failed: %1").arg(tr("invalid server address")));
        _finishLoading();
    }
}

// Decides whether the address named in the server's reply may be fetched: it must use https, carry
// no user name or password, and lie on the configured server or the one permitted raw-content
// host.
bool APMAirframeComponentController::_downloadAllowed(const QUrl& url) const
{
    const QUrl server = _serverUrl();
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty()) {
        return false;
    }
    const QString host = url.host().toLower();
    // A missing port counts as 443, so an address with :443 matches a server given without a port,
    // while :8443 does not.
    if (host == server.host().toLower() && url.port(443) == server.port(443)) {
        return true;
    }
    // GitHub's interface hands out its files on the raw-content host.
    return server.host().toLower() == githubApiHost && host == githubRawHost && url.port(443) == 443;
}

void APMAirframeComponentController::_githubJsonDownloadComplete(
    const QString&, const QString& localFile, const QString& errorMsg)
{
    if (!errorMsg.isEmpty()) {
        KVXAppServices::showAppMessage(tr("Param file github json download failed: %1").arg(errorMsg));
        _finishLoading();
        return;
    }
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(APMAirframeComponentControllerLog)
            << "Unable to open github json file" << localFile << file.errorString();
        _finishLoading();
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    // Removed before the parse result is looked at, so a malformed reply leaves no temporary file
    // behind.
    QFile::remove(localFile);
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(APMAirframeComponentControllerLog)
            << "Unable to open json document" << localFile << parseError.errorString();
        _finishLoading();
        return;
    }
    // A reply that is not an object, or lacks the field, gives an empty and therefore invalid URL,
    // which the check below refuses.
    const QUrl downloadUrl(document.object().value(QStringLiteral("download_url")).toString());
    if (!_downloadAllowed(downloadUrl)) {
        qCWarning(APMAirframeComponentControllerLog) << "Parameter file address refused, host:" << downloadUrl.host();
        KVXAppServices::showAppMessage(
            tr("Param file download failed: %1").arg(tr("the file's address is not on the frame parameter server")));
        _finishLoading();
        return;
    }
    // This slot runs on a signal from the first download, so that object must outlive the call.
    // The second download gets its own object, connected to the other handler.
    _download->deleteLater();
    _download = new KVXFileDownload(this);
    connect(_download, &KVXFileDownload::downloadComplete, this,
        &APMAirframeComponentController::_paramFileDownloadComplete);
    _download->download(downloadUrl.toString());
}

void APMAirframeComponentController::_paramFileDownloadComplete(
    const QString&, const QString& localFile, const QString& errorMsg)
{
    if (!errorMsg.isEmpty()) {
        KVXAppServices::showAppMessage(tr("Param file download failed: %1").arg(errorMsg));
        _finishLoading();
        return;
    }
    _readParameterFile(localFile);
    QFile::remove(localFile);
    _finishLoading();
}

void APMAirframeComponentController::_readParameterFile(const QString& localFile)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(APMAirframeComponentControllerLog)
            << "Unable to open downloaded parameter file" << localFile << file.errorString();
        return;
    }
    // Cleared only once the file is open, so a file that cannot be opened leaves the earlier
    // changes pending.
    _changes.clear();
    _rejectedLines.clear();
    ParameterManager* const parameters = _vehicle->parameterManager();
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // Keeping empty parts lets "NAME," reach the value check with an empty value instead of
        // being refused as no parameter line. Fields after the second are ignored.
        const QStringList parts = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (parts.count() < 2) {
            _rejectedLines << tr("%1: not a parameter line").arg(line);
            continue;
        }
        const QString name = parts.at(0).trimmed();
        if (!parameters->parameterExists(defaultComponent, name)) {
            _rejectedLines << tr("%1: the vehicle has no such parameter").arg(line);
            continue;
        }
        Fact* const fact = parameters->getParameter(defaultComponent, name);
        QVariant typed;
        QString error;
        // A fact without metadata cannot be checked and is refused too; its error text is still
        // empty, hence the general message.
        if (!fact->metaData() || !fact->metaData()->convertAndValidateRaw(parts.at(1).trimmed(), false, typed, error)) {
            _rejectedLines << tr("%1: %2").arg(line, error.isEmpty() ? tr("not a value of the parameter") : error);
            continue;
        }
        // The old value is kept as text for display and the new one in its converted type for
        // writing. Lines that repeat the current value are listed as well, and a name that occurs
        // twice gives two entries.
        _changes.append({ fact, name, fact->rawValueString(), typed });
    }
    qCDebug(APMAirframeComponentControllerLog)
        << "Parameter file read:" << _changes.count() << "changes," << _rejectedLines.count() << "lines refused";
    // Both signals are sent even when no line was accepted, so refused lines are announced too.
    // The list's change goes out before the signal that it is ready.
    emit parameterChangesChanged();
    emit parameterChangesReady();
}

QVariantList APMAirframeComponentController::parameterChanges() const
{
    QVariantList list;
    for (const Change& change : _changes) {
        QVariantMap entry;
        entry.insert(QStringLiteral("name"), change.name);
        entry.insert(QStringLiteral("oldValue"), change.oldValue);
        entry.insert(QStringLiteral("newValue"), change.newValue.toString());
        list << entry;
    }
    return list;
}

// Writes in file order, so the last of two entries for one parameter wins. With nothing pending it
// returns early and asks for no refresh.
void APMAirframeComponentController::applyParameterChanges()
{
    if (_changes.isEmpty()) {
        return;
    }
    for (const Change& change : std::as_const(_changes)) {
        if (change.fact) {
            change.fact->setRawValue(change.newValue);
        }
    }
    // Emptying the list after the loop makes a second call do nothing.
    discardParameterChanges();
    _vehicle->parameterManager()->refreshallParameters();
}

// Drops the pending entries and the refused lines without touching a fact; it also ends a
// successful apply.
void APMAirframeComponentController::discardParameterChanges()
{
    _changes.clear();
    _rejectedLines.clear();
    emit parameterChangesChanged();
}
