// Device-independent bitmaps: one reader of headers, colour tables and bits (never reading past
// what it is told is there), one writer, and the functions built on them.
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/picturefile.h"
#include "platform/gdi/qt.h"
#include "platform/gdi/raster.h"

using namespace platform::gdi::internal;

namespace {

// Marks an unknown buffer length. LocateTableAndBits then skips its bound check on the colour
// table, and an info header's stated size always passes the check in ReadHeaderFields.
constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();

// Everything the decoders need about one DIB, filled in by ReadHeader. It holds the header fields,
// then the offsets of the masks, table and bits measured from the start of the header, and the row
// stride.
struct DibFormat {
    int width = 0, height = 0;
    // True when an info header gives a negative height; height itself is then stored positive.
    bool topDown = false;
    int bits = 0;
    DWORD compression = BI_RGB;
    std::size_t headerSize = 0;
    bool core = false;
    int colors = 0;  // entries in the colour table
    std::size_t tableOffset = 0;
    int entrySize = 4;  // RGBQUAD; 3 for the core header; 2 for DIB_PAL_COLORS
    DWORD masks[3] = {0, 0, 0};
    // Offset from the header start where the pixel data begins in a packed DIB.
    std::size_t bitsOffset = 0;  // header, masks and table
    // Bytes per scan, rounded up to a multiple of four: 3 pixels at 24 bits take 9 bytes but are
    // stored as 12.
    std::size_t stride = 0;
    std::size_t imageBytes = 0;  // BI_RGB and BI_BITFIELDS: stride * height; RLE: biSizeImage
};

// Reads through memcpy, so an unaligned pointer works; the value is in host byte order.
DWORD Read32(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}
WORD Read16(const BYTE* p) {
    WORD v;
    std::memcpy(&v, p, 2);
    return v;
}

// Reads the fields of the header proper, the core header (12 bytes) or an info header (40 to 124
// bytes of `avail`); false for any other size.
bool ReadHeaderFields(const BYTE* p, std::size_t avail, DibFormat& f, WORD& planes,
                      DWORD& clrUsed) {
    // Every header begins with its own size, which selects the layout. At 12 bytes the fields are
    // 16-bit and unsigned, so a core header never describes a top-down image.
    DWORD size = Read32(p);
    if (size == 12) {
        f.core = true;
        f.width = Read16(p + 4);
        f.height = Read16(p + 6);
        planes = Read16(p + 8);
        f.bits = Read16(p + 10);
        f.entrySize = 3;
    } else if (size >= 40 && size <= 124) {
        // Only an info header can reach past the 12 bytes ReadHeader guarantees, so its whole
        // stated size must lie within avail.
        if (avail < size) return false;
        LONG w, h;
        std::memcpy(&w, p + 4, 4);
        std::memcpy(&h, p + 8, 4);
        // Negating the smallest LONG would overflow, so that height is refused before the sign is
        // removed.
        if (h == std::numeric_limits<LONG>::min()) return false;
        f.width = w;
        f.topDown = h < 0;
        f.height = h < 0 ? -h : h;
        planes = Read16(p + 12);
        f.bits = Read16(p + 14);
        f.compression = Read32(p + 16);
        // For BI_RGB and BI_BITFIELDS this is replaced later by stride times height; only the RLE
        // decoder relies on it.
        f.imageBytes = Read32(p + 20);
        clrUsed = Read32(p + 32);
    } else {
        return false;
    }
    f.headerSize = size;
    return true;
}

// Whether the depth and the compression are ones the reader decodes, and go together.
bool Decodable(const DibFormat& f) {
    switch (f.bits) {
        case 1:
        case 4:
        case 8:
        case 24:
            break;
        case 16:
        case 32:
            // Core headers carry no compression field and are limited here to depths 1, 4, 8 and
            // 24.
            if (f.core) return false;
            break;
        default:
            return false;
    }
    switch (f.compression) {
        case BI_RGB:
            return true;
        // The RLE walk starts at the bottom scan, so a top-down RLE image is refused.
        case BI_RLE8:
            return f.bits == 8 && !f.topDown;
        case BI_RLE4:
            return f.bits == 4 && !f.topDown;
        case BI_BITFIELDS:
            return f.bits == 16 || f.bits == 32;
        default:
            return false;
    }
}

// Locates the masks, the colour table and the bits behind the header and sizes the image; false
// when the table runs past `avail` bytes or a compressed image gives no size.
bool LocateTableAndBits(const BYTE* p, std::size_t avail, UINT usage, DWORD clrUsed, DibFormat& f) {
    std::size_t offset = f.headerSize;
    // Headers of 52 bytes or more hold the three masks at offsets 40, 44 and 48. A shorter header
    // is followed by them, which moves the table and bits 12 bytes further on.
    if (f.compression == BI_BITFIELDS) {
        if (f.headerSize >= 52) {
            f.masks[0] = Read32(p + 40);
            f.masks[1] = Read32(p + 44);
            f.masks[2] = Read32(p + 48);
        } else {
            if (avail < offset + 12) return false;
            f.masks[0] = Read32(p + offset);
            f.masks[1] = Read32(p + offset + 4);
            f.masks[2] = Read32(p + offset + 8);
            offset += 12;
        }
    }
    if (f.bits <= 8) {
        // Depths of 8 or fewer use clrUsed entries capped at 2^bits, or all 2^bits when clrUsed is
        // 0: 8 bits with clrUsed 0 gives 256, with clrUsed 20 gives 20.
        f.colors = clrUsed ? static_cast<int>(std::min<DWORD>(clrUsed, 1u << f.bits)) : 1 << f.bits;
        // With DIB_PAL_COLORS each entry is a 16-bit palette index; core headers keep 3-byte
        // entries.
        if (!f.core && usage == DIB_PAL_COLORS) f.entrySize = 2;
    } else {
        // Decoding never looks up the table for deeper images, but the table still takes clrUsed
        // entries; more than 256 is refused.
        if (clrUsed > 256) return false;
        f.colors = static_cast<int>(clrUsed);
    }
    // The table occupies clrUsed entries when the header names more than the depth can use.
    std::size_t tableEntries = f.bits <= 8 && clrUsed > static_cast<DWORD>(f.colors)
                                   ? std::min<DWORD>(clrUsed, 65536)
                                   : static_cast<std::size_t>(f.colors);
    f.tableOffset = offset;
    offset += tableEntries * static_cast<std::size_t>(f.entrySize);
    // Example: a 40-byte header with 256 four-byte entries puts the bits at 40 + 1024 = 1064.
    if (avail != kUnknown && offset > avail) return false;
    f.bitsOffset = offset;
    f.stride = ((static_cast<std::size_t>(f.width) * f.bits + 31) / 32) * 4;
    if (f.compression == BI_RGB || f.compression == BI_BITFIELDS) {
        f.imageBytes = f.stride * static_cast<std::size_t>(f.height);
    } else if (f.imageBytes == 0) {
        return false;
    }
    return true;
}

// Reads the header (and locates the masks and colour table) of `avail` bytes.
std::optional<DibFormat> ReadHeader(const void* info, std::size_t avail, UINT usage) {
    // Twelve bytes are needed for the size field and the whole core header.
    if (!info || avail < 12) return std::nullopt;
    const auto* p = static_cast<const BYTE*>(info);
    DibFormat f;
    WORD planes = 0;
    DWORD clrUsed = 0;
    if (!ReadHeaderFields(p, avail, f, planes, clrUsed)) return std::nullopt;
    // Only one plane is accepted, and both sides must lie between 1 and kMaxSide.
    if (planes != 1 || f.width <= 0 || f.height <= 0 || f.width > kMaxSide || f.height > kMaxSide) {
        return std::nullopt;
    }
    if (!Decodable(f) || !LocateTableAndBits(p, avail, usage, clrUsed, f)) return std::nullopt;
    return f;
}

// The colours of the table (DIB_PAL_COLORS: through the palette).
std::vector<DWORD> ReadTable(const DibFormat& f, const void* info, const PaletteObject* palette) {
    // Entries start at 0, which TableColor turns into opaque black. So an index the palette lacks,
    // or a missing palette, reads as black.
    std::vector<DWORD> table(static_cast<std::size_t>(f.colors), 0);
    const BYTE* p = static_cast<const BYTE*>(info) + f.tableOffset;
    for (int i = 0; i < f.colors; ++i) {
        const BYTE* e = p + static_cast<std::size_t>(i) * f.entrySize;
        // An entry size of 2 happens only for DIB_PAL_COLORS with an info header.
        if (f.entrySize == 2) {
            WORD index = Read16(e);
            if (palette && index < palette->entries.size()) {
                const PALETTEENTRY& pe = palette->entries[index];
                table[i] = (DWORD(pe.peRed) << 16) | (DWORD(pe.peGreen) << 8) | pe.peBlue;
            }
        } else {
            // RGBQUAD and the 3-byte core entry both store blue, green, red in that order, so the
            // same reads serve both; the result is 0xRRGGBB.
            table[i] = (DWORD(e[2]) << 16) | (DWORD(e[1]) << 8) | e[0];
        }
    }
    return table;
}

// Scales the field the mask selects to 8 bits. Shift is the position of the mask's lowest set bit,
// and width is the run of ones above it; fields of 8 bits or more keep their top 8 bits.
BYTE Channel(DWORD v, DWORD mask) {
    // A zero mask would loop forever looking for a set bit, so it yields 0 instead.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    DWORD m = mask >> shift;
    int width = 0;
    while ((m >> width) & 1) ++width;
    DWORD c = (v & mask) >> shift;
    if (width >= 8) return static_cast<BYTE>(c >> (width - 8));
    // Spread the bits over eight.
    DWORD out = 0;
    // Narrow fields are repeated until 8 bits are covered, then the surplus low bits are dropped.
    // Mask 0x7C00 gives shift 10 and width 5: value 31 becomes ten ones, which is 255 after
    // dropping 2 bits, and value 1 becomes 33, then 8.
    for (int filled = 0; filled < 8; filled += width) {
        out = (out << width) | c;
    }
    int total = ((8 + width - 1) / width) * width;
    return static_cast<BYTE>(out >> (total - 8));
}

QRgb TableColor(const std::vector<DWORD>& table, unsigned index) {
    // An index past the table gives opaque black instead of reading out of bounds.
    return 0xFF000000u | (index < table.size() ? table[index] : 0u);
}

// The image row of a scan (bottom-up scans count from the bottom).
int RowOf(const DibFormat& f, int scan) {
    return f.topDown ? scan : f.height - 1 - scan;
}

// Decodes the runs of an RLE8 or RLE4 DIB from `bits` of `avail` bytes into `out`; a pixel the
// runs do not reach stays.
void DecodeRle(const DibFormat& f, const std::vector<DWORD>& table, const BYTE* bits,
               std::size_t avail, QImage& out) {
    // The walk stops at whichever is shorter, the bytes supplied or biSizeImage.
    std::size_t n = std::min(avail, f.imageBytes);
    std::size_t i = 0;
    int x = 0, scan = 0;
    // Pixels past the right edge or above the top scan are counted but not stored, so x still
    // advances correctly.
    auto put = [&](unsigned index) {
        if (x < f.width && scan < f.height) {
            reinterpret_cast<QRgb*>(out.scanLine(RowOf(f, scan)))[x] = TableColor(table, index);
        }
        ++x;
    };
    const bool four = f.compression == BI_RLE4;
    // Each step reads a two-byte code. A nonzero first byte is a run repeating the second byte;
    // for RLE4 that byte's two nibbles alternate, high first. A zero first byte is an escape
    // chosen by the second.
    while (i + 1 < n && scan < f.height) {
        BYTE a = bits[i], b = bits[i + 1];
        i += 2;
        if (a > 0) {
            for (int k = 0; k < a; ++k) put(four ? ((k % 2) ? (b & 15) : (b >> 4)) : b);
            continue;
        }
        // 0,0 ends the scan and 0,1 ends the image. 0,2 moves right and up by the next two bytes,
        // and 0,n with n of 3 or more copies n literal pixels.
        if (b == 0) {
            x = 0;
            ++scan;
        } else if (b == 1) {
            break;
        } else if (b == 2) {
            if (i + 1 >= n) break;
            x += bits[i];
            scan += bits[i + 1];
            i += 2;
        } else {
            // Literal data is padded to an even byte count: RLE4 with n = 5 uses 3 bytes and
            // advances 4, and RLE8 with n = 3 uses 3 and advances 4.
            std::size_t bytes = four ? (b + 1) / 2 : b;
            // A literal that would run past n stops the decode rather than reading beyond it.
            if (i + bytes > n) break;
            for (int k = 0; k < b; ++k) {
                BYTE v = bits[i + (four ? k / 2 : k)];
                put(four ? ((k % 2) ? (v & 15) : (v >> 4)) : v);
            }
            i += (bytes + 1) & ~std::size_t{1};
        }
    }
}

// Decodes scans [first, first + count) of an uncompressed or bit-field DIB from `bits` of `avail`
// bytes into `out`; a scan that is not there stays.
void DecodeScans(const DibFormat& f, const std::vector<DWORD>& table, const BYTE* bits,
                 std::size_t avail, int first, int count, QImage& out) {
    // A copy, so the 16-bit BI_RGB default can be set without changing f.
    DWORD masks[3] = {f.masks[0], f.masks[1], f.masks[2]};
    // Uncompressed 16-bit pixels are read as 5-5-5, with red in bits 10 to 14.
    if (f.compression == BI_RGB && f.bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    for (int k = 0; k < count; ++k) {
        int scan = first + k;
        if (scan < 0 || scan >= f.height) continue;
        // bits holds only the requested scans, so scan first + k sits k strides in, not first + k.
        std::size_t at = static_cast<std::size_t>(k) * f.stride;
        // Written so at + stride cannot overflow. The first scan that does not fully fit ends the
        // decode, and it and the later scans keep their old pixels.
        if (at > avail || f.stride > avail - at) return;
        const BYTE* line = bits + at;
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(RowOf(f, scan)));
        for (int x = 0; x < f.width; ++x) {
            switch (f.bits) {
                case 1:
                    // Pixels are packed most significant bit first: x = 9 is bit 6 of byte 1.
                    dst[x] = TableColor(table, (line[x / 8] >> (7 - x % 8)) & 1);
                    break;
                case 4:
                    // Even pixels take the high nibble.
                    dst[x] = TableColor(table, (x % 2) ? (line[x / 2] & 15) : (line[x / 2] >> 4));
                    break;
                case 8:
                    dst[x] = TableColor(table, line[x]);
                    break;
                case 16: {
                    WORD v = Read16(line + 2 * x);
                    dst[x] = qRgb(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
                    break;
                }
                case 24:
                    // The stored order is blue, green, red.
                    dst[x] = qRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
                    break;
                case 32: {
                    DWORD v = Read32(line + 4 * x);
                    if (f.compression == BI_BITFIELDS) {
                        dst[x] =
                            qRgb(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
                    } else {
                        // Uncompressed 32-bit pixels drop the top byte and are given full alpha.
                        dst[x] = 0xFF000000u | (v & 0xFFFFFFu);
                    }
                    break;
                }
            }
        }
    }
}

// Decodes rows [first, first + count) of the DIB (scan order: bottom-up scans count from the
// bottom) from `bits` of `avail` bytes into `out` (top row first); a row that is not there stays.
void DecodeRows(const DibFormat& f, const std::vector<DWORD>& table, const BYTE* bits,
                std::size_t avail, int first, int count, QImage& out) {
    // RLE data always starts at the bottom scan, so first and count are not passed on.
    if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
        DecodeRle(f, table, bits, avail, out);
    } else {
        DecodeScans(f, table, bits, avail, first, count, out);
    }
}

// Without a context, the stock default palette resolves DIB_PAL_COLORS indexes.
const PaletteObject* PaletteOfDc(HDC hdc) {
    auto dc = DcOf(hdc);
    if (!dc) return Find<PaletteObject>(Stock(DEFAULT_PALETTE), Kind::Palette).get();
    return static_cast<const PaletteObject*>(dc->state.palette.object.get());
}

// The whole DIB decoded (rows not given stay black).
std::optional<QImage> DecodeDib(const BITMAPINFO* bmi, const void* bits, std::size_t bitsAvail,
                                UINT usage, HDC hdc, int first, int count) {
    // No byte count is known for the header here, so its colour table is not bounded.
    auto f = ReadHeader(bmi, kUnknown, usage);
    if (!f || !bits) return std::nullopt;
    // Format_RGB32 matches the 0xFFRRGGBB values the decoders store.
    QImage image(f->width, f->height, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    // Black is what any row left undecoded shows.
    image.fill(Qt::black);
    std::vector<DWORD> table = ReadTable(*f, bmi, PaletteOfDc(hdc));
    // Runs cannot start mid-image, so the whole image is decoded whatever scans were asked for.
    if (f->compression == BI_RLE8 || f->compression == BI_RLE4) {
        first = 0;
        count = f->height;
    }
    DecodeRows(*f, table, static_cast<const BYTE*>(bits), bitsAvail, first, count, image);
    return image;
}

// The colour table the writer uses for a depth.
std::vector<DWORD> WriterTable(int bits) {
    // Depth 1 gives black and white, depth 4 gives sixteen fixed colours, and depth 8 gives the
    // HalftoneEntries colours. Deeper depths get an empty table, for which WriteTable writes
    // nothing.
    std::vector<DWORD> t;
    if (bits == 1) {
        t = {0x000000, 0xFFFFFF};
    } else if (bits == 4) {
        static const DWORD vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                      0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                      0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        t.assign(vga, vga + 16);
    } else if (bits == 8) {
        for (const PALETTEENTRY& e : HalftoneEntries()) {
            t.push_back((DWORD(e.peRed) << 16) | (DWORD(e.peGreen) << 8) | e.peBlue);
        }
    }
    return t;
}

// Returns the index of the entry closest to w by squared RGB distance. On a tie the lower index
// wins, since only a strictly smaller distance replaces it. Results are cached per colour because
// EncodeScans looks up every pixel.
unsigned Nearest(const std::vector<DWORD>& table, DWORD w,
                 std::unordered_map<DWORD, unsigned>& cache) {
    if (auto it = cache.find(w); it != cache.end()) return it->second;
    unsigned best = 0;
    // With an empty table the result is index 0.
    long bestDistance = std::numeric_limits<long>::max();
    for (unsigned i = 0; i < table.size(); ++i) {
        long dr = long((w >> 16) & 255) - long((table[i] >> 16) & 255);
        long dg = long((w >> 8) & 255) - long((table[i] >> 8) & 255);
        long db = long(w & 255) - long(table[i] & 255);
        long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    cache.emplace(w, best);
    return best;
}

// Copies an image onto a context through the transfer rules (stretched when the sizes differ).
BOOL BlitImage(HDC hdc, const QImage& image, QRect src, int xDest, int yDest, int wDest, int hDest,
               DWORD rop) {
    // The image goes through a temporary bitmap in a memory context, so StretchBlt applies the
    // raster operation and any scaling.
    HBITMAP temp = platform::gdi::BitmapFromImage(image);
    if (!temp) return FALSE;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, temp);
    BOOL ok = StretchBlt(hdc, xDest, yDest, wDest, hDest, mem, src.x(), src.y(), src.width(),
                         src.height(), rop);
    // The old object is selected back before the context and then the bitmap are deleted, so the
    // bitmap is no longer selected when it is freed.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(temp);
    return ok;
}

// GetDIBits' query (biBitCount 0): fills the header with the bitmap's size and depth.
void DescribeBitmap(const BitmapObject& b, BITMAPINFOHEADER& h) {
    const int width = b.image.width(), height = b.image.height();
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    // A monochrome bitmap reports 1 bit whatever bitsPixel holds.
    h.biBitCount = static_cast<WORD>(b.mono ? 1 : b.bitsPixel);
    h.biCompression = BI_RGB;
    // Uses the same rounded stride as the reader: width 10 at 1 bit gives 4 bytes per scan.
    h.biSizeImage =
        static_cast<DWORD>(((std::size_t(width) * h.biBitCount + 31) / 32) * 4 * height);
    h.biClrUsed = 0;
    h.biClrImportant = 0;
}

// Writes the colour table behind the header: RGB quads, or indexes with DIB_PAL_COLORS.
void WriteTable(const std::vector<DWORD>& table, BYTE* entries, UINT usage) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (usage == DIB_PAL_COLORS) {
            // Identity indexes: entry i names palette index i.
            WORD index = static_cast<WORD>(i);
            std::memcpy(entries + 2 * i, &index, 2);
        } else {
            // RGBQUAD order is blue, green, red, reserved.
            RGBQUAD q{BYTE(table[i] & 255), BYTE((table[i] >> 8) & 255),
                      BYTE((table[i] >> 16) & 255), 0};
            std::memcpy(entries + 4 * i, &q, 4);
        }
    }
}

// Encodes `lines` scans from `start` of the bitmap at `bits` per pixel into `out` (rows of
// `stride` bytes; colours of a depth with a table as its nearest entry).
void EncodeScans(BitmapObject& b, int bits, const std::vector<DWORD>& table, bool topDown,
                 std::size_t stride, UINT start, int lines, void* out) {
    const int width = b.image.width(), height = b.image.height();
    std::unordered_map<DWORD, unsigned> cache;
    // Held for the whole encode, so other code locking b.pixels waits until every line has been
    // read.
    std::lock_guard lock(b.pixels);
    for (int k = 0; k < lines; ++k) {
        int scan = static_cast<int>(start) + k;
        // Top-down output keeps image order; bottom-up output starts from the image's last row.
        int row = topDown ? scan : height - 1 - scan;
        const auto* src = reinterpret_cast<const QRgb*>(b.image.constScanLine(row));
        auto* line = static_cast<BYTE*>(out) + std::size_t(k) * stride;
        // Cleared first because the 1- and 4-bit cases only OR bits in; this also zeroes the
        // padding at the end of the row.
        std::memset(line, 0, stride);
        for (int x = 0; x < width; ++x) {
            DWORD w = src[x] & 0xFFFFFFu;
            switch (bits) {
                case 1:
                    // Only index 1 sets a bit; in the two-entry depth-1 table that is white.
                    if (Nearest(table, w, cache)) line[x / 8] |= BYTE(0x80 >> (x % 8));
                    break;
                case 4:
                    line[x / 2] |= BYTE(Nearest(table, w, cache) << ((x % 2) ? 0 : 4));
                    break;
                case 8:
                    line[x] = BYTE(Nearest(table, w, cache));
                    break;
                case 16: {
                    WORD v =
                        WORD((((w >> 19) & 31) << 10) | (((w >> 11) & 31) << 5) | ((w >> 3) & 31));
                    std::memcpy(line + 2 * x, &v, 2);
                    break;
                }
                case 24:
                    line[3 * x] = BYTE(w & 255);
                    line[3 * x + 1] = BYTE((w >> 8) & 255);
                    line[3 * x + 2] = BYTE((w >> 16) & 255);
                    break;
                case 32:
                    // Stores the 0x00RRGGBB word whole in host byte order; on a little-endian host
                    // that is blue, green, red, 0.
                    std::memcpy(line + 4 * x, &w, 4);
                    break;
            }
        }
    }
}

}  // namespace

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, void* lpvBits, BITMAPINFO* lpbmi,
              UINT usage) {
    auto b = Find<BitmapObject>(Id(hbm), Kind::Bitmap);
    // The header must be at least an info header, since the reply writes its 40-byte fields.
    if (!b || !lpbmi || lpbmi->bmiHeader.biSize < 40) return 0;
    // A context is optional, but one that is given must exist.
    if (hdc && !DcOf(hdc)) return 0;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    const int width = b->image.width(), height = b->image.height();
    // Depth 0 asks only for the description, and it is refused when a bits buffer is also given.
    if (h.biBitCount == 0) {
        if (lpvBits) return 0;
        DescribeBitmap(*b, h);
        return 1;
    }
    int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
    // The caller's sign on biHeight chooses the row order of the reply; the magnitude is replaced
    // by the bitmap's own height.
    const bool topDown = h.biHeight < 0;
    h.biWidth = width;
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    // Output is always uncompressed, whatever compression was asked for.
    h.biCompression = BI_RGB;
    const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
    h.biSizeImage = static_cast<DWORD>(stride * height);
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    std::vector<DWORD> table = WriterTable(bits);
    // The table goes straight after biSize bytes of header, so the caller's buffer must have room
    // for it.
    WriteTable(table, reinterpret_cast<BYTE*>(lpbmi) + h.biSize, usage);
    // Without a bits buffer only the header and table are filled, and the call reports 1.
    if (!lpvBits) return 1;
    if (start >= static_cast<UINT>(height)) return 0;
    // Lines are clamped to what remains: height 10, start 7 and cLines 5 yield 3.
    int lines = static_cast<int>(std::min<UINT>(cLines, height - start));
    EncodeScans(*b, bits, table, topDown, stride, start, lines, lpvBits);
    return lines;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
              const BITMAPINFO* lpbmi, UINT usage) {
    auto b = Find<BitmapObject>(Id(hbm), Kind::Bitmap);
    // A bitmap with a surface is refused.
    if (!b || b->surface) return 0;
    // Parsed here for the scan layout; DecodeDib reads the same header again.
    auto f = ReadHeader(lpbmi, kUnknown, usage);
    if (!f || !lpBits) return 0;
    auto image = DecodeDib(lpbmi, lpBits, kUnknown, usage, hdc, int(start), int(cLines));
    if (!image) return 0;
    // Holds the bitmap's pixel lock for the whole copy, as EncodeScans does while reading.
    std::lock_guard lock(b->pixels);
    int lines = 0;
    bool rle = f->compression == BI_RLE8 || f->compression == BI_RLE4;
    // Mirrors DecodeDib: RLE data fills every scan, so every scan is copied.
    int first = rle ? 0 : int(start), count = rle ? f->height : int(cLines);
    for (int k = 0; k < count; ++k) {
        int scan = first + k;
        if (scan < 0 || scan >= f->height) continue;
        int row = f->topDown ? scan : f->height - 1 - scan;
        // Rows past the bitmap are skipped and columns are cut to the narrower width, so a DIB
        // larger than the bitmap is clipped rather than refused.
        if (row >= b->image.height()) continue;
        const auto* src = reinterpret_cast<const QRgb*>(image->constScanLine(row));
        auto* dst = reinterpret_cast<QRgb*>(b->image.scanLine(row));
        int n = std::min(f->width, b->image.width());
        for (int x = 0; x < n; ++x) {
            // A monochrome bitmap stores each colour through MonoWord, with full alpha.
            dst[x] = b->mono ? 0xFF000000u | MonoWord(src[x] & 0xFFFFFFu) : src[x];
        }
        ++lines;
    }
    // The number of scans copied; CreateDIBitmap treats 0 as failure.
    return lines;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage) {
    if (!pbmih || pbmih->biSize < 40) return nullptr;
    int width = pbmih->biWidth;
    // The bitmap is made with positive height; SetDIBits reads the DIB's own sign again.
    int height = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    HBITMAP bitmap = CreateCompatibleBitmap(hdc, width, height);
    if (!bitmap) return nullptr;
    if ((flInit & CBM_INIT) && pjBits && pbmi) {
        // Without CBM_INIT, bits or info, the bitmap is returned as CreateCompatibleBitmap made
        // it. When initialisation copies no scan, the new bitmap is deleted and creation fails.
        if (!SetDIBits(hdc, bitmap, 0, static_cast<UINT>(height), pjBits, pbmi, iUsage)) {
            DeleteObject(bitmap);
            return nullptr;
        }
    }
    return bitmap;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                      UINT StartScan, UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi,
                      UINT ColorUse) {
    auto f = ReadHeader(lpbmi, kUnknown, ColorUse);
    // The destination size is capped at kMaxSide on each side.
    if (!f || !DcOf(hdc) || w > DWORD(kMaxSide) || h > DWORD(kMaxSide)) return 0;
    auto image = DecodeDib(lpbmi, lpvBits, kUnknown, ColorUse, hdc, int(StartScan), int(cLines));
    if (!image) return 0;
    // The source rectangle is measured from the bottom of a bottom-up DIB.
    int top = f->topDown ? ySrc : f->height - ySrc - int(h);
    // For bottom-up data, height 100, ySrc 10 and h 20 give top 70, so rows 70 to 89 of the
    // decoded image are copied.
    QRect src(xSrc, top, int(w), int(h));
    if (!BlitImage(hdc, *image, src, xDest, yDest, int(w), int(h), SRCCOPY)) return 0;
    // Reports cLines as given, not the number of scans actually decoded.
    return static_cast<int>(cLines);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                  int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi,
                  UINT iUsage, DWORD rop) {
    auto f = ReadHeader(lpbmi, kUnknown, iUsage);
    if (!f || !DcOf(hdc)) return 0;
    // Every scan is decoded, since the source rectangle may reach any of them.
    auto image = DecodeDib(lpbmi, lpBits, kUnknown, iUsage, hdc, 0, f->height);
    if (!image) return 0;
    int h = SrcHeight < 0 ? -SrcHeight : SrcHeight;
    int top = f->topDown ? ySrc : f->height - ySrc - h;
    if (SrcHeight < 0) top += SrcHeight + h;  // a negative height keeps its corner
    QRect src(xSrc, top, SrcWidth, SrcHeight);
    if (!BlitImage(hdc, *image, src, xDest, yDest, DestWidth, DestHeight, rop)) return 0;
    // Success reports the DIB's height.
    return f->height;
}

namespace platform::gdi {

std::optional<PackedDibLayout> ParsePackedDib(const void* dib, std::size_t size) {
    // The colour table is read as RGB entries, never as palette indexes.
    auto f = ReadHeader(dib, size, DIB_RGB_COLORS);
    if (!f) return std::nullopt;
    // Checks that the pixel data lies inside size, written so bitsOffset + imageBytes cannot
    // overflow.
    if (f->bitsOffset > size || f->imageBytes > size - f->bitsOffset) return std::nullopt;
    PackedDibLayout l;
    l.width = f->width;
    l.height = f->height;
    l.topDown = f->topDown;
    l.bitCount = f->bits;
    l.compression = f->compression;
    l.headerSize = f->headerSize;
    l.colors = f->colors;
    l.colorTableOffset = f->tableOffset;
    l.colorEntrySize = f->entrySize;
    l.bitsOffset = f->bitsOffset;
    l.bitsSize = f->imageBytes;
    return l;
}

HBITMAP BitmapFromPackedDib(const void* dib, std::size_t size) {
    auto layout = ParsePackedDib(dib, size);
    if (!layout) return nullptr;
    // Read again for the DibFormat the decoders take; it succeeds because ParsePackedDib has just
    // accepted the same bytes.
    auto f = ReadHeader(dib, size, DIB_RGB_COLORS);
    // A compressed bitmap's header may claim any size in a few bytes: the stated limit of every
    // picture loader holds before the pixels are allocated.
    if (static_cast<long long>(f->width) * f->height > kMaxPicturePixels) return nullptr;
    QImage image(f->width, f->height, QImage::Format_RGB32);
    if (image.isNull()) return nullptr;
    image.fill(Qt::black);
    // No palette is passed, since DIB_RGB_COLORS entries never use one.
    std::vector<DWORD> table = ReadTable(*f, dib, nullptr);
    // The byte limit is imageBytes, which ParsePackedDib confirmed fits within size.
    DecodeRows(*f, table, static_cast<const BYTE*>(dib) + f->bitsOffset, f->imageBytes, 0,
               f->height, image);
    return BitmapFromImage(image);
}

}  // namespace platform::gdi
