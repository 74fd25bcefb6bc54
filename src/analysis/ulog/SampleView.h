#pragma once

// Reads the fields of one data sample by name. The sample's bytes and the format must outlive the
// view.

#include "FieldValue.h"
#include "MessageFormat.h"
#include "Messages.h"

#include <string>

namespace ulog_cpp {

class SampleView
{
public:
    SampleView(const DataSample& sample, const MessageFormat& format)
        : _sample(sample)
        , _format(format)
    {
    }

    // Throws AccessException for an unknown name, ParsingException for an unresolved field.
    FieldValue operator[](const std::string& name) const;

private:
    DataSample _sample; // a view, cheap to copy
    const MessageFormat& _format;
};

} // namespace ulog_cpp
