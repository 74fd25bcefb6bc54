/*
 * Supplies a metadata document as JSON text, constants for the ids and bits in it, and a builder
 * for the argument bytes of an event. A test fills Arguments, directly or through one of the
 * helpers below it, turns the bytes into a record with an event id and hands that to a parser. The
 * bytes carry no types or names, so values must be added in the order and width in which the JSON
 * lists the event's arguments.
 */
#pragma once

// Events metadata and argument blocks shared by the events tests: one autopilot component ("px4")
// with a plain event, an enum and a bitfield, the health and arming check events and the
// navigation-mode groups, in the layout a PX4 autopilot publishes.

#include "EventTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <cstring>
#include <string>

namespace EventsTest {

// Component 1: the event ids are (1 << 24) | sub-id.
constexpr uint32_t eventId(uint32_t subId, uint8_t component = 1)
{
    // The cast comes before the shift because a uint8_t would be promoted to int, where 128 or
    // more shifted by 24 reaches the sign bit. eventId(100) is 16777216 + 100 = 16777316. A sub-id
    // has to stay below 1 << 24, or it would run into the component.
    return (uint32_t(component) << 24) | subId;
}

// The sub-ids here and below are the event keys in autopilotMetadata, so a change on one side
// needs the same change on the other.
constexpr uint32_t plainEvent = eventId(100);
constexpr uint32_t calibrationEvent = eventId(110);
constexpr uint32_t armingSummaryEvent = eventId(200);
constexpr uint32_t gpsCheckEvent = eventId(201);
constexpr uint32_t noticeCheckEvent = eventId(202);
constexpr uint32_t healthSummaryEvent = eventId(300);
constexpr uint32_t baroHealthEvent = eventId(301);

// Health components (bits of health_component_t).
constexpr uint64_t gpsBit = 1;
constexpr uint64_t baroBit = 2;
constexpr uint64_t magBit = 4;

inline const char* autopilotMetadata()
{
    // The raw literal ends at the first closing parenthesis followed by a quote, so no string
    // inside may end in a closing parenthesis. In the enums marked as bitfields the entry keys are
    // masks, not positions: sensor_bits_t knows 1 and 4, and the mask 2 has no entry.
    return R"({
  "version": 1,
  "components": {
    "1": {
      "namespace": "px4",
      "supported_protocols": ["health_and_arming_check"],
      "navigation_mode_groups": { "groups": {
        "0": [65536, 131072],
        "1": [196608],
        "2": [262144, true],
        "3": [50593792]
      } },
      "enums": {
        "arming_state_t": { "type": "uint8_t", "entries": {
          "0": { "name": "disarmed", "description": "Disarmed" },
          "1": { "name": "armed", "description": "Armed" } } },
        "sensor_bits_t": { "type": "uint8_t", "is_bitfield": true, "separator": ", ", "entries": {
          "1": { "name": "gyro", "description": "Gyro" },
          "4": { "name": "accel", "description": "Accel" } } },
        "health_component_t": { "type": "uint64_t", "is_bitfield": true, "entries": {
          "1": { "name": "gps", "description": "GPS" },
          "2": { "name": "baro", "description": "Barometer" },
          "4": { "name": "mag", "description": "Compass" } } },
        "navigation_mode_group_t": { "type": "uint32_t", "is_bitfield": true, "entries": {
          "1": { "name": "manual", "description": "Manual" },
          "2": { "name": "takeoff", "description": "Takeoff" },
          "4": { "name": "mission", "description": "Mission" },
          "8": { "name": "offboard", "description": "Offboard" } } }
      },
      "event_groups": {
        "default": { "events": {
          "100": { "name": "plain", "message": "Value {1}, {2:.2}m, {3}",
            "description": "Sensors: {4}",
            "arguments": [
              { "name": "count", "type": "uint8_t" },
              { "name": "level", "type": "float" },
              { "name": "state", "type": "arming_state_t" },
              { "name": "sensors", "type": "sensor_bits_t" } ] }
        } },
        "calibration": { "events": {
          "110": { "name": "cal_progress", "message": "[cal] progress {1}%",
            "arguments": [ { "name": "progress", "type": "int8_t" } ] }
        } },
        "arming_check": { "events": {
          "200": { "name": "arming_check_summary", "type": "summary", "message": "Arming check summary",
            "arguments": [
              { "name": "chunk_idx", "type": "uint8_t" },
              { "name": "error", "type": "health_component_t" },
              { "name": "warning", "type": "health_component_t" },
              { "name": "can_arm", "type": "navigation_mode_group_t" },
              { "name": "can_run", "type": "navigation_mode_group_t" } ] },
          "201": { "name": "check_gps", "message": "No GPS <b>fix</b> & more",
            "description": "Wait for a fix.\nOr set <param>COM_ARM_WO_GPS</param>.",
            "arguments": [
              { "name": "modes", "type": "navigation_mode_group_t" },
              { "name": "health_component_index", "type": "uint8_t" } ] },
          "202": { "name": "check_notice", "message": "Notice only",
            "arguments": [
              { "name": "modes", "type": "navigation_mode_group_t" },
              { "name": "health_component_index", "type": "uint8_t" } ] }
        } },
        "health": { "events": {
          "300": { "name": "health_summary", "type": "summary", "message": "Health summary",
            "arguments": [
              { "name": "chunk_idx", "type": "uint8_t" },
              { "name": "is_present", "type": "health_component_t" },
              { "name": "error", "type": "health_component_t" },
              { "name": "warning", "type": "health_component_t" } ] },
          "301": { "name": "baro_failure", "message": "Barometer failure",
            "arguments": [
              { "name": "modes", "type": "navigation_mode_group_t" },
              { "name": "health_component_index", "type": "uint8_t" } ] }
        } }
      }
    }
  }
})";
}

// Little-endian argument block, values appended one after another.
class Arguments
{
public:
    // T alone decides how many bytes are appended: add(1) appends the four bytes of an int,
    // add(uint8_t(1)) a single one. Callers therefore cast literals to the argument's type.
    template <typename T> Arguments& add(T value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // Nothing is padded, so a float after a uint8_t starts at offset 1.
        _bytes.append(bytes, int(sizeof(T)));
        return *this;
    }
    QByteArray bytes() const { return _bytes; }
    events::EventRecord record(uint32_t id, uint8_t logLevels = 6) const
    {
        events::EventRecord record;
        record.id = id;
        record.logLevels = logLevels;
        // Copies at most 40 bytes and cuts off what is longer. A shorter block leaves the rest of
        // the array as the record was constructed.
        std::memcpy(record.arguments, _bytes.constData(), size_t(qMin(int(_bytes.size()), 40)));
        return record;
    }

private:
    QByteArray _bytes;
};

// The parameter types fix the widths, since add deduces T from them: 1 + 8 + 8 + 4 + 4 = 25 bytes,
// matching the summary event 200. Changing a type here shifts the values behind it.
inline Arguments armingSummary(uint8_t chunk, uint64_t errors, uint64_t warnings, uint32_t canArm, uint32_t canRun)
{
    return Arguments().add(chunk).add(errors).add(warnings).add(canArm).add(canRun);
}

// Five bytes, the layout shared by the events 201, 202 and 301.
inline Arguments check(uint32_t modes, uint8_t healthComponentIndex)
{
    return Arguments().add(modes).add(healthComponentIndex);
}

// Here the present mask comes between the chunk and the errors, unlike in armingSummary; the block
// is 1 + 8 + 8 + 8 = 25 bytes long.
inline Arguments healthSummary(uint8_t chunk, uint64_t present, uint64_t errors, uint64_t warnings)
{
    return Arguments().add(chunk).add(present).add(errors).add(warnings);
}

// Writes the text to a file of the directory and returns its path.
inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // WriteOnly truncates, so a second call with the same name replaces the contents. If the open
    // fails, the path is returned all the same and the failure shows only when the file is read.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(contents);
    }
    return path;
}

} // namespace EventsTest
