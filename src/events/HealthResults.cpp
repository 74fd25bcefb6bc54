/*
 * Assembles health reports from single events and answers questions about the merged result. A
 * report may come in numbered chunks: an arming check summary opens a chunk, check events add
 * problems to it, and a health summary with the same number closes it. Closing a chunk rebuilds
 * the merged snapshot from the stored chunks, and the queries read that snapshot alone. Events
 * that arrive out of this order leave the snapshot as it was.
 */
#include "HealthResults.h"

#include "ParsedEvent.h"

namespace events {

namespace {

enum class Kind { None, ArmingCheckSummary, HealthSummary, Check };

// The event's group must be one of the two protocol groups; its type then separates summaries
// ("summary") from problems (empty type). Another type in those groups is ignored.
Kind kindOf(const parser::ParsedEvent& event)
{
    const bool armingCheck = event.group() == "arming_check";
    const bool health = event.group() == "health";
    if (!armingCheck && !health) {
        return Kind::None;
    }
    if (event.type() == "summary") {
        return armingCheck ? Kind::ArmingCheckSummary : Kind::HealthSummary;
    }
    return event.type().empty() ? Kind::Check : Kind::None;
}

// Gives the index of the highest set bit by counting shifts until the value is zero: 1 gives 0, 4
// gives 2, 12 gives 3. Zero also gives 0.
int highestBit(uint64_t value)
{
    int bit = 0;
    while (value >>= 1) {
        ++bit;
    }
    return bit;
}

} // namespace

bool HealthResults::processEvent(const parser::ParsedEvent& event)
{
    switch (kindOf(event)) {
    case Kind::None:
        return false;
    case Kind::ArmingCheckSummary:
        _startChunk(event);
        return false;
    case Kind::Check:
        // Without an open chunk there is nothing the problem could belong to, so it is dropped.
        if (_state == collecting) {
            _addProblem(event);
        } else {
            _state = waitingForSummary;
        }
        return false;
    case Kind::HealthSummary: {
        // The state test comes first, so a health summary without an opening summary never touches
        // a chunk. Matching or not, the summary ends the collecting.
        const bool completed = _state == collecting && _finishChunk(event);
        _state = waitingForSummary;
        return completed;
    }
    }
    return false;
}

void HealthResults::_startChunk(const parser::ParsedEvent& event)
{
    // Set before the checks, so that a summary with too few arguments or without its enums leaves
    // no chunk open and the problems after it are dropped.
    _state = waitingForSummary;
    if (event.numArguments() < 5 || !event.argument(1).enumLink || !event.argument(3).enumLink) {
        return;
    }
    _currentChunk = int(event.argumentAsUnsigned(0));
    HealthSnapshot& chunk = _chunks[_currentChunk];
    // A chunk number that is reported again starts from nothing, which removes its problems from
    // the earlier report.
    chunk = HealthSnapshot();

    const uint64_t canArm = event.argumentAsUnsigned(3);
    const uint64_t canRun = event.argumentAsUnsigned(4);
    for (const auto& [value, entry] : event.argument(3).enumLink->entries) {
        // Enum values are single-bit masks and the bit number is the group's index: value 4 goes
        // to index 2 and grows the list to three. Indexes without an entry keep an empty name and
        // may neither arm nor run. With a canArm mask of 5, the groups at index 0 and 2 may arm.
        const size_t index = size_t(highestBit(value));
        if (chunk.modeGroups.size() < index + 1) {
            chunk.modeGroups.resize(index + 1);
        }
        chunk.modeGroups[index] = { entry.name, (value & canArm) != 0, (value & canRun) != 0 };
    }

    const uint64_t errors = event.argumentAsUnsigned(1);
    const uint64_t warnings = event.argumentAsUnsigned(2);
    for (const auto& [value, entry] : event.argument(1).enumLink->entries) {
        HealthComponentStatus status;
        status.label = entry.description;
        status.name = entry.name;
        // The bit is kept because the closing health summary reports its masks over the same bits.
        status.bit = value;
        status.armingCheckError = (value & errors) != 0;
        status.armingCheckWarning = (value & warnings) != 0;
        chunk.healthComponents.emplace(entry.name, status);
    }
    _state = collecting;
}

void HealthResults::_addProblem(const parser::ParsedEvent& event)
{
    HealthProblem problem;
    problem.category = event.group() == "health" ? HealthProblem::categoryHealth : HealthProblem::categoryArmingCheck;
    // The texts are expanded now, so the stored problem needs neither the event nor its definition
    // later.
    problem.message = event.message();
    problem.description = event.description();
    // A missing argument reads as 0, and a problem with an empty mask is listed for no mode group.
    problem.modeGroupMask = event.argumentAsUnsigned(0);
    problem.healthComponentIndex = uint8_t(event.argumentAsUnsigned(1) & 0xFF);
    problem.logLevels = event.logLevels();
    _chunks[_currentChunk].problems.push_back(std::move(problem));
}

bool HealthResults::_finishChunk(const parser::ParsedEvent& event)
{
    // A health summary for another chunk number means that events in between were missed; the
    // snapshot is then not rebuilt.
    if (event.numArguments() < 4 || int(event.argumentAsUnsigned(0)) != _currentChunk) {
        return false;
    }
    const uint64_t present = event.argumentAsUnsigned(1);
    const uint64_t errors = event.argumentAsUnsigned(2);
    const uint64_t warnings = event.argumentAsUnsigned(3);
    for (auto& [name, status] : _chunks[_currentChunk].healthComponents) {
        status.healthPresent = (status.bit & present) != 0;
        status.healthError = (status.bit & errors) != 0;
        status.healthWarning = (status.bit & warnings) != 0;
    }
    _mergeChunks();
    return true;
}

// Combines the chunks so that the strictest answer wins: a permission holds if the chunks agree on
// it, a flag is set if one of them sets it. If chunk 0 lets a group arm and chunk 1 does not, the
// merged group may not arm.
void HealthResults::_mergeChunks()
{
    // Chunks of earlier reports stay until their number is reported again.
    _results = HealthSnapshot();
    for (const auto& [number, chunk] : _chunks) {
        if (_results.modeGroups.empty()) {
            _results.modeGroups = chunk.modeGroups;
        } else if (_results.modeGroups.size() == chunk.modeGroups.size()) {
            // Groups are matched by index, which is why the lists must have the same length to be
            // combined.
            for (size_t i = 0; i < chunk.modeGroups.size(); ++i) {
                _results.modeGroups[i].mayArm = _results.modeGroups[i].mayArm && chunk.modeGroups[i].mayArm;
                _results.modeGroups[i].mayRun = _results.modeGroups[i].mayRun && chunk.modeGroups[i].mayRun;
            }
        }
        for (const auto& [name, status] : chunk.healthComponents) {
            const auto found = _results.healthComponents.find(name);
            if (found == _results.healthComponents.end()) {
                _results.healthComponents.emplace(name, status);
                continue;
            }
            HealthComponentStatus& merged = found->second;
            merged.healthPresent = merged.healthPresent || status.healthPresent;
            merged.healthError = merged.healthError || status.healthError;
            merged.healthWarning = merged.healthWarning || status.healthWarning;
            merged.armingCheckError = merged.armingCheckError || status.armingCheckError;
            merged.armingCheckWarning = merged.armingCheckWarning || status.armingCheckWarning;
        }
        _results.problems.insert(_results.problems.end(), chunk.problems.begin(), chunk.problems.end());
    }
}

bool HealthResults::canArm(int modeGroup) const
{
    // Before the first completed report the list is empty, so the answer is false for any group.
    if (modeGroup < 0 || size_t(modeGroup) >= _results.modeGroups.size()) {
        return false;
    }
    return _results.modeGroups[size_t(modeGroup)].mayArm;
}

std::vector<HealthProblem> HealthResults::problemsForModeGroup(int modeGroup) const
{
    std::vector<HealthProblem> problems;
    // Shifting a 64-bit value by a negative count or by 64 and more is undefined, hence the range.
    // A mask of 5 applies to groups 0 and 2.
    if (modeGroup < 0 || modeGroup > 63) {
        return problems;
    }
    for (const HealthProblem& problem : _results.problems) {
        if (problem.modeGroupMask & (uint64_t(1) << modeGroup)) {
            problems.push_back(problem);
        }
    }
    return problems;
}

} // namespace events
