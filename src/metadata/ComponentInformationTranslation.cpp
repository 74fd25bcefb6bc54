/*
 * Fetches the translation file for the current locale and writes a translated copy of a metadata
 * JSON file. downloadAndTranslate finds the URL in a summary file and starts the download;
 * onDownloadCompleted decompresses the result if needed, calls translateJsonUsingTS and emits
 * downloadComplete with a path or an error. The translation itself reads the TS file into a map
 * from path to text, then walks the JSON by the rules in its own "translation" object.
 * _toTranslateJsonFile bridges the download, while _translations, _defs and _stepsLeft serve one
 * walk, so an object handles one translation at a time.
 */
#include "ComponentInformationTranslation.h"

#include "JsonHelper.h"
#include "KVXAppServices.h"
#include "KVXCachedFileDownload.h"
#include "KVXLZMA.h"
#include "KVXLoggingCategory.h"
#include "KVXTemporaryFile.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtCore/QXmlStreamReader>

KVX_LOGGING_CATEGORY(ComponentInformationTranslationLog, "ComponentInformationTranslationLog")

namespace {

// Decided by the name alone, so the downloaded file must keep its suffix.
bool isCompressed(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".lzma"), Qt::CaseInsensitive)
        || fileName.endsWith(QStringLiteral(".xz"), Qt::CaseInsensitive);
}

// A fresh file in the private temporary directory, created exclusively: translations of several
// vehicles (or a file still being read) never share one, and no existing file is written over.
QString uniqueTemporaryName(const QString& fileTemplate)
{
    return KVXTemporaryFile::reserveUnique(fileTemplate);
}

// Rules may refer to each other; a chain of references this long only comes from a loop.
constexpr int maxRefDepth = 32;
// Rule applications per file. Rules may branch at every level (a "list" and a "$ref" side by side),
// so depth alone does not bound the work; a real parameter file takes some ten thousand.
constexpr int maxTranslationSteps = 500000;

// The text of the element the reader stands on, with the text of nested elements; the reader ends
// on the element's end.
QString elementText(QXmlStreamReader& reader)
{
    return reader.readElementText(QXmlStreamReader::IncludeChildElements);
}

// The text of a "translation" element. A plural message holds one "numerusform" per plural form
// (and a length-variant message one "lengthvariant" each): metadata texts have no count, so the
// first non-empty form, the one for a single item, stands for the message.
QString translationText(QXmlStreamReader& reader)
{
    QString text;
    QString firstForm;
    bool hasForms = false;
    // Nested elements are read to their end by elementText, so the first end element seen here is
    // that of the translation itself.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isStartElement()) {
            const bool form
                = reader.name() == QLatin1String("numerusform") || reader.name() == QLatin1String("lengthvariant");
            const QString inner = elementText(reader);
            if (form) {
                hasForms = true;
                if (firstForm.isEmpty()) {
                    firstForm = inner;
                }
            }
        } else if (reader.isEndElement()) {
            break;
        }
    }
    // With forms present, the loose text is only what stands between them, such as line breaks,
    // and is dropped. If all forms are empty the result is empty, which the caller treats as no
    // translation.
    return hasForms ? firstForm : text;
}

} // namespace

ComponentInformationTranslation::ComponentInformationTranslation(
    QObject* parent, KVXCachedFileDownload* cachedFileDownload)
    : QObject(parent)
    , _cachedFileDownload(cachedFileDownload)
{
}

QString ComponentInformationTranslation::localeName()
{
    return KVXAppServices::locale().name();
}

bool ComponentInformationTranslation::downloadAndTranslate(
    const QString& summaryJsonFile, const QString& toTranslateJsonFile, int maxCacheAgeSec)
{
    // Kept for onDownloadCompleted; a second call before the download ends would replace it.
    _toTranslateJsonFile = toTranslateJsonFile;
    const QString locale = localeName();
    const QString url = _translationUrl(summaryJsonFile, locale);
    if (url.isEmpty() || !_cachedFileDownload) {
        return false;
    }
    // The downloader is shared, so the connection lasts for one download only; left in place, it
    // would also react to files that others fetch. It is made before download() so that a
    // completion signalled inside that call is not missed.
    connect(_cachedFileDownload, &KVXCachedFileDownload::downloadComplete, this,
        &ComponentInformationTranslation::onDownloadCompleted);
    if (!_cachedFileDownload->download(url, maxCacheAgeSec)) {
        qCWarning(ComponentInformationTranslationLog) << "Metadata translation download failed";
        disconnect(_cachedFileDownload, &KVXCachedFileDownload::downloadComplete, this,
            &ComponentInformationTranslation::onDownloadCompleted);
        // A false result means that no downloadComplete signal follows, so the caller has to go on
        // by itself.
        return false;
    }
    return true;
}

QString ComponentInformationTranslation::_translationUrl(const QString& summaryJsonFile, const QString& locale) const
{
    QJsonDocument document;
    QString errorString;
    if (!JsonHelper::parseJsonFile(summaryJsonFile, document, errorString)) {
        qCWarning(ComponentInformationTranslationLog)
            << "Metadata translation summary json file open failed:" << errorString;
        return QString();
    }
    // The summary maps locale names to objects, such as "de_DE" to one with a "url" member. The
    // name must match exactly: there is no fallback from "de_DE" to "de".
    const QJsonObject localeObject = document.object().value(locale).toObject();
    if (localeObject.isEmpty()) {
        qCWarning(ComponentInformationTranslationLog) << "Locale " + locale + " not found in json";
        return QString();
    }
    const QString url = localeObject.value(QStringLiteral("url")).toString();
    if (url.isEmpty()) {
        qCWarning(ComponentInformationTranslationLog) << "Locale " + locale + ": no url set";
    }
    return url;
}

void ComponentInformationTranslation::onDownloadCompleted(
    const QString& remoteFile, const QString& localFile, const QString& errorMsg)
{
    disconnect(_cachedFileDownload, &KVXCachedFileDownload::downloadComplete, this,
        &ComponentInformationTranslation::onDownloadCompleted);

    // The first error is kept and skips the later steps, but control still reaches the clean-up
    // and the signal at the end.
    QString error = errorMsg;
    QString tsFile = localFile;
    QString decompressedFile;
    if (error.isEmpty() && isCompressed(localFile)) {
        decompressedFile = uniqueTemporaryName(QStringLiteral("kvx_translation_file_decompressed_XXXXXX.ts"));
        // The name is empty when no temporary file could be reserved, which is reported like a
        // failed decompression.
        if (!decompressedFile.isEmpty() && KVXLZMA::decompressFile(localFile, decompressedFile)) {
            tsFile = decompressedFile;
        } else {
            error = QStringLiteral("Inflate of compressed json failed, ") + remoteFile;
        }
    }

    QString translatedFile;
    if (error.isEmpty()) {
        translatedFile = translateJsonUsingTS(_toTranslateJsonFile, tsFile);
        if (translatedFile.isEmpty()) {
            error = QStringLiteral("Failed to translate json file");
        }
    }

    // The downloads and the decompressed copy are ours and read; the HTTP cache keeps its own copy.
    if (!decompressedFile.isEmpty()) {
        QFile::remove(decompressedFile);
    }
    if (!localFile.isEmpty()) {
        QFile::remove(localFile);
    }
    // Emitted on success and on failure alike; on failure the path is empty and the error is set.
    // The translated file is not deleted here, so it passes to the receiver.
    emit downloadComplete(translatedFile, error);
}

bool ComponentInformationTranslation::_readTsFile(const QString& tsFile, Translations& translations)
{
    QFile file(tsFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(ComponentInformationTranslationLog) << "Failed opening TS file";
        return false;
    }
    const QByteArray contents = file.readAll();
    QXmlStreamReader reader(contents);
    // Filled on the side and handed over only at the end, so a file that breaks off halfway leaves
    // the caller's map unchanged.
    Translations result;
    bool inTs = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) {
            if (reader.isEndElement() && reader.name() == QLatin1String("TS")) {
                inTs = false;
            }
            continue;
        }
        if (reader.name() == QLatin1String("TS")) {
            inTs = true;
            continue;
        }
        if (!inTs || reader.name() != QLatin1String("context")) {
            continue;
        }
        // One context: its name is the key, the last non-empty translation of its messages the text.
        QString key;
        QString translation;
        // Returns false at the end of the context, which leaves the reader ready for the next one.
        // This works only if each branch below reads its child element to the end.
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("name")) {
                key = elementText(reader);
            } else if (reader.name() == QLatin1String("message")) {
                while (reader.readNextStartElement()) {
                    if (reader.name() == QLatin1String("translation")) {
                        // Messages removed from the source keep their old translation in the file.
                        const QStringView type = reader.attributes().value(QLatin1String("type"));
                        const bool removed = type == QLatin1String("vanished") || type == QLatin1String("obsolete");
                        // Read even for a removed message: the reader has to get past the element
                        // before the loop can continue.
                        const QString text = translationText(reader);
                        if (removed) {
                            continue;
                        }
                        if (!text.isEmpty()) {
                            translation = text;
                        }
                    } else {
                        // Without this, the next readNextStartElement would step into the children
                        // of an element such as "source" and end the message too early.
                        reader.skipCurrentElement();
                    }
                }
            } else {
                reader.skipCurrentElement();
            }
        }
        if (!key.isEmpty() && !translation.isEmpty()) {
            result.insert(key, translation);
        }
    }
    // A parse error also makes atEnd() true, so the loop ends as if the file were complete and the
    // error has to be checked here.
    if (reader.hasError()) {
        qCWarning(ComponentInformationTranslationLog) << "Badly formed TS (XML)" << reader.errorString();
        return false;
    }
    translations = result;
    return true;
}

QString ComponentInformationTranslation::translateJsonUsingTS(const QString& toTranslateJsonFile, const QString& tsFile)
{
    qCInfo(ComponentInformationTranslationLog) << "Translating" << toTranslateJsonFile << "using" << tsFile;

    QJsonDocument document;
    QString errorString;
    if (!JsonHelper::parseJsonFile(toTranslateJsonFile, document, errorString)) {
        qCWarning(ComponentInformationTranslationLog) << "Metadata json file to translate open failed:" << errorString;
        return QString();
    }
    QJsonObject root = document.object();
    const QJsonObject translation = root.value(QStringLiteral("translation")).toObject();
    if (translation.isEmpty()) {
        qCWarning(ComponentInformationTranslationLog) << "json file does not contain 'translation' object";
        return QString();
    }

    Translations translations;
    if (!_readTsFile(tsFile, translations)) {
        return QString();
    }
    if (translations.isEmpty()) {
        qCWarning(ComponentInformationTranslationLog) << "No translations found in TS file";
        return QString();
    }

    // The recursive functions below read these members instead of passing them through each call.
    // They are set anew for each file, so the step budget and the depth warning are counted per
    // file.
    _translations = translations;
    _defs = translation.value(QStringLiteral("$defs")).toObject();
    _stepsLeft = maxTranslationSteps;
    _depthWarned = false;
    if (translation.contains(QStringLiteral("items"))) {
        root = _translateItems(QString(), root, translation.value(QStringLiteral("items")).toObject());
    }
    // Works on the root as "items" left it, so both kinds of rule may stand side by side.
    if (translation.contains(QStringLiteral("$ref"))) {
        root = _translateItems(QString(), root, _defByRef(_defs, translation.value(QStringLiteral("$ref")).toString()));
    }
    // Only needed during the walk; the texts would otherwise stay in memory until the next file.
    _translations.clear();
    _defs = QJsonObject();

    const QString translatedFile = uniqueTemporaryName(QStringLiteral("kvx_translated_metadata_XXXXXX.json"));
    QFile file(translatedFile);
    if (translatedFile.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(ComponentInformationTranslationLog) << "Failed to write translated json file" << translatedFile;
        return QString();
    }
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // A short write would leave broken JSON behind, so the partial file is removed and the failure
    // is reported by an empty name.
    if (file.write(bytes) != bytes.size()) {
        qCWarning(ComponentInformationTranslationLog) << "Failed to write translated json file" << translatedFile;
        file.close();
        QFile::remove(translatedFile);
        return QString();
    }
    file.close();
    qCInfo(ComponentInformationTranslationLog)
        << "JSON file" << toTranslateJsonFile << "successfully translated to" << translatedFile;
    return translatedFile;
}

// The prefix "#/$defs/" is 8 characters long, so "#/$defs/unit" looks up "unit". An unknown name
// gives an empty object, which as a rule changes nothing.
QJsonObject ComponentInformationTranslation::_defByRef(const QJsonObject& defs, const QString& ref)
{
    // "#/$defs/NAME"
    return defs.value(ref.mid(8)).toObject();
}

// Applies one rule per member name and extends the path by that name: from the root's empty path,
// "parameters" becomes "/parameters". The object is a copy, and the edited copy is the result.
QJsonObject ComponentInformationTranslation::_translateItems(
    const QString& path, QJsonObject object, const QJsonObject& items) const
{
    for (auto rule = items.constBegin(); rule != items.constEnd(); ++rule) {
        // "*" stands for all members the object has at this point. If a member is also named on
        // its own, both rules apply to it, one after the other.
        const QStringList names = rule.key() == QLatin1String("*") ? object.keys() : QStringList { rule.key() };
        const QJsonObject valueRule = rule.value().toObject();
        for (const QString& name : names) {
            // A rule may name a member that the object lacks; inserting it anyway would add a null
            // value to the output.
            if (object.contains(name)) {
                object.insert(name, _translateValue(path + QLatin1Char('/') + name, object.value(name), valueRule));
            }
        }
    }
    return object;
}

// Applies one rule to one value. The steps run in a fixed order, list, translate,
// translate-global, items and $ref, and each works on the result of the one before. Path is the
// key under which the TS file names the text, so it must grow in step with the JSON.
QJsonValue ComponentInformationTranslation::_translateValue(
    const QString& path, QJsonValue value, const QJsonObject& rule, int refDepth) const
{
    // Once the budget is used up, values pass through unchanged and without a message; the warning
    // below comes only from the call that reaches zero. The file is still written, with the
    // remaining texts untranslated.
    if (_stepsLeft <= 0) {
        return value;
    }
    if (--_stepsLeft == 0) {
        qCWarning(ComponentInformationTranslationLog)
            << "Translation rules take too many steps; translation stopped at" << path;
        return value;
    }
    // A list rule on anything but an array leaves the value as it is.
    if (rule.contains(QStringLiteral("list")) && value.isArray()) {
        const QJsonObject listRule = rule.value(QStringLiteral("list")).toObject();
        const QString key = listRule.value(QStringLiteral("key")).toString();
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            // An element is named by its index unless the rule gives a key member: with key
            // "name", an element whose name is MPC_XY_P gets the path "/parameters/MPC_XY_P"
            // instead of "/parameters/0". Translations then still fit after the list is reordered.
            QString name = QString::number(i);
            if (!key.isEmpty() && element.toObject().contains(key)) {
                // The detour through QVariant also turns a number into text, so a key value of 12
                // gives "12"; toString() on the JSON value itself would give an empty string.
                name = element.toObject().value(key).toVariant().toString();
            }
            // The list rule is itself the rule for each element. refDepth is left out, so an
            // element counts its references anew, and only the step budget limits the work across
            // levels.
            array.replace(i, _translateValue(path + QLatin1Char('/') + name, element, listRule));
        }
        value = array;
    }

    if (rule.contains(QStringLiteral("translate")) && value.isObject()) {
        QJsonObject object = value.toObject();
        for (const QJsonValue& memberValue : rule.value(QStringLiteral("translate")).toArray()) {
            const QString member = memberValue.toString();
            const QString memberPath = path + QLatin1Char('/') + member;
            // A member that is missing gives an undefined value, which is neither string nor
            // array, so it is left out of the result.
            const QJsonValue current = object.value(member);
            if (current.isString()) {
                const auto found = _translations.constFind(memberPath);
                if (found != _translations.constEnd()) {
                    object.insert(member, *found);
                }
            } else if (current.isArray()) {
                QJsonArray texts = current.toArray();
                for (qsizetype i = 0; i < texts.size(); ++i) {
                    // Texts in an array are keyed by their position: the second entry of "tags"
                    // under "/parameters/0" is looked up as "/parameters/0/tags/1". Entries that
                    // are not strings stay as they are.
                    const auto found = _translations.constFind(memberPath + QLatin1Char('/') + QString::number(i));
                    if (texts.at(i).isString() && found != _translations.constEnd()) {
                        texts.replace(i, *found);
                    }
                }
                // QJsonArray is a value type, so the edited copy has to be put back into the
                // object, and the object into value below.
                object.insert(member, texts);
            }
        }
        value = object;
    }

    if (rule.contains(QStringLiteral("translate-global")) && value.isObject()) {
        QJsonObject object = value.toObject();
        for (const QJsonValue& memberValue : rule.value(QStringLiteral("translate-global")).toArray()) {
            const QString member = memberValue.toString();
            // Global texts are keyed by the text itself and not by place: a "group" of "Attitude"
            // is looked up as "$globals/group/Attitude". One translation thus serves every object
            // that repeats the text.
            const QString prefix = QStringLiteral("$globals/") + member + QLatin1Char('/');
            const QJsonValue current = object.value(member);
            if (current.isString()) {
                const auto found = _translations.constFind(prefix + current.toString());
                if (found != _translations.constEnd()) {
                    object.insert(member, *found);
                }
            } else if (current.isArray()) {
                QJsonArray texts = current.toArray();
                for (qsizetype i = 0; i < texts.size(); ++i) {
                    if (!texts.at(i).isString()) {
                        continue;
                    }
                    const auto found = _translations.constFind(prefix + texts.at(i).toString());
                    if (found != _translations.constEnd()) {
                        texts.replace(i, *found);
                    }
                }
                object.insert(member, texts);
            }
        }
        value = object;
    }

    if (rule.contains(QStringLiteral("items"))) {
        // The path goes on unchanged, because _translateItems adds each member's name itself.
        value = _translateItems(path, value.toObject(), rule.value(QStringLiteral("items")).toObject());
    }

    if (rule.contains(QStringLiteral("$ref"))) {
        // Counts references followed in a row for the same value, as in a definition that refers
        // to itself. Beyond the limit the value keeps what the earlier steps have translated.
        if (refDepth >= maxRefDepth) {
            // Once per file: a looping rule meets the limit on every value it is applied to.
            if (!_depthWarned) {
                qCWarning(ComponentInformationTranslationLog) << "Translation rule references nest too deep at" << path;
                _depthWarned = true;
            }
            return value;
        }
        // A reference leads to another rule for the same value, so the path gains no part.
        value = _translateValue(
            path, value, _defByRef(_defs, rule.value(QStringLiteral("$ref")).toString()), refDepth + 1);
    }
    return value;
}
