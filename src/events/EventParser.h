#pragma once

// The event definitions of a vehicle's components, loaded from their events metadata JSON, with the
// profile and formatters their texts are expanded with. Definitions only accumulate: a later
// document never replaces an enum, event, entry or mode group read before.

#include "EventTypes.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <set>

namespace events::parser {

class ParsedEvent;

class EventParser
{
public:
    using ModeGroups = std::map<int, std::set<uint32_t>>;

    EventParser();
    ~EventParser();
    EventParser(const EventParser&) = delete;
    EventParser& operator=(const EventParser&) = delete;

    // Reads the file (UTF-8 path) as JSON without comments and adds its definitions; false when it
    // cannot be read or is not a valid events document (what was read before the fault stays).
    bool loadFile(const std::string& path);
    bool loadJson(const nlohmann::json& document);

    // Only "dev" and "normal" are taken; anything else keeps the profile.
    void selectProfile(const std::string& profile);
    const std::string& profile() const { return _config.profile; }
    Formatters& formatters() { return _config.formatters; }

    // Null when no event has the record's id.
    std::unique_ptr<ParsedEvent> parseEvent(const EventRecord& record) const;
    bool hasDefinitions() const { return !_events.empty(); }

    // "ns::name" looks in namespace ns; a bare name in the given namespace.
    const EnumDescriptor* lookupEnum(const std::string& eventNamespace, const std::string& typeName) const;

    std::set<std::string> protocolsOfComponent(uint8_t componentId) const;
    ModeGroups modeGroupsOfComponent(uint8_t componentId) const;

private:
    void _loadEnums(const nlohmann::json& component, const std::string& eventNamespace);
    void _loadComponent(const std::string& key, const nlohmann::json& component, const std::string& eventNamespace);
    std::unique_ptr<EventDescriptor> _loadEvent(
        const nlohmann::json& event, const std::string& eventNamespace, const std::string& group, uint32_t id) const;

    std::map<std::string, std::unique_ptr<EnumDescriptor>> _enums; // key: namespace "::" name
    std::map<uint32_t, std::unique_ptr<EventDescriptor>> _events;
    Config _config;
    std::map<uint8_t, std::set<std::string>> _supportedProtocols;
    std::map<uint8_t, ModeGroups> _navigationModeGroups;
};

} // namespace events::parser
