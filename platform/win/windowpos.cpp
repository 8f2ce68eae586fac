#include "platform/win/windowpos.h"

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/gdi/qt.h"
#include "platform/win/window.h"

#include <xcb/xcb.h>

namespace platform::win {

namespace {

// A press that may become a window move: once the mouse moves a few pixels with the button held,
// the window follows the mouse until the button is up, keeping the point that was pressed under
// the pointer. A press released without moving stays a click. Only where the program cannot place
// its own windows (Wayland) is the move handed to the compositor; a window manager's move on X11
// loses the grab offset (the window's corner jumps to the pointer) when the press was in a child
// window of its own, as on the video window.
class PendingDrag : public QObject {
public:
    PendingDrag(QWidget* window, QPoint grab)
        : window_(window), start_(grab), offset_(grab - window->pos()) {
        active = this;
        qApp->installEventFilter(this);
    }
    ~PendingDrag() override {
        if (active == this) active = nullptr;
    }
    // The drag under way, if any: a press starts one drag, however many handlers ask.
    static inline PendingDrag* active = nullptr;

    bool eventFilter(QObject*, QEvent* e) override {
        if (!window_) return Finish(false);
        if (e->type() == QEvent::MouseButtonRelease) return Finish(false);
        if (e->type() != QEvent::MouseMove) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->buttons() == Qt::NoButton) return Finish(false);
        QPoint at = m->globalPosition().toPoint();
        if (!following_) {
            if ((at - start_).manhattanLength() < QApplication::startDragDistance()) return false;
            QWindow* handle = window_->windowHandle();
            if (handle && QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
                handle->startSystemMove()) {
                return Finish(true);
            }
            following_ = true;
        }
        window_->move(at - offset_);
        return true;
    }

private:
    bool Finish(bool consumed) {
        qApp->removeEventFilter(this);
        if (active == this) active = nullptr;
        deleteLater();
        return consumed;
    }
    QPointer<QWidget> window_;
    QPoint start_, offset_;
    bool following_ = false;
};

// The press being handled, innermost first (user-interface thread).
const HandlingPress* g_press = nullptr;

}  // namespace

HandlingPress::HandlingPress(int x, int y) : outer_(g_press), x_(x), y_(y) {
    g_press = this;
}

HandlingPress::~HandlingPress() {
    g_press = outer_;
}

bool StartWindowDrag(HWND hwnd) {
    QWidget* w = WidgetOf(hwnd);
    if (!w) return false;
    if (!PendingDrag::active) {
        const QPoint grab = g_press ? QPoint(g_press->x_, g_press->y_) : QCursor::pos();
        new PendingDrag(w->window(), grab);
    }
    return true;
}

void KeepWindowStateForShow(QWidget* window) {
    // Only the xcb platform's windows are X windows of this connection (the offscreen platform
    // may answer for an X11 connection of its own).
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    QWindow* handle = window ? window->windowHandle() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !handle || !handle->handle() || !window->isVisible()) return;
    const auto id = static_cast<xcb_window_t>(handle->winId());
    // The window manager's report (ICCCM 4.1.3.1): WM_STATE, whose first word is the state.
    constexpr uint32_t kNormalState = 1, kIconicState = 3;
    static const xcb_atom_t wmState = [&] {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 8, "WM_STATE"), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }();
    uint32_t reported = 0;
    if (auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, id, wmState, wmState, 0, 1),
                                             nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            reported = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
    }
    if (reported == kNormalState || reported == kIconicState) {
        const bool minimised = reported == kIconicState;
        if (bool(window->windowState() & Qt::WindowMinimized) != minimised)
            window->setWindowState(window->windowState() ^ Qt::WindowMinimized);
    }
    // The window's WM_HINTS (ICCCM 4.1.2.4): flags, input, initial_state, then the icon and group
    // fields, which stay as Qt wrote them.
    constexpr uint32_t kWords = 9, kStateHint = 1u << 1;
    uint32_t hints[kWords] = {};
    if (auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kWords),
            nullptr)) {
        if (reply->format == 32) {
            const auto length = static_cast<size_t>(xcb_get_property_value_length(reply));
            std::memcpy(hints, xcb_get_property_value(reply), std::min(length, sizeof hints));
        }
        std::free(reply);
    }
    const uint32_t state =
        window->windowState() & Qt::WindowMinimized ? kIconicState : kNormalState;
    if ((hints[0] & kStateHint) && hints[2] == state) return;
    hints[0] |= kStateHint;
    hints[2] = state;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        kWords, hints);
    xcb_flush(c);
}

}  // namespace platform::win

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    QWidget* w = platform::win::WidgetOf(hWnd);
    if (!w) return FALSE;
    if (!w->isWindow())
        return platform::win::SetChildWindowPos(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags);
    QWidget* top = w->window();
    if (!(uFlags & SWP_NOMOVE)) top->move(X, Y);
    if (!(uFlags & SWP_NOSIZE)) top->resize(cx, cy);
    if (!(uFlags & SWP_NOZORDER)) {
        bool wantTop = hWndInsertAfter == HWND_TOPMOST;
        bool leaveTop = hWndInsertAfter == HWND_NOTOPMOST;
        bool isTop = top->windowFlags() & Qt::WindowStaysOnTopHint;
        if ((wantTop && !isTop) || (leaveTop && isTop)) {
            Qt::WindowFlags flags = top->windowFlags();
            flags.setFlag(Qt::WindowStaysOnTopHint, wantTop);
            if (QWindow* native = top->windowHandle()) {
                // The window system is told the new band of the window it has: a new window in
                // its place would lose what was sent to the old one (a close from the window
                // manager, say) and be hidden and shown again.
                top->overrideWindowFlags(flags);
                native->setFlags(flags);
            } else {
                top->setWindowFlags(flags);
            }
        }
        if (hWndInsertAfter == HWND_BOTTOM) {
            top->lower();
        } else if (top->isVisible()) {
            top->raise();
        }
    }
    if ((uFlags & SWP_SHOWWINDOW) && !top->isVisible()) top->show();
    if (!(uFlags & SWP_NOACTIVATE) && top->isVisible()) top->activateWindow();
    return TRUE;
}

bool IsTopMost(HWND hWnd) {
    QWidget* w = platform::win::WidgetOf(hWnd);
    return w && (w->window()->windowFlags() & Qt::WindowStaysOnTopHint);
}

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
    QWidget* w = platform::win::WidgetOf(hWnd);
    if (!w) return 0;
    if (!hRgn) {
        w->clearMask();
    } else {
        std::optional<QRegion> region = platform::gdi::RegionOf(hRgn);
        if (!region) return 0;
        w->setMask(*region);
        DeleteObject(hRgn);  // the window's from now on
    }
    if (bRedraw) w->update();
    return 1;
}

BOOL ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    return TRUE;
}
