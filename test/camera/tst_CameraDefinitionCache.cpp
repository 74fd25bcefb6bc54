// The definition cache's names and keys: names from the camera are mapped and refused so nothing
// lands outside the parameter directory, only http(s) and MAVLink FTP addresses are taken, and a
// cache file counts only for the address it was written for.

#include "CameraDefinitionCache.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

// Qt Test calls the function ending in _data first, then runs its partner once for each row, so a
// failure is reported with the row's name.
class tst_CameraDefinitionCache : public QObject
{
    Q_OBJECT

private slots:
    void fileNames_data();
    void fileNames();
    void pathsStayInside_data();
    void pathsStayInside();
    void sources_data();
    void sources();
    void keyedByAddress();
};

void tst_CameraDefinitionCache::fileNames_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("expected"); // empty: refused

    // The version is padded with zeros to three digits, so 7 becomes 007.
    QTest::newRow("plain") << "Sony"
                           << "ILCE-7_v2.1" << 7 << "Sony_ILCE-7_v2.1_007.xml";
    // Three digits is a minimum width, not a limit: 1234 is kept whole.
    QTest::newRow("four digits") << "V"
                                 << "M" << 1234 << "V_M_1234.xml";
    // A space, slash, backslash or colon each becomes one underscore, so a/b\c:d turns into
    // a_b_c_d. Version 0 is valid and gives 000.
    QTest::newRow("spaces and slashes") << "Korvane Test"
                                        << "a/b\\c:d" << 0 << "Korvane_Test_a_b_c_d_000.xml";
    // Decoded from UTF-8 first, so the accented letter is one character and yields one underscore,
    // not one for each of its bytes.
    QTest::newRow("non-ASCII") << QString::fromUtf8("Kämera") << "M" << 1 << "K_mera_M_001.xml";
    // Names that climb are refused outright, although mapping their slashes alone would already
    // have made one flat name.
    QTest::newRow("climbing vendor") << "../../etc"
                                     << "passwd" << 1 << "";
    QTest::newRow("climbing model") << "V"
                                    << "..\\..\\x" << 1 << "";
    // Refused even without a separator, so dots alone are enough.
    QTest::newRow("dots only") << "..."
                               << "M" << 1 << "";
    // Empty names are not refused: nothing, an underscore, nothing, an underscore and 002 give
    // __002.xml.
    QTest::newRow("empty names") << ""
                                 << "" << 2 << "__002.xml";
}

void tst_CameraDefinitionCache::fileNames()
{
    QFETCH(QString, vendor);
    QFETCH(QString, model);
    QFETCH(int, version);
    QFETCH(QString, expected);
    QCOMPARE(CameraDefinitionCache::fileName(vendor, model, version), expected);
}

void tst_CameraDefinitionCache::pathsStayInside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inside");

    QTest::newRow("file") << "V_M_001.xml" << true;
    QTest::newRow("parent") << "../V_M_001.xml" << false;
    // Refused although it lies below the directory: only a direct child is accepted.
    QTest::newRow("sub-directory") << "sub/V_M_001.xml" << false;
    QTest::newRow("dot dot") << ".." << false;
    // An empty name would stand for the directory itself, not for a file in it.
    QTest::newRow("empty") << "" << false;
}

void tst_CameraDefinitionCache::pathsStayInside()
{
    QFETCH(QString, name);
    QFETCH(bool, inside);
    QTemporaryDir dir;
    const QString path = CameraDefinitionCache::pathInside(dir.path(), name);
    // An empty path is the refusal, so its emptiness is compared with the expected flag before the
    // exact path is looked at.
    QCOMPARE(!path.isEmpty(), inside);
    if (inside) {
        QCOMPARE(path, QDir(dir.path()).filePath(name));
    }
}

void tst_CameraDefinitionCache::sources_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("ftpUri");

    QTest::newRow("http") << "http://127.0.0.1/cam.xml" << int(CameraDefinitionCache::SourceHttp) << "";
    // The upper-case scheme checks that case doesn't matter.
    QTest::newRow("https") << "HTTPS://example.org/cam.xml" << int(CameraDefinitionCache::SourceHttp) << "";
    QTest::newRow("mftp") << "mftp://[;comp=100]/cam.xml.xz" << int(CameraDefinitionCache::SourceFtp)
                          << "mftp://[;comp=100]/cam.xml.xz";
    // Only the scheme is rewritten, to mftp; host and path stay as they are. The row above already
    // has that scheme and comes back unchanged.
    QTest::newRow("mavlinkftp") << "MavlinkFtp://camera/cam.xml" << int(CameraDefinitionCache::SourceFtp)
                                << "mftp://camera/cam.xml";
    QTest::newRow("file") << "file:///etc/passwd" << int(CameraDefinitionCache::SourceUnsupported) << "";
    // Plain FTP is a different protocol from MAVLink FTP and is not taken.
    QTest::newRow("ftp") << "ftp://example.org/cam.xml" << int(CameraDefinitionCache::SourceUnsupported) << "";
    // The third slash starts the path at once, which leaves the host empty.
    QTest::newRow("no host") << "http:///cam.xml" << int(CameraDefinitionCache::SourceUnsupported) << "";
    QTest::newRow("relative") << "cam.xml" << int(CameraDefinitionCache::SourceUnsupported) << "";
}

void tst_CameraDefinitionCache::sources()
{
    QFETCH(QString, uri);
    QFETCH(int, source);
    QFETCH(QString, ftpUri);
    // The column is declared as int, so the enum is cast on both sides of the comparison.
    QCOMPARE(int(CameraDefinitionCache::sourceOf(uri)), source);
    // An empty expected address marks the rows where the conversion is not checked.
    if (!ftpUri.isEmpty()) {
        QCOMPARE(CameraDefinitionCache::ftpUri(uri), ftpUri);
    }
}

void tst_CameraDefinitionCache::keyedByAddress()
{
    QTemporaryDir dir;
    // The sub directory doesn't exist in a fresh temporary directory, so write() has to create it
    // to succeed.
    const QString cache = QDir(dir.path()).filePath(QStringLiteral("sub/V_M_001.xml"));
    const QString uri = QStringLiteral("https://127.0.0.1/a.xml");
    // Before anything is written the answer is simply no; a missing file is not an error.
    QVERIFY(!CameraDefinitionCache::isCachedFor(cache, uri));
    QString error;
    QVERIFY(CameraDefinitionCache::write(cache, "<x/>", uri, error));
    QVERIFY(CameraDefinitionCache::isCachedFor(cache, uri));
    // The same file is turned down for another address, so a camera whose definition has moved
    // doesn't get the old one.
    QVERIFY(!CameraDefinitionCache::isCachedFor(cache, QStringLiteral("https://127.0.0.1/b.xml")));

    // A definition without its key (left by an older version, or cut short) is not taken.
    QVERIFY(QFile::remove(CameraDefinitionCache::keyPath(cache)));
    // The definition itself is still on disk here; only its key is gone, and that alone makes the
    // answer no.
    QVERIFY(!CameraDefinitionCache::isCachedFor(cache, uri));

    // Written again, it counts again.
    QVERIFY(CameraDefinitionCache::write(cache, "<y/>", uri, error));
    QVERIFY(CameraDefinitionCache::isCachedFor(cache, uri));
}

QTEST_GUILESS_MAIN(tst_CameraDefinitionCache)
#include "tst_CameraDefinitionCache.moc"
