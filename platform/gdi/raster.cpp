/*
 * Turns shapes into pixel coverage and paints that coverage into a context's target. The shape
 * functions (rounded boxes, polygons, wide paths, Bresenham lines) sample pixel centres row by row
 * and feed horizontal runs to a RowBuilder, which merges them into a banded QRegion in device
 * coordinates. OpenCanvas resolves a context to its target bitmap, the device origin within it,
 * and the drawable area (image, window and clip) and readable area. BrushPaint, SolidPaint and
 * PenOf resolve colours with the context and the canvas's monochrome flag. PaintRegion and
 * PaintPenPixels then write opaque 32-bit words through a raster operation. PixelLock guards a
 * bitmap's pixels while they are used.
 */
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>

namespace platform::gdi::internal {

// ---- coverage ----

void RowBuilder::Add(int y, int x0, int x1) {
    // Empty or reversed runs are dropped, so x0 == x1 adds nothing.
    if (x1 > x0) runs_.push_back({y, x0, x1});
}

QRegion RowBuilder::Finish() {
    // Finish also clears the runs (below), so the builder can be used again.
    if (runs_.empty()) return QRegion();
    // Sorting by row, then by start, lets one pass merge the overlapping runs of each row.
    std::sort(runs_.begin(), runs_.end(),
              [](const Run& a, const Run& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    // Merge the runs of each row, then rows with the same runs into one band.
    std::vector<std::pair<int, std::vector<std::pair<int, int>>>> rows;
    for (const Run& r : runs_) {
        if (rows.empty() || rows.back().first != r.y) rows.push_back({r.y, {}});
        auto& spans = rows.back().second;
        // Touching or overlapping runs merge; for example [2,5) and [5,8) become [2,8).
        if (!spans.empty() && r.x0 <= spans.back().second) {
            spans.back().second = std::max(spans.back().second, r.x1);
        } else {
            spans.push_back({r.x0, r.x1});
        }
    }
    std::vector<QRect> rects;
    std::size_t bandStart = 0;  // index into rects of the current band
    int bandTop = 0, bandHeight = 0;
    const std::vector<std::pair<int, int>>* bandSpans = nullptr;
    for (const auto& [y, spans] : rows) {
        // A row joins the current band only when it lies directly below it and has exactly the
        // same spans; a skipped row or a different span list starts a new band.
        if (bandSpans && y == bandTop + bandHeight && spans == *bandSpans) {
            ++bandHeight;
            // The band's rectangles grow taller instead of new ones being added; three rows each
            // spanning [0,4) end as one 4×3 rectangle.
            for (std::size_t i = bandStart; i < rects.size(); ++i) rects[i].setHeight(bandHeight);
            continue;
        }
        bandStart = rects.size();
        bandTop = y;
        bandHeight = 1;
        bandSpans = &spans;
        for (const auto& [x0, x1] : spans) rects.emplace_back(x0, y, x1 - x0, 1);
    }
    runs_.clear();
    QRegion region;
    // The rectangles come out top to bottom and left to right within each band, which is the
    // banded order setRects expects.
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

namespace {

using Wide = __int128;

// Pixel x (centre 2x + 1 in half units) inside the ellipse of half-unit centre cx and
// semi-axis a, on a row whose ellipse test leaves `room` = a^2 b^2 - dy^2 a^2 (in half units).
bool InsideEllipseRow(long long x, long long cx, long long a, long long b, Wide room) {
    // dx is twice the distance from the pixel centre to the ellipse centre; the comparison is the
    // ellipse inequality multiplied out, kept in 128-bit integers so large boxes cannot overflow.
    Wide dx = 2 * x + 1 - cx;
    return dx * dx * static_cast<Wide>(b) * b < room;
}

}  // namespace

QRegion RoundBox(int left, int top, int right, int bottom, int cornerW, int cornerH) {
    // The corners may be given in any order; a box of zero width or height covers nothing.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (right <= left || bottom <= top) return QRegion();
    // Corner sizes clamp to the box, and a zero on either axis gives a plain rectangle.
    cornerW = std::clamp(cornerW, 0, right - left);
    cornerH = std::clamp(cornerH, 0, bottom - top);
    if (cornerW == 0 || cornerH == 0) return QRegion(left, top, right - left, bottom - top);
    // Half units: a pixel's centre is 2x + 1; the corner ellipses' semi-axes are cornerW and
    // cornerH, their centres 2 * left + cornerW and so on.
    const long long a = cornerW, b = cornerH;
    // With left 0, right 10 and cornerW 4, cxl is 4 and cxr is 16 half units, that is x = 2 and x
    // = 8.
    const long long cxl = 2LL * left + a, cxr = 2LL * right - a;
    const long long cyt = 2LL * top + b, cyb = 2LL * bottom - b;
    RowBuilder rows;
    for (int y = top; y < bottom; ++y) {
        long long y2 = 2LL * y + 1;
        long long dy = 0;
        // Rows whose centres lie between the top and bottom ellipse centres are full width; rows
        // above cyt use the top ellipses and rows below cyb use the bottom ones.
        if (y2 < cyt) {
            dy = y2 - cyt;
        } else if (y2 > cyb) {
            dy = y2 - cyb;
        }
        if (dy == 0) {
            rows.Add(y, left, right);
            continue;
        }
        Wide room = static_cast<Wide>(a) * a * b * b - static_cast<Wide>(dy) * dy * a * a;
        // No room means the row's centre is at or beyond the ellipse's extent, so the row has no
        // pixels.
        if (room <= 0) continue;
        // The real half-width, then exact steps to the first and last pixel inside.
        double half = std::sqrt(static_cast<double>(room)) / static_cast<double>(b);
        // This is only a floating-point estimate of the first pixel whose centre lies past cxl -
        // half; the two loops below then step it with the exact integer test, so sqrt rounding
        // cannot change the result.
        long long x0 = static_cast<long long>(std::floor((cxl - half - 1) / 2.0)) + 1;
        x0 = std::clamp<long long>(x0, left, right - 1);
        while (x0 > left && InsideEllipseRow(x0 - 1, cxl, a, b, room)) --x0;
        while (x0 < right && 2 * x0 + 1 < cxl && !InsideEllipseRow(x0, cxl, a, b, room)) ++x0;
        // The right edge mirrors the left, using the right ellipse's centre.
        long long x1 = static_cast<long long>(std::ceil((cxr + half - 1) / 2.0)) - 1;
        x1 = std::clamp<long long>(x1, left, right - 1);
        while (x1 < right - 1 && InsideEllipseRow(x1 + 1, cxr, a, b, room)) ++x1;
        while (x1 >= left && 2 * x1 + 1 > cxr && !InsideEllipseRow(x1, cxr, a, b, room)) --x1;
        if (x1 >= x0) rows.Add(y, static_cast<int>(x0), static_cast<int>(x1) + 1);
    }
    return rows.Finish();
}

// inner holds the pixels whose four neighbours all lie in the region. For a 3×3 square it is the
// centre pixel, so the boundary is the other 8.
QRegion Boundary(const QRegion& region) {
    QRegion inner = region.intersected(region.translated(1, 0))
                        .intersected(region.translated(-1, 0))
                        .intersected(region.translated(0, 1))
                        .intersected(region.translated(0, -1));
    return region.subtracted(inner);
}

namespace {

long long CeilDiv(long long n, long long d) {  // d > 0
    // C++ division truncates toward zero, so negatives take a separate branch: CeilDiv(3, 2) = 2
    // and CeilDiv(-3, 2) = -1.
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

}  // namespace

QRegion PolygonCoverage(const std::vector<QPoint>& points, int fillMode) {
    // Fewer than three points enclose nothing.
    if (points.size() < 3) return QRegion();
    int top = points[0].y(), bottom = points[0].y();
    for (const QPoint& p : points) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    struct Crossing {
        long long x;
        int dir;
    };
    std::vector<Crossing> crossings;
    RowBuilder rows;
    const std::size_t n = points.size();
    // Each row is sampled at its centre y + 0.5 (y2 = 2y + 1 in half units), from top through
    // bottom - 1.
    for (int y = top; y < bottom; ++y) {
        const long long y2 = 2LL * y + 1;
        crossings.clear();
        for (std::size_t i = 0; i < n; ++i) {
            QPoint a = points[i], b = points[(i + 1) % n];
            // A horizontal edge never crosses a centre line; dir records whether the edge runs
            // down or up, for the winding count.
            if (a.y() == b.y()) continue;
            int dir = b.y() > a.y() ? 1 : -1;
            if (dir < 0) std::swap(a, b);
            // y2 is odd and 2·y is even, so a vertex never lies exactly on a sample line and no
            // crossing is counted twice.
            if (!(2LL * a.y() < y2 && y2 < 2LL * b.y())) continue;
            // Twice the crossing's x is num / den; the first pixel right of it (centre at or
            // past the crossing) is ceil((num - den) / (2 den)).
            long long den = b.y() - a.y();
            // For a = (0,0), b = (4,4) and y = 1: y2 = 3, den = 4, num = 12, so 2x = 3; CeilDiv(8,
            // 8) = 1, which is pixel 1, whose centre 1.5 sits on the crossing.
            long long num = 2LL * a.x() * den + (y2 - 2LL * a.y()) * (b.x() - a.x());
            crossings.push_back({CeilDiv(num - den, 2 * den), dir});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
        int winding = 0;
        // Each pair of consecutive crossings bounds a candidate span [x_i, x_{i+1}). In winding
        // mode it is filled when the running direction sum is non-zero; otherwise every other span
        // is filled.
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].dir;
            bool inside = fillMode == WINDING ? winding != 0 : (i % 2) == 0;
            if (inside) {
                rows.Add(y, static_cast<int>(crossings[i].x), static_cast<int>(crossings[i + 1].x));
            }
        }
    }
    return rows.Finish();
}

namespace {

struct Interval {
    double lo = 0, hi = 0;
    bool some = false;
    // Empty or reversed intervals are ignored, and the rest are kept as one hull. Within a segment
    // the discs and body form a convex capsule, so each row's cut through it is a single interval.
    void Take(double a, double b) {
        if (b <= a) return;
        if (!some) {
            lo = a;
            hi = b;
            some = true;
        } else {
            lo = std::min(lo, a);
            hi = std::max(hi, b);
        }
    }
};

void DiscRow(double cx, double cy, double r, double yc, Interval& out) {
    double dy = yc - cy;
    // A row outside the disc, or tangent to it, adds nothing.
    if (std::fabs(dy) >= r) return;
    double half = std::sqrt(r * r - dy * dy);
    out.Take(cx - half, cx + half);
}

// The part of the row within r of the segment's inner part (between its end discs).
void BodyRow(double ax, double ay, double bx, double by, double r, double yc, Interval& out) {
    double vx = bx - ax, vy = by - ay;
    double len = std::sqrt(vx * vx + vy * vy);
    // A zero-length segment has no body; its end discs cover it.
    if (len == 0) return;
    double ux = vx / len, uy = vy / len;
    // perp(x) = (x - ax) uy - (yc - ay) ux, |perp| < r; proj(x) = (x - ax) ux + (yc - ay) uy
    // in [0, len].
    double lo = -1e18, hi = 1e18;
    // Solving |(x - ax)·uy - k| < r for x gives x between ax + (k ± r)/uy. For a horizontal
    // segment the distance does not depend on x, so the row is either wholly in or out.
    double k = (yc - ay) * ux;
    if (uy == 0) {
        if (std::fabs(k) >= r) return;
    } else {
        double p = ax + (k - r) / uy, q = ax + (k + r) / uy;
        lo = std::max(lo, std::min(p, q));
        hi = std::min(hi, std::max(p, q));
    }
    // Solving 0 ≤ (x - ax)·ux + m ≤ len the same way; min and max order the bounds when ux is
    // negative. len > 0 ensures ux or uy is non-zero, so lo and hi always end finite.
    double m = (yc - ay) * uy;
    if (ux == 0) {
        if (m < 0 || m > len) return;
    } else {
        double p = ax + (0 - m) / ux, q = ax + (len - m) / ux;
        lo = std::max(lo, std::min(p, q));
        hi = std::min(hi, std::max(p, q));
    }
    out.Take(lo, hi);
}

}  // namespace

QRegion WidePath(const std::vector<QPoint>& points, bool closed, int width) {
    if (points.empty()) return QRegion();
    // Odd widths move the path by half a pixel so the pen stays centred. Width 1 at x = 3 gives
    // the interval (3, 4), which is pixel 3; width 2 gives (2, 4), which is pixels 2 and 3.
    const double r = width / 2.0;
    const double off = (width % 2 == 0) ? 0.0 : 0.5;  // path points in pixel-centre space
    int top = points[0].y(), bottom = points[0].y();
    for (const QPoint& p : points) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    std::vector<std::pair<QPoint, QPoint>> segments;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        segments.push_back({points[i], points[i + 1]});
    // A two-point closed path gets no closing segment, which would repeat its only segment.
    if (closed && points.size() > 2) segments.push_back({points.back(), points.front()});
    // A single point becomes a zero-length segment, drawn as a disc.
    if (segments.empty()) segments.push_back({points[0], points[0]});
    RowBuilder rows;
    // Rows are scanned up to width/2 + 2 beyond the points so the end caps are reached.
    const int reach = width / 2 + 2;
    for (int y = top - reach; y <= bottom + reach; ++y) {
        const double yc = y + 0.5;
        // Each segment adds its own run per row; overlaps between segments are merged by
        // RowBuilder.
        for (const auto& [a, b] : segments) {
            Interval row;
            double ax = a.x() + off, ay = a.y() + off, bx = b.x() + off, by = b.y() + off;
            DiscRow(ax, ay, r, yc, row);
            DiscRow(bx, by, r, yc, row);
            BodyRow(ax, ay, bx, by, r, yc, row);
            if (!row.some) continue;
            // Pixels whose centres x + 0.5 lie strictly between lo and hi.
            long long x0 = static_cast<long long>(std::floor(row.lo - 0.5)) + 1;
            long long x1 = static_cast<long long>(std::ceil(row.hi - 0.5)) - 1;
            if (x1 >= x0) rows.Add(y, static_cast<int>(x0), static_cast<int>(x1) + 1);
        }
    }
    return rows.Finish();
}

// This is Bresenham's line with err = dx - dy. From (0,0) to (3,1) it yields (0,0), (1,0), (2,1),
// and then (3,1) only when includeLast is set.
void LinePixels(QPoint a, QPoint b, bool includeLast, std::vector<QPoint>& out) {
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx - dy;
    while (true) {
        // When a equals b, nothing is added unless includeLast is set.
        if (x == b.x() && y == b.y()) {
            if (includeLast) out.emplace_back(x, y);
            return;
        }
        out.emplace_back(x, y);
        int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

// ---- targets ----

std::optional<Canvas> OpenCanvas(DCObject& dc) {
    Canvas c;
    QRect base;
    switch (dc.dcKind) {
        // A memory context draws into its selected bitmap and has no target without one.
        case DcKind::Memory: {
            c.bitmap = SelectedBitmap(dc);
            if (!c.bitmap) return std::nullopt;
            base = c.bitmap->image.rect();
            break;
        }
        case DcKind::Window: {
            // A window context draws into its surface at the window's offset, limited to the part
            // of the window that lies inside the surface image.
            auto target = FindWindowTarget(dc.window);
            if (!target) return std::nullopt;
            c.bitmap = target->surface;
            c.origin = target->rect.topLeft();
            base = QRect(QPoint(0, 0), target->rect.size())
                       .intersected(c.bitmap->image.rect().translated(-c.origin));
            // A hidden window can still be read but not drawn on.
            c.readOnlyWindow = !target->visible;
            break;
        }
        case DcKind::Screen: {
            // The composed screen image is cached on the context and reused by later opens while
            // it is set.
            if (!dc.screenCopy) dc.screenCopy = ComposeScreen();
            c.bitmap = dc.screenCopy;
            if (!c.bitmap) return std::nullopt;
            base = c.bitmap->image.rect();
            break;
        }
    }
    c.mono = c.bitmap->mono;
    c.readable = base;
    if (c.readOnlyWindow) {
        // A hidden window: reads see its area, drawing covers nothing.
        c.area = QRegion();
        c.areaBox = QRect();
    } else if (dc.state.clip) {
        c.area = dc.state.clip->intersected(base);
        c.areaBox = c.area.boundingRect();
        c.areaIsRect = c.area.rectCount() <= 1;
    } else {
        c.area = QRegion(base);
        c.areaBox = base;
    }
    return c;
}

QRect ReadableArea(const Canvas& canvas) {
    return canvas.readable;
}

std::vector<int> StretchMap(int count, int size, bool flip, int start, int first, int last) {
    std::vector<int> map(count);
    for (int i = 0; i < count; ++i) {
        // This picks the source pixel under each destination pixel's centre. With count 4 and size
        // 2 it gives j = 0, 0, 1, 1 before start is added.
        int j = static_cast<int>((2LL * i + 1) * size / (2LL * count));
        if (flip) j = size - 1 - j;
        int s = start + j;
        map[i] = s >= first && s <= last ? s : -1;
    }
    return map;
}

// ---- painting ----

namespace {

// px and py are positions within an 8×8 hatch cell. FDIAGONAL marks the main diagonal and
// BDIAGONAL the anti-diagonal (px + py == 7).
bool HatchBit(int hatch, int px, int py) {
    switch (hatch) {
        case HS_HORIZONTAL:
            return py == 0;
        case HS_VERTICAL:
            return px == 0;
        case HS_FDIAGONAL:
            return px == py;
        case HS_BDIAGONAL:
            return px + py == 7;
        case HS_CROSS:
            return px == 0 || py == 0;
        case HS_DIAGCROSS:
            return px == py || px + py == 7;
        default:
            return false;
    }
}

// The remainder is never negative (Mod(-3, 8) = 5), so patterns stay aligned to the left of and
// above the brush origin.
int Mod(int a, int m) {
    int r = a % m;
    return r < 0 ? r + m : r;
}

// A monochrome target reduces each colour to its mono word.
DWORD DeviceWord(const DCObject& dc, const Canvas& canvas, COLORREF c) {
    DWORD w = ResolveColor(dc, c);
    return canvas.mono ? MonoWord(w) : w;
}

}  // namespace

Paint SolidPaint(const DCObject& dc, const Canvas& canvas, COLORREF color) {
    Paint p;
    p.type = Paint::Solid;
    p.color = DeviceWord(dc, canvas, color);
    return p;
}

std::optional<Paint> BrushPaint(const DCObject& dc, const Canvas& canvas,
                                const BrushObject* brush) {
    // With no brush given, the context's selected brush is used; the null brush yields nothing,
    // meaning nothing is filled.
    if (!brush) brush = static_cast<const BrushObject*>(dc.state.brush.object.get());
    if (!brush || brush->style == BS_NULL) return std::nullopt;
    Paint p;
    p.origin = dc.state.brushOrg;
    switch (brush->style) {
        case BS_HATCHED:
            p.type = Paint::Hatch;
            p.color = DeviceWord(dc, canvas, brush->color);
            p.hatch = brush->hatch;
            p.gap = DeviceWord(dc, canvas, dc.state.bkColor);
            p.gapOpaque = dc.state.bkMode == OPAQUE;
            break;
        case BS_PATTERN:
            p.type = Paint::Pattern;
            p.pattern = &brush->pattern;
            p.patternMono = brush->patternMono;
            // In a monochrome pattern, set pixels take the background colour and clear pixels the
            // text colour.
            p.patternOne = DeviceWord(dc, canvas, dc.state.bkColor);
            p.patternZero = DeviceWord(dc, canvas, dc.state.textColor);
            p.color = canvas.mono ? 1 : 0;  // marks a monochrome target for colour patterns
            break;
        default:
            p.type = Paint::Solid;
            p.color = DeviceWord(dc, canvas, brush->color);
            break;
    }
    return p;
}

bool PaintWord(const Paint& paint, int x, int y, DWORD* word) {
    switch (paint.type) {
        case Paint::Solid:
            *word = paint.color;
            return true;
        case Paint::Hatch: {
            // The cell position is measured from the brush origin, so fills drawn with the same
            // origin line up.
            int px = Mod(x - paint.origin.x(), 8), py = Mod(y - paint.origin.y(), 8);
            if (HatchBit(paint.hatch, px, py)) {
                *word = paint.color;
                return true;
            }
            if (!paint.gapOpaque) return false;
            *word = paint.gap;
            return true;
        }
        case Paint::Pattern: {
            const QImage& img = *paint.pattern;
            int px = Mod(x - paint.origin.x(), img.width());
            int py = Mod(y - paint.origin.y(), img.height());
            // The pattern pixel's alpha is dropped; only its RGB takes part.
            DWORD w = reinterpret_cast<const QRgb*>(img.constScanLine(py))[px] & 0xFFFFFFu;
            if (paint.patternMono) {
                *word = w ? paint.patternOne : paint.patternZero;
            } else {
                *word = paint.color ? MonoWord(w) : w;
            }
            return true;
        }
    }
    return false;
}

// Each bit index is (p << 2) | (s << 1) | d, and the set bits' minterms are ORed bitwise over the
// word. 0xCC sets indices 2, 3, 6 and 7, giving s; 0xF0 gives p. Masking drops the top byte that ~
// sets.
DWORD Rop3(BYTE code, DWORD p, DWORD s, DWORD d) {
    DWORD result = 0;
    for (int index = 0; index < 8; ++index) {
        if (!((code >> index) & 1)) continue;
        DWORD term = ((index & 4) ? p : ~p) & ((index & 2) ? s : ~s) & ((index & 1) ? d : ~d);
        result |= term;
    }
    return result & 0xFFFFFFu;
}

void PaintRegion(Canvas& canvas, const QRegion& region, const Paint& paint, int rop2) {
    // Rows are drawn at the device y plus the origin's y; the intersection keeps them inside the
    // readable image. A one-rectangle area uses its box, which is cheaper to intersect.
    if (canvas.readOnlyWindow || region.isEmpty()) return;
    QRegion r =
        canvas.areaIsRect ? region.intersected(canvas.areaBox) : region.intersected(canvas.area);
    QImage& image = canvas.bitmap->image;
    const int ox = canvas.origin.x(), oy = canvas.origin.y();
    // A solid copy needs no per-pixel operation, so those rows are filled directly.
    const bool plain = paint.type == Paint::Solid && rop2 == R2_COPYPEN;
    const QRgb solid = 0xFF000000u | paint.color;
    for (const QRect& rect : r) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y + oy)) + ox;
            if (plain) {
                std::fill(line + rect.left(), line + rect.right() + 1, solid);
                continue;
            }
            for (int x = rect.left(); x <= rect.right(); ++x) {
                DWORD w;
                // A transparent hatch gap leaves the pixel unchanged.
                if (!PaintWord(paint, x, y, &w)) continue;
                line[x] = 0xFF000000u | Rop2(rop2, w, line[x] & 0xFFFFFFu);
            }
        }
    }
}

namespace {

struct DashPattern {
    const int* steps;
    int count;
};

// The steps alternate on and off, starting with on; PS_DASH, for example, is 18 pixels on and 6
// off. Any other style gets no dashes.
DashPattern DashOf(int style) {
    static const int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6},
                     dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DASH:
            return {dash, 2};
        case PS_DOT:
            return {dot, 2};
        case PS_DASHDOT:
            return {dashDot, 4};
        case PS_DASHDOTDOT:
            return {dashDotDot, 6};
        default:
            return {nullptr, 0};
    }
}

}  // namespace

void PaintPenPixels(Canvas& canvas, const std::vector<QPoint>& pixels, int style, DWORD color,
                    DWORD gap, bool gapOpaque, int rop2) {
    if (canvas.readOnlyWindow) return;
    DashPattern dashes = DashOf(style);
    // The dash position runs on across every pixel of the call rather than restarting at each
    // point.
    int step = 0, left = dashes.count ? dashes.steps[0] : 0;
    QImage& image = canvas.bitmap->image;
    for (const QPoint& p : pixels) {
        bool on = true;
        if (dashes.count) {
            on = (step % 2) == 0;
            if (--left == 0) {
                step = (step + 1) % dashes.count;
                left = dashes.steps[step];
            }
        }
        if (!on && !gapOpaque) continue;
        // Each pixel is tested against the drawable area, which lies within the image.
        bool inside = canvas.areaIsRect ? canvas.areaBox.contains(p) : canvas.area.contains(p);
        if (!inside) continue;
        auto* px = reinterpret_cast<QRgb*>(image.scanLine(p.y() + canvas.origin.y())) + p.x() +
                   canvas.origin.x();
        *px = 0xFF000000u | Rop2(rop2, on ? color : gap, *px & 0xFFFFFFu);
    }
}

// use.null stays true for no pen or PS_NULL. Width is at least 1, and only one-pixel pens keep
// their dash style; wider and inside-frame pens draw solid.
PenUse PenOf(const DCObject& dc, const Canvas& canvas) {
    PenUse use;
    const auto* pen = static_cast<const PenObject*>(dc.state.pen.object.get());
    if (!pen || pen->style == PS_NULL) return use;
    use.null = false;
    use.width = std::max(1, pen->width);
    use.insideFrame = pen->style == PS_INSIDEFRAME;
    use.style = (use.width > 1 || use.insideFrame) ? PS_SOLID : pen->style;
    use.color = DeviceWord(dc, canvas, pen->color);
    return use;
}

// The same bitmap passed twice is locked once; std::lock takes two locks together whatever order
// other threads use.
PixelLock::PixelLock(BitmapObject* a, BitmapObject* b) : a_(a), b_(b == a ? nullptr : b) {
    if (a_ && b_) {
        std::lock(a_->pixels, b_->pixels);
    } else if (a_) {
        a_->pixels.lock();
    }
}

// Both locks are released when the lock object is destroyed.
PixelLock::~PixelLock() {
    if (a_) a_->pixels.unlock();
    if (b_) b_->pixels.unlock();
}

}  // namespace platform::gdi::internal
