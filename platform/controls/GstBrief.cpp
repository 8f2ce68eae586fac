#include "platform/controls/GstBrief.h"

namespace controls {

std::string BriefReason(const GError* error) {
    if (!error) return {};
    struct Row {
        GQuark domain;
        int code;
        const char* brief;
    };
    const Row rows[] = {
        // No kind of media found, or one no element plays (a text file).
        {GST_STREAM_ERROR, GST_STREAM_ERROR_TYPE_NOT_FOUND, "not a media file"},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_WRONG_TYPE, "not a media file"},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND, "unsupported format"},
        {GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN, "unsupported format"},
        // A media file whose data its parser or decoder cannot follow (a cut or damaged file).
        {GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "cannot be decoded"},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_DEMUX, "cannot be decoded"},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT, "cannot be decoded"},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, "cannot be decoded"},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_DECRYPT, "encrypted media"},
        {GST_STREAM_ERROR, GST_STREAM_ERROR_DECRYPT_NOKEY, "encrypted media"},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, "no such file"},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ, "unreadable file"},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "unreadable file"},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_AUTHORIZED, "unreadable file"},
        // A sink's device: the sound card or the display is taken or cannot be opened.
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, "output busy"},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_WRITE, "output unavailable"},
        {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ_WRITE, "output unavailable"},
    };
    for (const Row& row : rows) {
        if (error->domain == row.domain && error->code == row.code) return row.brief;
    }
    return {};
}

}  // namespace controls
