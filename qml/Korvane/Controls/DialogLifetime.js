.pragma library

// Dialogs that destroy themselves once closed are often created with nothing holding them: with
// JavaScript ownership and no parent object, a garbage collection while they are still being built
// (the telemetry cell editor fills lists of some hundred icons) would delete them under the operator's
// hands. Each one is held here from its creation until it goes.
var _held = []

function hold(dialog) {
    if (_held.indexOf(dialog) < 0) {
        _held.push(dialog)
    }
    return true
}

function release(dialog) {
    var index = _held.indexOf(dialog)
    if (index >= 0) {
        _held.splice(index, 1)
    }
}
