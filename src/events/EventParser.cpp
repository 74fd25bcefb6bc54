/*
 * Reads event metadata from JSON into lookup tables and builds a ParsedEvent for a received record
 * by its id. loadFile parses the text and loadJson walks the components twice, first for enums and
 * then for events, protocols and mode groups, because event arguments link to enums already
 * stored. Helpers report malformed input by throwing, and the two load methods turn that into
 * false. Tables only grow: later loads add to them, and for an id or name already present the
 * first definition stays.
 */
#include "EventParser.h"

#include "ParsedEvent.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace events::parser {

namespace {

using json = nlohmann::json;

// The kinds the document's keys must have; a wrong kind ends the load like a syntax error.
const json& object(const json& value, const char* what)
{
    if (!value.is_object()) {
        throw std::runtime_error(std::string(what) + " is not an object");
    }
    return value;
}

const json& array(const json& value, const char* what)
{
    if (!value.is_array()) {
        throw std::runtime_error(std::string(what) + " is not an array");
    }
    return value;
}

// Only a missing key gives the fallback; a present value that is not a string throws and ends the
// load.
std::string optionalString(const json& value, const char* key, const std::string& fallback = std::string())
{
    return value.contains(key) ? value.at(key).get<std::string>() : fallback;
}

// Decimal keys, converted like strtoull (trailing characters ignored); no number or an out-of-range
// one throws.
uint64_t keyNumber(const std::string& key)
{
    return std::stoull(key, nullptr, 10);
}

uint32_t customMode(const json& value)
{
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    // Must come before the integer test, which in nlohmann::json is also true for unsigned values.
    if (value.is_number_unsigned()) {
        return uint32_t(value.get<uint64_t>());
    }
    if (value.is_number_integer()) {
        // Keeps the low 32 bits, so -1 becomes 4294967295.
        return uint32_t(value.get<int64_t>());
    }
    if (value.is_number_float()) {
        // Out of the 64-bit range a conversion is undefined; such a mode matches nothing real.
        const double mode = value.get<double>();
        // The detour through int64_t drops the fraction and gives negative values a defined
        // result: 4.7 becomes 4, and -1.0 becomes 4294967295.
        return mode > -9.2e18 && mode < 9.2e18 ? uint32_t(int64_t(mode)) : 0;
    }
    throw std::runtime_error("custom mode is not a number");
}

} // namespace

EventParser::EventParser() = default;
EventParser::~EventParser() = default;

bool EventParser::loadFile(const std::string& path)
{
    try {
        // The path is UTF-8; a narrow path would be read in the local code page on Windows.
        std::ifstream stream(std::filesystem::u8path(path), std::ios::binary);
        // An unopened stream reads as empty input, which the parser refuses.
        const json document = json::parse(stream, nullptr, true, false);
        return loadJson(document);
    } catch (const std::exception&) {
        return false;
    }
}

bool EventParser::loadJson(const json& document)
{
    try {
        // The version must be a positive number. One of another kind, such as a string, throws in
        // get and ends in the catch below.
        if (!document.is_object() || !document.contains("version") || document.at("version").get<int>() <= 0) {
            return false;
        }
        // A document without components is valid and adds nothing, so true does not mean that
        // definitions exist; EventHandler asks hasDefinitions separately.
        if (!document.contains("components")) {
            return true;
        }
        const json& components = object(document.at("components"), "components");
        // Every enum first, so that an argument may name an enum of any component.
        for (const auto& [key, component] : components.items()) {
            // A component without a namespace is skipped in both passes, since its enums could not
            // be given a key.
            if (component.contains("namespace")) {
                _loadEnums(component, component.at("namespace").get<std::string>());
            }
        }
        for (const auto& [key, component] : components.items()) {
            if (component.contains("namespace")) {
                _loadComponent(key, component, component.at("namespace").get<std::string>());
            }
        }
        return true;
    } catch (const std::exception&) {
        // Entries stored before the exception stay in the tables; false does not undo them.
        return false;
    }
}

void EventParser::_loadEnums(const json& component, const std::string& eventNamespace)
{
    if (!component.contains("enums")) {
        return;
    }
    for (const auto& [name, value] : object(component.at("enums"), "enums").items()) {
        auto descriptor = std::make_unique<EnumDescriptor>();
        descriptor->name = name;
        descriptor->eventNamespace = eventNamespace;
        // A missing type throws and fails the load, while a type name that argumentTypeFromName
        // does not know only drops this enum, at the check below.
        descriptor->type = argumentTypeFromName(value.at("type").get<std::string>());
        descriptor->description = optionalString(value, "description");
        if (value.contains("is_bitfield")) {
            descriptor->isBitfield = value.at("is_bitfield").get<bool>();
        }
        // Passing the current separator as fallback keeps the descriptor's default when the key is
        // absent.
        descriptor->separator = optionalString(value, "separator", descriptor->separator);
        if (descriptor->type == Invalid) {
            continue;
        }
        if (value.contains("entries")) {
            for (const auto& [entryKey, entry] : object(value.at("entries"), "entries").items()) {
                EnumValueEntry parsed { entry.at("name").get<std::string>(),
                    entry.at("description").get<std::string>() };
                // For a bitfield the key is the value of the bit, such as 4 for bit 2, because
                // enumText looks entries up by mask. If two keys give the same number, the first
                // stays.
                descriptor->entries.emplace(keyNumber(entryKey), std::move(parsed));
            }
        }
        // emplace does not replace an existing enum. This matters because arguments hold plain
        // pointers to the descriptors owned here, and replacing one would leave those pointers
        // dangling.
        _enums.emplace(eventNamespace + "::" + name, std::move(descriptor));
    }
}

void EventParser::_loadComponent(const std::string& key, const json& component, const std::string& eventNamespace)
{
    // Only the low byte counts, so key 257 would name component 1.
    const uint8_t componentId = uint8_t(keyNumber(key) & 0xFF);
    if (component.contains("event_groups")) {
        for (const auto& [group, groupValue] : object(component.at("event_groups"), "event_groups").items()) {
            // A group without events is an empty group.
            if (!groupValue.contains("events")) {
                continue;
            }
            for (const auto& [eventKey, event] : object(groupValue.at("events"), "events").items()) {
                // The component takes the top 8 bits and the event number the lower 24: component
                // 1 with event 5 gives 16777216 + 5 = 16777221. EventRecord ids are looked up in
                // this combined form.
                const uint32_t id = (uint32_t(componentId) << 24) | uint32_t(keyNumber(eventKey) & 0xFFFFFF);
                std::unique_ptr<EventDescriptor> descriptor = _loadEvent(event, eventNamespace, group, id);
                // Null means that an argument type could not be resolved; that event is left out
                // and the load goes on.
                if (descriptor) {
                    _events.emplace(id, std::move(descriptor));
                }
            }
        }
    }
    if (component.contains("supported_protocols")) {
        // Creates the set on first use and otherwise adds to it, so protocols from several loads
        // are merged.
        std::set<std::string>& protocols = _supportedProtocols[componentId];
        for (const json& protocol : array(component.at("supported_protocols"), "supported_protocols")) {
            protocols.insert(protocol.get<std::string>());
        }
    }
    if (component.contains("navigation_mode_groups")) {
        const json& navigation = object(component.at("navigation_mode_groups"), "navigation_mode_groups");
        ModeGroups& groups = _navigationModeGroups[componentId];
        if (navigation.contains("groups")) {
            for (const auto& [groupKey, modes] : object(navigation.at("groups"), "groups").items()) {
                std::set<uint32_t> modeSet;
                for (const json& mode : array(modes, "group")) {
                    modeSet.insert(customMode(mode));
                }
                // A group number that is already present keeps its first set of modes; the sets
                // are not merged.
                groups.emplace(int(keyNumber(groupKey)), std::move(modeSet));
            }
        }
    }
}

// Builds one event descriptor. Name and message are required and throw when missing, while type,
// description and arguments may be absent. An unknown argument type gives null instead of an
// exception.
std::unique_ptr<EventDescriptor> EventParser::_loadEvent(
    const json& event, const std::string& eventNamespace, const std::string& group, uint32_t id) const
{
    auto descriptor = std::make_unique<EventDescriptor>();
    descriptor->eventNamespace = eventNamespace;
    descriptor->group = group;
    descriptor->id = id;
    descriptor->type = optionalString(event, "type");
    if (event.contains("instance_arg_index")) {
        descriptor->instanceArgIndex = event.at("instance_arg_index").get<int>();
    }
    descriptor->name = event.at("name").get<std::string>();
    descriptor->message = event.at("message").get<std::string>();
    descriptor->description = optionalString(event, "description");
    bool resolved = true;
    if (event.contains("arguments")) {
        for (const json& argument : array(event.at("arguments"), "arguments")) {
            ArgumentDescriptor parsed;
            parsed.name = argument.at("name").get<std::string>();
            parsed.description = optionalString(argument, "description");
            const std::string typeName = argument.at("type").get<std::string>();
            parsed.type = argumentTypeFromName(typeName);
            // A name that is no basic type is tried as an enum, unqualified names in the event's
            // own namespace. The argument then takes the enum's underlying type, which tells how
            // its bytes are read, and the link makes formatArgument show the entry texts.
            if (parsed.type == Invalid) {
                parsed.enumLink = lookupEnum(eventNamespace, typeName);
                if (parsed.enumLink) {
                    parsed.type = parsed.enumLink->type;
                } else {
                    resolved = false; // the rest is still read, so a malformed argument fails the load
                }
            }
            descriptor->arguments.push_back(std::move(parsed));
        }
    }
    return resolved ? std::move(descriptor) : nullptr;
}

// Any name other than these two is ignored, and the profile in force stays.
void EventParser::selectProfile(const std::string& profile)
{
    if (profile == "dev" || profile == "normal") {
        _config.profile = profile;
    }
}

// Returns null for an id without a definition, so callers must check before using the result.
std::unique_ptr<ParsedEvent> EventParser::parseEvent(const EventRecord& record) const
{
    const auto found = _events.find(record.id);
    if (found == _events.end()) {
        return nullptr;
    }
    return std::make_unique<ParsedEvent>(record, _config, *found->second);
}

// Builds the key in the form _loadEnums stores: in namespace ns, both mode and ns::mode become
// ns::mode. The result is null when there is no such enum; otherwise it points into _enums, which
// keeps ownership.
const EnumDescriptor* EventParser::lookupEnum(const std::string& eventNamespace, const std::string& typeName) const
{
    const size_t separator = typeName.find("::");
    const std::string key = separator == std::string::npos
        ? eventNamespace + "::" + typeName
        : typeName.substr(0, separator) + "::" + typeName.substr(separator + 2);
    const auto found = _enums.find(key);
    return found == _enums.end() ? nullptr : found->second.get();
}

// Returns a copy, empty for an unknown component. Using find instead of operator[] avoids adding
// an entry and lets the method be const.
std::set<std::string> EventParser::protocolsOfComponent(uint8_t componentId) const
{
    const auto found = _supportedProtocols.find(componentId);
    return found == _supportedProtocols.end() ? std::set<std::string>() : found->second;
}

// Also a copy, so callers can iterate over it independently of later loads.
EventParser::ModeGroups EventParser::modeGroupsOfComponent(uint8_t componentId) const
{
    const auto found = _navigationModeGroups.find(componentId);
    return found == _navigationModeGroups.end() ? ModeGroups() : found->second;
}

} // namespace events::parser
