#pragma once

// The file-system operations of the system's own file dialog: a folder's files by name filters, a
// typed name completed with the filters' extension, existence and deletion of a file, and a URL as
// a local path and back.
//
// Threading: GUI thread only; no state.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

class KVXFileDialogController : public QObject
{
    Q_OBJECT

public:
    explicit KVXFileDialogController(QObject* parent = nullptr);

    // The names (without folder) of the folder's files matching any wildcard filter, sorted by name;
    // no folders, no hidden files.
    Q_INVOKABLE QStringList getFiles(const QString& directoryPath, const QStringList& nameFilters);
    // The folder, "/" and the name; a name that ends in none of the filters' extensions gets the
    // first one. Filters are "*.<extension>" or "*"; others are warned about and passed over.
    Q_INVOKABLE QString fullyQualifiedFilename(
        const QString& directoryPath, const QString& filename, const QStringList& nameFilters = QStringList());
    Q_INVOKABLE bool fileExists(const QString& filename);
    // False when the file could not be removed, so the dialog can say so.
    Q_INVOKABLE bool deleteFile(const QString& filename);
    // The local path of a file URL; any other URL's full text.
    Q_INVOKABLE QString urlToLocalFile(const QUrl& url);
    // A folder as a dialog's URL, the platform's way (a Windows drive, a "#" in a name); empty for no
    // folder.
    Q_INVOKABLE QUrl folderUrl(const QString& folder) const;
    // Mobile builds only: here the input unchanged, after a warning.
    Q_INVOKABLE QString fullFolderPathToShortMobilePath(const QString& fullFolderPath);
};
