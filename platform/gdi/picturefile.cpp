/*
 * Checks picture bytes against the size limits and decodes them with Qt's QImageReader.
 * DecodePicture first checks the header of data that begins with "BM" through CheckBitmap, which
 * reads little-endian fields with U16 and U32. It then checks the size the reader reports before
 * decoding, reads the image, and checks the decoded size again. Every refusal goes through Refuse,
 * which fills the optional reason and gives false, so the caller returns a null image.
 * WhyPictureFileUnread turns the errno of a refused read into text.
 */
#include "platform/gdi/picturefile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform::gdi {

namespace {

// Little-endian read of two bytes; the caller must make sure that at + 1 is within b, because no
// bound is checked here.
std::uint32_t U16(std::string_view b, size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t U32(std::string_view b, size_t at) {
    return U16(b, at) | (U16(b, at + 2) << 16);
}

// Returns false so that a check can end with `return Refuse(...)`; a null why only drops the text.
bool Refuse(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

// long long keeps the product of two sides up to kMaxPictureSide from overflowing. For example,
// 16384 x 2197 = 35,995,648 passes, and 6000 x 6001 = 36,006,000 is refused.
bool WithinLimits(long long width, long long height, std::string* why) {
    if (width <= 0 || height <= 0) return Refuse(why, "the picture has no size");
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        return Refuse(why, "the picture claims " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels, more than a picture may have");
    }
    return true;
}

// A Windows bitmap file: its header's size within the limits and, without compression, its
// pixel rows within the file.
bool CheckBitmap(std::string_view b, std::string* why) {
    // 26 bytes covers every field read for the core header, the last being the 16-bit depth at
    // offset 24.
    if (b.size() < 26) return Refuse(why, "the bitmap file is cut short");
    std::uint32_t offBits = U32(b, 10);
    std::uint32_t header = U32(b, 14);
    long long width, height;
    std::uint32_t bpp, compression = 0;
    // Core-header fields are unsigned 16 bits, so they cannot be negative; a zero side is still
    // refused below.
    if (header == 12) {  // the older core header
        width = U16(b, 18);
        height = U16(b, 20);
        bpp = U16(b, 24);
    } else if (header >= 40 && b.size() >= 14 + 40) {
        width = static_cast<std::int32_t>(U32(b, 18));
        height = std::llabs(static_cast<std::int32_t>(U32(b, 22)));  // negative: top-down
        bpp = U16(b, 28);
        compression = U32(b, 30);
    } else {
        return Refuse(why, "the bitmap file has a header of unknown size");
    }
    if (width <= 0 || height <= 0) return Refuse(why, "the picture has no size");
    // Uncompressed rows (also with bit-field masks) are all in the file.
    if (compression == 0 || compression == 3 || compression == 6) {
        if (bpp == 0 || bpp > 32) return Refuse(why, "the bitmap has no valid colour depth");
        // Rows are padded to whole 4-byte words. For example, width 3 at 24 bits gives (72 + 31) /
        // 32 * 4 = 12 bytes.
        unsigned long long stride = ((static_cast<unsigned long long>(width) * bpp + 31) / 32) * 4;
        // Both terms are 64-bit, so a width below 2^31 at 32 bits a pixel times a large height
        // cannot wrap.
        unsigned long long needed = static_cast<unsigned long long>(offBits) +
                                    stride * static_cast<unsigned long long>(height);
        if (offBits > b.size() || needed > b.size()) {
            return Refuse(why, "the bitmap claims " + std::to_string(width) + " x " +
                                   std::to_string(height) + " pixels, more than its file holds");
        }
    }
    return WithinLimits(width, height, why);
}

}  // namespace

std::string WhyPictureFileUnread(int error, std::uint64_t bytes) {
    if (error == EFBIG) {
        return "the file holds " + std::to_string(bytes) +
               " bytes, more than a picture file may (" + std::to_string(kMaxPictureFileBytes) +
               ")";
    }
    if (error == EISDIR) return "it is a folder, not a picture file";
    if (error == EINVAL) return "it is a pipe or a device, not a picture file";
    // Any other errno gets the system's own message.
    return std::strerror(error);
}

QImage DecodePicture(std::string_view bytes, const char* format, std::string* why) {
    // A bitmap that passes its header check still goes on to the reader and its size checks.
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "BM" && !CheckBitmap(bytes, why)) return {};
    // fromRawData does not copy, so bytes must stay alive while the reader runs, which holds
    // within this call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Content-based detection is used only when no format is named.
    reader.setDecideFormatFromContent(format == nullptr);
    // A reader that cannot tell the size ahead still allocates no more than the limit.
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
    // When the reader cannot tell the size ahead, the size is invalid and only the check after
    // decoding applies.
    QSize size = reader.size();
    if (size.isValid() && !WithinLimits(size.width(), size.height(), why)) return {};
    QImage image = reader.read();
    if (image.isNull()) {
        Refuse(why, "the file is no picture that can be read (" +
                        reader.errorString().toStdString() + ")");
        return {};
    }
    // The size is checked again after decoding, since a header may give no size or a different
    // one.
    if (!WithinLimits(image.width(), image.height(), why)) return {};
    return image;
}

}  // namespace platform::gdi
