#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/win/window.h"
#include "platform/win/windowpos.h"

TEST(WindowOnX11, AShownWindowIsANativeX11Window) {
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    QWidget w;
    w.resize(50, 40);
    w.show();
    EXPECT_NE(w.winId(), 0u);
    EXPECT_TRUE(IsWindow(platform::win::HandleOf(&w)));
}

// A shown window made topmost and back keeps its X window: what was sent to it (a close from
// the window manager, say) still reaches it.
TEST(WindowOnX11, AShownWindowMadeTopmostAndBackKeepsItsX11Window) {
    QWidget w;
    w.resize(50, 40);
    w.show();
    const WId id = w.winId();
    const HWND h = platform::win::HandleOf(&w);
    for (HWND level : {HWND_TOPMOST, HWND_NOTOPMOST}) {
        SetWindowPos(h, level, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        EXPECT_EQ(IsTopMost(h), level == HWND_TOPMOST);
        EXPECT_EQ(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint),
                  level == HWND_TOPMOST);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.winId(), id);
    }
}
