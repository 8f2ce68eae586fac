// Lines and filled shapes: pens outline, brushes fill, each pixel of a primitive drawn once.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"

using namespace platform::gdi::internal;

namespace {

struct Drawing {
    std::shared_ptr<DCObject> dc;
    Canvas canvas;
};

// Looks up the device context and opens a canvas on it. If either step fails, the result is
// std::nullopt, and every drawing routine in this file then returns FALSE.
std::optional<Drawing> Begin(HDC hdc) {
    auto dc = DcOf(hdc);
    if (!dc) return std::nullopt;
    auto canvas = OpenCanvas(*dc);
    if (!canvas) return std::nullopt;
    return Drawing{dc, std::move(*canvas)};
}

// Called after the PixelLock scope has closed. NotifyDrawn runs only when the canvas's bitmap has
// a surface.
void Done(const Canvas& canvas) {
    if (canvas.bitmap->surface) NotifyDrawn(*canvas.bitmap);
}

// Paints the pen: a one-pixel pen along the pixels in their order (with its dashes), any other
// over the outline.
void PaintPen(Canvas& canvas, const DCObject& dc, const PenUse& pen,
              const std::vector<QPoint>* ordered, const QRegion& outline) {
    // A null pen paints nothing. Its outline region is empty, so callers still cut an empty region
    // from the fill.
    if (pen.null) return;
    if (ordered) {
        // Dash gaps take the DC's background colour, reduced with MonoWord on a monochrome canvas.
        // PaintPenPixels paints them only when bkMode is OPAQUE.
        DWORD gap = ResolveColor(dc, dc.state.bkColor);
        if (canvas.mono) gap = MonoWord(gap);
        PaintPenPixels(canvas, *ordered, pen.style, pen.color, gap, dc.state.bkMode == OPAQUE,
                       dc.state.rop2);
    } else {
        // A wide pen is painted as one solid region in the pen colour under the DC's ROP2, with no
        // dash pattern.
        Paint p;
        p.color = pen.color;
        PaintRegion(canvas, outline, p, dc.state.rop2);
    }
}

// Each pixel becomes a one-pixel span on its own row, and RowBuilder assembles the spans into a
// region that the fill is later cut against.
QRegion PixelsRegion(const std::vector<QPoint>& pixels) {
    RowBuilder rows;
    for (const QPoint& p : pixels) rows.Add(p.y(), p.x(), p.x() + 1);
    return rows.Finish();
}

// The box in device coordinates, corners in order.
struct Box {
    // Left and top are the first pixels, right and bottom one past the last, as RectangleTrace and
    // RectArea use them.
    int l, t, r, b;
};

// Maps both corners to device space, then takes the min and max on each axis, so reversed corners
// or a flipped mapping still give l <= r and t <= b. For example, device corners (10,5) and (2,20)
// give {2,5,10,20}.
Box DeviceBox(const DCObject& dc, int left, int top, int right, int bottom) {
    QPoint a = ToDevice(dc, left, top), c = ToDevice(dc, right, bottom);
    Box box{std::min(a.x(), c.x()), std::min(a.y(), c.y()), std::max(a.x(), c.x()),
            std::max(a.y(), c.y())};
    return box;
}

// A negative `by` shrinks the box. OutlineAndFill uses Grow(box, -w) for the inner edge of an
// inside-frame pen.
Box Grow(Box b, int by) {
    return Box{b.l - by, b.t - by, b.r + by, b.b + by};
}

// The shape of a box kind, inscribed in a box; `grow` is how much wider and higher the box is than
// the shape's own box (corner sizes grow with it).
using ShapeOf = std::function<QRegion(const Box& box, int grow)>;

// Angles around a centre, counterclockwise on the screen (y up).
double AngleOf(double dx, double dy) {
    // dy is negated because device y grows downward. A pixel straight above the centre (dx 0, dy
    // -1) therefore has angle pi/2.
    return std::atan2(-dy, dx);
}
// Returns the counterclockwise turn from `from` to `to`, in the range [0, 2pi). Example: from
// 3pi/2 to pi/2, fmod leaves -pi, and adding 2pi gives pi. Equal angles give 0.
double Sweep(double from, double to) {
    double s = std::fmod(to - from, 2 * std::numbers::pi);
    if (s < 0) s += 2 * std::numbers::pi;
    return s;
}

// Orders the pixels of an outline for a dashed pen: by angle around the centre, counterclockwise
// from `start`.
std::vector<QPoint> OrderAround(const QRegion& ring, double cx, double cy, double start) {
    struct Item {
        double key;
        QPoint p;
    };
    std::vector<Item> items;
    // QRect's right() and bottom() are inclusive, so each pixel of every rectangle of the ring is
    // visited once.
    for (const QRect& r : ring) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                double a = AngleOf(x - cx, y - cy);
                items.push_back({Sweep(start, a), QPoint(x, y)});
            }
        }
    }
    // Pixels on the same ray share a key, so ties are broken by row and then by column, which
    // makes the dash order deterministic.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.p.y() != b.p.y() ? a.p.y() < b.p.y() : a.p.x() < b.p.x();
    });
    std::vector<QPoint> out;
    out.reserve(items.size());
    for (const Item& i : items) out.push_back(i.p);
    return out;
}

// A rectangle's outline from its top-left corner, clockwise.
std::vector<QPoint> RectangleTrace(const Box& b) {
    std::vector<QPoint> out;
    // A box one pixel wide or high has no inside to walk around, so its pixels are listed row by
    // row.
    if (b.r - b.l <= 1 || b.b - b.t <= 1) {
        for (int y = b.t; y < b.b; ++y) {
            for (int x = b.l; x < b.r; ++x) out.emplace_back(x, y);
        }
        return out;
    }
    // Each side stops one short of its far corner, so every corner is emitted once. Box {0,0,3,3}
    // gives (0,0),(1,0), then (2,0),(2,1), then (2,2),(1,2), then (0,2),(0,1): eight pixels.
    for (int x = b.l; x < b.r - 1; ++x) out.emplace_back(x, b.t);
    for (int y = b.t; y < b.b - 1; ++y) out.emplace_back(b.r - 1, y);
    for (int x = b.r - 1; x > b.l; --x) out.emplace_back(x, b.b - 1);
    for (int y = b.b - 1; y > b.t; --y) out.emplace_back(b.l, y);
    return out;
}

// Closed is a whole shape. Arc, Pie and Chord are elliptic pieces bounded by the start and end
// radials.
enum class Part { Closed, Arc, Pie, Chord };

struct ArcSpec {
    Part part = Part::Closed;
    double start = 0, end = 0;  // angles of the radials
    // True when both radials have the same angle. DrawBox then skips CutToSweep and keeps the
    // whole ellipse.
    bool full = true;
    // startPoint and endPoint are the radials' ends snapped onto the ellipse. centre is an integer
    // pixel used as a pie's apex.
    QPoint startPoint, endPoint, centre;
};

// Pixel-index space: the box's pixels are l .. r - 1, its centre (l + r - 1) / 2.
ArcSpec MakeArc(Part part, const Box& b, QPoint s, QPoint e) {
    ArcSpec a;
    a.part = part;
    // Centre and radii are measured in pixel indices. Box {0,0,5,3} gives cx 2, cy 1, ra 2, rb 1.
    double cx = (b.l + b.r - 1) / 2.0, cy = (b.t + b.b - 1) / 2.0;
    double ra = (b.r - b.l - 1) / 2.0, rb = (b.b - b.t - 1) / 2.0;
    // Scales the direction from the centre to p so that (dx/ra)^2 + (dy/rb)^2 = 1, then rounds.
    // With box {0,0,5,3}, p (6,1) gives dx 4 and k 0.5, so the result is (4,1).
    auto onEllipse = [&](QPoint p) {
        double dx = p.x() - cx, dy = p.y() - cy;
        // A point exactly at the centre has no direction, so it is treated as pointing along +x.
        if (dx == 0 && dy == 0) dx = 1;
        // If either radius is zero, k is 0 and the snapped point collapses onto the centre.
        double k = (ra > 0 && rb > 0)
                       ? 1.0 / std::sqrt((dx / ra) * (dx / ra) + (dy / rb) * (dy / rb))
                       : 0.0;
        return QPoint(static_cast<int>(std::lround(cx + dx * k)),
                      static_cast<int>(std::lround(cy + dy * k)));
    };
    a.start = AngleOf(s.x() - cx, s.y() - cy);
    a.end = AngleOf(e.x() - cx, e.y() - cy);
    a.full = a.start == a.end;
    a.startPoint = onEllipse(s);
    a.endPoint = onEllipse(e);
    // Integer division lands the centre on a pixel. Box {0,0,4,4} gives (2,2) while cx is 1.5.
    a.centre = QPoint((b.l + b.r) / 2, (b.t + b.b) / 2);
    return a;
}

// A pixel is in the sweep when its counterclockwise angle from start is no larger than the sweep
// from start to end. Both radials are inclusive.
bool InSweep(const ArcSpec& a, double cx, double cy, int x, int y) {
    if (a.full) return true;
    double angle = AngleOf(x - cx, y - cy);
    return Sweep(a.start, angle) <= Sweep(a.start, a.end);
}

// The pixels of a box shape: the pen's outline, the brush's fill, and a pie's radials or a chord's
// line (a one-pixel pen's in drawing order in `lines`, a wider pen's in `wideLines`).
struct BoxPixels {
    // ring holds the pen's outline pixels and fill the brush's pixels. The two are later made
    // disjoint.
    QRegion ring, fill;
    std::vector<QPoint> lines;
    QRegion wideLines;
};

// The outline the pen draws around the shape and, when wanted, the fill within it.
BoxPixels OutlineAndFill(const ShapeOf& shapeOf, const Box& box, const PenUse& pen, bool wantFill) {
    BoxPixels px;
    if (pen.null) {
        // With no pen, only the fill is computed, from a box one pixel smaller on the right and
        // bottom than the one a pen would outline.
        if (wantFill) px.fill = shapeOf(Box{box.l, box.t, box.r - 1, box.b - 1}, 0);
        return px;
    }
    int w = pen.width;
    QRegion shape = shapeOf(box, 0);
    // A one-pixel pen's ring is the boundary of the shape itself.
    if (w == 1) {
        px.ring = Boundary(shape);
    } else if (pen.insideFrame) {
        // An inside-frame pen stays within the box. Its ring is the shape minus the shape of the
        // box shrunk by w on every side, whose corner sizes shrink by 2w.
        px.ring = shape.subtracted(shapeOf(Grow(box, -w), -2 * w));
    } else {
        // Centred on the outline's pixels: [edge - w / 2, edge - w / 2 + w) on every side,
        // so an even width lies half a pixel up and to the left.
        int g = w / 2, in = w - g, e = (w % 2 == 0) ? 1 : 0;
        Box outer{box.l - g, box.t - g, box.r + g - e, box.b + g - e};
        Box inner{box.l + in, box.t + in, box.r - in - e, box.b - in - e};
        // The grow arguments are how much wider the outer box is (2g - e) and how much narrower
        // the inner box is (2in + e), following ShapeOf's contract.
        px.ring = shapeOf(outer, 2 * g - e).subtracted(shapeOf(inner, -(2 * in + e)));
    }
    // The fill excludes the ring, so no pixel gets both brush and pen.
    if (wantFill) px.fill = shape.subtracted(px.ring);
    return px;
}

// Arcs, pies and chords keep the part of the outline within the sweep; a pie keeps the fill within
// it too, a chord the fill on the side of its line where the middle of the arc lies; the pen draws
// a pie's radials and a chord's line.
void CutToSweep(BoxPixels& px, const ArcSpec& arc, const Box& box, double cx, double cy,
                const PenUse& pen) {
    // For all three parts, ring pixels outside the sweep are dropped.
    px.ring = Filter(px.ring, [&](int x, int y) { return InSweep(arc, cx, cy, x, y); });
    if (arc.part == Part::Pie) {
        px.fill = Filter(px.fill, [&](int x, int y) { return InSweep(arc, cx, cy, x, y); });
    } else if (arc.part == Part::Chord) {
        // mid is halfway through the sweep. m is the parametric point on the ellipse at that
        // angle; sin is subtracted because device y grows downward.
        double mid = arc.start + Sweep(arc.start, arc.end) / 2;
        QPointF m(cx + std::cos(mid) * (box.r - box.l - 1) / 2.0,
                  cy - std::sin(mid) * (box.b - box.t - 1) / 2.0);
        QPointF p0 = arc.startPoint, p1 = arc.endPoint;
        // The sign of the cross product of p0→p1 with p0→q tells which side of the chord line q
        // lies on; 0 means on the line.
        auto side = [&](QPointF q) {
            return (p1.x() - p0.x()) * (q.y() - p0.y()) - (p1.y() - p0.y()) * (q.x() - p0.x());
        };
        double want = side(m);
        px.fill = Filter(px.fill, [&](int x, int y) {
            double v = side(QPointF(x, y));
            // A fill pixel stays if it lies on the chord line or on the same side as the arc's
            // middle.
            return v == 0 || (v > 0) == (want > 0);
        });
    }
    // An arc has no radials, and without a pen nothing draws them.
    if (pen.null || arc.part == Part::Arc) return;
    // A pie's path runs start, centre, end, so the two radials meet at the apex. A chord's path is
    // a single segment.
    std::vector<QPoint> path = arc.part == Part::Pie
                                   ? std::vector<QPoint>{arc.startPoint, arc.centre, arc.endPoint}
                                   : std::vector<QPoint>{arc.startPoint, arc.endPoint};
    if (pen.width == 1) {
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            // Segment pixels are appended in drawing order, so a dashed pen can continue its
            // pattern along them.
            LinePixels(path[i], path[i + 1], true, px.lines);
        }
    } else {
        px.wideLines = WidePath(path, false, pen.width);
    }
}

// The one routine of the box shapes (rectangle, ellipse, rounded rectangle, arc, pie, chord).
BOOL DrawBox(HDC hdc, int left, int top, int right, int bottom, const ShapeOf& shapeOf,
             bool isRectangle, Part part = Part::Closed, QPoint s = {}, QPoint e = {}) {
    auto d = Begin(hdc);
    if (!d) return FALSE;
    DCObject& dc = *d->dc;
    Canvas& canvas = d->canvas;
    Box box = DeviceBox(dc, left, top, right, bottom);
    // A box with zero width or height after mapping draws nothing but still returns TRUE.
    if (box.r <= box.l || box.b <= box.t) return TRUE;
    PenUse pen = PenOf(dc, canvas);
    ArcSpec arc;
    if (part != Part::Closed) {
        // The radial points are mapped with the same transform as the box before angles are taken.
        arc = MakeArc(part, box, ToDevice(dc, s.x(), s.y()), ToDevice(dc, e.x(), e.y()));
    }
    // Uses the same half-pixel centre as MakeArc, so InSweep's angles agree with the radials.
    const double cx = (box.l + box.r - 1) / 2.0, cy = (box.t + box.b - 1) / 2.0;

    const bool wantFill = part != Part::Arc;
    BoxPixels px = OutlineAndFill(shapeOf, box, pen, wantFill);
    // With a full sweep nothing is cut. Arc then draws the whole ellipse outline, and Pie and
    // Chord draw the whole filled ellipse.
    if (part != Part::Closed && !arc.full) CutToSweep(px, arc, box, cx, cy, pen);
    std::vector<QPoint> dashed;  // a one-pixel styled outline in drawing order
    // Only a styled one-pixel pen needs its outline pixels in order. Solid and wide pens are
    // painted as regions.
    if (!pen.null && pen.width == 1 && pen.style != PS_SOLID) {
        // Rectangles are walked clockwise from the top-left corner. Other shapes are ordered by
        // angle, starting at 0 for closed shapes or at the arc's start angle.
        dashed = isRectangle ? RectangleTrace(box)
                             : OrderAround(px.ring, cx, cy, part == Part::Closed ? 0.0 : arc.start);
    }
    // The outline joins the ring with the radial or chord pixels, and the fill is cut against it,
    // so each pixel is painted once.
    QRegion lineRegion = PixelsRegion(px.lines).united(px.wideLines);
    QRegion outline = px.ring.united(lineRegion);
    QRegion fill = px.fill.subtracted(outline);
    {
        PixelLock lock(canvas.bitmap.get());
        // The brush is painted before the pen. An arc (wantFill false) paints no brush.
        if (auto paint = BrushPaint(dc, canvas, nullptr); paint && wantFill) {
            PaintRegion(canvas, fill, *paint, dc.state.rop2);
        }
        // The radials or the chord follow the arc in the same dashes.
        if (!dashed.empty()) {
            for (const QPoint& p : px.lines) {
                // Radial pixels already in the ring are skipped, and the rest are appended after
                // the arc so they continue its dash pattern.
                if (!px.ring.contains(p)) dashed.push_back(p);
            }
        }
        PaintPen(canvas, dc, pen, dashed.empty() ? nullptr : &dashed, outline);
    }
    Done(canvas);
    return TRUE;
}

// Zero corner sizes give square corners. The grow argument is ignored.
QRegion RectShape(const Box& b, int) {
    return RoundBox(b.l, b.t, b.r, b.b, 0, 0);
}
QRegion EllipseShape(const Box& b, int) {
    // Corner sizes equal to the box's width and height make the corners meet in an ellipse.
    // Because they are taken from the box passed in, grow is not needed.
    return RoundBox(b.l, b.t, b.r, b.b, b.r - b.l, b.b - b.t);
}

// Paints a one-pixel or wide pen along a path (open: the last point left out).
BOOL DrawPath(HDC hdc, const std::vector<QPoint>& logical, bool closed, bool fillToo) {
    auto d = Begin(hdc);
    if (!d) return FALSE;
    DCObject& dc = *d->dc;
    Canvas& canvas = d->canvas;
    std::vector<QPoint> points;
    points.reserve(logical.size());
    for (const QPoint& p : logical) points.push_back(ToDevice(dc, p.x(), p.y()));
    PenUse pen = PenOf(dc, canvas);
    std::vector<QPoint> pixels;
    QRegion outline;
    // With a null pen or no points, the outline stays empty and only the fill, if asked for, is
    // painted.
    if (!pen.null && !points.empty()) {
        if (pen.width == 1) {
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                LinePixels(points[i], points[i + 1], false, pixels);
            }
            // A closed path adds a last segment from the final point back to the first.
            if (closed && points.size() > 1) {
                LinePixels(points.back(), points.front(), false, pixels);
            }
            // A closed path of a single point is drawn as that one pixel.
            if (closed && points.size() == 1) pixels.push_back(points[0]);
            outline = PixelsRegion(pixels);
        } else {
            outline = WidePath(points, closed, pen.width);
        }
    }
    {
        PixelLock lock(canvas.bitmap.get());
        if (fillToo) {
            if (auto paint = BrushPaint(dc, canvas, nullptr)) {
                // The fill follows the DC's polygon fill mode and excludes the outline, so pen
                // pixels are never painted by the brush too.
                QRegion fill = PolygonCoverage(points, dc.state.polyFillMode).subtracted(outline);
                PaintRegion(canvas, fill, *paint, dc.state.rop2);
            }
        }
        // Only a one-pixel pen passes its ordered pixels, so that PaintPen can apply dashes.
        PaintPen(canvas, dc, pen, pen.width == 1 ? &pixels : nullptr, outline);
    }
    Done(canvas);
    return TRUE;
}

// Callers check that apt is non-null and cpt is at least 2 before calling.
std::vector<QPoint> PointsOf(const POINT* apt, int cpt) {
    std::vector<QPoint> out;
    for (int i = 0; i < cpt; ++i) out.emplace_back(apt[i].x, apt[i].y);
    return out;
}

// The paint of a brush handle, or of a system colour given as COLOR_ index + 1.
std::optional<Paint> HandlePaint(const DCObject& dc, const Canvas& canvas, HBRUSH hbr) {
    auto value = Id(hbr);
    // Handle values 1 to 31 are not looked up as brushes. They are a system-colour index plus one,
    // so value 1 gives GetSysColor(0); 31 is the size of GetSysColor's table.
    if (value >= 1 && value <= 31) return SolidPaint(dc, canvas, GetSysColor(int(value) - 1));
    auto brush = Find<BrushObject>(value, Kind::Brush);
    // An unknown brush handle gives std::nullopt, which PaintArea turns into FALSE.
    if (!brush) return std::nullopt;
    auto paint = BrushPaint(dc, canvas, brush.get());
    // Returning an empty Paint keeps the handle valid. PaintArea then checks IsNullBrush and
    // paints nothing.
    if (!paint) return Paint{};  // the null brush: a paint that is never used
    return paint;
}

bool IsNullBrush(HBRUSH hbr) {
    auto brush = Find<BrushObject>(Id(hbr), Kind::Brush);
    return brush && brush->style == BS_NULL;
}

// Only a translation by viewportOrg - windowOrg is applied, with no scaling. Viewport origin
// (10,0) and window origin (4,0) shift a region 6 pixels right.
QRegion DeviceRegion(const DCObject& dc, const QRegion& logical) {
    return logical.translated(dc.state.viewportOrg - dc.state.windowOrg);
}

// Shared by FillRect, FrameRect, FillRgn, PaintRgn and FrameRgn. The area is computed from the DC
// while the pixel lock is held.
BOOL PaintArea(HDC hdc, const std::function<QRegion(const DCObject&)>& area, HBRUSH hbr,
               bool useRop2, bool gapsAlwaysOpaque) {
    auto d = Begin(hdc);
    if (!d) return FALSE;
    // With no handle, BrushPaint is called with nullptr, as DrawBox and DrawPath call it.
    auto paint = hbr ? HandlePaint(*d->dc, d->canvas, hbr) : BrushPaint(*d->dc, d->canvas, nullptr);
    // An unknown handle fails. A handle that yields no paint, or a null brush, succeeds without
    // drawing.
    if (hbr && !paint) return FALSE;
    if (!paint || (hbr && IsNullBrush(hbr))) return TRUE;
    // FillRect and FrameRect force the paint's gaps to be opaque. The region routines leave the
    // flag as the brush set it.
    if (gapsAlwaysOpaque) paint->gapOpaque = true;
    {
        PixelLock lock(d->canvas.bitmap.get());
        // Without useRop2, R2_COPYPEN replaces the DC's mix mode. FillRect and FrameRect take this
        // path.
        PaintRegion(d->canvas, area(*d->dc), *paint, useRop2 ? d->dc->state.rop2 : R2_COPYPEN);
    }
    Done(d->canvas);
    return TRUE;
}

}  // namespace

// The old position is written to lppt before it is overwritten. The position is stored in logical
// units; DrawPath maps it to device space.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto dc = DcOf(hdc);
    if (!dc) return FALSE;
    if (lppt) *lppt = POINT{dc->state.position.x(), dc->state.position.y()};
    dc->state.position = QPoint(x, y);
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt) {
    auto dc = DcOf(hdc);
    if (!dc || !lppt) return FALSE;
    *lppt = POINT{dc->state.position.x(), dc->state.position.y()};
    return TRUE;
}

// The current position moves only if DrawPath succeeds.
BOOL LineTo(HDC hdc, int x, int y) {
    auto dc = DcOf(hdc);
    if (!dc) return FALSE;
    QPoint from = dc->state.position;
    BOOL ok = DrawPath(hdc, {from, QPoint(x, y)}, false, false);
    if (ok) dc->state.position = QPoint(x, y);
    return ok;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
    // A null array or fewer than two points fails without drawing.
    if (!apt || cpt < 2) return FALSE;
    return DrawPath(hdc, PointsOf(apt, cpt), false, false);
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    if (!apt || cpt < 2) return FALSE;
    // Polygon closes the path and fills it with the selected brush.
    return DrawPath(hdc, PointsOf(apt, cpt), true, true);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    return DrawBox(hdc, left, top, right, bottom, RectShape, true);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    return DrawBox(hdc, left, top, right, bottom, EllipseShape, false);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    // Negative corner sizes are treated as their absolute values.
    width = std::abs(width);
    height = std::abs(height);
    return DrawBox(
        hdc, left, top, right, bottom,
        [width, height](const Box& b, int grow) {
            // Corner sizes follow the box's growth and are clamped at zero. Width 10 with a 3-wide
            // inside-frame pen gives the inner shape corners of 4.
            return RoundBox(b.l, b.t, b.r, b.b, std::max(0, width + grow),
                            std::max(0, height + grow));
        },
        false);
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
    // wantFill is false for Part::Arc, so only the pen is drawn.
    return DrawBox(hdc, left, top, right, bottom, EllipseShape, false, Part::Arc,
                   QPoint(xStart, yStart), QPoint(xEnd, yEnd));
}

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd) {
    return DrawBox(hdc, left, top, right, bottom, EllipseShape, false, Part::Pie,
                   QPoint(xStart, yStart), QPoint(xEnd, yEnd));
}

BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
           int yEnd) {
    return DrawBox(hdc, left, top, right, bottom, EllipseShape, false, Part::Chord,
                   QPoint(xStart, yStart), QPoint(xEnd, yEnd));
}

namespace {

// The device pixels of a logical rectangle, and of its one-pixel frame.
QRegion RectArea(const DCObject& dc, const RECT& r, bool frameOnly) {
    // The rectangle is mapped like a box shape, so reversed corners are normalised.
    Box b = DeviceBox(dc, r.left, r.top, r.right, r.bottom);
    QRegion all(b.l, b.t, b.r - b.l, b.b - b.t);
    if (!frameOnly) return all;
    // The frame is the rectangle minus its one-pixel inset. {0,0,4,3} leaves 10 of 12 pixels. A
    // rectangle two pixels wide has an empty inset, so all of it is frame.
    return all.subtracted(QRegion(b.l + 1, b.t + 1, b.r - b.l - 2, b.b - b.t - 2));
}

}  // namespace

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    // A null rectangle returns 0 without touching the DC.
    if (!lprc) return 0;
    // The rectangle is copied, so the lambda does not depend on the caller's memory.
    RECT r = *lprc;
    return PaintArea(
        hdc, [r](const DCObject& dc) { return RectArea(dc, r, false); }, hbr, false, true);
}

int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    if (!lprc) return 0;
    RECT r = *lprc;
    return PaintArea(
        hdc, [r](const DCObject& dc) { return RectArea(dc, r, true); }, hbr, false, true);
}

BOOL InvertRect(HDC hdc, const RECT* lprc) {
    if (!lprc) return FALSE;
    // Inverting goes through PatBlt with DSTINVERT, using the rectangle's width and height.
    return PatBlt(hdc, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top,
                  DSTINVERT);
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    auto r = Find<RegionObject>(Id(hrgn), Kind::Region);
    // FillRgn fails for an unknown region or a null brush handle.
    if (!r || !hbr) return FALSE;
    QRegion region = r->region;
    return PaintArea(
        hdc, [region](const DCObject& dc) { return DeviceRegion(dc, region); }, hbr, true, false);
}

BOOL PaintRgn(HDC hdc, HRGN hrgn) {
    auto r = Find<RegionObject>(Id(hrgn), Kind::Region);
    if (!r) return FALSE;
    QRegion region = r->region;
    // Passing nullptr as the brush makes PaintArea use BrushPaint with no handle.
    return PaintArea(
        hdc, [region](const DCObject& dc) { return DeviceRegion(dc, region); }, nullptr, true,
        false);
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
    auto r = Find<RegionObject>(Id(hrgn), Kind::Region);
    // The frame width and height must both be at least 1.
    if (!r || !hbr || w < 1 || h < 1) return FALSE;
    QRegion region = r->region;
    QRegion inner = region;
    // Erodes the region: a pixel stays inside only if its neighbours up to w away on both sides
    // are in the region. A span [0,10) with w 2 keeps [2,8), leaving a 2-pixel frame on each side.
    for (int k = 1; k <= w; ++k) {
        inner = inner.intersected(region.translated(k, 0)).intersected(region.translated(-k, 0));
    }
    for (int k = 1; k <= h; ++k) {
        inner = inner.intersected(region.translated(0, k)).intersected(region.translated(0, -k));
    }
    QRegion frame = region.subtracted(inner);
    return PaintArea(
        hdc, [frame](const DCObject& dc) { return DeviceRegion(dc, frame); }, hbr, true, false);
}

BOOL InvertRgn(HDC hdc, HRGN hrgn) {
    auto r = Find<RegionObject>(Id(hrgn), Kind::Region);
    if (!r) return FALSE;
    auto d = Begin(hdc);
    if (!d) return FALSE;
    {
        PixelLock lock(d->canvas.bitmap.get());
        // R2_NOT inverts the destination regardless of paint, so an empty Paint is enough.
        PaintRegion(d->canvas, DeviceRegion(*d->dc, r->region), Paint{}, R2_NOT);
    }
    Done(d->canvas);
    return TRUE;
}
