#pragma once

// A ULog format definition ('F' message): a name and its fields packed in the order written.

#include "Field.h"

#include <cstdint>
#include <map>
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

    const std::string& name() const { return _name; }
    // Every field as written, repeated names included.
    const std::vector<std::shared_ptr<Field>>& fields() const { return _fields; }
    // The first field of each name.
    const std::map<std::string, std::shared_ptr<Field>>& fieldMap() const { return _fieldMap; }
    std::shared_ptr<Field> field(const std::string& name) const;

    // Packed size of all fields in order; meaningful once resolved.
    int32_t size() const;

    void resolve(const FormatMap& formats);

private:
    void _parse(std::string_view definition);
    int32_t _resolveFields(const FormatMap& formats, int depth);

    friend class Field;

    std::string _name;
    std::map<std::string, std::shared_ptr<Field>> _fieldMap;
    std::vector<std::shared_ptr<Field>> _fields;
};

} // namespace ulog_cpp
