// Every test program runs in a home of its own. Before main(), HOME and the XDG base folders are
// pointed into a fresh folder (under KVX_TEST_HOME_ROOT, which CTest sets to a folder of the build
// tree, else under the temporary folder), removed again when the program ends. No test then reads
// what another test, running beside it or in an earlier run, left in the machine user's folders
// (Qt's test-mode "~/.qttest", "~/.config", caches), and none writes there.
//
// Linked into every program kvx_add_test makes, as an object file, so its initialiser always runs.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {

class KvxTestHome
{
public:
    KvxTestHome()
    {
        QString root = qEnvironmentVariable("KVX_TEST_HOME_ROOT");
        if (root.isEmpty()) {
            root = QDir::tempPath();
        }
        QString name = qEnvironmentVariable("KVX_TEST_NAME");
        if (name.isEmpty()) {
            name = QStringLiteral("kvx-test");
        }
        QDir().mkpath(root);
        _home = std::make_unique<QTemporaryDir>(root + QLatin1Char('/') + name + QStringLiteral("-XXXXXX"));
        if (!_home->isValid()) {
            qFatal("Cannot make a home folder for the test under %s", qPrintable(root));
        }
        const QString home = _home->path();
        _set("HOME", home);
        _set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
        _set("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
        _set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
        _set("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
        // GStreamer's plugin registry describes the installed plugins, not a test's state; one
        // scan per build tree instead of one per test program.
        if (qEnvironmentVariableIsEmpty("GST_REGISTRY") && !qEnvironmentVariableIsEmpty("KVX_TEST_HOME_ROOT")) {
            qputenv("GST_REGISTRY", QFile::encodeName(root + QStringLiteral("/gstreamer-registry.bin")));
        }
    }

private:
    static void _set(const char* variable, const QString& path)
    {
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }

    std::unique_ptr<QTemporaryDir> _home;
};

const KvxTestHome testHome;

} // namespace
