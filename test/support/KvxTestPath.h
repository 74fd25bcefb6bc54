#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// Test fixtures are named by a path relative to the test program's own folder, which the build
// writes into the program: a path that holds the checkout's folder would make every clone of the
// project compile its own copy of the test instead of reusing what another clone left in the cache.
inline QString kvxTestPath(const char* relative)
{
    const QString path = QString::fromUtf8(relative);
    if (QDir::isAbsolutePath(path))
        return path;
    // Before the application object exists (a test that makes one per case), the folder CTest
    // starts each test in, which is the program's own.
    const QString base =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    QString resolved = QDir::cleanPath(QDir(base).filePath(path));
    if (path.endsWith(QLatin1Char('/')))
        resolved += QLatin1Char('/');
    return resolved;
}
