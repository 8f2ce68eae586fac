// Forms shown from their surfaces, and child windows drawing into them (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/gdi/qt.h"
#include "platform/win/paint.h"
#include "platform/win/surface.h"
#include "platform/win/window.h"

using platform::win::HandleOf;

TEST(FormSurfaces, FollowTheFormAndPlaceItsChildWindows) {
    auto* form = new QWidget;
    form->resize(120, 80);
    platform::win::AttachSurface(form);
    auto* control = new QWidget(form);
    control->setGeometry(20, 10, 60, 40);
    platform::win::AttachToSurface(control);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const HWND formHwnd = HandleOf(form), controlHwnd = HandleOf(control);
    ASSERT_TRUE(platform::gdi::HasWindowSurface(formHwnd));

    HDC dc = GetDC(controlHwnd);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 60, 40};
    FillRect(dc, &all, red);
    QImage surface = platform::gdi::WindowSurfaceImage(formHwnd);
    EXPECT_EQ(surface.pixel(20, 10), qRgb(255, 0, 0));
    EXPECT_EQ(surface.pixel(19, 10), qRgb(255, 255, 255));
    POINT org;
    GetDCOrgEx(dc, &org);
    EXPECT_EQ(QPoint(org.x, org.y), control->mapToGlobal(QPoint(0, 0)));

    // The child moves and hides; the form resizes.
    control->move(50, 30);
    FillRect(dc, &all, red);
    EXPECT_EQ(platform::gdi::WindowSurfaceImage(formHwnd).pixel(50, 30), qRgb(255, 0, 0));
    control->hide();
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, blue);
    EXPECT_EQ(platform::gdi::WindowSurfaceImage(formHwnd).pixel(50, 30), qRgb(255, 0, 0));
    form->resize(200, 100);
    EXPECT_EQ(platform::gdi::WindowSurfaceImage(formHwnd).size(), QSize(200, 100));

    ReleaseDC(controlHwnd, dc);
    DeleteObject(red);
    DeleteObject(blue);
    delete form;
    EXPECT_FALSE(platform::gdi::HasWindowSurface(formHwnd)) << "the surface ends with the form";
    EXPECT_EQ(GetDC(controlHwnd), nullptr);
}

namespace {

// Fills the window's (0, 0, 10, 10) with the colour through a context of its own.
void FillCorner(HWND hwnd, COLORREF colour) {
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT corner{0, 0, 10, 10};
    FillRect(dc, &corner, brush);
    ReleaseDC(hwnd, dc);
    DeleteObject(brush);
}

// A shown form of 120 x 80 pixels with a surface.
std::unique_ptr<QWidget> ShownForm() {
    auto form = std::make_unique<QWidget>();
    form->resize(120, 80);
    platform::win::AttachSurface(form.get());
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
}

struct Nested {
    HWND outer, inner;
};

// A shown window at (0, 0, 60, 40) of the form with a shown window at (10, 10, 20, 20) made inside
// it (so first among its children), the outer one then moved to (50, 30).
Nested MovedWindowWithAWindowInside(QWidget* form) {
    HWND outer =
        platform::win::CreateChildWindow(HandleOf(form), RECT{0, 0, 60, 40}, DefWindowProcA);
    HWND inner = platform::win::CreateChildWindow(outer, RECT{10, 10, 20, 20}, DefWindowProcA);
    ShowWindow(outer, SW_SHOW);
    ShowWindow(inner, SW_SHOW);
    MoveWindow(outer, 50, 30, 60, 40, FALSE);
    return {outer, inner};
}

}  // namespace

TEST(FormSurfaces, AWindowInsideAMovedChildWindowDrawsAtItsNewPlace) {
    auto form = ShownForm();
    FillCorner(MovedWindowWithAWindowInside(form.get()).inner, RGB(255, 0, 0));
    EXPECT_EQ(platform::gdi::WindowSurfaceImage(HandleOf(form.get())).pixel(60, 40),
              qRgb(255, 0, 0));
}

// A hidden form tells no child of a move, so the move itself places the moved window and the
// windows inside it.
TEST(FormSurfaces, AChildWindowWithAWindowInsideMovedOnAHiddenFormDrawsAtItsNewPlace) {
    auto form = std::make_unique<QWidget>();
    form->resize(120, 80);
    platform::win::AttachSurface(form.get());
    const Nested moved = MovedWindowWithAWindowInside(form.get());
    FillCorner(moved.outer, RGB(255, 0, 0));
    FillCorner(moved.inner, RGB(0, 0, 255));
    const QImage surface = platform::gdi::WindowSurfaceImage(HandleOf(form.get()));
    EXPECT_EQ(surface.pixel(50, 30), qRgb(255, 0, 0));
    EXPECT_EQ(surface.pixel(60, 40), qRgb(0, 0, 255));
    EXPECT_EQ(surface.pixel(0, 0), qRgb(255, 255, 255)) << "nothing drawn at the old place";
    EXPECT_EQ(surface.pixel(10, 10), qRgb(255, 255, 255));
}

TEST(FormSurfaces, AFormAndAChildThatHaveChildrenAlreadyAreAttachedAllTheSame) {
    auto form = std::make_unique<QWidget>();
    form->resize(120, 80);
    auto* control = new QWidget(form.get());
    control->setGeometry(20, 10, 60, 40);
    new QObject(control);
    platform::win::AttachSurface(form.get());
    platform::win::AttachToSurface(control);
    ASSERT_TRUE(platform::gdi::HasWindowSurface(HandleOf(form.get())));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    FillCorner(HandleOf(control), RGB(255, 0, 0));
    EXPECT_EQ(platform::gdi::WindowSurfaceImage(HandleOf(form.get())).pixel(20, 10),
              qRgb(255, 0, 0));
}

// An invalidated window keeps what it shows until its paint erases and redraws it: a control that
// copies what its window shows between the two copies its last picture.
TEST(FormSurfaces, AnInvalidatedWindowKeepsItsPixelsUntilItsPaint) {
    auto form = ShownForm();
    HWND window = platform::win::CreateChildWindow(HandleOf(form.get()), RECT{20, 10, 80, 50},
                                                   DefWindowProcA);
    platform::gdi::SetWindowBackgroundPainter(window, [](HDC dc, const RECT& r) {
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &r, blue);
        DeleteObject(blue);
    });
    ShowWindow(window, SW_SHOW);
    QTRY_VERIFY(!platform::win::MessagesPending());
    FillCorner(window, RGB(255, 0, 0));
    auto shown = [&] {
        return platform::gdi::WindowSurfaceImage(HandleOf(form.get())).pixel(20, 10);
    };
    InvalidateRect(window, nullptr, TRUE);
    EXPECT_EQ(shown(), qRgb(255, 0, 0)) << "kept after the invalidation";
    QTRY_VERIFY(!platform::win::MessagesPending());
    EXPECT_EQ(shown(), qRgb(0, 0, 255)) << "erased by the paint";
    DestroyWindow(window);
}
