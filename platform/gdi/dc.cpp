// Device contexts: memory contexts, selections, attributes, coordinates and clipping.
#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"

using namespace platform::gdi::internal;

namespace {

// The clip region now, or the whole device when there is none.
QRegion ClipOrAll(const DCObject& dc) {
    if (dc.state.clip) return *dc.state.clip;
    // With no clip, a square from -4·kMaxSide to +4·kMaxSide on each axis serves as the whole
    // device, so RGN_AND, RGN_DIFF and the clip-rectangle calls have a region to combine with:
    // ExcludeClipRect on an unclipped context leaves that square minus the rectangle, not an empty
    // region.
    return QRegion(-kMaxSide * 4, -kMaxSide * 4, kMaxSide * 8, kMaxSide * 8);
}

}  // namespace

namespace platform::gdi::internal {

// One set of printer hooks, made on first use and shared by every context; each hook is called
// only when it is set (endJob in DeleteDC, caps in GetDeviceCaps).
PrinterHooks& Printers() {
    static PrinterHooks hooks;
    return hooks;
}

}  // namespace platform::gdi::internal

// A null hdc is accepted, but a non-null one must name a context; it lends nothing else. The new
// memory context starts with its own 1×1 bitmap, registered first so that its id can go into both
// defaultBitmap and bitmap. The bitmap's selectedInto link can only be set once the context has
// its id, and it is set under LinkMutex like every other change of that link.
HDC CreateCompatibleDC(HDC hdc) {
    if (hdc && !DcOf(hdc)) return nullptr;
    auto bitmap = NewBitmap(1, 1, true, 1, 0xFFFFFF);
    std::uintptr_t bitmapId = Add(bitmap);
    auto dc = std::make_shared<DCObject>();
    dc->dcKind = DcKind::Memory;
    dc->defaultBitmap = bitmapId;
    dc->bitmap = bitmapId;
    dc->state = DefaultState();
    std::uintptr_t id = Add(dc);
    {
        std::lock_guard lock(LinkMutex());
        bitmap->selectedInto = id;
    }
    return As<HDC>(id);
}

// Only memory contexts are deleted. A printer job is ended first. Both bitmap links are cleared
// under LinkMutex, so that the bitmap the caller selected can be selected into another context.
// Only the default bitmap is removed with the context; the caller's bitmap stays registered.
BOOL DeleteDC(HDC hdc) {
    auto dc = DcOf(hdc);
    if (!dc || dc->dcKind != DcKind::Memory) return FALSE;
    if (dc->printer && Printers().endJob) Printers().endJob(*dc);
    {
        std::lock_guard lock(LinkMutex());
        if (auto b = Find<BitmapObject>(dc->bitmap, Kind::Bitmap)) b->selectedInto = 0;
        if (auto d = Find<BitmapObject>(dc->defaultBitmap, Kind::Bitmap)) d->selectedInto = 0;
        dc->bitmap = 0;
    }
    ReleaseSelections(*dc);
    Remove(dc->defaultBitmap);
    Remove(Id(hdc));
    return TRUE;
}

// Returns the object that was selected before, except for a region, which becomes the clip and
// gives its region type instead.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    auto dc = DcOf(hdc);
    auto o = Find(Id(h));
    if (!dc || !o) return nullptr;
    std::uintptr_t id = Id(h);
    switch (o->kind) {
        case Kind::Bitmap: {
            // A bitmap goes only into a plain memory context, and only when it is in no other
            // context and has no surface. Selecting the bitmap that is already selected returns it
            // unchanged.
            if (dc->dcKind != DcKind::Memory || dc->printer || dc->metafile) return nullptr;
            std::lock_guard lock(LinkMutex());
            auto b = std::static_pointer_cast<BitmapObject>(o);
            if (dc->bitmap == id) return h;
            if (b->selectedInto || b->surface) return nullptr;
            auto old = Find<BitmapObject>(dc->bitmap, Kind::Bitmap);
            if (old) old->selectedInto = 0;
            b->selectedInto = Id(hdc);
            return As<HGDIOBJ>(std::exchange(dc->bitmap, id));
        }
        case Kind::Brush:
            return As<HGDIOBJ>(Reselect(dc->state.brush, id, o));
        case Kind::Pen:
            return As<HGDIOBJ>(Reselect(dc->state.pen, id, o));
        case Kind::Font:
            return As<HGDIOBJ>(Reselect(dc->state.font, id, o));
        case Kind::Palette:
            return As<HGDIOBJ>(Reselect(dc->state.palette, id, o));
        case Kind::Region: {
            dc->state.clip = std::static_pointer_cast<RegionObject>(o)->region;
            return As<HGDIOBJ>(static_cast<std::uintptr_t>(RegionType(*dc->state.clip)));
        }
        default:
            return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    auto dc = DcOf(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_BITMAP: {
            // The bitmap link is read under LinkMutex because SelectObject and DeleteDC change it
            // under that lock; the other selections are read without it.
            std::lock_guard lock(LinkMutex());
            return As<HGDIOBJ>(dc->bitmap);
        }
        case OBJ_BRUSH:
            return As<HGDIOBJ>(dc->state.brush.id);
        case OBJ_PEN:
            return As<HGDIOBJ>(dc->state.pen.id);
        case OBJ_FONT:
            return As<HGDIOBJ>(dc->state.font.id);
        case OBJ_PAL:
            return As<HGDIOBJ>(dc->state.palette.id);
        default:
            return nullptr;
    }
}

int SaveDC(HDC hdc) {
    auto dc = DcOf(hdc);
    if (!dc) return 0;
    // The returned depth is the positive level RestoreDC takes to come back to this state.
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    auto dc = DcOf(hdc);
    if (!dc || dc->saved.empty()) return FALSE;
    int count = static_cast<int>(dc->saved.size());
    // A negative level counts from the newest save: with 3 saved, -1 is level 3 and -3 is level 1.
    // Restoring level 2 takes saved[1] and drops it and every later save, leaving one. Zero or a
    // level past the count fails and keeps the stack.
    int level = nSavedDC < 0 ? count + 1 + nSavedDC : nSavedDC;
    if (level < 1 || level > count) return FALSE;
    DcState back = dc->saved[level - 1];
    dc->saved.resize(level - 1);
    // Objects deleted since the save give way to the defaults.
    auto restore = [](Selected& slot, const Selected& was, int stock) {
        auto now = Find(was.id);
        if (now && now == was.object) {
            Reselect(slot, was.id, now);
        } else {
            std::uintptr_t id = Stock(stock);
            Reselect(slot, id, Find(id));
        }
    };
    restore(dc->state.brush, back.brush, WHITE_BRUSH);
    restore(dc->state.pen, back.pen, BLACK_PEN);
    restore(dc->state.font, back.font, SYSTEM_FONT);
    restore(dc->state.palette, back.palette, DEFAULT_PALETTE);
    // The assignment of the saved state would overwrite the slots that the Reselect calls above
    // just set, so those slots are kept aside and put back after it.
    Selected brush = dc->state.brush, pen = dc->state.pen, font = dc->state.font,
             palette = dc->state.palette;
    dc->state = back;
    dc->state.brush = brush;
    dc->state.pen = pen;
    dc->state.font = font;
    dc->state.palette = palette;
    return TRUE;
}

namespace {

// Replaces one attribute of the context's state when the value is one it takes; the old value, or
// `failure`.
template <class T>
T Swap(HDC hdc, T DcState::*member, T value, T failure, bool takes = true) {
    auto dc = DcOf(hdc);
    // When `takes` is false (a value outside the accepted set), the state is left unchanged and
    // `failure` is returned.
    if (!dc || !takes) return failure;
    return std::exchange(dc->state.*member, value);
}
template <class T>
T Read(HDC hdc, T DcState::*member, T failure) {
    auto dc = DcOf(hdc);
    return dc ? dc->state.*member : failure;
}

}  // namespace

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return Swap(hdc, &DcState::bkColor, color, CLR_INVALID);
}
COLORREF GetBkColor(HDC hdc) {
    return Read(hdc, &DcState::bkColor, CLR_INVALID);
}
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return Swap(hdc, &DcState::textColor, color, CLR_INVALID);
}
COLORREF GetTextColor(HDC hdc) {
    return Read(hdc, &DcState::textColor, CLR_INVALID);
}
int SetBkMode(HDC hdc, int mode) {
    return Swap(hdc, &DcState::bkMode, mode, 0, mode == TRANSPARENT || mode == OPAQUE);
}
int GetBkMode(HDC hdc) {
    return Read(hdc, &DcState::bkMode, 0);
}
int SetROP2(HDC hdc, int rop2) {
    return Swap(hdc, &DcState::rop2, rop2, 0, rop2 >= R2_BLACK && rop2 <= R2_WHITE);
}
int GetROP2(HDC hdc) {
    return Read(hdc, &DcState::rop2, 0);
}
int SetPolyFillMode(HDC hdc, int mode) {
    return Swap(hdc, &DcState::polyFillMode, mode, 0, mode == ALTERNATE || mode == WINDING);
}
int GetPolyFillMode(HDC hdc) {
    return Read(hdc, &DcState::polyFillMode, 0);
}
int SetStretchBltMode(HDC hdc, int mode) {
    return Swap(hdc, &DcState::stretchMode, mode, 0, mode >= BLACKONWHITE && mode <= HALFTONE);
}
int GetStretchBltMode(HDC hdc) {
    return Read(hdc, &DcState::stretchMode, 0);
}
UINT SetTextAlign(HDC hdc, UINT align) {
    // Any alignment value is accepted; it is stored as given.
    return Swap(hdc, &DcState::textAlign, align, GDI_ERROR);
}
UINT GetTextAlign(HDC hdc) {
    return Read(hdc, &DcState::textAlign, GDI_ERROR);
}
int SetMapMode(HDC hdc, int mode) {
    auto dc = DcOf(hdc);
    // Only MM_TEXT is taken and nothing is stored, so the previous mode reported is always
    // MM_TEXT.
    if (!dc || mode != MM_TEXT) return 0;
    return MM_TEXT;
}
int GetMapMode(HDC hdc) {
    return DcOf(hdc) ? MM_TEXT : 0;
}

namespace {

BOOL SetPoint(HDC hdc, QPoint DcState::*member, int x, int y, LPPOINT old, bool offset) {
    auto dc = DcOf(hdc);
    if (!dc) return FALSE;
    QPoint& p = dc->state.*member;
    if (old) *old = POINT{p.x(), p.y()};
    // With offset the point moves by (x, y); `old` receives the value from before either change.
    p = offset ? p + QPoint(x, y) : QPoint(x, y);
    return TRUE;
}

BOOL GetPoint(HDC hdc, QPoint DcState::*member, LPPOINT out) {
    auto dc = DcOf(hdc);
    if (!dc || !out) return FALSE;
    const QPoint& p = dc->state.*member;
    *out = POINT{p.x(), p.y()};
    return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::viewportOrg, x, y, lppt, false);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) {
    return GetPoint(hdc, &DcState::viewportOrg, lppt);
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::viewportOrg, x, y, lppt, true);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::windowOrg, x, y, lppt, false);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt) {
    return GetPoint(hdc, &DcState::windowOrg, lppt);
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return SetPoint(hdc, &DcState::brushOrg, x, y, lppt, false);
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt) {
    return GetPoint(hdc, &DcState::brushOrg, lppt);
}

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) {
    auto dc = DcOf(hdc);
    // A null array is accepted only when there are no points; a negative count converts nothing
    // and succeeds.
    if (!dc || (!lppt && c > 0)) return FALSE;
    for (int i = 0; i < c; ++i) {
        QPoint d = ToDevice(*dc, lppt[i].x, lppt[i].y);
        lppt[i] = POINT{d.x(), d.y()};
    }
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) {
    auto dc = DcOf(hdc);
    if (!dc || (!lppt && c > 0)) return FALSE;
    // Logical = device + windowOrg − viewportOrg: with windowOrg (10, 0) and viewportOrg (0, 5),
    // device (0, 0) gives (10, −5).
    QPoint shift = dc->state.windowOrg - dc->state.viewportOrg;
    for (int i = 0; i < c; ++i) lppt[i] = POINT{lppt[i].x + shift.x(), lppt[i].y + shift.y()};
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    auto dc = DcOf(hdc);
    if (!dc) return 0;
    int printer = 0;
    // A printer hook that answers (returns true) decides the value; otherwise the display values
    // below apply.
    if (dc->printer && Printers().caps && Printers().caps(*dc, index, &printer)) return printer;
    bool mono = false;
    if (dc->dcKind == DcKind::Memory) {
        auto b = SelectedBitmap(*dc);
        // A memory context reports 1 bit per pixel only while its selected bitmap is monochrome.
        mono = b && b->mono;
    }
    QSize screen = ScreenSize();
    switch (index) {
        case TECHNOLOGY:
            return dc->metafile ? DT_METAFILE : DT_RASDISPLAY;
        case HORZRES:
            return screen.width();
        case VERTRES:
            return screen.height();
        case BITSPIXEL:
            return mono ? 1 : 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case RASTERCAPS:
            return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_DIBTODEV;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case SIZEPALETTE:
            return 0;
        default:
            return 0;
    }
}

// ---- clipping ----

int SelectClipRgn(HDC hdc, HRGN hrgn) {
    return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    auto dc = DcOf(hdc);
    // A mode outside RGN_AND..RGN_COPY fails. A null region is valid only with RGN_COPY, and then
    // it removes the clip.
    if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (!hrgn) {
        if (mode != RGN_COPY) return ERROR;
        dc->state.clip.reset();
        return SIMPLEREGION;
    }
    auto r = Find<RegionObject>(Id(hrgn), Kind::Region);
    if (!r) return ERROR;
    QRegion now = ClipOrAll(*dc);
    switch (mode) {
        case RGN_AND:
            now = now.intersected(r->region);
            break;
        case RGN_OR:
            now = now.united(r->region);
            break;
        case RGN_XOR:
            now = now.xored(r->region);
            break;
        case RGN_DIFF:
            now = now.subtracted(r->region);
            break;
        default:
            now = r->region;
            break;
    }
    // The result becomes the clip even when it is empty, so drawing is then clipped away entirely.
    dc->state.clip = now;
    return RegionType(now);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = DcOf(hdc);
    if (!dc) return ERROR;
    QPoint a = ToDevice(*dc, left, top), b = ToDevice(*dc, right, bottom);
    // The corners are converted to device coordinates first, because the clip is kept in device
    // coordinates.
    dc->state.clip = ClipOrAll(*dc).intersected(RectOf(a.x(), a.y(), b.x(), b.y()));
    return RegionType(*dc->state.clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = DcOf(hdc);
    if (!dc) return ERROR;
    QPoint a = ToDevice(*dc, left, top), b = ToDevice(*dc, right, bottom);
    dc->state.clip = ClipOrAll(*dc).subtracted(RectOf(a.x(), a.y(), b.x(), b.y()));
    return RegionType(*dc->state.clip);
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    auto dc = DcOf(hdc);
    if (!dc || !lprect) return ERROR;
    auto canvas = OpenCanvas(*dc);
    // The box comes from the canvas's drawable area, not from the clip alone; a context without a
    // canvas reports an empty box.
    QRegion area = canvas ? canvas->area : QRegion();
    QRect box = area.boundingRect();
    QPoint shift = dc->state.windowOrg - dc->state.viewportOrg;
    if (area.isEmpty()) {
        *lprect = RECT{0, 0, 0, 0};
    } else {
        *lprect = RECT{box.left() + shift.x(), box.top() + shift.y(),
                       box.left() + box.width() + shift.x(), box.top() + box.height() + shift.y()};
    }
    return RegionType(area);
}

int GetClipRgn(HDC hdc, HRGN hrgn) {
    auto dc = DcOf(hdc);
    auto r = Find<RegionObject>(Id(hrgn), Kind::Region);
    // Returns -1 for a bad context or region and 0 when there is no clip, leaving the region
    // untouched; 1 means the clip was copied into it.
    if (!dc || !r) return -1;
    if (!dc->state.clip) return 0;
    r->region = *dc->state.clip;
    return 1;
}
