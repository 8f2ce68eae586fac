/*
 * Helpers shared by the drawing library's calls: handle type checks, error recording, copying an
 * area between a context and a QImage through a temporary bitmap and memory context, a scoped
 * bitmap-in-a-context holder, and rectangle conversions.
 */
#include <algorithm>
#include <atomic>

#include "platform/gdi/qt.h"
#include "quixcore/internal.h"

namespace quixcore::internal {

bool IsDc(HDC hdc) {
    DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(hdc));
    return type == OBJ_DC || type == OBJ_MEMDC;
}

bool IsBitmap(HBITMAP bitmap) {
    return GetObjectType(bitmap) == OBJ_BITMAP;
}

// Returns the code as well, so a caller can record and return it in one statement.
short Fail(short code, short* error) {
    // Atomic: a worker's error word is read by the user-interface thread.
    if (error) std::atomic_ref<short>(*error).store(code);
    return code;
}

QImage ReadArea(HDC hdc, const QRect& area) {
    if (area.isEmpty()) return QImage();
    HBITMAP temp = CreateCompatibleBitmap(nullptr, area.width(), area.height());
    if (!temp) return QImage();
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, temp);
    BOOL ok = BitBlt(mem, 0, 0, area.width(), area.height(), hdc, area.x(), area.y(), SRCCOPY);
    // The bitmap is selected out of the memory context before it is read and before either is
    // deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    QImage image = ok ? platform::gdi::ImageOf(temp) : QImage();
    DeleteObject(temp);
    return image;
}

bool WriteArea(HDC hdc, QPoint at, const QImage& image) {
    if (image.isNull()) return false;
    HBITMAP temp = platform::gdi::BitmapFromImage(image);
    if (!temp) return false;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, temp);
    BOOL ok = BitBlt(hdc, at.x(), at.y(), image.width(), image.height(), mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(temp);
    return ok;
}

// old_ is set only when the context was made; the destructor puts it back before deleting the
// context.
BitmapContext::BitmapContext(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr)) {
    if (dc_) old_ = SelectObject(dc_, bitmap);
}

BitmapContext::~BitmapContext() {
    if (old_) SelectObject(dc_, old_);
    if (dc_) DeleteDC(dc_);
}

// Only the top-left corner is mapped and the logical size is kept: with window origin (-10,-5),
// (0,0,20×20) becomes (10,5,20×20).
QRect DeviceRect(HDC hdc, const QRect& logical) {
    POINT p{logical.x(), logical.y()};
    LPtoDP(hdc, &p, 1);
    return QRect(QPoint(p.x, p.y), logical.size());
}

// Works for reversed corners: left 10, right 4 gives x 4, width 6.
QRect RectOf(const RECT& r) {
    return QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                 QSize(std::abs(r.right - r.left), std::abs(r.bottom - r.top)));
}

}  // namespace quixcore::internal
