import QtQuick

import Korvane.Controls as Common

// The submarine's battery: the common indicator.
Common.BatteryIndicator {
}
