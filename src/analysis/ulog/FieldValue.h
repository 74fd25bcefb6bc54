#pragma once

// One field of one sample, read as its stored type (native) or converted to a numeric type (get).
// Nested fields are reached by name and array elements by index.

#include "Exception.h"
#include "Field.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace ulog_cpp {

using NativeValue = std::variant<int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float,
    double, bool, char, std::vector<int8_t>, std::vector<uint8_t>, std::vector<int16_t>, std::vector<uint16_t>,
    std::vector<int32_t>, std::vector<uint32_t>, std::vector<int64_t>, std::vector<uint64_t>, std::vector<float>,
    std::vector<double>, std::vector<bool>, std::string>;

class FieldValue
{
public:
    // begin/end span the bytes the field's offset counts from (the sample, or a nested element).
    FieldValue(const Field& field, int32_t elementIndex, const uint8_t* begin, const uint8_t* end)
        : _field(&field)
        , _index(elementIndex)
        , _begin(begin)
        , _end(end)
    {
    }

    const Field& field() const { return *_field; }
    NativeValue native() const;

    template <typename T> T get() const;

    // An element of an array field.
    FieldValue operator[](int32_t index) const;
    // A field of a nested type (of one element when the field is an array).
    FieldValue operator[](const std::string& name) const;

private:
    template <typename T> static T _convert(const NativeValue& value);

    const Field* _field; // a pointer so values can be reassigned while walking nested fields
    int32_t _index;
    const uint8_t* _begin;
    const uint8_t* _end;
};

namespace detail {

// The ordinary numeric conversion, kept defined for values the target cannot hold: a floating
// value is truncated toward zero and clamped to the target's range, NaN gives 0.
template <typename T, typename S> T convertNumber(S value)
{
    if constexpr (std::is_floating_point_v<S> && std::is_integral_v<T>) {
        if (std::isnan(value)) {
            return 0;
        }
        if (value <= static_cast<S>(std::numeric_limits<T>::lowest())) {
            return std::numeric_limits<T>::lowest();
        }
        if (value >= static_cast<S>(std::numeric_limits<T>::max())) {
            return std::numeric_limits<T>::max();
        }
        return static_cast<T>(value);
    } else if constexpr (std::is_same_v<S, bool> || std::is_same_v<S, char>) {
        return static_cast<T>(static_cast<uint8_t>(value));
    } else {
        return static_cast<T>(value);
    }
}

} // namespace detail

template <typename T> T FieldValue::_convert(const NativeValue& value)
{
    return std::visit(
        [](const auto& alternative) -> T {
            using A = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<A, std::string>) {
                throw AccessException("Assign strings and non-string types");
            } else if constexpr (std::is_arithmetic_v<A>) {
                return detail::convertNumber<T>(alternative);
            } else {
                if (alternative.empty()) {
                    throw AccessException("Cannot convert empty vector to non-vector type");
                }
                using E = typename A::value_type;
                return detail::convertNumber<T>(static_cast<E>(alternative.front()));
            }
        },
        value);
}

template <typename T> T FieldValue::get() const
{
    static_assert(std::is_arithmetic_v<T>, "FieldValue::get converts to numeric types");
    return _convert<T>(native());
}

} // namespace ulog_cpp
