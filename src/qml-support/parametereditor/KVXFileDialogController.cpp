/*
 * Lists, names, checks and deletes files for a file dialog, and converts between URLs and local
 * paths. Its methods keep no state between calls, so they can be called in any order. Failures
 * come back as an empty list or false rather than as an error text.
 */
#include "KVXFileDialogController.h"

#include "ParameterEditorLogging.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

KVXFileDialogController::KVXFileDialogController(QObject* parent)
    : QObject(parent)
{
}

QStringList KVXFileDialogController::getFiles(const QString& directoryPath, const QStringList& nameFilters)
{
    QDir directory(directoryPath);
    if (!directory.exists()) {
        return {};
    }
    return directory.entryList(nameFilters, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

QString KVXFileDialogController::fullyQualifiedFilename(
    const QString& directoryPath, const QString& filename, const QStringList& nameFilters)
{
    QString name = filename;
    // With no filters, any name counts as complete and is used as typed.
    bool complete = nameFilters.isEmpty();
    QString firstExtension;
    for (const QString& filter : nameFilters) {
        if (filter.startsWith(QLatin1String("*."))) {
            const QString extension = filter.mid(2);
            // The filter "*.*" names no extension, so it can neither complete a name nor supply an
            // ending.
            if (extension == QLatin1String("*")) {
                continue;
            }
            if (firstExtension.isEmpty()) {
                firstExtension = extension;
            }
            // With "*.plan" and "*.json", "survey.json" matches the second filter and stays, while
            // "survey" matches neither and becomes "survey.plan".
            if (name.endsWith(extension)) {
                complete = true;
                break;
            }
        } else if (filter != QLatin1String("*")) {
            qCWarning(KVXFileDialogControllerLog) << "unsupported name filter format" << filter;
        }
    }
    // Without a usable extension there is nothing to complete the name with.
    if (!complete && !firstExtension.isEmpty()) {
        name = QStringLiteral("%1.%2").arg(name, firstExtension);
    }
    return directoryPath + QLatin1Char('/') + name;
}

bool KVXFileDialogController::fileExists(const QString& filename)
{
    return QFile::exists(filename);
}

bool KVXFileDialogController::deleteFile(const QString& filename)
{
    return QFile::remove(filename);
}

QString KVXFileDialogController::urlToLocalFile(const QUrl& url)
{
    // Local paths get the platform's separators, such as backslashes on Windows.
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
}

QUrl KVXFileDialogController::folderUrl(const QString& folder) const
{
    return folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder);
}

QString KVXFileDialogController::fullFolderPathToShortMobilePath(const QString& fullFolderPath)
{
    qCWarning(KVXFileDialogControllerLog) << "fullFolderPathToShortMobilePath should only be used in mobile builds";
    return fullFolderPath;
}
