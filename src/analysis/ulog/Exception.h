#pragma once

// The ULog reader family reports malformed input and unserviceable reads by throwing these. They
// never leave the family's direct callers: the stream reader turns a ParsingException into message
// corruption, and the users of SampleView/FieldValue catch both kinds.

#include <exception>
#include <string>

namespace ulog_cpp {

class ExceptionBase : public std::exception
{
public:
    explicit ExceptionBase(std::string message)
        : _message(std::move(message))
    {
    }
    const char* what() const noexcept override { return _message.c_str(); }

private:
    std::string _message;
};

// Malformed input: bad definitions, short messages, unknown formats.
class ParsingException : public ExceptionBase
{
public:
    using ExceptionBase::ExceptionBase;
};

// A read that cannot be served: a missing field or subscription, a type that does not convert.
class AccessException : public ExceptionBase
{
public:
    using ExceptionBase::ExceptionBase;
};

} // namespace ulog_cpp
