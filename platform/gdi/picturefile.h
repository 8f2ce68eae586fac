// Decoding picture files (BMP, GIF, JPEG, PNG and whatever else the image readers know), for every
// loader of the project: the form run-time's LoadPicture, the picture objects of the control
// library, persisted pictures.
//
// A picture's header says how large it is, and a hostile or broken file may claim any size. A
// file larger than any picture within the limits is not read (kMaxPictureFileBytes), and a
// header's claim is checked before anything of that size is allocated: a picture is refused when
//  - a side is larger than kMaxPictureSide pixels, or it has more than kMaxPicturePixels pixels
//    (this stated limit is for every format: at most 144 MB once decoded to 32-bit pixels); or
//  - it is an uncompressed bitmap whose pixel rows do not fit in the file.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::gdi {

inline constexpr int kMaxPictureSide = 16384;
inline constexpr long long kMaxPicturePixels = 36'000'000;

// The largest picture file a loader reads; a larger one is refused before anything of it is read
// (a loader passes this bound to the files layer's ReadFile, which refuses with EFBIG). It is the
// largest picture within the limits as a bitmap of 32 bits a pixel, the largest file such a
// picture needs (a PNG of 16 bits a channel holds more a pixel, but its pixels would take 8 bytes
// each and so are refused beyond half the limit anyway), and 16 MiB more for what a file carries
// beside its pixels: headers, colour tables, thumbnails, colour profiles. A compressed picture
// (JPEG, PNG, GIF) is smaller than its raw pixels but in contrived cases, which are refused. The
// same bound holds for metafiles and icons read as pictures.
inline constexpr std::uint64_t kMaxPictureFileBytes =
    static_cast<std::uint64_t>(kMaxPicturePixels) * 4 + (16 << 20);

// Why a picture file was not read, by the errno the files layer's ReadFile left (with the bound
// above) and the file's size: "the file holds ... bytes, more than a picture file may (...)" for
// EFBIG, a folder, a pipe or a device named, or the system's reason.
std::string WhyPictureFileUnread(int error, std::uint64_t bytes);

// The picture in `bytes`, its format decided from the content (or given, as "PNG"). A null image
// when the bytes are no picture or claim a size the rules above refuse; *why then says which.
QImage DecodePicture(std::string_view bytes, const char* format = nullptr,
                     std::string* why = nullptr);

}  // namespace platform::gdi
