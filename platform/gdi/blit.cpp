// Pixels and the transfers with the ternary raster operations.
#include <algorithm>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"

using namespace platform::gdi::internal;

namespace {

bool UsesSource(BYTE code) {
    return ((code >> 2) & 0x33) != (code & 0x33);
}
bool UsesPattern(BYTE code) {
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

void Done(const Canvas& canvas) {
    if (canvas.bitmap->surface) NotifyDrawn(*canvas.bitmap);
}

constexpr QRgb kOpaque = 0xFF000000u;

// The row stages of a transfer (ApplyRop3Row, PatternRow, ConvertRow) are called once a row and
// kept out of line, so that each pixel loop has the registers to itself: inlined into the row
// loop, their loops run measurably slower.

// One row of an operation without a loop of its own in ApplyRow, word by word through Rop3.
[[gnu::noinline]] void ApplyRop3Row(BYTE code, const DWORD* p, const DWORD* s, QRgb* d, int n) {
    static const DWORD zero = 0;
    for (int i = 0; i < n; ++i) {
        d[i] = kOpaque | Rop3(code, p ? p[i] : zero, s ? s[i] : zero, d[i] & 0xFFFFFFu);
    }
}

// One row of the operation: d = f(p, s, d) over n pixels (p and s may be null when unused).
void ApplyRow(BYTE code, const DWORD* p, const DWORD* s, QRgb* d, int n) {
    switch (code) {
        case 0xCC:  // SRCCOPY
            for (int i = 0; i < n; ++i) d[i] = kOpaque | s[i];
            return;
        case 0x88:  // SRCAND
            for (int i = 0; i < n; ++i) d[i] = kOpaque | (s[i] & d[i]);
            return;
        case 0xEE:  // SRCPAINT
            for (int i = 0; i < n; ++i) d[i] = kOpaque | ((s[i] | d[i]) & 0xFFFFFFu);
            return;
        case 0x66:  // SRCINVERT
            for (int i = 0; i < n; ++i) d[i] = kOpaque | ((s[i] ^ d[i]) & 0xFFFFFFu);
            return;
        case 0x22:  // DSna
            for (int i = 0; i < n; ++i) d[i] = kOpaque | (d[i] & ~s[i] & 0xFFFFFFu);
            return;
        case 0xF0:  // PATCOPY
            for (int i = 0; i < n; ++i) d[i] = kOpaque | p[i];
            return;
        case 0x00:  // BLACKNESS
            std::fill(d, d + n, kOpaque);
            return;
        case 0xFF:  // WHITENESS
            std::fill(d, d + n, 0xFFFFFFFFu);
            return;
        case 0x55:  // DSTINVERT
            for (int i = 0; i < n; ++i) d[i] = kOpaque | (~d[i] & 0xFFFFFFu);
            return;
        case 0x5A:  // PATINVERT
            for (int i = 0; i < n; ++i) d[i] = kOpaque | ((p[i] ^ d[i]) & 0xFFFFFFu);
            return;
        case 0xCA:  // DPSDxax: the source where the pattern is set
            for (int i = 0; i < n; ++i) {
                DWORD dw = d[i] & 0xFFFFFFu;
                d[i] = kOpaque | (dw ^ (p[i] & (s[i] ^ dw)));
            }
            return;
        default:
            ApplyRop3Row(code, p, s, d, n);
            return;
    }
}

struct Side {
    std::shared_ptr<DCObject> dc;
    std::optional<Canvas> canvas;
};

// Opens the destination, and the source when the operation reads one (a source on the
// destination's own context shares its canvas); false when a side has no target.
bool OpenSides(HDC hdc, HDC hdcSrc, bool needSource, Side& dest, Side& src) {
    dest.dc = DcOf(hdc);
    if (!dest.dc) return false;
    dest.canvas = OpenCanvas(*dest.dc);
    if (!dest.canvas) return false;
    if (needSource) {
        src.dc = DcOf(hdcSrc);
        if (!src.dc) return false;
        src.canvas = src.dc == dest.dc ? dest.canvas : OpenCanvas(*src.dc);
        if (!src.canvas) return false;
    }
    return true;
}

// Where a transfer reads and writes, in device coordinates with positive sizes.
struct Placement {
    QPoint d0, s0;  // the destination's and the source's top-left corners
    int cx = 0, cy = 0, sw = 0, sh = 0;
    bool flipX = false, flipY = false;  // mirrored: the sizes' signs differed between the sides
    bool stretch = false;
    // Stretch: the source column and row of each destination column and row, -1 outside the
    // source.
    std::vector<int> mapX, mapY;
};

// A negative size moves the origin to the other end and is made positive.
void MakePositive(int& origin, int& size) {
    if (size < 0) {
        origin += size;
        size = -size;
    }
}

Placement Place(const Side& dest, const Side& src, bool needSource, int x, int y, int cx, int cy,
                int x1, int y1, int sw, int sh) {
    Placement at;
    at.d0 = ToDevice(*dest.dc, x, y);
    at.s0 = needSource ? ToDevice(*src.dc, x1, y1) : QPoint();
    at.flipX = (cx < 0) != (sw < 0);
    at.flipY = (cy < 0) != (sh < 0);
    MakePositive(at.d0.rx(), cx);
    MakePositive(at.d0.ry(), cy);
    MakePositive(at.s0.rx(), sw);
    MakePositive(at.s0.ry(), sh);
    at.cx = cx;
    at.cy = cy;
    at.sw = sw;
    at.sh = sh;
    at.stretch = needSource && (sw != cx || sh != cy || at.flipX || at.flipY);
    return at;
}

void MapStretch(Placement& at, const QRect& readable) {
    at.mapX = StretchMap(at.cx, at.sw, at.flipX, at.s0.x(), readable.left(), readable.right());
    at.mapY = StretchMap(at.cy, at.sh, at.flipY, at.s0.y(), readable.top(), readable.bottom());
}

// Between a monochrome and a colour context: a monochrome source's white is the destination's
// background colour and its black the text colour; a colour source is white in a monochrome
// destination where it has its own background colour, black elsewhere.
struct SourceColours {
    bool monoToColour = false, colourToMono = false;
    DWORD toBk = 0, toText = 0, srcBk = 0;
};

SourceColours ColoursOf(const Side& dest, const Side& src) {
    SourceColours c;
    c.monoToColour = src.canvas->mono && !dest.canvas->mono;
    c.colourToMono = !src.canvas->mono && dest.canvas->mono;
    c.toBk = ResolveColor(*dest.dc, dest.dc->state.bkColor);
    c.toText = ResolveColor(*dest.dc, dest.dc->state.textColor);
    c.srcBk = ResolveColor(*src.dc, src.dc->state.bkColor);
    return c;
}

// The pattern's words of n pixels of a row from (x, y).
[[gnu::noinline]] void PatternRow(const Paint& pattern, int x, int y, int n, DWORD* out) {
    for (int i = 0; i < n; ++i) {
        DWORD w = 0;
        PaintWord(pattern, x + i, y, &w);
        out[i] = w;
    }
}

// The source words of n destination columns from `first` (relative to the destination's corner):
// through the stretch map when given, else from column s0x on; converted between monochrome and
// colour.
[[gnu::noinline]] void ConvertRow(const QRgb* in, int first, int n, const int* mapX, int s0x,
                                  const SourceColours& colours, DWORD* out) {
    const bool monoToColour = colours.monoToColour, colourToMono = colours.colourToMono;
    const DWORD toBk = colours.toBk, toText = colours.toText, srcBk = colours.srcBk;
    for (int i = 0; i < n; ++i) {
        int sx = mapX ? mapX[first + i] : first + i + s0x;
        DWORD raw = sx < 0 ? 0 : in[sx] & 0xFFFFFFu;
        if (monoToColour) {
            raw = raw ? toBk : toText;
        } else if (colourToMono) {
            raw = raw == srcBk ? 0xFFFFFFu : 0u;
        }
        out[i] = raw;
    }
}

// The operation over the covered region, row by row (`from` is null when it reads no source).
void TransferRows(BYTE code, Canvas& dc, const Canvas* from, const QRegion& region,
                  const Placement& at, const SourceColours& colours,
                  const std::optional<Paint>& pattern) {
    const bool needSource = from != nullptr, stretch = at.stretch;
    const QPoint d0 = at.d0, s0 = at.s0;
    const std::vector<int>& mapX = at.mapX;
    const std::vector<int>& mapY = at.mapY;
    const bool monoToColour = colours.monoToColour, colourToMono = colours.colourToMono;
    PixelLock lock(dc.bitmap.get(), needSource ? from->bitmap.get() : nullptr);
    QImage& target = dc.bitmap->image;
    const QImage* source = needSource ? &from->bitmap->image : nullptr;
    QImage copy;
    if (source == &target) {
        copy = target.copy();
        source = &copy;
    }
    std::vector<DWORD> srow, prow;
    for (const QRect& r : region) {
        const int n = r.width();
        srow.assign(n, 0);
        prow.assign(n, 0);
        for (int row = r.top(); row <= r.bottom(); ++row) {
            QRgb* out = reinterpret_cast<QRgb*>(target.scanLine(row + dc.origin.y())) + r.left() +
                        dc.origin.x();
            int begin = 0, end = n;  // the part of the row that has a source
            const DWORD* sourceRow = nullptr;
            if (needSource) {
                int sy = stretch ? mapY[row - d0.y()] : row - d0.y() + s0.y();
                if (sy < 0) continue;
                const QRgb* in =
                    reinterpret_cast<const QRgb*>(source->constScanLine(sy + from->origin.y()));
                if (!stretch && !monoToColour && !colourToMono) {
                    // The source row as it is (its words carry the alpha byte, which every
                    // operation leaves out).
                    sourceRow = in + (r.left() - d0.x() + s0.x() + from->origin.x());
                }
                if (!sourceRow) {
                    ConvertRow(in + from->origin.x(), r.left() - d0.x(), n,
                               stretch ? mapX.data() : nullptr, s0.x(), colours, srow.data());
                }
                if (stretch) {
                    // Columns without a source are left as they are.
                    while (begin < n && mapX[r.left() + begin - d0.x()] < 0) ++begin;
                    while (end > begin && mapX[r.left() + end - 1 - d0.x()] < 0) --end;
                }
            }
            if (pattern) PatternRow(*pattern, r.left(), row, n, prow.data());
            if (end > begin) {
                const DWORD* sourceWords = sourceRow ? sourceRow : srow.data();
                ApplyRow(code, pattern ? prow.data() + begin : nullptr,
                         needSource ? sourceWords + begin : nullptr, out + begin, end - begin);
            }
        }
    }
}

// A transfer from a source rectangle (stretched when its size differs) to a destination rectangle,
// both in device coordinates, sizes possibly negative (mirrored).
BOOL Transfer(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, int sw, int sh,
              DWORD rop) {
    const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    const bool needSource = UsesSource(code);
    Side dest, src;
    if (!OpenSides(hdc, hdcSrc, needSource, dest, src)) return FALSE;
    Placement at = Place(dest, src, needSource, x, y, cx, cy, x1, y1, sw, sh);
    if (at.cx == 0 || at.cy == 0 || (needSource && (at.sw == 0 || at.sh == 0))) return TRUE;

    std::optional<Paint> pattern;
    if (UsesPattern(code)) {
        pattern = BrushPaint(*dest.dc, *dest.canvas, nullptr);
        if (!pattern) return TRUE;  // the null brush paints nothing
        pattern->gapOpaque = true;
    }
    Canvas& dc = *dest.canvas;
    QRect want(at.d0, QSize(at.cx, at.cy));
    if (needSource && !at.stretch) {
        want &= src.canvas->readable.translated(at.d0 - at.s0);
    }
    QRegion region =
        dc.areaIsRect ? QRegion(want.intersected(dc.areaBox)) : dc.area.intersected(want);
    if (dc.readOnlyWindow || region.isEmpty()) return TRUE;

    if (at.stretch) MapStretch(at, src.canvas->readable);
    const SourceColours colours = needSource ? ColoursOf(dest, src) : SourceColours{};
    TransferRows(code, dc, needSource ? &*src.canvas : nullptr, region, at, colours, pattern);
    Done(dc);
    return TRUE;
}

}  // namespace

COLORREF GetPixel(HDC hdc, int x, int y) {
    auto dc = DcOf(hdc);
    if (!dc) return CLR_INVALID;
    auto canvas = OpenCanvas(*dc);
    if (!canvas) return CLR_INVALID;
    QPoint p = ToDevice(*dc, x, y);
    if (!canvas->readable.contains(p)) return CLR_INVALID;
    if (dc->state.clip && !dc->state.clip->contains(p)) return CLR_INVALID;
    PixelLock lock(canvas->bitmap.get());
    return ToColorRef(canvas->bitmap->image.pixel(p + canvas->origin));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    auto dc = DcOf(hdc);
    if (!dc) return CLR_INVALID;
    auto canvas = OpenCanvas(*dc);
    if (!canvas) return CLR_INVALID;
    QPoint p = ToDevice(*dc, x, y);
    if (!canvas->area.contains(p)) return CLR_INVALID;
    DWORD w = ResolveColor(*dc, color);
    if (canvas->mono) w = MonoWord(w);
    {
        PixelLock lock(canvas->bitmap.get());
        canvas->bitmap->image.setPixel(p + canvas->origin, 0xFF000000u | w);
    }
    Done(*canvas);
    return ToColorRef(w);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
    return SetPixel(hdc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    // A negative size moves the corner on both sides alike (no mirroring).
    int sw = cx, sh = cy;
    if (cx < 0) {
        x += cx;
        x1 += cx;
        cx = sw = -cx;
    }
    if (cy < 0) {
        y += cy;
        y1 += cy;
        cy = sh = -cy;
    }
    return Transfer(hdc, x, y, cx, cy, hdcSrc, x1, y1, sw, sh, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    if (UsesSource(code)) return FALSE;
    return Transfer(hdc, x, y, w, h, nullptr, 0, 0, w, h, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                int ySrc, int wSrc, int hSrc, DWORD rop) {
    return Transfer(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}
