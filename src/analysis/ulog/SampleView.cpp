/*
 * Looks a field up by name in the format and pairs it with the sample's byte range; no sample
 * bytes are copied or decoded here.
 */
#include "SampleView.h"

namespace ulog_cpp {

FieldValue SampleView::operator[](const std::string& name) const
{
    const auto field = _format.field(name);
    if (!field) {
        throw AccessException("Field not found: " + name);
    }
    if (!field->resolved()) {
        throw ParsingException("Field definition not resolved");
    }
    const uint8_t* begin = _sample.data.data();
    return FieldValue(*field, -1, begin, begin + _sample.data.size());
}

} // namespace ulog_cpp
