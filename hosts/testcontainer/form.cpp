/*
 * Backs the form with a fixed-size Qt widget whose native window gets a surface and a window
 * procedure that paints only the background. The procedure captures `this`, so the destructor must
 * detach it before the widget goes. The form's back colour is painted on erase around visible
 * child widgets, and windows handed to AdoptWindow get the same colour as their background.
 * Picture reads the window's surface.
 */
#include "hosts/testcontainer/form.h"

#include <QWidget>

#include "platform/gdi/qt.h"
#include "platform/win/paint.h"
#include "platform/win/surface.h"
#include "platform/win/window.h"

namespace testcontainer {

namespace {

void Fill(HDC dc, const RECT& area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

}  // namespace

// The surface and the window procedure are set before show(), so the first erase already goes
// through Proc.
Form::Form(int width, int height, COLORREF back) : widget_(new QWidget()), back_(back) {
    widget_->setWindowTitle("Form1");
    widget_->setFixedSize(width, height);
    hwnd_ = platform::win::HandleOf(widget_.get());
    platform::win::AttachSurface(widget_.get());
    platform::win::SetWindowProc(
        hwnd_, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return Proc(h, m, w, l); });
    widget_->show();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

Form::~Form() {
    platform::win::SetWindowProc(hwnd_, nullptr);
}

LRESULT Form::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only erasing is handled here; painting and every other message take the default path.
    if (msg != WM_ERASEBKGND) return DefWindowProcA(hwnd, msg, wParam, lParam);
    // The form's own background, around the windows of its visible controls.
    auto dc = reinterpret_cast<HDC>(wParam);
    int saved = SaveDC(dc);
    // Each visible child's rectangle is clipped out so the fill leaves the controls' windows
    // untouched.
    for (QObject* o : widget_->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isHidden()) continue;
        QRect g = child->geometry();
        ExcludeClipRect(dc, g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    }
    RECT all;
    GetClientRect(hwnd, &all);
    Fill(dc, all, back_);
    RestoreDC(dc, saved);
    // Nonzero tells the window the background is erased.
    return 1;
}

void Form::Resize(int width, int height) {
    widget_->setFixedSize(width, height);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form::AdoptWindow(HWND control) {
    // The colour is copied into the painter, so it keeps working without referring to this Form; a
    // later change of the form's colour does not reach it.
    COLORREF back = back_;
    platform::gdi::SetWindowBackgroundPainter(control,
                                              [back](HDC dc, const RECT& r) { Fill(dc, r, back); });
}

QImage Form::Picture() const {
    return platform::gdi::WindowSurfaceImage(hwnd_);
}

QImage Form::Picture(const RECT& area) const {
    // The area's edges become a width and height: {left 10, top 20, right 50, bottom 60} gives 40
    // by 40 at (10, 20).
    return Picture().copy(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

}  // namespace testcontainer
