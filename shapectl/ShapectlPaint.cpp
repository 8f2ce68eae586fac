// CShapectlCtrl: the paint pipeline (its window's messages and the invalidation that lets a
// see-through control show what lies behind it are in ShapectlMessages.cpp).
//
// Decisions this file is built on:
// - The control is windowed while in-place active (platform/ole/olectl.h): its window is a child
//   window of the container's form that draws into the form's surface, the graphics layer's
//   per-form backing bitmap. "The output DC" of a paint is the context the paint is given: in a
//   window it is a context onto the control's part of that surface, so reading it (BitBlt from
//   it) reads what the form shows beneath the control at that moment. That is how back fill 0
//   copies what lies behind a see-through control after InvalidateWithBackground had the parent
//   repaint under the hidden window, and what CaptureControl reads (the screen, composed from the
//   forms' surfaces).
// - COleControl::GetDC with OLEDC_PAINTBKGND (the reference context of a paint, Capture 3 and 5,
//   Paint with Overlay) is the window's context: it shows what the window shows on screen and
//   leaves it so (a paint never blanks the control first); without a window the paint uses the
//   screen's context instead.
// - The caption's font is the stock font's graphics font (IFont::get_hFont: the font's point size
//   at 96 pixels an inch, mapped to an installed font with real metrics by platform/gdi); the
//   paint and TextW/TextH copy its LOGFONT.
// - With MultiEffect at run time (QuixEnabled, no Preview) a paint composes on the user-interface
//   thread and hands the output to the effect worker (shapectl/ShapectlEffect.cpp); otherwise the
//   synchronous output path shows the image inside the paint, where the drawing library animates
//   the effect (the form shows the frames as they come only when the effect lets events run
//   between its steps, with Multitask or a cancel mode).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/com/bstr.h"
#include "platform/win/paint.h"
#include "platform/win/winmsg.h"
#include "quixcore/quixcore.h"
#include "shapectl/ShapectlCtl.h"
#include "shapectl/ShapectlPalette.h"

namespace {

// The identification string of the drawing library's calls.
constexpr const char* kIdent = "QuixShape";

bool SquareFit(SHORT shape) {
    switch (shape) {
        case 1:
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 13:
        case 14:
        case 15:
            return true;
        default:
            return false;
    }
}

HBITMAP BitmapOf(CPictureHolder& holder, HPALETTE* palette) {
    if (holder.GetType() != PICTYPE_BITMAP) return nullptr;
    OLE_HANDLE h = 0, p = 0;
    holder.m_pPict->get_Handle(&h);
    holder.m_pPict->get_hPal(&p);
    if (palette) *palette = reinterpret_cast<HPALETTE>(static_cast<std::uintptr_t>(p));
    return reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(h));
}

HBRUSH NullBrush() {
    return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

// A pen and brush selected for one figure, put back and deleted after it.
class Tools {
public:
    Tools(HDC dc, HPEN pen, HBRUSH brush)
        : dc_(dc),
          pen_(pen),
          brush_(brush),
          oldPen_(SelectObject(dc, pen)),
          oldBrush_(SelectObject(dc, brush)) {}
    ~Tools() {
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        DeleteObject(pen_);
        DeleteObject(brush_);
    }
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ oldPen_, oldBrush_;
};

// A box shape (0 to 5) over the rectangle with the context's pen and brush.
void DrawBox(HDC dc, SHORT shape, const RECT& r) {
    if (shape <= 1) {
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    } else if (shape <= 3) {
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
    } else {
        int c = std::min(r.right - r.left, r.bottom - r.top) / 4;
        RoundRect(dc, r.left, r.top, r.right, r.bottom, c, c);
    }
}

HRGN BoxRegion(SHORT shape, const RECT& r) {
    if (shape <= 3) return CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
    int c = std::min(r.right - r.left, r.bottom - r.top) / 4;
    return CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, c, c);
}

// A memory context holding a new bitmap compatible with the reference context.
struct MemoryDC {
    MemoryDC(HDC reference, int width, int height)
        : dc(CreateCompatibleDC(reference)),
          bitmap(CreateCompatibleBitmap(reference, width, height)) {
        old = SelectObject(dc, bitmap);
    }
    ~MemoryDC() {
        SelectObject(dc, old);
        DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

}  // namespace

void CShapectlCtrl::OnDraw(HDC hdc, const RECT& rcBounds, const RECT&) {
    if (m_bHostUpdatePending && m_bHostAttached) {
        // The first paint of an attached control: the host repaints it, or it draws itself into
        // the host's target.
        if (SUCCEEDED(AttachToBackdropHost())) {
            m_bHostUpdatePending = FALSE;
            ShowOnHost();
        }
        return;
    }
    // Afterwards the host asks for the paints of an attached control.
    if (m_bHostAttached) return;
    if (AmbientUserMode() && !m_bDrawAllowed) return;
    DrawControl(hdc, nullptr, &rcBounds, 0, nullptr);
}

// ---- palette ----

void CShapectlCtrl::RealizeWindowPalette(HWND window, HPALETTE palette, BOOL* newPalette) {
    ::RealizeWindowPalette(window, palette, newPalette);
}

// ---- the caption's font and size ----

HFONT CShapectlCtrl::CreateCaptionFont(HDC dc) {
    LOGFONTA lf{};
    HFONT stock = nullptr;
    if (IFont* f = InternalGetFont().m_pFont.get()) f->get_hFont(&stock);
    if (!stock || !GetObject(stock, sizeof lf, &lf)) {
        stock = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        GetObject(stock, sizeof lf, &lf);
    }
    HGDIOBJ old = SelectObject(dc, stock);
    bool trueType = GetFontData(dc, 0, 0, nullptr, 0) != GDI_ERROR;
    SelectObject(dc, old);
    SetMapperFlags(dc, 1);
    if (m_props.FontScale && trueType) {
        lf.lfHeight = m_props.FontHeight;
        lf.lfWidth = m_props.FontWidth;
    }
    return CreateFontIndirect(&lf);
}

SIZE CShapectlCtrl::MeasureCaption() {
    const ShapeProperties& p = m_props;
    int mx = 0, my = 0;
    switch (p.Font3D) {
        case 1:
        case 3:
            mx = my = 1;
            break;
        case 2:
        case 4:
            mx = my = 2;
            break;
        case 5:
            mx = std::abs(p.FontDropX);
            my = std::abs(p.FontDropY);
            break;
        case 6:
            mx = my = std::abs(p.FontBlockSize);
            break;
        case 7:
            mx = my = std::abs(p.FontBlockSize) + 2;
            break;
        case 8:
            mx = std::abs(p.FontDropX) + 1;
            my = std::abs(p.FontDropY) + 1;
            break;
        default:
            break;
    }
    HDC desktop = ::GetDC(GetDesktopWindow());
    HDC dc = CreateCompatibleDC(desktop);
    ::ReleaseDC(GetDesktopWindow(), desktop);
    HFONT font = CreateCaptionFont(dc);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    const std::string& text = InternalGetText();
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return SIZE{size.cx + mx, size.cy + my};
}

// ---- the paint pipeline ----

namespace {

// The host window's drawing context of a mode-2 paint: released on every way out of the paint,
// unless handed to the effect worker, which releases it at its end.
class HostContext {
public:
    HostContext(HWND window, HDC dc) : window_(window), dc_(dc) {}
    ~HostContext() { Release(); }
    HostContext(const HostContext&) = delete;
    HostContext& operator=(const HostContext&) = delete;

    void Release() {
        if (dc_) ::ReleaseDC(window_, dc_);
        dc_ = nullptr;
    }
    void HandOver() { dc_ = nullptr; }

private:
    HWND window_;
    HDC dc_;
};

}  // namespace

// One paint: what DrawControl is given, and what each stage works out for the stages after it.
struct CShapectlCtrl::PaintJob {
    PaintJob(HDC target, HDC backdropDC, const RECT& rect, short paintMode, HWND window)
        : out(target),
          backdrop(backdropDC),
          rc(rect),
          mode(paintMode),
          hostWindow(window),
          host(window, paintMode == 2 ? target : nullptr) {}

    HDC out;           // the output context: the target
    HDC backdrop;      // the host's backdrop context in mode 2, else none
    RECT rc;           // the control's rectangle in the output context
    short mode;        // 0 normal, 1 into a host's backdrop, 2 into a host's drawing context
    HWND hostWindow;   // the window of the target in mode 2
    HostContext host;  // the target of mode 2, until it is released or handed to the worker
    BOOL run = FALSE;
    bool compose = false;  // the paint keeps its image as the composed bitmap and shows nothing

    // The current frame's picture (bitmaps only) and the paint's palette.
    HBITMAP picture = nullptr;
    HPALETTE palette = nullptr;

    // The control's size and full rectangle; the working rectangle, which the shadow and the
    // borders shrink to the shape's.
    int width = 0, height = 0;
    RECT full{}, work{};

    // The effect mask and the area it changes.
    bool useMask = false;
    HBITMAP maskBitmap = nullptr;
    int maskX = 0, maskY = 0, maskW = 0, maskH = 0;

    // The back style the composition sees: a transparent control outside mode 2 is composed as
    // an opaque one whose BackColor lets the background show.
    SHORT backStyle = 0;
    bool transparentAsOpaque = false;

    // The insets: of the borders, of the outer bevel, and of the shape inside the rectangle's
    // borders.
    int inset = 0, outer = 0, innerOffset = 0;

    // The image context with the bitmap and palette it had; the reference context.
    HDC image = nullptr;
    HGDIOBJ oldImageBitmap = nullptr;
    HPALETTE oldImagePalette = nullptr;
    HDC reference = nullptr;
    bool referenceIsScreen = false;

    // The output: the update rectangle, where it goes on the target and where it comes from in
    // the image.
    RECT update{};
    SHORT useUpdate = 0;
    POINT dest{}, src{};
    SIZE size{};
};

int CShapectlCtrl::DrawControl(HDC target, HDC backdrop, const RECT* rect, short mode,
                               HWND hostWindow) {
    PaintJob job(target, backdrop, *rect, mode, hostWindow);
    job.run = AmbientUserMode();
    job.compose = (m_props.Capture == 3 && job.run) || m_props.Capture == 6;
    if (!PaintGate(job)) return 0;
    PlacePaint(job);
    ComposePaint(job);
    ShowPaint(job);
    return 0;
}

// The gate: a hidden host target, PaintNotify, a running effect without AutoRedraw, Update FALSE
// and a see-through control that waits for its parent end the paint here.
bool CShapectlCtrl::PaintGate(PaintJob& job) {
    const ShapeProperties& p = m_props;
    if (job.mode == 2 && job.run && (!m_bDrawAllowed || !m_bHostVisible)) return false;
    m_bHostUpdatePending = FALSE;
    if (p.PaintNotify && job.run && job.mode != 1) {
        FireCustomEvent(5);
        return false;
    }
    if (job.run && IsEffectRunning() && !p.AutoRedraw) return false;
    ForgetEffectThread();  // a running worker (AutoRedraw) is stopped first
    if (m_hPaintImage) DeleteObject(m_hPaintImage);
    m_hPaintImage = nullptr;

    // The current frame picture: bitmaps only.
    if (CPictureHolder* holder = CurrentFramePicture()) {
        job.picture = BitmapOf(*holder, &job.palette);
    }
    if (job.mode == 1 || job.mode == 2) job.palette = m_hBackdropPalette;
    GetControlExtent(&job.width, &job.height);
    job.full = job.work = RECT{0, 0, job.width, job.height};

    if (job.run && !p.Update && !job.compose && job.mode != 1) {
        if (m_hWnd && job.palette && job.mode == 0) {
            if (p.ManagePalette) RealizeWindowPalette(m_hWnd, job.palette, &m_bNewPalette);
            SelectPalette(job.out, job.palette, TRUE);
            RealizePalette(job.out);
        }
        return false;
    }

    // A see-through control waits until its parent has repainted what lies behind it.
    bool attached = m_bHostAttached && SUCCEEDED(AttachToBackdropHost());
    if (!attached && job.run && !p.Overlay && !m_bDeferredPaint && !job.compose &&
        (p.BackStyle == 0 || p.BackStyle == 2 || p.BackStyle == 4)) {
        if (m_hWnd) PostMessageA(m_hWnd, WM_DEFERREDPAINT, 0, 0);
        return false;
    }
    m_bDeferredPaint = FALSE;
    m_QuixCanceled.Store(FALSE);
    return true;
}

// Placing: the effect mask, the back style as composed, a new shape region, the palette, the
// capture of what lies behind, the border inset and the square fit of the working rectangle.
void CShapectlCtrl::PlacePaint(PaintJob& job) {
    const ShapeProperties& p = m_props;
    if (job.run && p.EffectMask) TakeEffectMask(job);
    job.transparentAsOpaque = p.BackStyle == 0 && job.mode != 2;
    job.backStyle = job.transparentAsOpaque ? SHORT{1} : p.BackStyle;

    if (m_hShapeRgn) DeleteObject(m_hShapeRgn);
    m_hShapeRgn = CreateRectRgn(0, 0, 0, 0);
    if (m_hWnd && job.palette && p.ManagePalette && job.mode == 0) {
        RealizeWindowPalette(m_hWnd, job.palette, &m_bNewPalette);
    }
    if (p.Notify && m_hWnd && job.run && job.mode != 1) KillTimer(m_hWnd, m_nInstanceId);

    if (job.run && ((p.Capture == 1 && !m_hComposed) || p.Capture == 5)) {
        if (m_hComposed) DeleteObject(m_hComposed);
        m_hComposed = nullptr;
        CaptureControl(job.out, &job.rc, &m_hComposed, m_QuixError.Address());
    }

    job.inset = p.BorderWidth;
    job.outer = p.BOuterStyle != 0 ? p.BOuterWidth : 0;
    if (p.Shape <= 1) {
        if (p.BInnerStyle != 0) job.inset += p.BInnerWidth;
        job.inset += job.outer;
    } else if (p.BOuterStyle != 0) {
        job.inset = p.BOuterWidth;
    }
    if (SquareFit(p.Shape)) {
        RECT& work = job.work;
        if (job.width > job.height) {
            work.left = (job.width - job.height) / 2;
            work.right = work.left + job.height;
        } else {
            work.top = (job.height - job.width) / 2;
            work.bottom = work.top + job.width;
        }
        int adx = std::abs(p.ShadowDropX), ady = std::abs(p.ShadowDropY);
        if (p.ShadowStyle == 1 && adx != ady) {
            if (ady < adx) work.bottom -= adx - ady;
            if (adx < ady) work.right -= ady - adx;
        }
    }
}

// The effect mask: the area at EffectX, EffectY that the mask covers, cut to the control; no mask
// without a composed image or with a mask that is not a bitmap.
void CShapectlCtrl::TakeEffectMask(PaintJob& job) {
    const ShapeProperties& p = m_props;
    if (!m_hComposed) {
        m_QuixError.Store(QUIX_E_NOIMAGE);
        return;
    }
    if (m_Mask.GetType() != PICTYPE_BITMAP) {
        m_QuixError.Store(QUIX_E_MASK);
        return;
    }
    job.maskBitmap = BitmapOf(m_Mask, nullptr);
    BITMAP bm{};
    if (!GetObject(job.maskBitmap, sizeof bm, &bm)) return;
    job.useMask = true;
    job.maskX = p.EffectX;
    job.maskY = p.EffectY;
    job.maskW = bm.bmWidth;
    job.maskH = bm.bmHeight;
    if (job.maskX + job.maskW > job.width) job.maskW = job.width - job.maskX;
    if (job.maskY + job.maskH > job.height) job.maskH = job.height - job.maskY;
}

// Composing: the whole control (or only the masked area) off screen in the image context. Mode 2
// composes nothing: the host's backdrop is the image.
void CShapectlCtrl::ComposePaint(PaintJob& job) {
    if (job.mode == 2) {
        job.image = job.backdrop;
        if (job.palette) {
            SelectPalette(job.out, job.palette, TRUE);
            RealizePalette(job.out);
        }
        return;
    }
    OpenPaintImage(job);
    if (!job.useMask || job.compose) {
        MemoryDC back(job.reference, job.width, job.height);
        if (job.palette) {
            SelectPalette(back.dc, job.palette, TRUE);
            RealizePalette(back.dc);
        }
        ComposeBackground(job, back.dc);
        ComposeShadow(job);
        ComposeBorders(job);
        ComposeShape(job);
        ComposeBackStyle(job, back.dc);
        ComposeCaption(job);
        ComposeForeStyle(job);
    } else {
        ComposeMasked(job);
    }
    if (job.referenceIsScreen) {
        ::ReleaseDC(nullptr, job.reference);
    } else {
        ReleaseDC(job.reference);
    }
}

// The reference context (what lies beneath the control, or the screen's), and the image context
// holding a new paint image of the control's size (of the masked area's with the mask).
void CShapectlCtrl::OpenPaintImage(PaintJob& job) {
    job.reference = GetDC(nullptr, OLEDC_PAINTBKGND);
    if (!job.reference) {
        job.reference = ::GetDC(nullptr);
        job.referenceIsScreen = true;
    }
    job.image = CreateCompatibleDC(job.reference);
    const bool masked = job.useMask && !job.compose;
    const int imageW = masked ? std::max(job.maskW, 0) : job.width;
    const int imageH = masked ? std::max(job.maskH, 0) : job.height;
    m_hPaintImage = CreateCompatibleBitmap(job.reference, std::max(imageW, 1), std::max(imageH, 1));
    job.oldImageBitmap = SelectObject(job.image, m_hPaintImage);
    if (job.palette) {
        job.oldImagePalette = SelectPalette(job.image, job.palette, TRUE);
        RealizePalette(job.image);
        SelectPalette(job.out, job.palette, TRUE);
        RealizePalette(job.out);
    }
    SetBkMode(job.image, job.backStyle < 1 ? TRANSPARENT : OPAQUE);
}

// The background, into the image and into the background context that the back styles key in.
void CShapectlCtrl::ComposeBackground(PaintJob& job, HDC back) {
    const ShapeProperties& p = m_props;
    const int width = job.width, height = job.height;
    if (job.run || p.DesignStyle != 1) {
        if (p.BackFill == 0 || p.BackFill == 1) {
            FillLikeBackFill(job, job.image);
            if (p.BackFill == 1 && m_hComposed) {
                FillLikeBackFill(job, back);
            } else {
                BitBlt(back, 0, 0, width, height, job.image, 0, 0, SRCCOPY);
            }
        } else {
            HBRUSH surround = CreateSolidBrush(TranslateColor(p.SurroundColor));
            FillRect(job.image, &job.full, surround);
            DeleteObject(surround);
            BitBlt(back, 0, 0, width, height, job.out, job.rc.left, job.rc.top, SRCCOPY);
        }
    } else {
        HBRUSH ambient = CreateSolidBrush(TranslateColor(AmbientBackColor()));
        FillRect(job.image, &job.full, ambient);
        FillRect(back, &job.full, ambient);
        DeleteObject(ambient);
    }
    SetBkMode(job.image, TRANSPARENT);
    SetMapMode(job.image, MM_TEXT);
}

// What the back fill puts into a context: the composed image over white, or what the output
// context shows at the control's place.
void CShapectlCtrl::FillLikeBackFill(const PaintJob& job, HDC dc) {
    const int width = job.width, height = job.height;
    if (m_props.BackFill == 1 && m_hComposed) {
        PatBlt(dc, 0, 0, width, height, WHITENESS);
        HDC from = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(from, m_hComposed);
        BITMAP bm{};
        GetObject(m_hComposed, sizeof bm, &bm);
        BitBlt(dc, 0, 0, std::min<int>(width, bm.bmWidth), std::min<int>(height, bm.bmHeight), from,
               0, 0, SRCCOPY);
        SelectObject(from, old);
        DeleteDC(from);
        return;
    }
    if (m_props.BackFill == 1) m_QuixError.Store(QUIX_E_NOIMAGE);
    BitBlt(dc, 0, 0, width, height, job.out, job.rc.left, job.rc.top, SRCCOPY);
}

// The drop shadow; then the working rectangle shrinks by the drops.
void CShapectlCtrl::ComposeShadow(PaintJob& job) {
    const ShapeProperties& p = m_props;
    const int dx = p.ShadowDropX, dy = p.ShadowDropY;
    if (p.ShadowStyle != 1 || (dx == 0 && dy == 0)) return;
    const COLORREF shadowColour = TranslateColor(p.ShadowColor);
    RECT s = job.work;
    const int extra = job.inset != 0 && p.Shape > 1 ? 2 * job.outer : 0;
    if (dx > 0) s.left += dx + extra;
    if (dx < 0) s.right -= -dx + extra;
    if (dy > 0) s.top += dy + extra;
    if (dy < 0) s.bottom -= -dy + extra;
    if (p.Shape >= 6) {
        PaintPointShape(job.image, s, ShapePass{TRUE, FALSE, job.backStyle, p.ShadowColor});
    } else {
        SetBkColor(job.image, shadowColour);
        HPEN pen = CreateBorderPen(job.inset + (p.Shape > 1 ? p.BorderWidth : 0), shadowColour);
        HBRUSH brush =
            job.backStyle < 1 ? CreateFillBrush(shadowColour) : CreateSolidBrush(shadowColour);
        SetBkMode(job.image, job.backStyle < 1 ? TRANSPARENT : OPAQUE);
        Tools tools(job.image, pen, brush);
        DrawBox(job.image, p.Shape, s);
    }
    RECT& work = job.work;
    if (dx < 0) work.left += -dx;
    if (dx > 0) work.right -= dx;
    if (dy < 0) work.top += -dy;
    if (dy > 0) work.bottom -= dy;
}

// The borders: the bevels and the border of the rectangle and the square, or the 3-D outline of
// the other shapes (moved up-left, then down-right).
void CShapectlCtrl::ComposeBorders(PaintJob& job) {
    const ShapeProperties& p = m_props;
    auto tc = [this](OLE_COLOR c) { return TranslateColor(c); };
    RECT& work = job.work;
    const int inset = job.inset, outer = job.outer;
    if (inset != 0 && p.Shape > 1 && p.BOuterStyle > 0 && job.backStyle > 0) {
        work.left += inset;
        work.top += inset;
        work.right -= inset;
        work.bottom -= inset;
    }

    if (p.Shape <= 1) {
        DrawBorder(job.image, &work, 0, p.BOuterStyle, p.BOuterWidth, tc(p.BOuterColor1),
                   tc(p.BOuterColor2), p.BInnerStyle, p.BInnerWidth, tc(p.BInnerColor1),
                   tc(p.BInnerColor2), p.BorderWidth, tc(p.BorderColor), 1, 0, 0, 0);
        if (p.BorderWidth != 0) {
            Tools tools(job.image, CreateBorderPen(p.BorderWidth, tc(p.BorderColor)), NullBrush());
            Rectangle(job.image, work.left + outer, work.top + outer, work.right - outer,
                      work.bottom - outer);
        }
        job.innerOffset = outer + p.BorderWidth + (p.BInnerStyle != 0 ? p.BInnerWidth : 0);
    }

    if (p.Shape >= 2 && (p.BOuterStyle == 1 || p.BOuterStyle == 2) && job.backStyle >= 1) {
        OLE_COLOR colours[2] = {p.BOuterColor1, p.BOuterColor2};
        if (p.BOuterStyle == 2) std::swap(colours[0], colours[1]);
        for (int pass = 0; pass < 2; ++pass) {
            int d = pass == 0 ? -inset : inset;
            RECT r{work.left + d, work.top + d, work.right + d, work.bottom + d};
            if (p.Shape <= 5) {
                COLORREF c = tc(colours[pass]);
                Tools tools(job.image, CreatePen(PS_INSIDEFRAME, p.BOuterWidth, c),
                            CreateSolidBrush(c));
                DrawBox(job.image, p.Shape, r);
                AddToShapeRegion(BoxRegion(p.Shape, r));
            } else {
                PaintPointShape(job.image, r, ShapePass{TRUE, TRUE, job.backStyle, colours[pass]});
            }
        }
    }
}

// The shape itself, and its outline into the shape region.
void CShapectlCtrl::ComposeShape(PaintJob& job) {
    const ShapeProperties& p = m_props;
    auto tc = [this](OLE_COLOR c) { return TranslateColor(c); };
    RECT& work = job.work;
    if (p.Shape <= 1) {
        work.left += job.innerOffset;
        work.top += job.innerOffset;
        work.right += 1 - job.innerOffset;
        work.bottom += 1 - job.innerOffset;
    }
    if (p.Shape >= 6) {
        PaintPointShape(job.image, work, ShapePass{FALSE, TRUE, job.backStyle, p.ShadowColor});
        return;
    }
    SetBkColor(job.image, tc(p.FillStyle != 0 ? p.BackColor : p.FillColor));
    HPEN pen = p.Shape <= 1 ? reinterpret_cast<HPEN>(GetStockObject(NULL_PEN))
                            : CreateBorderPen(p.BorderWidth, tc(p.BorderColor));
    HBRUSH brush = p.FillStyle == 1 && job.backStyle > 0 ? CreateSolidBrush(tc(p.BackColor))
                                                         : CreateFillBrush(tc(p.FillColor));
    {
        Tools tools(job.image, pen, brush);
        DrawBox(job.image, p.Shape, work);
    }
    if (p.Shape <= 1) {
        const int inset = job.inset;
        AddToShapeRegion(CreateRectRgn(work.left - inset, work.top - inset, work.right + inset - 1,
                                       work.bottom + inset - 1));
    } else {
        AddToShapeRegion(BoxRegion(p.Shape, work));
    }
}

// The back style: where the shape shows BackColor, the image takes the background context (a
// translucent or gradient one), a gradient, or a picture (opaque or tiled) over the image.
void CShapectlCtrl::ComposeBackStyle(PaintJob& job, HDC back) {
    const ShapeProperties& p = m_props;
    auto tc = [this](OLE_COLOR c) { return TranslateColor(c); };
    const POINT corner{job.work.right, job.work.bottom};
    auto addPicture = [&](HDC dc) {
        if (!job.picture) return;
        AddImageToControl(dc, &job.full, job.picture, job.palette, 0, p.PictureVisible,
                          p.PictureAlign, p.PictureX, p.PictureY, &m_nHotspotX, &m_nHotspotY,
                          job.backStyle, job.run, p.Transparent, tc(p.TransparentColor));
    };
    auto keyInto = [&](HDC from) {
        SetBkColor(job.image, RGB(255, 255, 255));
        SetTextColor(job.image, RGB(0, 0, 0));
        SetMapMode(from, MM_TEXT);
        CreateTransparentBitmap(job.image, 0, 0, corner.x, corner.y, tc(p.BackColor), from);
    };
    switch (job.backStyle) {
        case 2:
        case 4:
            if (job.backStyle == 2) {
                DoTransition(back, &job.full, 0, 0, tc(p.BackColor), 0, 5, 0, 0, 1, 0, 0, 10,
                             kIdent, 0, m_QuixCanceled.Address(), 1, 0, 0, 0, 0, nullptr,
                             m_QuixError.Address(), 1);
            } else {
                DoGradientTransition(back, &job.full, 0, p.GStyle, p.GSteps, tc(p.GColor1),
                                     tc(p.GColor2), 5, 0, 0, 1, 0, 0, 5, kIdent, 0,
                                     m_QuixCanceled.Address(), m_QuixError.Address(), 1, 0, 0, 0, 0,
                                     nullptr, 1);
            }
            addPicture(back);
            keyInto(back);
            break;
        case 3: {
            HBITMAP gradient = GetGradientBitmap(job.reference, &job.full, 0, p.GStyle, p.GSteps,
                                                 tc(p.GColor1), tc(p.GColor2));
            HDC g = CreateCompatibleDC(job.reference);
            HGDIOBJ old = SelectObject(g, gradient);
            addPicture(g);
            keyInto(g);
            SelectObject(g, old);
            DeleteDC(g);
            if (gradient) DeleteObject(gradient);
            break;
        }
        case 1:
        case 5:
            if ((job.picture && p.PictureVisible) || job.transparentAsOpaque) {
                MemoryDC copy(job.reference, job.width, job.height);
                BitBlt(copy.dc, 0, 0, job.width, job.height,
                       job.transparentAsOpaque ? back : job.image, 0, 0, SRCCOPY);
                addPicture(copy.dc);
                keyInto(copy.dc);
            }
            break;
        default:
            break;
    }
}

// The caption, in the stock font.
void CShapectlCtrl::ComposeCaption(PaintJob& job) {
    const ShapeProperties& p = m_props;
    auto tc = [this](OLE_COLOR c) { return TranslateColor(c); };
    HFONT font = CreateCaptionFont(job.image);
    HGDIOBJ oldFont = SelectObject(job.image, font);
    const std::string& caption = InternalGetText();
    PaintTextInControl(job.image, &job.full, p.Font3D, p.FontDropX, p.FontDropY, p.FontBlockSize,
                       p.BOuterStyle, p.BOuterWidth, p.BInnerStyle, p.BInnerWidth, p.BorderWidth,
                       caption.c_str(), p.TextX, p.TextY, p.Alignment, p.WordWrap, tc(p.ForeColor),
                       tc(p.Font3DColor1), tc(p.Font3DColor2), tc(p.FontShadowColor),
                       tc(p.FontOutlineColor), 0);
    SelectObject(job.image, oldFont);
    DeleteObject(font);
}

// The fore style: the caption, drawn in ForeColor, takes the fore image.
void CShapectlCtrl::ComposeForeStyle(PaintJob& job) {
    const ShapeProperties& p = m_props;
    auto tc = [this](OLE_COLOR c) { return TranslateColor(c); };
    if (p.ForeStyle < 1 || p.ForeStyle > 4 || (p.ForeStyle == 4 && !job.picture)) return;
    const int width = job.width, height = job.height;
    HDC fore = CreateCompatibleDC(job.reference);
    HBITMAP foreBitmap = nullptr;
    if (p.ForeStyle == 2) {
        foreBitmap = GetGradientBitmap(job.reference, &job.full, 0, p.FGStyle, p.FGSteps,
                                       tc(p.FGColor1), tc(p.FGColor2));
    } else {
        foreBitmap = CreateCompatibleBitmap(job.reference, width, height);
    }
    HGDIOBJ oldFore = SelectObject(fore, foreBitmap);
    if (p.ForeStyle == 1 || p.ForeStyle == 3) {
        FillLikeBackFill(job, fore);
        if (p.ForeStyle == 1) {
            DoTransition(fore, &job.full, 0, 0, tc(p.BackColor), 0, 5, 0, 0, 1, 0, 0, 10, kIdent, 0,
                         m_QuixCanceled.Address(), 1, 0, 0, 0, 0, nullptr, m_QuixError.Address(),
                         1);
        }
    } else if (p.ForeStyle == 4) {
        HDC pictureDC = CreateCompatibleDC(job.reference);
        HGDIOBJ oldPicture = SelectObject(pictureDC, job.picture);
        if (job.palette) {
            SelectPalette(pictureDC, job.palette, TRUE);
            RealizePalette(pictureDC);
        }
        BITMAP bm{};
        GetObject(job.picture, sizeof bm, &bm);
        TileImage(fore, width, height, 0, pictureDC, 0, 0, bm.bmWidth, bm.bmHeight);
        SelectObject(pictureDC, oldPicture);
        DeleteDC(pictureDC);
    }
    CreateTransparentBitmap(job.image, 0, 0, width, height, tc(p.ForeColor), fore);
    SelectObject(fore, oldFore);
    DeleteDC(fore);
    if (foreBitmap) DeleteObject(foreBitmap);
}

// With the mask only the masked area changes: the composed image there, the mask's white parts
// keeping what the output context shows.
void CShapectlCtrl::ComposeMasked(PaintJob& job) {
    HDC from = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(from, m_hComposed);
    BitBlt(job.image, 0, 0, job.maskW, job.maskH, from, job.maskX, job.maskY, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
    CreateTransparentMaskBitmap(job.image, job.maskX, job.maskY, job.maskW, job.maskH,
                                job.maskBitmap, job.out);
}

// Showing: the update area of the image onto the target, inside the paint or on the effect
// worker; a composing paint keeps the image instead.
void CShapectlCtrl::ShowPaint(PaintJob& job) {
    const ShapeProperties& p = m_props;
    int ux = 0, uy = 0, uw = job.width, uh = job.height;
    if (job.run && job.useMask) {
        ux = job.maskX;
        uy = job.maskY;
        uw = job.maskW;
        uh = job.maskH;
    } else if (job.run) {
        GetUpdateRectValues(&job.full, &ux, &uy, &uw, &uh, p.UpdateArea, p.UpdateX, p.UpdateY,
                            p.UpdateW, p.UpdateH);
    }
    job.dest = POINT{job.rc.left + ux, job.rc.top + uy};
    job.src = job.useMask ? POINT{0, 0} : POINT{ux, uy};
    if (job.mode == 2) job.src = job.dest;
    job.size = SIZE{uw, uh};
    job.update = RECT{ux, uy, ux + uw, uy + uh};
    job.useUpdate = p.UpdateArea != 0 || job.useMask ? 1 : 0;

    if (job.compose) {
        KeepComposition(job);
        return;
    }
    m_EffectAborted = FALSE;
    if (p.MultiEffect.Load() && job.run && p.QuixEnabled && !p.Preview && job.mode != 1 &&
        (m_hWnd || job.mode == 2)) {
        ClosePaintImage(job);  // the worker shows the paint image
        job.host.HandOver();
        StartEffectThread(job.mode, job.out, job.backdrop, job.hostWindow, job.palette, job.rc,
                          job.dest, job.src, job.size, job.update, job.useUpdate);
        return;
    }
    ShowNow(job);
    job.host.Release();
    ClosePaintImage(job);
    if (m_hPaintImage) DeleteObject(m_hPaintImage);
    m_hPaintImage = nullptr;
    if (job.mode != 1 || !HasEffect()) CompletePaint();
}

// A composing paint's image becomes the composed bitmap.
void CShapectlCtrl::KeepComposition(PaintJob& job) {
    if (job.mode == 2) return;
    ClosePaintImage(job);
    if (m_hComposed) DeleteObject(m_hComposed);
    HDC desktop = ::GetDC(GetDesktopWindow());
    m_hComposed = CopyBitmap(desktop, m_hPaintImage, 0, 0, 0, 0);
    ::ReleaseDC(GetDesktopWindow(), desktop);
    DeleteObject(m_hPaintImage);
    m_hPaintImage = nullptr;
}

// The synchronous output: the text transition, then the image through a dissolve or the main
// effect (effects run at run time or with Preview, never into a host's backdrop).
void CShapectlCtrl::ShowNow(PaintJob& job) {
    const ShapeProperties& p = m_props;
    auto tc = [this](OLE_COLOR c) { return TranslateColor(c); };
    const bool effectsShown = job.run || p.Preview;
    const SIZE size = job.size;
    bool shown = false;
    if (p.TEnabled && effectsShown) {
        short textEffect = job.mode == 1 ? 0 : p.TEffect;
        if (p.TStyle == 7) {
            DoCaptureTransition(job.out, &job.rc, 0, m_hComposed, p.TGrain, textEffect, p.TDelay,
                                p.Multitask, p.Wand, tc(p.WandColor), p.WandWidth, kIdent,
                                p.CancelMode, m_QuixCanceled.Address(), m_QuixError.Address(), 0, 0,
                                0, 0, job.useUpdate, &job.update, p.QuixEnabled);
        } else {
            DoTransition(job.out, &job.rc, p.TStyle, 0, tc(p.TBackColor), tc(p.TForeColor),
                         p.TGrain, textEffect, p.TDelay, p.Multitask, p.Wand, tc(p.WandColor),
                         p.WandWidth, kIdent, p.CancelMode, m_QuixCanceled.Address(), 0, 0, 0, 0,
                         job.useUpdate, &job.update, m_QuixError.Address(), p.QuixEnabled);
        }
        shown = p.TOnly;
    }
    if (shown) return;
    if (p.DMode != 0 && p.QuixEnabled && effectsShown && job.mode != 1) {
        PaintDissolve(job.out, p.DMode, p.DEffect1, p.DEffect2, p.DEffect3, [&](SHORT effect) {
            BltEffect(job.out, job.dest.x, job.dest.y, job.image, job.src.x, job.src.y, size.cx,
                      size.cy, p.MGrain, effect, p.MDelay, 0xCA0749, nullptr, p.Multitask, p.Wand,
                      tc(p.WandColor), p.WandWidth, kIdent, p.CancelMode, m_QuixCanceled.Address());
        });
        return;
    }
    const short effect = p.MEffect == 51 ? 0 : p.MEffect;
    const short shownEffect = effectsShown && p.QuixEnabled && job.mode != 1 ? effect : 0;
    BltEffect(job.out, job.dest.x, job.dest.y, job.image, job.src.x, job.src.y, size.cx, size.cy,
              p.MGrain, shownEffect, p.MDelay, SRCCOPY, nullptr, p.Multitask, p.Wand,
              tc(p.WandColor), p.WandWidth, kIdent, p.CancelMode, m_QuixCanceled.Address());
}

// The image context is taken apart (it is the host's backdrop in mode 2, which stays); the paint
// image stays for the caller.
void CShapectlCtrl::ClosePaintImage(PaintJob& job) {
    if (job.mode == 2) return;
    SelectObject(job.image, job.oldImageBitmap);
    if (job.oldImagePalette) SelectPalette(job.image, job.oldImagePalette, TRUE);
    DeleteDC(job.image);
    job.image = nullptr;
}
