/*
 * Creates files under random names in a directory, drawing again while a name turns out to be
 * taken. Both createUnique and open take their names from uniqueName and stop early when the open
 * fails although no file of that name exists. reserveUnique builds on createUnique and hands out
 * only the path. The optional seeded generator is shared by every caller, so its mutex guards each
 * digit drawn.
 */
#include "KVXTemporaryFile.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>

#include <optional>

KVX_LOGGING_CATEGORY(KVXTemporaryFileLog, "kvx.utilities.kvxtemporaryfile")

namespace {

// Six digits give 1,000,000 names per template; after this many taken draws the search gives up
// instead of looping on.
constexpr int maxNameAttempts = 1000;

// The seeded generator of tests; unset: the system's. Names may be drawn on any thread.
QMutex seededMutex;
std::optional<QRandomGenerator> seeded;

int randomDigit()
{
    const QMutexLocker locker(&seededMutex);
    return seeded ? int(seeded->bounded(10)) : int(QRandomGenerator::global()->bounded(10));
}

} // namespace

KVXTemporaryFile::KVXTemporaryFile(const QString& fileTemplate, QObject* parent)
    : QFile(parent)
    , _template(fileTemplate)
{
}

KVXTemporaryFile::~KVXTemporaryFile()
{
    close();
}

QString KVXTemporaryFile::uniqueName(const QString& fileTemplate)
{
    QString digits;
    digits.reserve(6);
    for (int i = 0; i < 6; i++) {
        digits.append(QChar(u'0' + randomDigit()));
    }
    QString name = fileTemplate;
    if (name.contains(QLatin1String("XXXXXX"))) {
        // One draw fills every placeholder with the same digits. With 042917, "logXXXXXX.txt"
        // becomes "log042917.txt", and a plain "log" becomes "log042917" in the branch below.
        name.replace(QLatin1String("XXXXXX"), digits);
    } else {
        name.append(digits);
    }
    return name;
}

void KVXTemporaryFile::setNameSeed(quint32 seed)
{
    const QMutexLocker locker(&seededMutex);
    if (seed == 0) {
        seeded.reset();
    } else {
        // Seeding again with the same value restarts the same sequence of digits.
        seeded.emplace(seed);
    }
}

bool KVXTemporaryFile::createUnique(QFile& file, const QString& directory, const QString& fileTemplate)
{
    const QDir dir(directory);
    for (int attempt = 0; attempt < maxNameAttempts; attempt++) {
        file.setFileName(dir.absoluteFilePath(uniqueName(fileTemplate)));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return true;
        }
        if (!file.exists()) {
            // Not a name clash: the directory refuses the file.
            return false;
        }
    }
    qCWarning(KVXTemporaryFileLog) << "No free name for template" << fileTemplate;
    return false;
}

QString KVXTemporaryFile::reserveUnique(const QString& fileTemplate)
{
    const QString directory = temporaryDirectory();
    QFile file;
    if (directory.isEmpty() || !createUnique(file, directory, fileTemplate)) {
        return QString();
    }
    // Closing leaves the empty file on disk, and its presence is what keeps the name reserved.
    file.close();
    return file.fileName();
}

QString KVXTemporaryFile::temporaryDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!base.isEmpty()) {
        const QString organization = QCoreApplication::organizationName();
        // Without an organisation name the path is simply "temp" under the cache location.
        if (!organization.isEmpty()) {
            base += QLatin1Char('/') + organization;
        }
        base += QStringLiteral("/temp");
    } else {
        base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        if (base.isEmpty()) {
            return QString();
        }
        // A directory of our own inside a shared one: only its owner may enter it.
        base += QStringLiteral("/kvx-") + qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    }
    if (!QDir().mkpath(base)) {
        qCWarning(KVXTemporaryFileLog) << "Unable to create temporary directory" << base;
        return QString();
    }
    // Set on each call and not just after creation, because mkpath also succeeds for a directory
    // that already exists.
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QDir(base).absolutePath();
}

bool KVXTemporaryFile::open(OpenMode mode)
{
    // QFile cannot be opened twice or renamed while open, so closing first lets one object be
    // reused, each time under a new name.
    if (isOpen()) {
        close();
    }
    const QString directory = temporaryDirectory();
    if (directory.isEmpty()) {
        setErrorString(tr("No temporary directory is available"));
        return false;
    }
    const bool writes = mode & QIODevice::WriteOnly;
    for (int attempt = 0; attempt < maxNameAttempts; attempt++) {
        const QString path = directory + QLatin1Char('/') + uniqueName(_template);
        if (QFile::exists(path)) {
            continue;
        }
        setFileName(path);
        // For a writing mode the check above only saves a futile attempt; NewOnly decides. If the
        // name is taken between the two steps, the open fails, the file is found to exist and the
        // loop draws again.
        if (QFile::open(writes ? (mode | QIODevice::NewOnly) : mode)) {
            return true;
        }
        if (!QFile::exists(path)) {
            // Not a name clash: the directory refuses the file.
            return false;
        }
    }
    qCWarning(KVXTemporaryFileLog) << "No free name for template" << _template;
    return false;
}
