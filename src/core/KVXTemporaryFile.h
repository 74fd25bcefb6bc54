#pragma once

// A scratch file whose name is made unique from a template each time it is opened: every
// occurrence of "XXXXXX" is replaced by six random digits (or the digits are appended). The file
// lives in the system's private temporary directory (temporaryDirectory()), never under a fixed
// name in a directory other users can write to. Destroying the object closes the file and leaves it
// on disk.
//
// Threading: an object is used on one thread; temporaryDirectory() may be called from any thread.

#include <QtCore/QFile>

class KVXTemporaryFile : public QFile
{
    Q_OBJECT

public:
    explicit KVXTemporaryFile(const QString& fileTemplate, QObject* parent = nullptr);
    ~KVXTemporaryFile() override;

    // Chooses a fresh unique name and opens it with the mode. A mode that writes creates the file
    // exclusively, so a name taken by another process at the same moment is never shared.
    bool open(OpenMode mode) override;

    QString fileTemplate() const { return _template; }

    // The per-user directory for temporary files and downloads, created with owner-only access on
    // first use: "<organisation>/temp" in the user's cache location, which survives a reboot, so
    // a recording left by a crash can still be recovered. Falls back to the system temporary
    // location only when the platform has no cache location. Empty when no directory can be made.
    static QString temporaryDirectory();

    // The unique name for a template, without the directory (exposed for tests).
    static QString uniqueName(const QString& fileTemplate);
    // Tests: names drawn from now on follow the seed, so a test can know the next name before it
    // is drawn; 0 returns to the system's generator.
    static void setNameSeed(quint32 seed);
    // Creates the file exclusively in the directory under a name drawn from the template (taken
    // names are drawn again, never opened) and opens it for writing; false when the directory
    // refuses it or no free name was found.
    static bool createUnique(QFile& file, const QString& directory, const QString& fileTemplate);
    // Creates an empty file as createUnique does, in temporaryDirectory(), and returns its absolute
    // path for a writer that opens it again (empty when none could be made). The name is the
    // caller's from then on: no other drawing can hand it out.
    static QString reserveUnique(const QString& fileTemplate);

private:
    QString _template;
};
