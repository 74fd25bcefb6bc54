#pragma once

// The firmware upgrade page's controller. Placeholder until firmware upgrade exists: only the table
// from the bootloader's board id to the PX4 build target, which names the PX4 firmware to download
// for a connected board.
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class FirmwareUpgradeController : public QObject
{
    Q_OBJECT

public:
    explicit FirmwareUpgradeController(QObject* parent = nullptr);

    // Empty for a board id that is not in the table.
    static QString px4BoardName(int boardId);
    static int px4BoardNameCount();
};
