pragma Singleton

import QtQuick

// How many drop-down lists are open. A modal dialog eats every wheel turn meant for a list opened
// above it (the overlay asks the modal dialog first and blocks all it does not contain), so a
// dialog holding lists longer than the window stays modal only while none of them is open; the
// open list is modal itself and keeps the window behind from clicks meanwhile.
QtObject {
    property int openCount: 0
}
