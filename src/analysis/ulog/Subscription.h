#pragma once

// One announced topic instance ('A' message) of a ULog file with its format and its samples.
// The samples' bytes are packed into blocks of the log's sample arena, so keeping millions of
// small samples costs one copy each and no allocation per sample; the views stay valid while the
// subscription lives (it shares the arena).

#include "MessageFormat.h"
#include "Messages.h"
#include "SampleArena.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace ulog_cpp {

struct SubscriptionKey {
    std::string messageName;
    int32_t multiId = 0;

    bool operator<(const SubscriptionKey& other) const
    {
        return std::tie(messageName, multiId) < std::tie(other.messageName, other.multiId);
    }
};

// The samples of a subscription in order, in fixed-size pieces of the arena: growing never copies
// the millions of entries a long log has, and references to samples already kept stay valid.
class SampleList
{
public:
    static constexpr size_t kPieceLength = 2048;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DataSample;
        using difference_type = std::ptrdiff_t;
        using pointer = const DataSample*;
        using reference = const DataSample&;

        const_iterator(const SampleList* list, size_t index)
            : _list(list)
            , _index(index)
        {
        }
        reference operator*() const { return (*_list)[_index]; }
        pointer operator->() const { return &(*_list)[_index]; }
        const_iterator& operator++()
        {
            ++_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++_index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return _index == other._index; }
        bool operator!=(const const_iterator& other) const { return _index != other._index; }

    private:
        const SampleList* _list;
        size_t _index;
    };

    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    const DataSample& operator[](size_t index) const { return _pieces[index / kPieceLength][index % kPieceLength]; }
    const DataSample& at(size_t index) const
    {
        if (index >= _size) {
            throw std::out_of_range("sample index out of range");
        }
        return (*this)[index];
    }
    const DataSample& front() const { return (*this)[0]; }
    const DataSample& back() const { return (*this)[_size - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, _size); }

    void push_back(const DataSample& sample, SampleArena& arena)
    {
        const size_t slot = _size % kPieceLength;
        if (slot == 0) {
            _pieces.push_back(
                reinterpret_cast<DataSample*>(arena.allocate(sizeof(DataSample) * kPieceLength, alignof(DataSample))));
        }
        new (_pieces.back() + slot) DataSample(sample);
        ++_size;
    }

private:
    std::vector<DataSample*> _pieces;
    size_t _size = 0;
};

class Subscription
{
public:
    Subscription(AddLoggedMessage announcement, std::shared_ptr<MessageFormat> format,
        std::shared_ptr<SampleArena> arena = std::make_shared<SampleArena>());
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    const AddLoggedMessage& announcement() const { return _announcement; }
    const std::shared_ptr<MessageFormat>& format() const { return _format; }
    const SampleList& samples() const { return _samples; }

    // Keeps a copy of the sample's bytes.
    void addSample(const DataSample& sample);
    // Keeps the sample as it is: its bytes stay where they are, in memory the arena keeps alive.
    void addSampleInPlace(const DataSample& sample) { _samples.push_back(sample, *_arena); }

private:
    AddLoggedMessage _announcement;
    std::shared_ptr<MessageFormat> _format;
    std::shared_ptr<SampleArena> _arena;
    SampleList _samples;
    size_t _blockFree = 0;
    uint8_t* _blockNext = nullptr;
};

} // namespace ulog_cpp
