/*
 * Declares plain function entry points whose trailing gpointer carries what the connecting code
 * passed: the receiver, the element to link to, a result to fill in, or null. Some answer signals
 * or pad iterations while the graph is put together; the others are pad probes and a bus handler.
 */
#pragma once

// The C callbacks one GstVideoReceiver registers with GStreamer; only its own sources include this.

#include "GstVideoReceiver.h"

#include <QtCore/QLoggingCategory>

#include <gst/gst.h>

Q_DECLARE_LOGGING_CATEGORY(VideoReceiverLog)

struct GstVideoReceiverCallbacks {
    static void onNewPad(GstElement* element, GstPad* pad, gpointer receiver);
    static void linkPad(GstElement* element, GstPad* pad, gpointer target);
    static void wrapWithGhostPad(GstElement* element, GstPad* pad, gpointer data);
    static gboolean filterParserCaps(GstElement* bin, GstPad* pad, GstElement* element, GstQuery* query,
                                     gpointer data);
    static gboolean inspectSourcePad(GstElement* element, GstPad* pad, gpointer result);
    // Pad probes run on whichever thread moves data through the pad, not on the thread that added
    // them.
    static GstPadProbeReturn teeProbe(GstPad* pad, GstPadProbeInfo* info, gpointer receiver);
    static GstPadProbeReturn videoSinkProbe(GstPad* pad, GstPadProbeInfo* info, gpointer receiver);
    static GstPadProbeReturn eosProbe(GstPad* pad, GstPadProbeInfo* info, gpointer receiver);
    static GstPadProbeReturn keyframeWatch(GstPad* pad, GstPadProbeInfo* info, gpointer receiver);
    // Called on the thread that posts the message.
    static GstBusSyncReply busSyncHandler(GstBus* bus, GstMessage* message, gpointer receiver);
};
