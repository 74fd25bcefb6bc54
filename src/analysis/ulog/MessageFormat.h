#pragma once

// A ULog format definition ('F' message): a name and its fields packed in the order written.

#include "Field.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ulog_cpp {

class MessageFormat
{
public:
    // Decodes a whole 'F' message (3 header bytes and the definition text).
    MessageFormat(const uint8_t* message, int32_t length);
    // Decodes a definition text such as "camera_capture:uint64_t timestamp;uint32_t seq;".
    explicit MessageFormat(std::string_view definition);

    const std::string& name() const { return _definition->name; }
    // Every field as written, repeated names included.
    const std::vector<std::shared_ptr<Field>>& fields() const { return _definition->fields; }
    // The first field of that name, or null.
    std::shared_ptr<Field> field(std::string_view name) const;

    // Packed size of all fields in order; meaningful once resolved.
    int32_t size() const;

    void resolve(const FormatMap& formats);

private:
    void _parse(std::string_view definition);
    int32_t _resolveFields(const FormatMap& formats, int depth);

    friend class Field;

    // A decoded definition never changes (its Field objects are resolved in place and shared by
    // every copy anyway), so copies share it: the container keeps a copy of every format.
    struct Definition {
        std::string name;
        std::vector<std::shared_ptr<Field>> fields;
        // Positions in fields sorted by name, the first of a repeated name only.
        std::vector<uint32_t> byName;
        bool resolving = false; // its fields are being resolved: a nested field of it is a loop
    };
    std::shared_ptr<Definition> _definition;
};

} // namespace ulog_cpp
