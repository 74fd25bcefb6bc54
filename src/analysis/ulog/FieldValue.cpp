/*
 * Turns the bytes of one field into a typed value. native checks the index, the kind and the byte
 * range, then passes the address to readBasic, which picks the C++ type from the field's kind. The
 * index operators decode nothing: they return a narrower view over the same sample bytes, so they
 * can be chained until native is called. The reading helpers check no bounds themselves and rely
 * on native having done so.
 */
#include "FieldValue.h"

#include "ByteOrder.h"
#include "MessageFormat.h"

namespace ulog_cpp {

namespace {

template <typename E> std::vector<E> readArray(const uint8_t* at, int32_t count, int32_t elementSize)
{
    std::vector<E> values;
    values.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        values.push_back(readLittleEndian<E>(at + int64_t(i) * elementSize));
    }
    return values;
}

template <typename E> NativeValue readOneOrArray(const uint8_t* at, int32_t count, bool whole)
{
    if (whole) {
        return readArray<E>(at, count, sizeof(E));
    }
    return readLittleEndian<E>(at);
}

NativeValue readBasic(ValueKind kind, const uint8_t* at, int32_t count, bool whole)
{
    switch (kind) {
    case ValueKind::Int8:
        return readOneOrArray<int8_t>(at, count, whole);
    case ValueKind::UInt8:
        return readOneOrArray<uint8_t>(at, count, whole);
    case ValueKind::Int16:
        return readOneOrArray<int16_t>(at, count, whole);
    case ValueKind::UInt16:
        return readOneOrArray<uint16_t>(at, count, whole);
    case ValueKind::Int32:
        return readOneOrArray<int32_t>(at, count, whole);
    case ValueKind::UInt32:
        return readOneOrArray<uint32_t>(at, count, whole);
    case ValueKind::Int64:
        return readOneOrArray<int64_t>(at, count, whole);
    case ValueKind::UInt64:
        return readOneOrArray<uint64_t>(at, count, whole);
    case ValueKind::Float:
        return readOneOrArray<float>(at, count, whole);
    case ValueKind::Double:
        return readOneOrArray<double>(at, count, whole);
    case ValueKind::Bool:
        // Each byte is compared with zero, so a stored 2 reads as true just like a 1.
        if (whole) {
            std::vector<bool> values(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                values[size_t(i)] = at[i] != 0;
            }
            return values;
        }
        return at[0] != 0;
    // Only a single character gets here: native turns whole char arrays into strings before
    // calling.
    case ValueKind::Char:
        return char(at[0]);
    case ValueKind::Nested:
        break;
    }
    return NativeValue {};
}

} // namespace

NativeValue FieldValue::native() const
{
    const int32_t arrayLength = _field->arrayLength();
    if (_index >= 0 && arrayLength < 0) {
        throw AccessException("Can not access array element of non-array field");
    }
    const ValueKind kind = _field->type().kind;
    if (kind == ValueKind::Nested) {
        throw AccessException("Can't get nested field as basic type. Field " + _field->name());
    }
    const int64_t available = _end - _begin;
    const int64_t elementSize = _field->type().size;
    const bool whole = arrayLength >= 0 && _index < 0;
    // A whole array starts at the field's offset; an element lies further in. With offset 8,
    // 2-byte elements and index 3, start is 8 + 2 * 3 = 14. The 64-bit arithmetic keeps large
    // indexes from overflowing.
    const int64_t start = int64_t(_field->offset()) + (whole ? 0 : elementSize * std::max<int32_t>(_index, 0));
    if (whole && kind == ValueKind::Char) {
        if (start + arrayLength > available) {
            throw AccessException("Decoding fault, memory too short");
        }
        // Text ends at the first zero byte or at the declared length, so a char[8] holding "ab"
        // and zeros gives "ab", and a full array needs no terminator.
        const char* text = reinterpret_cast<const char*>(_begin + start);
        size_t length = 0;
        while (length < size_t(arrayLength) && text[length] != '\0') {
            ++length;
        }
        return std::string(text, length);
    }
    // A zero-length array passes with count 0 and gives an empty vector, which get refuses to
    // convert.
    const int64_t count = whole ? arrayLength : 1;
    if (start < 0 || start + elementSize * count > available) {
        throw AccessException("Unexpected data type size");
    }
    return readBasic(kind, _begin + start, int32_t(count), whole);
}

FieldValue FieldValue::operator[](int32_t index) const
{
    if (_field->arrayLength() < 0) {
        throw AccessException("Can not access array element of non-array field");
    }
    if (index < 0 || index >= _field->arrayLength()) {
        throw AccessException("Array index out of range: " + std::to_string(index));
    }
    // The byte range stays that of the whole array; the index is applied later, by native or by
    // the lookup of a nested field.
    return FieldValue(*_field, index, _begin, _end);
}

FieldValue FieldValue::operator[](const std::string& name) const
{
    const auto& nested = _field->type().nestedFormat;
    if (_field->type().kind != ValueKind::Nested || !nested) {
        throw AccessException("Field is not of a nested type: " + _field->name());
    }
    if (_field->arrayLength() >= 0 && _index < 0) {
        throw AccessException("Nested array needs an element index: " + _field->name());
    }
    const auto child = nested->field(name);
    if (!child) {
        throw AccessException("Field not found: " + name);
    }
    if (!child->resolved()) {
        throw ParsingException("Field definition not resolved");
    }
    // The element's first byte: offset 8, element size 12 and index 2 give 8 + 24 = 32. Only this
    // start is checked here; the child's own extent is checked when it is read.
    const int64_t start = int64_t(_field->offset()) + int64_t(_field->type().size) * std::max<int32_t>(_index, 0);
    if (start > _end - _begin) {
        throw AccessException("Unexpected data type size");
    }
    // The child's offset counts from its element, hence the moved begin. The view keeps a plain
    // pointer to the child, which the nested format's definition owns.
    return FieldValue(*child, -1, _begin + start, _end);
}

} // namespace ulog_cpp
