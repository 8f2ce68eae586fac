// The few words a GStreamer error comes to, for a place as narrow as the main window's title.
#pragma once

#include <gst/gst.h>

#include <string>

namespace controls {

// Why a file cannot be played, in a few lower-case words ("not a media file", "cannot be decoded"),
// from the error's domain and code; "" for an error that has no short form.
std::string BriefReason(const GError* error);

}  // namespace controls
