// Geotagging throughput: 200 photographs of 4000x3000 pixels tagged from a ULog with 200 camera
// events, one run of the worker on this thread (photographs per second, peak resident memory).
// Run a Release build: scripts/bench.sh

#include "../test/analysis/geotag/GeoTagFixtures.h"
#include "BenchSupport.h"
#include "GeoTagWorker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// Builds a folder of JPEGs and a matching flight log once, then times complete worker runs over
// them. The fixture spaces capture times and log events alike, so each photograph has its event.
// Each run clears the output folder first and must report an index for every photograph to count
// as a success.
constexpr int kPhotos = 200;

struct Fixture {
    QTemporaryDir dir;
    QString photos;
    QString log;
    qint64 photoBytes = 0;

    Fixture()
    {
        using namespace GeoTagFixtures;
        photos = dir.filePath(QStringLiteral("photos"));
        QDir().mkpath(photos);
        const QDateTime first(QDate(2024, 5, 17), QTime(10, 0, 0), Qt::LocalTime);
        // One large photograph, re-tagged with a capture time per copy (encoding 200 is slow).
        QImage image(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // The masks keep each channel within a byte: x = 100 gives red 700 & 255 = 188.
                line[x] = qRgb((x * 7) & 255, (y * 3) & 255, ((x ^ y) * 5) & 255);
            }
        }
        QByteArray plain;
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 90);
        QList<Capture> captures;
        for (int i = 0; i < kPhotos; ++i) {
            // Opened from the untagged bytes each time, so no copy inherits the previous one's
            // capture time.
            auto exif = Exiv2::ImageFactory::open(
                reinterpret_cast<const Exiv2::byte*>(plain.constData()), long(plain.size()));
            exif->readMetadata();
            Exiv2::ExifData data;
            data["Exif.Photo.DateTimeOriginal"] = exifTime(first.addSecs(2 * i)).toStdString();
            exif->setExifData(data);
            exif->writeMetadata();
            Exiv2::BasicIo& io = exif->io();
            // Rewinds first, since read() starts at the current position and the whole file is
            // wanted.
            io.seek(0, Exiv2::BasicIo::beg);
            const Exiv2::DataBuf bytes = io.read(long(io.size()));
            const QByteArray jpeg(reinterpret_cast<const char*>(bytes.pData_), int(bytes.size_));
            photoBytes = jpeg.size();
            writeFile(photos + QStringLiteral("/img_%1.jpg").arg(i, 3, 10, QLatin1Char('0')), jpeg);
            // Events are 2 s apart like the photographs: i = 3 pairs 106.4 with a picture taken at
            // 10:00:06.
            captures.append({ 100.0 + 2 * i + 0.4, 47.0 + i * 1e-5, 8.0, 480.0f, uint32_t(i) });
        }
        log = dir.filePath(QStringLiteral("flight.ulg"));
        writeFile(log, ulogWithCaptures(captures));
    }
};

void tagPhotographs(benchmark::State& state)
{
    // Static, so the slow setup runs once, outside the timed loop, and its directory lasts until
    // the process exits.
    static Fixture fixture;
    for (auto _ : state) {
        // Runs inside the timed loop, so removing the previous output counts towards the result.
        QDir(fixture.photos + QStringLiteral("/TAGGED")).removeRecursively();
        QDir().mkpath(fixture.photos + QStringLiteral("/TAGGED"));
        GeoTagWorker worker;
        worker.setLogFile(fixture.log);
        worker.setImageDirectory(fixture.photos);
        worker.prepareRun();
        if (!worker.process() || worker.imageIndices().size() != kPhotos) {
            state.SkipWithError("run failed");
        }
    }
    state.counters["photos_per_s"]
        = benchmark::Counter(double(kPhotos) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["photo_MB"] = double(fixture.photoBytes) / 1e6;
    // The peak covers the whole process, fixture included: the uncompressed image alone takes 4000
    // x 3000 x 4 bytes, or 48 MB.
    state.counters["peak_RSS_MB"] = BenchSupport::processStatusMB("VmHWM:");
}

} // namespace

BENCHMARK(tagPhotographs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
