// CShapectlCtrl: the methods of _DShapectl.
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/files/files.h"
#include "platform/win/paint.h"
#include "quixcore/quixcore.h"
#include "shapectl/ShapectlCtl.h"
#include "shapectl/ShapectlPalette.h"

using platform::com::Variant;

namespace {

// The three readings of an optional argument; any other type counts as not given.
bool WholeNumber(const VARIANT& v, LONG* out) {
    // A VT_I2 or VT_I4 value is widened into out and the call returns true; for any other type out
    // is left untouched and the caller skips the property that argument would set.
    if (v.vt == VT_I2) {
        *out = v.iVal;
        return true;
    }
    if (v.vt == VT_I4) {
        *out = v.lVal;
        return true;
    }
    return false;
}

// A number counts as set only when it is above zero, so 2 gives TRUE and 0 gives FALSE; a VT_BOOL
// is tested on its low byte only, so VARIANT_TRUE (0xFFFF) gives TRUE.
bool FlagOf(const VARIANT& v, BOOL* out) {
    if (v.vt == VT_I2 || v.vt == VT_I4) {
        *out = (v.vt == VT_I2 ? v.iVal : v.lVal) > 0;
        return true;
    }
    if (v.vt == VT_BOOL) {
        *out = (v.boolVal & 0xFF) != 0;
        return true;
    }
    return false;
}

// Integer and floating types are all accepted as a font size; a VT_R8 is narrowed to float, so
// 10.5 arrives as 10.5f.
bool SizeOf(const VARIANT& v, FLOAT* out) {
    switch (v.vt) {
        case VT_I2:
            *out = v.iVal;
            return true;
        case VT_I4:
            *out = static_cast<FLOAT>(v.lVal);
            return true;
        case VT_R4:
            *out = v.fltVal;
            return true;
        case VT_R8:
            *out = static_cast<FLOAT>(v.dblVal);
            return true;
        default:
            return false;
    }
}

}  // namespace

// The value properties as the methods set them: through their set functions, with a whole number
// of the property's type.
#define SET_SHORT(id, value) SetValueProperty(id, Variant::I2(static_cast<SHORT>(value)).get())
// Colour arguments go through this macro, so a value wider than a SHORT keeps all its bits in the
// VT_I4 handed to SetValueProperty.
#define SET_LONG(id, value) SetValueProperty(id, Variant::I4(static_cast<LONG>(value)).get())
// Any nonzero value becomes a true VT_BOOL, whatever number the caller passed.
#define SET_BOOL(id, value) SetValueProperty(id, Variant::Bool((value) != 0).get())

// Runs a batch of setters with Update cleared; Paint and InvalidateWithBackground both return
// early while Update is FALSE, so the batch ends in one RedrawControl instead of a repaint per
// property, and only when Update was set before the batch.
template <class F>
void CShapectlCtrl::Held(F&& setters) {
    BOOL saved = m_props.Update;
    m_props.Update = FALSE;
    // If a setter throws, Update is given back and the exception goes on to the caller, so the
    // control is never left with painting switched off.
    try {
        setters();
    } catch (...) {
        // A rejected value ends the batch; Update is given back so the control paints again.
        m_props.Update = saved;
        throw;
    }
    m_props.Update = saved;
    // A control whose Update was already FALSE stays unpainted; the host asks for painting itself
    // once it sets Update again.
    if (saved) RedrawControl();
}

// ---- redraw, palette and effects ----

void CShapectlCtrl::Paint() {
    // The deferred-paint flag is set before any early return, so it is set whichever path below is
    // taken, even when nothing paints.
    m_bDeferredPaint = TRUE;
    // With a backdrop host attached, painting goes through RedrawControl instead of this window's
    // own device context.
    if (m_bHostAttached && SUCCEEDED(AttachToBackdropHost())) {
        RedrawControl();
        return;
    }
    // A control with Update off, no window, or a hidden window paints nothing here.
    if (!m_props.Update || !m_hWnd || !IsWindowVisible(m_hWnd)) return;
    if (!m_props.Overlay) {
        // The parent repaints what lies under the hidden window; shown again, the control paints.
        InvalidateWithBackground(FALSE);
        return;
    }
    RECT r;
    GetClientRect(m_hWnd, &r);
    // An overlay control draws straight onto its own device context, with the client rectangle as
    // both bounds, and the parent is not asked to repaint what lies behind it.
    HDC dc = GetDC(nullptr, OLEDC_PAINTBKGND);
    OnDraw(dc, r, r);
    ReleaseDC(dc);
}

// Only a bitmap picture of the current frame is used; get_hPal's result is not tested, but a zero
// handle leaves the call before anything is realized.
void CShapectlCtrl::UpdatePalette(BOOL redraw) {
    CPictureHolder* picture = CurrentFramePicture();
    if (!picture || !picture->m_pPict || picture->GetType() != PICTYPE_BITMAP) return;
    OLE_HANDLE handle = 0;
    picture->m_pPict->get_hPal(&handle);
    auto palette = reinterpret_cast<HPALETTE>(static_cast<std::uintptr_t>(handle));
    HWND window = GetHwnd();
    if (!palette || !window) return;
    // The palette is realized in this window before the other windows are told, so they see it
    // already in place.
    SelectAndRealizePalette(window, palette);
    BroadcastPaletteChanged(window);
    if (redraw) RedrawControl();
}

// The colour set is allocated with the task allocator and handed to the caller, who owns and frees
// it; the call returns FALSE with nothing allocated for a missing, empty or palette-less picture.
BOOL CShapectlCtrl::OnGetColorSet(DVTARGETDEVICE*, HDC, LOGPALETTE** ppColorSet) {
    if (!ppColorSet) return FALSE;
    CPictureHolder* picture = CurrentFramePicture();
    if (!picture || !picture->m_pPict || picture->GetType() == PICTYPE_NONE) return FALSE;
    OLE_HANDLE handle = 0;
    if (FAILED(picture->m_pPict->get_hPal(&handle)) || !handle) return FALSE;
    auto palette = reinterpret_cast<HPALETTE>(static_cast<std::uintptr_t>(handle));
    UINT count = GetPaletteEntries(palette, 0, 0, nullptr);
    if (count == 0 || count == GDI_ERROR) return FALSE;
    platform::com::ComPtr<IMalloc> malloc;
    if (FAILED(CoGetMalloc(MEMCTX_TASK, malloc.out()))) return FALSE;
    // The size is the 8-byte LOGPALETTE (which already holds one entry) plus 4 bytes per entry;
    // 256 entries give 1032 bytes.
    auto* set = static_cast<LOGPALETTE*>(malloc->Alloc(8 + 4 * std::size_t(count)));
    if (!set) return FALSE;
    // 0x300 is the version number every LOGPALETTE carries.
    set->palVersion = 0x300;
    set->palNumEntries = static_cast<WORD>(count);
    GetPaletteEntries(palette, 0, count, set->palPalEntry);
    *ppColorSet = set;
    return TRUE;
}

// ---- hotspots ----

void CShapectlCtrl::HResource(const VARIANT& hotdata) {
    // Only a one-dimensional array of bytes is read; any other argument returns at once and leaves
    // m_QuixError as it was.
    if (hotdata.vt != (VT_ARRAY | VT_UI1) || !hotdata.parray ||
        SafeArrayGetDim(hotdata.parray) != 1) {
        return;
    }
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(hotdata.parray, &data))) return;
    // The element count of the single dimension is the byte count handed to the loader.
    ULONG size = hotdata.parray->rgsabound[0].cElements;
    // The loader's result code replaces m_QuixError, and the hotspot count and list are written
    // through the two member pointers.
    m_QuixError.Store(LoadHotspotResource(static_cast<const BYTE*>(data), size, &m_nHotspots,
                                          &m_hHotspots, 1.0f, 1.0f));
    // The array stays locked for the whole load, because the loader reads straight from its data.
    SafeArrayUnaccessData(hotdata.parray);
}

// Clearing is skipped when no hotspot list exists.
void CShapectlCtrl::DeleteHotspots() {
    if (m_hHotspots) ClearHotspots();
}

// The name is passed to the library as UTF-8, and the result code replaces m_QuixError.
void CShapectlCtrl::AddHotspot(SHORT x1, SHORT y1, SHORT x2, SHORT y2, SHORT id, LPCOLESTR name) {
    std::string text = platform::com::Utf8FromWide(name);
    m_QuixError.Store(
        IQuixAddHotspot(x1, y1, x2, y2, id, text.c_str(), &m_nHotspots, &m_hHotspots));
}

// ---- composition ----

void CShapectlCtrl::Compose() {
    // The composition methods do nothing while a worker is alive, because the worker was handed
    // the composed bitmap's handle when it started.
    if (IsEffectRunning()) return;
    SetCapture(3);
}

void CShapectlCtrl::DeleteCompose() {
    if (IsEffectRunning()) return;
    SetCapture(2);
}

void CShapectlCtrl::ExportCompose() {
    if (IsEffectRunning()) return;
    SetCapture(4);
}

void CShapectlCtrl::ReCompose() {
    if (IsEffectRunning()) return;
    SetCapture(2);
    // The order matters: capture mode 2 runs before 3, so the second call works on what the first
    // left.
    SetCapture(3);
}

void CShapectlCtrl::ComposeTransparent() {
    if (IsEffectRunning()) return;
    SetCapture(3);
    // The two properties are set after the capture, so their change follows the newly composed
    // image.
    SET_SHORT(12, 0);
    SET_SHORT(88, 1);
}

void CShapectlCtrl::ReComposeTransparent() {
    if (IsEffectRunning()) return;
    SetCapture(2);
    SetCapture(3);
    SET_SHORT(12, 0);
    SET_SHORT(88, 1);
}

void CShapectlCtrl::CaptureNow() {
    SetCapture(5);
}

// ---- the batch setters ----

void CShapectlCtrl::SetFontType(LPCOLESTR name, const VARIANT& size, const VARIANT& bold,
                                const VARIANT& italic, const VARIANT& underline,
                                const VARIANT& strikethru) {
    // A null or empty name changes nothing, not even the optional arguments.
    if (!name || !*name) return;
    // Each optional argument is applied only when its reader accepts its type, and all of them
    // share one redraw through Held.
    Held([&] {
        SetFontName(name);
        FLOAT points;
        if (SizeOf(size, &points)) SetFontSize(points);
        BOOL flag;
        if (FlagOf(bold, &flag)) SetFontBold(flag);
        if (FlagOf(italic, &flag)) SetFontItalic(flag);
        if (FlagOf(underline, &flag)) SetFontUnderline(flag);
        if (FlagOf(strikethru, &flag)) SetFontStrikethru(flag);
    });
}

void CShapectlCtrl::SetOuterBevel(SHORT style, const VARIANT& width, const VARIANT& color1,
                                  const VARIANT& color2) {
    Held([&] {
        // The style is always set; width and the two colours only when given as whole numbers.
        SET_SHORT(16, style);
        LONG n;
        if (WholeNumber(width, &n)) SET_SHORT(14, n);
        if (WholeNumber(color1, &n)) SET_LONG(17, n);
        if (WholeNumber(color2, &n)) SET_LONG(15, n);
    });
}

void CShapectlCtrl::SetInnerBevel(SHORT style, const VARIANT& width, const VARIANT& color1,
                                  const VARIANT& color2) {
    Held([&] {
        SET_SHORT(31, style);
        LONG n;
        if (WholeNumber(width, &n)) SET_SHORT(32, n);
        if (WholeNumber(color1, &n)) SET_LONG(33, n);
        if (WholeNumber(color2, &n)) SET_LONG(34, n);
    });
}

void CShapectlCtrl::SetBorder(SHORT width, const VARIANT& color) {
    Held([&] {
        SET_SHORT(29, width);
        LONG n;
        if (WholeNumber(color, &n)) SET_LONG(30, n);
    });
}

void CShapectlCtrl::Set3DFont(SHORT style, const VARIANT& blockSize, const VARIANT& dropX,
                              const VARIANT& dropY, const VARIANT& shadowColor,
                              const VARIANT& outlineColor, const VARIANT& color3D1,
                              const VARIANT& color3D2) {
    Held([&] {
        SET_SHORT(78, style);
        LONG n;
        if (WholeNumber(blockSize, &n)) SET_SHORT(79, n);
        if (WholeNumber(dropX, &n)) SET_SHORT(80, n);
        if (WholeNumber(dropY, &n)) SET_SHORT(81, n);
        if (WholeNumber(shadowColor, &n)) SET_LONG(83, n);
        if (WholeNumber(outlineColor, &n)) SET_LONG(82, n);
        if (WholeNumber(color3D1, &n)) SET_LONG(104, n);
        if (WholeNumber(color3D2, &n)) SET_LONG(105, n);
    });
}

// Not wrapped in Held, so Update keeps its value while these three properties are set one after
// another.
void CShapectlCtrl::SetEffect(SHORT effect, const VARIANT& delay, const VARIANT& grain) {
    SET_SHORT(18, effect);
    LONG n;
    if (WholeNumber(delay, &n)) SET_SHORT(19, n);
    if (WholeNumber(grain, &n)) SET_SHORT(20, n);
}

// Delay and grain are the same properties 19 and 20 that SetEffect sets, so the last of the two
// calls decides them.
void CShapectlCtrl::SetDissolve(SHORT mode, const VARIANT& effect1, const VARIANT& effect2,
                                const VARIANT& effect3, const VARIANT& delay,
                                const VARIANT& grain) {
    SET_SHORT(22, mode);
    LONG n;
    if (WholeNumber(effect1, &n)) SET_SHORT(23, n);
    if (WholeNumber(effect2, &n)) SET_SHORT(24, n);
    if (WholeNumber(effect3, &n)) SET_SHORT(25, n);
    if (WholeNumber(delay, &n)) SET_SHORT(19, n);
    if (WholeNumber(grain, &n)) SET_SHORT(20, n);
}

void CShapectlCtrl::SetTranEffect(SHORT effect, const VARIANT& delay, const VARIANT& grain) {
    SET_SHORT(70, effect);
    LONG n;
    if (WholeNumber(delay, &n)) SET_SHORT(71, n);
    if (WholeNumber(grain, &n)) SET_SHORT(72, n);
}

void CShapectlCtrl::SetTransition(BOOL enabled, const VARIANT& style, const VARIANT& backColor,
                                  const VARIANT& foreColor, const VARIANT& only) {
    // Enabled is always written; the style, the two colours and the only flag are written only
    // when given.
    SetValueProperty(69, Variant::Bool(enabled != 0).get());
    LONG n;
    if (WholeNumber(style, &n)) SET_SHORT(75, n);
    if (WholeNumber(backColor, &n)) SET_LONG(74, n);
    if (WholeNumber(foreColor, &n)) SET_LONG(73, n);
    BOOL flag;
    if (FlagOf(only, &flag)) SET_BOOL(76, flag);
}

void CShapectlCtrl::SetGradient(SHORT style, const VARIANT& steps, const VARIANT& color1,
                                const VARIANT& color2) {
    SET_SHORT(47, style);
    LONG n;
    if (WholeNumber(steps, &n)) SET_SHORT(50, n);
    if (WholeNumber(color1, &n)) SET_LONG(49, n);
    if (WholeNumber(color2, &n)) SET_LONG(48, n);
}

// Both coordinates change inside one Held batch, so the control redraws once with the new
// position.
void CShapectlCtrl::SetTextPos(SHORT x, SHORT y) {
    Held([&] {
        SET_SHORT(85, x);
        SET_SHORT(86, y);
    });
}

void CShapectlCtrl::SetPicturePos(SHORT x, SHORT y) {
    Held([&] {
        SET_SHORT(91, x);
        SET_SHORT(92, y);
    });
}

void CShapectlCtrl::SetPictureTransparent(BOOL flag, const VARIANT& color) {
    SetValueProperty(55, Variant::Bool(flag != 0).get());
    LONG n;
    if (WholeNumber(color, &n)) SET_LONG(56, n);
}

// Not held and not limited to run mode; each coordinate is set on its own.
void CShapectlCtrl::SetEffectPos(SHORT x, SHORT y) {
    SET_SHORT(119, x);
    SET_SHORT(120, y);
}

// ---- drawing into the composed bitmap ----

namespace {

// The OLE_COLOR of DrawFillColor is translated to a COLORREF on each call, so a system colour
// index follows the current system colours.
COLORREF FillColorOf(CShapectlCtrl& c) {
    return c.TranslateColor(c.m_props.DrawFillColor);
}

}  // namespace

void CShapectlCtrl::DrawLine(SHORT x1, SHORT y1, SHORT x2, SHORT y2, const VARIANT& color,
                             const VARIANT& box, const VARIANT& fill) {
    // Drawing is skipped while a worker is alive; otherwise the library draws into the composed
    // bitmap with the current Draw properties and its result replaces m_QuixError.
    if (IsEffectRunning()) return;
    m_QuixError.Store(IQuixDrawLine(x1, y1, x2, y2, color, box, fill, m_hComposed,
                                    m_props.DrawStyle, m_props.DrawWidth, m_props.DrawMode,
                                    m_props.DrawFillStyle, FillColorOf(*this)));
    // The control redraws whatever result the library returned.
    RedrawControl();
}

void CShapectlCtrl::DrawCircle(SHORT x, SHORT y, SHORT radius, const VARIANT& color,
                               const VARIANT& aspect) {
    if (IsEffectRunning()) return;
    m_QuixError.Store(IQuixDrawCircle(x, y, radius, color, aspect, m_hComposed, m_props.DrawStyle,
                                      m_props.DrawWidth, m_props.DrawMode, m_props.DrawFillStyle,
                                      FillColorOf(*this)));
    RedrawControl();
}

void CShapectlCtrl::DrawCurve(SHORT x1, SHORT y1, SHORT x2, SHORT y2, SHORT x3, SHORT y3, SHORT x4,
                              SHORT y4, const VARIANT& color) {
    if (IsEffectRunning()) return;
    m_QuixError.Store(IQuixDrawCurve(x1, y1, x2, y2, x3, y3, x4, y4, color, m_hComposed,
                                     m_props.DrawStyle, m_props.DrawWidth, m_props.DrawMode));
    RedrawControl();
}

void CShapectlCtrl::DrawPolygon(SHORT x1, SHORT y1, SHORT x2, SHORT y2, const VARIANT& x3,
                                const VARIANT& y3, const VARIANT& x4, const VARIANT& y4,
                                const VARIANT& x5, const VARIANT& y5, const VARIANT& x6,
                                const VARIANT& y6, const VARIANT& color) {
    if (IsEffectRunning()) return;
    m_QuixError.Store(IQuixDrawPolygon(
        x1, y1, x2, y2, x3, y3, x4, y4, x5, y5, x6, y6, color, m_hComposed, m_props.DrawStyle,
        m_props.DrawWidth, m_props.DrawMode, m_props.DrawFillStyle, FillColorOf(*this)));
    RedrawControl();
}

void CShapectlCtrl::DrawRoundRect(SHORT x1, SHORT y1, SHORT x2, SHORT y2, SHORT roundW,
                                  SHORT roundH, const VARIANT& color) {
    if (IsEffectRunning()) return;
    m_QuixError.Store(IQuixDrawRoundRect(x1, y1, x2, y2, roundW, roundH, color, m_hComposed,
                                         m_props.DrawStyle, m_props.DrawWidth, m_props.DrawMode,
                                         m_props.DrawFillStyle, FillColorOf(*this)));
    RedrawControl();
}

void CShapectlCtrl::DrawArc(SHORT x1, SHORT y1, SHORT x2, SHORT y2, SHORT startAngle,
                            SHORT endAngle, const VARIANT& color) {
    if (IsEffectRunning()) return;
    m_QuixError.Store(IQuixDrawArc(x1, y1, x2, y2, startAngle, endAngle, color, m_hComposed,
                                   m_props.DrawStyle, m_props.DrawWidth, m_props.DrawMode));
    RedrawControl();
}

void CShapectlCtrl::DrawPie(SHORT x1, SHORT y1, SHORT x2, SHORT y2, SHORT startAngle,
                            SHORT endAngle, const VARIANT& color) {
    if (IsEffectRunning()) return;
    m_QuixError.Store(IQuixDrawPie(x1, y1, x2, y2, startAngle, endAngle, color, m_hComposed,
                                   m_props.DrawStyle, m_props.DrawWidth, m_props.DrawMode,
                                   m_props.DrawFillStyle, FillColorOf(*this)));
    RedrawControl();
}

namespace {

// The pixel methods' conditions: no worker, a composed bitmap and a point inside the control's
// client area (its right and bottom edges included).
bool PixelAllowed(CShapectlCtrl& c, SHORT x, SHORT y) {
    if (c.IsEffectRunning() || !c.m_hComposed || x < 0 || y < 0) return false;
    int width = 0, height = 0;
    c.GetControlExtent(&width, &height);
    return x <= width && y <= height;
}

}  // namespace

// A refused point returns -1; GetPixel's CLR_INVALID (0xFFFFFFFF) also reads as -1 once cast to
// LONG.
LONG CShapectlCtrl::GetPixelColor(SHORT x, SHORT y) {
    if (!PixelAllowed(*this, x, y)) return -1;
    // The composed bitmap is selected into a memory device context only for the read and
    // deselected before the context is deleted.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_hComposed);
    COLORREF color = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return static_cast<LONG>(color);
}

void CShapectlCtrl::SetPixelColor(SHORT x, SHORT y, const VARIANT& color) {
    LONG value;
    // A colour that is not a VT_I2 or VT_I4 makes the call do nothing.
    if (!PixelAllowed(*this, x, y) || !WholeNumber(color, &value)) return;
    // With a one-pixel pen the pixel is set directly; a wider pen draws a zero-length line through
    // DrawLine, which redraws once itself before the redraw below.
    if (m_props.DrawWidth == 1) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, m_hComposed);
        // The stored value is an OLE_COLOR and is translated before SetPixel, so a system colour
        // index becomes its current RGB value.
        SetPixel(dc, x, y, TranslateColor(static_cast<OLE_COLOR>(value)));
        SelectObject(dc, old);
        DeleteDC(dc);
    } else {
        DrawLine(x, y, x, y, color, Variant::I2(0).get(), Variant::I2(0).get());
    }
    RedrawControl();
}

// ---- pictures, frames, files and the window ----

void CShapectlCtrl::DeletePicture() {
    m_Picture.CreateEmpty();
}

// The image saved is what the window's client area shows on its device context at this moment, not
// the composed bitmap; if the memory context or bitmap cannot be made, nothing is saved and
// m_QuixError keeps its value.
void CShapectlCtrl::SaveControl(LPCOLESTR filename) {
    HWND window = GetHwnd();
    HDC dc = window ? ::GetDC(window) : nullptr;
    if (!dc) return;
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    int width = client.right - client.left, height = client.bottom - client.top;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP shown = CreateCompatibleBitmap(dc, width, height);
    if (memory && shown) {
        HGDIOBJ old = SelectObject(memory, shown);
        BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        // The bitmap is deselected before it is handed to the saver, so it is not held by the
        // memory context meanwhile.
        SelectObject(memory, old);
        m_QuixError.Store(SaveControlImage(platform::com::Utf8FromWide(filename).c_str(), shown));
    }
    if (shown) DeleteObject(shown);
    if (memory) DeleteDC(memory);
    ::ReleaseDC(window, dc);
}

// Wraps past the last frame: with MaxFrames 4, frame 4 goes to 1 and frame 2 to 3.
void CShapectlCtrl::FrameForward() {
    SetFrame(m_props.Frame == m_props.MaxFrames ? 1 : static_cast<SHORT>(m_props.Frame + 1));
}

// Wraps below the first frame: with MaxFrames 4, frame 1 goes to 4 and frame 3 to 2.
void CShapectlCtrl::FrameReverse() {
    SetFrame(m_props.Frame == 1 ? m_props.MaxFrames : static_cast<SHORT>(m_props.Frame - 1));
}

// Size and position change only in run mode; at design time these calls are ignored.
void CShapectlCtrl::SetSize(SHORT width, SHORT height) {
    if (!AmbientUserMode()) return;
    SetControlSize(width, height);
}

// The control keeps its size and moves its corner: x 10, y 20 with a 100 by 50 control give the
// rectangle 10,20 to 110,70.
void CShapectlCtrl::SetXY(SHORT x, SHORT y) {
    if (!AmbientUserMode()) return;
    int width = 0, height = 0;
    GetControlSize(&width, &height);
    RECT r{x, y, x + width, y + height};
    SetRectInContainer(&r);
}

// The window is shown or hidden only when its state differs from the one asked for; no window
// means no change.
void CShapectlCtrl::SetVisible(BOOL mode) {
    HWND window = GetHwnd();
    if (!window) return;
    BOOL visible = IsWindowVisible(window);
    if (mode && !visible) ShowWindow(window, SW_SHOWNORMAL);
    if (!mode && visible) ShowWindow(window, SW_HIDE);
}

void CShapectlCtrl::TextFile(LPCOLESTR filename) {
    // A folder, a pipe or a device in the file's place reads as no file, and so does a file larger
    // than a caption may be.
    std::optional<std::string> bytes = platform::files::ReadFile(
        platform::com::Utf8FromWide(filename), nullptr, kMaxCaptionFileBytes);
    if (!bytes) return;
    // The zeroed buffer gets a terminating zero after the bytes, and strlen then cuts the caption
    // at the first zero byte: a file holding "ab", a zero byte and "cd" sets the caption "ab".
    HGLOBAL buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes->size() + 1);
    if (!buffer) return;
    auto* text = static_cast<char*>(GlobalLock(buffer));
    std::memcpy(text, bytes->data(), bytes->size());
    text[bytes->size()] = 0;
    std::string caption(text, std::strlen(text));
    GlobalUnlock(buffer);
    GlobalFree(buffer);
    SetText(caption);
}
