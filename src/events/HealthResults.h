#pragma once

// The health and arming check state of one component, assembled from the events of the
// "health_and_arming_check" protocol: an arming-check summary opens a report (or a chunk of one),
// one event per problem follows, and a health summary closes it. Only a report closed in order
// becomes the completed snapshot, so a half-received report is never shown.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace events {

namespace parser {
class ParsedEvent;
}

struct ModeGroupStatus {
    std::string name;
    bool mayArm = false;
    bool mayRun = false;
};

struct HealthComponentStatus {
    std::string label;
    std::string name;
    uint64_t bit = 0;
    bool healthPresent = false;
    bool healthError = false;
    bool healthWarning = false;
    bool armingCheckError = false;
    bool armingCheckWarning = false;
};

struct HealthProblem {
    static constexpr int categoryArmingCheck = 0;
    static constexpr int categoryHealth = 1;

    int category = categoryArmingCheck;
    std::string message;
    std::string description;
    uint64_t modeGroupMask = 0; // bit g: applies to mode group g
    uint8_t healthComponentIndex = 0;
    uint8_t logLevels = 0; // low four bits: 0 emergency ... 7 debug
};

struct HealthSnapshot {
    std::vector<ModeGroupStatus> modeGroups; // index: mode group number
    std::map<std::string, HealthComponentStatus> healthComponents; // by name
    std::vector<HealthProblem> problems; // in arrival order
};

class HealthResults
{
public:
    // True when the event completed a result.
    bool processEvent(const parser::ParsedEvent& event);
    // Abandons the report in progress.
    void restart() { _state = waitingForSummary; }

    bool canArm(int modeGroup) const;
    std::vector<HealthProblem> problemsForModeGroup(int modeGroup) const;
    const HealthSnapshot& results() const { return _results; }

private:
    enum State { waitingForSummary = 0, collecting = 1 };

    void _startChunk(const parser::ParsedEvent& event);
    void _addProblem(const parser::ParsedEvent& event);
    bool _finishChunk(const parser::ParsedEvent& event);
    void _mergeChunks();

    HealthSnapshot _results;
    int _state = waitingForSummary;
    int _currentChunk = 0;
    std::map<int, HealthSnapshot> _chunks;
};

} // namespace events
