#pragma once

// An appsink standing in for the QML video sink: counts the frames that reach it and, on demand,
// starves (drops every buffer before the receiver's probe sees it) or swallows its end of stream.
//
// Threading: the counters are written on GStreamer's streaming threads and read anywhere.

#include <atomic>

typedef struct _GstElement GstElement;

class TestVideoSink
{
public:
    TestVideoSink();
    ~TestVideoSink();
    TestVideoSink(const TestVideoSink&) = delete;
    TestVideoSink& operator=(const TestVideoSink&) = delete;

    // The appsink; this object holds one reference for its whole life.
    GstElement* element() const { return _sink; }
    int frames() const { return _frames; }
    bool sync() const;

    void setStarving(bool starving) { _starving = starving; }
    void setSwallowEos(bool swallow) { _swallowEos = swallow; }

private:
    GstElement* _sink = nullptr;
    std::atomic<int> _frames{0};
    std::atomic<bool> _starving{false};
    std::atomic<bool> _swallowEos{false};
    unsigned long _probeId = 0;

    friend struct TestVideoSinkProbe;
};
