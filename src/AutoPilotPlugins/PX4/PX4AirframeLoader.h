#pragma once

// Fills the PX4 airframe catalogue once per process from PX4's airframe metadata XML: the file
// "PX4AirframeFactMetaData.xml" beside the settings file when the firmware upgrade left one there,
// otherwise the built-in ":/AutoPilotPlugins/PX4/AirframeFactMetaData.xml". A malformed file, or one
// of another "version", leaves what was read so far with the reason logged ("PX4AirframeLoaderLog")
// and the loader ready to try again.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class PX4AirframeLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* cachedFileName = "PX4AirframeFactMetaData.xml";
    static constexpr const char* builtInResource = ":/AutoPilotPlugins/PX4/AirframeFactMetaData.xml";

    explicit PX4AirframeLoader(QObject* parent = nullptr);

    static void loadAirframes();
    static bool loaded();
    // The file loadAirframes reads.
    static QString airframeMetaDataFile();
    // For tests: forgets the catalogue and the loaded flag.
    static void resetForTesting();
};
