#include "KVXTemporaryFile.h"

#include "KVXLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>

KVX_LOGGING_CATEGORY(KVXTemporaryFileLog, "kvx.utilities.kvxtemporaryfile")

namespace {

constexpr int maxNameAttempts = 1000;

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
        digits.append(QChar(u'0' + QRandomGenerator::global()->bounded(10)));
    }
    QString name = fileTemplate;
    if (name.contains(QLatin1String("XXXXXX"))) {
        name.replace(QLatin1String("XXXXXX"), digits);
    } else {
        name.append(digits);
    }
    return name;
}

QString KVXTemporaryFile::temporaryDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!base.isEmpty()) {
        const QString organization = QCoreApplication::organizationName();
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
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QDir(base).absolutePath();
}

bool KVXTemporaryFile::open(OpenMode mode)
{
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
