// CShapectlCtrl: the pens and brushes that follow BorderStyle and FillStyle, the painters of the
// point-list shapes (Shape 6 to 17) and the shape region kept for hit testing.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win/paint.h"
#include "quixcore/quixcore.h"
#include "shapectl/ShapectlCtl.h"

namespace {

// A floating-point coordinate made whole by truncation toward zero.
int Trunc(double v) {
    return static_cast<int>(v);
}

}  // namespace

// BorderStyle 0 returns the stock null pen, so no border is drawn. For widths below 2, BorderStyle
// minus one is used as the GDI pen style: BorderStyle 1 gives style 0 (PS_SOLID). Wider pens are
// always solid, because GDI draws dashed styles only at width 1.
HPEN CShapectlCtrl::CreateBorderPen(int width, COLORREF colour) {
    if (m_props.BorderStyle == 0) return reinterpret_cast<HPEN>(GetStockObject(NULL_PEN));
    if (width < 2) return CreatePen(m_props.BorderStyle - 1, width, colour);
    // Wide pens are solid: inside the frame for the box shapes.
    return CreatePen(m_props.Shape <= 5 ? PS_INSIDEFRAME : PS_SOLID, width, colour);
}

// FillStyle 0 gives a solid brush. Values 2 to 7 pick a hatch from kHatches at index style − 2, so
// 4 picks HS_FDIAGONAL. FillStyle 1 and any other value fall to the stock null brush, which paints
// nothing.
HBRUSH CShapectlCtrl::CreateFillBrush(COLORREF colour) {
    static const int kHatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL,
                                   HS_BDIAGONAL,  HS_CROSS,    HS_DIAGCROSS};
    SHORT style = m_props.FillStyle;
    if (style == 0) return CreateSolidBrush(colour);
    if (style >= 2 && style <= 7) return CreateHatchBrush(kHatches[style - 2], colour);
    return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

// Takes ownership of region and always deletes it. Its area is ORed into m_hShapeRgn, so the
// shapes of several passes add up to one hit-test region. A null region, such as a failed
// CreatePolygonRgn, is ignored.
void CShapectlCtrl::AddToShapeRegion(HRGN region) {
    if (!region) return;
    // CombineRgn needs an existing destination, so an empty region is made first and then replaces
    // the old one.
    HRGN combined = CreateRectRgn(0, 0, 0, 0);
    if (m_hShapeRgn) {
        CombineRgn(combined, m_hShapeRgn, region, RGN_OR);
        DeleteObject(m_hShapeRgn);
    } else {
        CombineRgn(combined, region, nullptr, RGN_COPY);
    }
    DeleteObject(region);
    m_hShapeRgn = combined;
}

// Reads the cursor now rather than taking a message position. It converts the cursor to this
// window's client coordinates and tests it against the accumulated region. The result is FALSE
// until some pass has added a region.
BOOL CShapectlCtrl::IsCursorInShape() {
    if (!m_hShapeRgn || !m_hWnd) return FALSE;
    POINT p;
    if (!GetCursorPos(&p) || !ScreenToClient(m_hWnd, &p)) return FALSE;
    return PtInRegion(m_hShapeRgn, p.x, p.y);
}

// In a shadow pass the shadow colour replaces border, fill and background alike. backStyle decides
// between opaque and transparent background. FillStyle 1 means no pattern: the interior is plain
// BackColor when backStyle is nonzero, and empty otherwise.
void CShapectlCtrl::PaintPolygon(HDC dc, const POINT* points, int count, const ShapePass& pass) {
    const ShapeProperties& p = m_props;
    const BOOL shadow = pass.shadow;
    COLORREF shadowColour = TranslateColor(pass.shadowColor);
    HPEN pen =
        CreateBorderPen(p.BorderWidth, shadow ? shadowColour : TranslateColor(p.BorderColor));
    // The background colour fills the gaps between hatch lines when the mode is OPAQUE. It is
    // BackColor for patterned fills and FillColor for a solid fill.
    SetBkColor(
        dc, shadow ? shadowColour : TranslateColor(p.FillStyle != 0 ? p.BackColor : p.FillColor));
    HBRUSH brush;
    if (p.FillStyle == 1) {
        brush = pass.backStyle == 0
                    ? reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                    : CreateSolidBrush(shadow ? shadowColour : TranslateColor(p.BackColor));
    } else if (pass.backStyle > 0) {
        brush =
            shadow ? CreateSolidBrush(shadowColour) : CreateFillBrush(TranslateColor(p.FillColor));
    } else {
        brush = CreateFillBrush(shadow ? shadowColour : TranslateColor(p.FillColor));
    }
    SetBkMode(dc, pass.backStyle < 1 ? TRANSPARENT : OPAQUE);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // Shape 17 is drawn open with Polyline, so its brush is never used. The region added below is
    // still the closed polygon.
    if (p.Shape == 17) {
        Polyline(dc, points, count);
    } else {
        Polygon(dc, points, count);
    }
    // Pen and brush are put back before they are deleted, because GDI will not delete objects
    // still selected into a DC.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    // Stock pens and brushes are never deleted by the graphics layer.
    DeleteObject(pen);
    DeleteObject(brush);
    // The region always uses WINDING, whatever fill mode the DC had. For the star, this makes the
    // inner pentagon part of the hit area.
    if (pass.addRegion) AddToShapeRegion(CreatePolygonRgn(points, count, WINDING));
}

// Size comes from the width alone; the bottom is ignored. Example: left 0, top 0, right 100,
// BorderWidth 4 gives h 2, r = (100−4−2)/2 = 47 and centre (50,50). The first vertex is (50+43.42,
// 50−17.99), truncated to (93,32).
void CShapectlCtrl::DrawOctagon(HDC dc, int left, int top, int right, int, const ShapePass& pass) {
    int h = m_props.BorderWidth / 2;
    int r = (right - left - 2 * h - 2) / 2;
    int cx = left + h + 1 + r, cy = top + h + 1 + r;
    const double c = 0.92388, s = 0.38268;
    POINT pts[8] = {{Trunc(cx + r * c), Trunc(cy - r * s)}, {Trunc(cx + r * s), Trunc(cy - r * c)},
                    {Trunc(cx - r * s), Trunc(cy - r * c)}, {Trunc(cx - r * c), Trunc(cy - r * s)},
                    {Trunc(cx - r * c), Trunc(cy + r * s)}, {Trunc(cx - r * s), Trunc(cy + r * c)},
                    {Trunc(cx + r * s), Trunc(cy + r * c)}, {Trunc(cx + r * c), Trunc(cy + r * s)}};
    SetPolyFillMode(dc, ALTERNATE);
    PaintPolygon(dc, pts, 8, pass);
}

namespace {

// The five corners of the regular pentagon in the circle of the octagon's radius, clockwise from
// the top: top, upper right, lower right, lower left, upper left.
void PentagonCorners(int h, int left, int top, int right, POINT corners[5]) {
    // The radius is the inset width over two, and the top corner sits on the inset top edge.
    // Example: left 0, top 0, right 100, h 2 gives r 47, cx 50, t 3, cy 50. corners[1] is (94.70,
    // 35.48), truncated to (94,35).
    int r = (right - left - 2 * h - 2) / 2;
    int cx = left + h + 1 + r;
    int t = top + h + 1, cy = t + r;
    corners[0] = {cx, t};
    corners[1] = {Trunc(cx + 0.95106 * r), Trunc(cy - 0.30902 * r)};
    corners[2] = {Trunc(cx + 0.58779 * r), Trunc(cy + 0.80902 * r)};
    corners[3] = {Trunc(cx - 0.58779 * r), Trunc(cy + 0.80902 * r)};
    corners[4] = {Trunc(cx - 0.95106 * r), Trunc(cy - 0.30902 * r)};
}

}  // namespace

void CShapectlCtrl::DrawStar(HDC dc, int left, int top, int right, int, const ShapePass& pass) {
    POINT c[5];
    PentagonCorners(m_props.BorderWidth / 2, left, top, right, c);
    // Joining every second corner makes a self-crossing outline. Under ALTERNATE its centre would
    // be left empty.
    POINT pts[5] = {c[0], c[3], c[1], c[4], c[2]};  // every second corner
    SetPolyFillMode(dc, WINDING);                   // the inner pentagon is filled too
    PaintPolygon(dc, pts, 5, pass);
}

void CShapectlCtrl::DrawPentagon(HDC dc, int left, int top, int right, int, const ShapePass& pass) {
    POINT c[5];
    PentagonCorners(m_props.BorderWidth / 2, left, top, right, c);
    POINT pts[5] = {c[0], c[4], c[3], c[2], c[1]};  // counterclockwise from the top
    SetPolyFillMode(dc, ALTERNATE);
    PaintPolygon(dc, pts, 5, pass);
}

void CShapectlCtrl::DrawHexagon(HDC dc, int left, int top, int right, int, const ShapePass& pass) {
    int h = m_props.BorderWidth / 2;
    int l = left + h + 1, r = right - h - 1;
    // g is half the inset width and is used for both axes, so the hexagon's height follows its
    // width. Example: right 100, h 2 gives l 3, r 97, g 47, centre (50, top+50). The top-left
    // vertex is (26.5, 9.30), truncated to (26,9).
    int g = (r - l) / 2;
    int cx = l + g, cy = top + g + h + 1;
    POINT pts[6] = {{Trunc(cx - 0.5 * g), Trunc(cy - 0.86603 * g)},
                    {l, cy},
                    {Trunc(cx - 0.5 * g), Trunc(cy + 0.86603 * g)},
                    {Trunc(cx + 0.5 * g), Trunc(cy + 0.86603 * g)},
                    {r, cy},
                    {Trunc(cx + 0.5 * g), Trunc(cy - 0.86603 * g)}};
    SetPolyFillMode(dc, ALTERNATE);
    PaintPolygon(dc, pts, 6, pass);
}

void CShapectlCtrl::DrawDiamond(HDC dc, int left, int top, int right, int bottom,
                                const ShapePass& pass) {
    int h = m_props.BorderWidth / 2;
    int l = left + h + 1, t = top + h + 1;
    // d is the smaller half-extent, so the diamond is square and anchored at the inset top-left
    // rather than centred. Example: 100×60 with h 0 gives d 29 and points (30,1), (1,30), (30,59),
    // (59,30).
    int halfWidth = (right - h - 1 - l) / 2, halfHeight = (bottom - h - 1 - t) / 2;
    int d = halfWidth < halfHeight ? halfWidth : halfHeight;
    POINT pts[4] = {{l + d, t}, {l, t + d}, {l + d, t + 2 * d}, {l + 2 * d, t + d}};
    SetPolyFillMode(dc, ALTERNATE);
    PaintPolygon(dc, pts, 4, pass);
}

void CShapectlCtrl::DrawTriangle(HDC dc, int left, int top, int right, int bottom,
                                 const ShapePass& pass) {
    int h = m_props.BorderWidth / 2;
    int l = left + h + 1, t = top + h + 1, r = right - h - 1, b = bottom - h - 1;
    int half = (r - l) / 2;
    int mx = l + half, my = t + (b - t) / 2;
    POINT pts[3];
    // Case 8 sizes from the width only: its height is 1.5 times half and ignores b. Example: l 1,
    // r 99 gives half 49 and points (50,1), (7,74), (92,74). Cases 9 to 11 span the inset box,
    // pointing right, up and left.
    switch (m_props.Shape) {
        case 8: {
            int y = Trunc(t + 1.5 * half);
            pts[0] = {mx, t};
            pts[1] = {Trunc(mx - 0.866 * half), y};
            pts[2] = {Trunc(mx + 0.866 * half), y};
            break;
        }
        case 9:
            pts[0] = {l, t};
            pts[1] = {l, b};
            pts[2] = {r, my};
            break;
        case 10:
            pts[0] = {mx, t};
            pts[1] = {l, b};
            pts[2] = {r, b};
            break;
        case 11:
            pts[0] = {l, my};
            pts[1] = {r, b};
            pts[2] = {r, t};
            break;
        // Any Shape not listed above lands here as well.
        default:  // 12, pointing down
            pts[0] = {mx, b};
            pts[1] = {r, t};
            pts[2] = {l, t};
            break;
    }
    SetPolyFillMode(dc, ALTERNATE);
    PaintPolygon(dc, pts, 3, pass);
}

void CShapectlCtrl::DrawCustomShape(HDC dc, int left, int top, int, int, const ShapePass& pass) {
    // Nothing is drawn without a hotspot block, a file name and a positive count.
    if (!m_hHotspots || m_strHFileName.empty() || m_nHotspots == 0) return;
    const auto* block = static_cast<const unsigned char*>(GlobalLock(m_hHotspots));
    if (!block) return;
    std::size_t size = GlobalSize(m_hHotspots);
    std::size_t count = static_cast<std::size_t>(m_nHotspots > 0 ? m_nHotspots : 0);
    // The count is limited to the whole records that fit in the block. Record layout: an int16
    // point count at offset 0, an int16 id at offset 40, and int32 x,y pairs from offset 48, 8
    // bytes each.
    if (count > size / HotspotRecordSize) count = size / HotspotRecordSize;
    const unsigned char* chosen = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* record = block + i * HotspotRecordSize;
        std::int16_t id;
        std::memcpy(&id, record + 40, sizeof id);
        // Later records override earlier ones with the same id.
        if (id == m_props.HShape) chosen = record;  // the last one of the id
    }
    std::vector<POINT> pts;
    if (chosen) {
        std::int16_t n;
        std::memcpy(&n, chosen, sizeof n);
        // A point count outside 1 to 100 leaves pts empty, so nothing is painted.
        if (n >= 1 && n <= 100) {
            int h = m_props.BorderWidth / 2;
            for (int i = 0; i < n; ++i) {
                std::int32_t xy[2];
                std::memcpy(xy, chosen + 48 + 8 * i, sizeof xy);
                // Points are offset by the control's left and top plus half the border width;
                // right and bottom play no part.
                pts.push_back(POINT{xy[0] + left + h, xy[1] + top + h});
            }
        }
    }
    // The block is unlocked before painting because pts holds its own copy of the points.
    GlobalUnlock(m_hHotspots);
    if (pts.empty()) return;
    SetPolyFillMode(dc, ALTERNATE);
    PaintPolygon(dc, pts.data(), static_cast<int>(pts.size()), pass);
}

void CShapectlCtrl::PaintPointShape(HDC dc, const RECT& r, const ShapePass& pass) {
    // Shapes 16 and 17 share one painter and differ only in PaintPolygon. Values 0 to 5 and
    // anything above 17 paint nothing here.
    switch (m_props.Shape) {
        case 6:
            DrawOctagon(dc, r.left, r.top, r.right, r.bottom, pass);
            break;
        case 7:
            DrawStar(dc, r.left, r.top, r.right, r.bottom, pass);
            break;
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
            DrawTriangle(dc, r.left, r.top, r.right, r.bottom, pass);
            break;
        case 13:
            DrawDiamond(dc, r.left, r.top, r.right, r.bottom, pass);
            break;
        case 14:
            DrawPentagon(dc, r.left, r.top, r.right, r.bottom, pass);
            break;
        case 15:
            DrawHexagon(dc, r.left, r.top, r.right, r.bottom, pass);
            break;
        case 16:
        case 17:
            DrawCustomShape(dc, r.left, r.top, r.right, r.bottom, pass);
            break;
        default:
            break;
    }
}
