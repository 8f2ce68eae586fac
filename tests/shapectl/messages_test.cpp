// The control's window messages on a form: the events they fire, the cursor rule of MousePointer,
// focus, erase, palette messages, dropped files, the see-through invalidation and the metafile.
#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "hosts/testcontainer/form.h"
#include "platform/gdi/qt.h"
#include "platform/ole/oleauto.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winmsg.h"
#include "tests/shapectl/control_fixture.h"
#include "tests/support/gdi_canvas.h"
#include "tests/support/picture.h"
#include "tests/support/window_cursor.h"

using namespace shapectl_test;
using platform::com::ComPtr;

namespace {

// The control's rectangle in the form's client coordinates, passed to Activate in Place. Right 110
// and bottom 70 both fit inside the 140 x 100 form, so form pixels stay visible on every side of
// the control.
constexpr RECT kPlace{10, 10, 110, 70};  // 100 x 60

// A bitmap picture of 8 x 8 in one colour, with a palette of two entries.
ComPtr<IDispatch> PalettePicture() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(0, 200, 0));
    // A LOGPALETTE declares room for only one entry, so this struct lays out the header followed
    // by two full entries. The cast at the return relies on that layout. The first entry has the
    // same colour as the image fill.
    struct {
        WORD version = 0x300, count = 2;
        PALETTEENTRY entries[2] = {{0, 200, 0, 0}, {0, 0, 255, 0}};
    } log;
    // The palette travels with the picture, so the palette-message test has something to realize
    // once this becomes the Picture.
    return PictureOfImage(image, CreatePalette(reinterpret_cast<LOGPALETTE*>(&log)));
}

// A value as the events show it, without its type.
std::string Bare(const Variant& v) {
    // Everything up to and including the first space is dropped. A text like "I2 50" yields "50",
    // and a text with no space comes back whole. Only the first space counts, so spaces inside a
    // string value survive.
    std::string text = Text(v);
    std::size_t space = text.find(' ');
    return space == std::string::npos ? text : text.substr(space + 1);
}

// Mouse messages carry x in the low word and y in the high word of the LPARAM. At(150, 4) lies
// past the right edge of the 100-wide control, which the release-outside row relies on.
LPARAM At(int x, int y) {
    return MAKELPARAM(static_cast<UINT>(x), static_cast<UINT>(y));
}

}  // namespace

// Each test gets a fresh 140 x 100 form. Tests that need the control's window call Place first.
// The metafile tests only switch to run time and draw without placing the control.
class Messages : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        form = std::make_unique<testcontainer::Form>(140, 100, RGB(0, 128, 128));
        // Pending work from building the form is let finish before a test starts, so it cannot
        // fire during the test.
        Settle();
    }
    void TearDown() override {
        // The base teardown runs while the form that holds the control's window still exists. The
        // form is released only afterwards.
        ControlTest::TearDown();
        form.reset();
    }
    // In place on the form at run time.
    void Place() {
        RunTime(true);
        // ASSERT_EQ inside a void helper returns only from Place, not from the calling test, so a
        // failed activation does not stop the test that called it.
        ASSERT_EQ(host.Activate(form->Handle(), kPlace), S_OK);
        // The form takes the control's window in as its child, so Qt-level events and parent
        // repaints reach it through the form.
        form->AdoptWindow(host.Window());
        Settle();
        // Events fired by activation are dropped, and Clear is called, so each test observes only
        // what it causes after this point.
        host.Events().events.clear();
        Clear();
    }
    HWND Window() { return host.Window(); }
    // The Qt widget behind the control's window handle. Drops, cursor checks and real clicks go to
    // it rather than through window messages.
    QWidget* Widget() { return platform::win::WidgetOf(Window()); }
    // Files dragged from a file manager onto the control's window.
    void DropFiles(const std::vector<std::string>& files) {
        QMimeData data;
        QList<QUrl> urls;
        // The paths become local-file URLs in the order given, so the first path stays the first
        // URL of the drop.
        for (const auto& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file));
        data.setUrls(urls);
        // An enter event is sent before the drop at the same point inside the control, because Qt
        // only hands a drop to a widget the drag has entered.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Widget(), &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Widget(), &event);
    }
    // SendMessageA dispatches synchronously, so the control has finished handling the message and
    // recorded its events when Send returns.
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(Window(), msg, w, l); }
    // The events fired, each as its name and arguments.
    std::vector<std::string> Fired() {
        std::vector<std::string> out;
        for (const auto& e : host.Events().events) {
            std::string line = e.name;
            for (const auto& a : e.args) line += " " + Bare(a);
            out.push_back(line);
        }
        host.Events().events.clear();
        return out;
    }

    std::unique_ptr<testcontainer::Form> form;
};

// One row of the message map: the messages sent, in order, and the events they fire.
struct EventRow {
    // Also used as the test's name through operator<< and the naming lambda below.
    const char* name;
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> sent;
    std::vector<std::string> fired;
};

// Rows print as their name alone, so a failure report stays short.
std::ostream& operator<<(std::ostream& os, const EventRow& r) {
    return os << r.name;
}

class MessageEvents : public Messages, public ::testing::WithParamInterface<EventRow> {};

TEST_P(MessageEvents, FireTheirEvents) {
    Place();
    // Messages are sent in row order, and the fired events are compared in full and in order.
    for (auto [msg, w, l] : GetParam().sent) Send(msg, w, l);
    EXPECT_EQ(Fired(), GetParam().fired);
}

// Mouse events read button, a flag, x, y. Left is 1, right 2 and middle 4. The flag answers to
// Shift in the click test but stays 0 for MK_CONTROL in the first row. Click follows only a left
// release inside the window after a left press there. In the double-click row, the dblclk message
// fires DblClick instead of MouseDown, and its release fires MouseUp with no second Click. Row
// names become test names, so each must be unique.
INSTANTIATE_TEST_SUITE_P(
    , MessageEvents,
    ::testing::Values(
        EventRow{"MoveWithTheLeftButtonHeld",
                 {{WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, At(5, 6)}},
                 {"MouseMove 1 0 5 6"}},
        EventRow{"LeftPressAndRelease",
                 {{WM_LBUTTONDOWN, MK_LBUTTON, At(3, 4)}, {WM_LBUTTONUP, 0, At(7, 8)}},
                 {"MouseDown 1 0 3 4", "MouseUp 1 0 7 8", "Click"}},
        EventRow{"RightPressAndReleaseAreNoClick",
                 {{WM_RBUTTONDOWN, MK_RBUTTON, At(3, 4)}, {WM_RBUTTONUP, 0, At(3, 4)}},
                 {"MouseDown 2 0 3 4", "MouseUp 2 0 3 4"}},
        EventRow{"MiddlePressAndRelease",
                 {{WM_MBUTTONDOWN, MK_MBUTTON, At(1, 1)}, {WM_MBUTTONUP, 0, At(1, 1)}},
                 {"MouseDown 4 0 1 1", "MouseUp 4 0 1 1"}},
        EventRow{"ReleaseOutsideTheWindowIsNoClick",
                 {{WM_LBUTTONDOWN, MK_LBUTTON, At(3, 4)}, {WM_LBUTTONUP, 0, At(150, 4)}},
                 {"MouseDown 1 0 3 4", "MouseUp 1 0 150 4"}},
        EventRow{"ReleaseWithoutAPressInTheWindowFiresNothing", {{WM_LBUTTONUP, 0, At(3, 4)}}, {}},
        EventRow{"DoubleClick",
                 {{WM_LBUTTONDOWN, MK_LBUTTON, At(2, 2)},
                  {WM_LBUTTONUP, 0, At(2, 2)},
                  {WM_LBUTTONDBLCLK, MK_LBUTTON, At(2, 2)},
                  {WM_LBUTTONUP, 0, At(2, 2)}},
                 {"MouseDown 1 0 2 2", "MouseUp 1 0 2 2", "Click", "DblClick", "MouseUp 1 0 2 2"}},
        EventRow{"SetFocus", {{WM_SETFOCUS, 0, 0}}, {"GotFocus"}},
        EventRow{"KillFocus", {{WM_KILLFOCUS, 0, 0}}, {"LostFocus"}},
        EventRow{"EraseBackground", {{WM_ERASEBKGND, 0, 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Repeated moves to one point fire once, even when the button state changes. The third move adds
// MK_LBUTTON and still fires nothing. Only a move to a new point fires again.
TEST_F(Messages, TwoMovesToOnePointFireOneMouseMove) {
    Place();
    Send(WM_MOUSEMOVE, 0, At(4, 9));
    Send(WM_MOUSEMOVE, 0, At(4, 9));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(4, 9));
    EXPECT_EQ(Fired(), std::vector<std::string>{"MouseMove 0 0 4 9"});
    Send(WM_MOUSEMOVE, 0, At(5, 9));
    EXPECT_EQ(Fired(), std::vector<std::string>{"MouseMove 0 0 5 9"});
}

// After both focus messages the site's lock count is back to zero, so any lock held while an event
// fires is released. The focus notices arrive in message order.
TEST_F(Messages, EachFocusEventIsFiredWhileTheControlIsKeptInPlaceActive) {
    Place();
    Send(WM_SETFOCUS);
    Send(WM_KILLFOCUS);
    EXPECT_EQ(host.Site().lockCalls, 2);
    EXPECT_EQ(host.Site().locks, 0);
    EXPECT_EQ(host.Site().focusNotices, (std::vector<BOOL>{TRUE, FALSE}));
}

TEST_F(Messages, EraseLeavesTheBackgroundToThePaint) {
    Place();
    // Returning TRUE tells Windows the background is handled. The absence of any invalidation
    // shows the erase did nothing more, leaving the background to the paint.
    EXPECT_EQ(Send(WM_ERASEBKGND), TRUE);
    EXPECT_EQ(control->m_redrawTrace.invalidations, 0);
}

TEST_F(Messages, TheDeferredPaintInvalidatesWithTheBackground) {
    Place();
    // A single deferred paint message both sets m_bDeferredPaint and causes exactly one
    // invalidation.
    EXPECT_EQ(Send(WM_DEFERREDPAINT), 0);
    EXPECT_EQ(control->m_redrawTrace.invalidations, 1);
    EXPECT_TRUE(control->m_bDeferredPaint);
}

TEST_F(Messages, ThePaletteMessagesRealizeTheFramePicturesPaletteAndRedraw) {
    Place();
    EXPECT_EQ(Send(WM_QUERYNEWPALETTE), FALSE) << "no picture";
    Send(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(form->Handle()));
    EXPECT_EQ(Redraws(), 0);

    ASSERT_TRUE(Set(Id("Picture"), Variant::Dispatch(PalettePicture().get())).ok());
    Settle();
    // Redraws caused by setting the picture are discarded, so the counts below come from the
    // palette messages alone.
    Clear();
    EXPECT_EQ(Send(WM_QUERYNEWPALETTE), TRUE);
    EXPECT_EQ(Redraws(), 1);
    Send(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(form->Handle()));
    EXPECT_EQ(Redraws(), 2) << "another window realized its palette";
    // A palette change reported by the control's own window, or by no window, causes no redraw.
    // Redrawing there would realize the palette again and change it once more.
    Send(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(Window()));
    Send(WM_PALETTECHANGED, 0);
    EXPECT_EQ(Redraws(), 2) << "its own window, or none";

    // Frame 1 selects Frame1, which is empty.
    ASSERT_TRUE(Set(Id("Frame"), Variant::I2(1)).ok());
    Clear();
    // Frame 1 leaves no picture to realize, so both messages behave as they did with no picture.
    EXPECT_EQ(Send(WM_QUERYNEWPALETTE), FALSE);
    Send(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(form->Handle()));
    EXPECT_EQ(Redraws(), 0);
}

TEST_F(Messages, MousePointerNinetyNineWithoutAnIconLeavesTheCursor) {
    Place();
    HCURSOR before = GetQuixCursor(5);
    // SetCursor returns the cursor it replaces, so SetCursor(nullptr) later reads back what is
    // shown.
    SetCursor(before);
    ASSERT_TRUE(Set(Id("MousePointer"), Variant::I2(99)).ok());
    // FALSE means the control set no cursor here, and the cursor set above is still in place.
    EXPECT_EQ(
        Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(Window()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
        FALSE);
    EXPECT_EQ(SetCursor(nullptr), before);
}

TEST_F(Messages, OverTheWindowAPointerWithoutACursorLeavesTheOneShown) {
    Place();
    platform::win::WidgetOf(form->Handle())->setCursor(Qt::CrossCursor);
    auto move = [window = platform::win::WidgetOf(Window())] {
        // Moves the mouse over the control's widget and reports the shape shown there. The form's
        // cross cursor shows through whenever the control sets none.
        return testing_support::CursorAfterMove(window);
    };
    EXPECT_EQ(move(), Qt::CrossCursor) << "MousePointer 0: the default cursor, the form's";
    ASSERT_TRUE(Set(Id("MousePointer"), Variant::I2(13)).ok());
    EXPECT_EQ(move(), Qt::BitmapCursor) << "the library's brush";
    ASSERT_TRUE(Set(Id("MousePointer"), Variant::I2(99)).ok());
    EXPECT_EQ(move(), Qt::BitmapCursor) << "no icon: the brush stays";
    EXPECT_EQ(Set(Id("MousePointer"), Variant::I2(50)).ErrorNumber(), 380);
    EXPECT_EQ(move(), Qt::BitmapCursor) << "none for 50: the brush stays";
    ASSERT_TRUE(Set(Id("MousePointer"), Variant::I2(0)).ok());
    EXPECT_EQ(move(), Qt::CrossCursor);
}

TEST_F(Messages, APointerOfTheLibrarySetsItsCursorOverTheClientAreaOnly) {
    Place();
    ASSERT_TRUE(Set(Id("MousePointer"), Variant::I2(2)).ok());
    SetCursor(nullptr);
    const WPARAM own = reinterpret_cast<WPARAM>(Window());
    // A non-client hit code, or a WM_SETCURSOR naming another window, returns FALSE and leaves the
    // cursor unset. Only the control's own window over HTCLIENT sets it and returns TRUE.
    EXPECT_EQ(Send(WM_SETCURSOR, own, MAKELPARAM(HTNOWHERE, WM_MOUSEMOVE)), FALSE);
    EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(form->Handle()),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              FALSE);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
    EXPECT_EQ(Send(WM_SETCURSOR, own, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(SetCursor(nullptr), GetQuixCursor(2));
}

TEST_F(Messages, MousePointerFiftyRaisesButIsKeptAndTheLibraryHasNoCursorForIt) {
    Place();
    SetCursor(nullptr);
    auto r = Set(Id("MousePointer"), Variant::I2(50));
    EXPECT_EQ(r.ErrorNumber(), 380);
    // The set reports an error, yet the value is stored. The cursor message then finds nothing to
    // show and returns FALSE.
    EXPECT_EQ(Value(Id("MousePointer")), "I2 50");
    EXPECT_EQ(
        Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(Window()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
        FALSE);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
}

TEST_F(Messages, ANewMousePointerTakesEffectAtOnceUnderTheMouse) {
    Place();
    RECT r;
    GetWindowRect(Window(), &r);
    // The real mouse is put at the window's screen centre; a window from 210 to 310 gives x 260.
    // The test skips where the platform does not move the mouse. The property change alone must
    // then switch the cursor, with no WM_SETCURSOR sent by the test.
    QCursor::setPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    POINT at;
    GetCursorPos(&at);
    if (at.x != (r.left + r.right) / 2) GTEST_SKIP() << "the platform cannot place the mouse";
    SetCursor(nullptr);
    ASSERT_TRUE(Set(Id("MousePointer"), Variant::I2(3)).ok());
    EXPECT_EQ(SetCursor(nullptr), GetQuixCursor(3));
}

TEST_F(Messages, ASeeThroughControlHidesForOneParentRepaintUnlessItIsAnOverlay) {
    Place();
    HWND parent = form->Handle();
    int before = platform::win::PaintCount(parent);
    // A normal see-through control makes its parent repaint once, synchronously, and is visible
    // again when the call returns.
    control->InvalidateWithBackground(FALSE);
    EXPECT_EQ(platform::win::PaintCount(parent) - before, 1) << "repainted at once";
    EXPECT_TRUE(IsWindowVisible(Window()));
    Settle();

    ASSERT_TRUE(Set(Id("Overlay"), Variant::Bool(true)).ok());
    Settle();
    before = platform::win::PaintCount(parent);
    int own = platform::win::PaintCount(Window());
    // As an overlay, the parent is not repainted even after pending work runs. The control's own
    // window is painted once instead.
    control->InvalidateWithBackground(FALSE);
    EXPECT_EQ(platform::win::PaintCount(parent), before);
    Settle();
    EXPECT_EQ(platform::win::PaintCount(parent), before);
    EXPECT_EQ(platform::win::PaintCount(Window()) - own, 1) << "only invalidated";
}

TEST_F(Messages, DisablingTheControlDeactivatesItsUserInterfaceAndItsWindow) {
    Place();
    Send(WM_SETFOCUS);
    EXPECT_TRUE(control->IsUIActive());
    ASSERT_TRUE(Set(DISPID_ENABLED, Variant::Bool(false)).ok());
    // Disabling ends UI activation and disables the window. Re-enabling only checks that the
    // window is enabled again.
    EXPECT_FALSE(control->IsUIActive());
    EXPECT_FALSE(IsWindowEnabled(Window()));
    ASSERT_TRUE(Set(DISPID_ENABLED, Variant::Bool(true)).ok());
    EXPECT_TRUE(IsWindowEnabled(Window()));
}

TEST_F(Messages, DroppingSeveralFilesLoadsTheFirstAsTheCaption) {
    Place();
    // Each temporary ofstream is flushed and closed at the end of its full expression, so both
    // files are complete before the drop.
    std::ofstream(dir / "first.txt") << "first text";
    std::ofstream(dir / "second.txt") << "second text";
    auto drop = [&] { DropFiles({dir / "first.txt", dir / "second.txt"}); };
    drop();
    // With OLEDropAllowed off, the drop leaves the default caption. Turning it on makes the widget
    // accept drops, and only the first file is loaded.
    EXPECT_EQ(Value(DISPID_CAPTION), "BSTR \"Shape1\"") << "OLEDropAllowed is off";
    ASSERT_TRUE(Set(Id("OLEDropAllowed"), Variant::Bool(true)).ok());
    EXPECT_TRUE(Widget()->acceptDrops());
    drop();
    EXPECT_EQ(Value(DISPID_CAPTION), "BSTR \"first text\"");
    EXPECT_EQ(Fired(), std::vector<std::string>{"Change"});
}

TEST_F(Messages, DroppingAFileLargerThanACaptionLeavesTheCaption) {
    Place();
    ASSERT_TRUE(Set(Id("OLEDropAllowed"), Variant::Bool(true)).ok());
    std::ofstream(dir / "large.txt") << "large text";
    // Grows the file to one byte past kMaxCaptionFileBytes, so the size check rejects it. The
    // caption stays and no Change fires.
    std::filesystem::resize_file(dir / "large.txt", kMaxCaptionFileBytes + 1);
    DropFiles({dir / "large.txt"});
    EXPECT_EQ(Value(DISPID_CAPTION), "BSTR \"Shape1\"");
    EXPECT_EQ(Fired(), std::vector<std::string>{});
}

TEST_F(Messages, AClickThroughTheWindowSystemFiresTheMouseEventsAndTakesTheFocus) {
    Place();
    QWidget* w = Widget();
    // The form's window is made active and given time to settle, so the click can move the focus
    // into the control.
    w->window()->activateWindow();
    QTest::qWait(20);
    QTest::mouseClick(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 12));
    Settle();
    std::vector<std::string> fired = Fired();
    std::vector<std::string> mouse;
    bool gotFocus = false;
    for (const std::string& e : fired) {
        if (e == "GotFocus") {
            gotFocus = true;
        } else if (e.rfind("MouseMove", 0) != 0) {
            mouse.push_back(e);
        }
    }
    EXPECT_EQ(mouse,
              (std::vector<std::string>{"MouseDown 1 1 10 12", "MouseUp 1 1 10 12", "Click"}));
    EXPECT_TRUE(gotFocus);
    EXPECT_EQ(GetFocus(), Window());
    EXPECT_TRUE(control->IsUIActive());

    // A double click: Qt's test clicks never make one, so its second press is the double click.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    Settle();
    mouse.clear();
    for (const std::string& e : Fired()) {
        if (e.rfind("MouseMove", 0) != 0) mouse.push_back(e);
    }
    EXPECT_EQ(mouse, (std::vector<std::string>{"MouseDown 1 0 4 4", "MouseUp 1 0 4 4", "Click",
                                               "DblClick", "MouseUp 1 0 4 4"}));

    // A disabled control's window takes no clicks.
    ASSERT_TRUE(Set(DISPID_ENABLED, Variant::Bool(false)).ok());
    Settle();
    // Discards events caused by disabling, so the check below sees only what the click fires.
    Fired();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    Settle();
    EXPECT_EQ(Fired(), std::vector<std::string>{});
}

TEST_F(Messages, TheFocusMovingAwayFiresLostFocus) {
    Place();
    QWidget* w = Widget();
    w->window()->activateWindow();
    // Focus is moved directly between windows, without any mouse input. Each change fires a single
    // event.
    SetFocus(Window());
    Settle();
    EXPECT_EQ(Fired(), std::vector<std::string>{"GotFocus"});
    SetFocus(form->Handle());
    Settle();
    EXPECT_EQ(Fired(), std::vector<std::string>{"LostFocus"});
}

TEST_F(Messages, TheMetafileShowsTheComposedControlStretchedOverItsBounds) {
    RunTime(true);
    ASSERT_TRUE(Set(Id("BackStyle"), Variant::I2(1)).ok());
    ASSERT_TRUE(Set(Id("BackColor"), Variant::I4(RGB(255, 0, 0))).ok());
    ASSERT_TRUE(Set(Id("BorderWidth"), Variant::I2(0)).ok());
    int width = 0, height = 0;
    control->GetControlExtent(&width, &height);
    // The bounds start 10 pixels in and span twice the extent. With an extent of 40 x 30, they run
    // from 10 to 90 and 10 to 70, (89, 69) is their last pixel, and (5, 5) lies outside them on
    // untouched white.
    MemCanvas canvas(2 * width + 10, 2 * height + 10);

    ASSERT_EQ(control->m_hComposed, nullptr);
    control->OnDrawMetafile(canvas.dc(), RECT{10, 10, 10 + 2 * width, 10 + 2 * height});
    // With no composed bitmap to begin with, the one made for drawing is freed afterwards.
    EXPECT_EQ(control->m_hComposed, nullptr) << "the bitmap composed for it is gone again";
    EXPECT_EQ(canvas.At(5, 5), RGB(255, 255, 255)) << "outside the bounds";
    EXPECT_EQ(canvas.At(10 + width, 10 + height), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(9 + 2 * width, 9 + 2 * height), RGB(255, 0, 0));

    // A composed bitmap of the control's own stays.
    ASSERT_TRUE(Call(Id("Compose")).ok());
    HBITMAP composed = control->m_hComposed;
    ASSERT_NE(composed, nullptr);
    control->OnDrawMetafile(canvas.dc(), RECT{0, 0, width, height});
    EXPECT_EQ(control->m_hComposed, composed);
}

TEST_F(Messages, TheMetafileOfAControlInPlaceComposesItInItsWindow) {
    Place();
    ASSERT_TRUE(Set(Id("BackStyle"), Variant::I2(1)).ok());
    ASSERT_TRUE(Set(Id("BackColor"), Variant::I4(RGB(0, 0, 255))).ok());
    Settle();
    MemCanvas canvas(50, 30);
    // A control in place draws from its window, leaving m_hComposed null.
    control->OnDrawMetafile(canvas.dc(), RECT{0, 0, 50, 30});
    EXPECT_EQ(canvas.At(25, 15), RGB(0, 0, 255));
    EXPECT_EQ(control->m_hComposed, nullptr);
}

TEST_F(Messages, TheMetafileIsEmptyWhenThePaintOnlyNotifies) {
    RunTime(true);
    ASSERT_TRUE(Set(Id("PaintNotify"), Variant::Bool(true)).ok());
    MemCanvas canvas(20, 20);
    // With PaintNotify on, drawing only fires the event. The canvas stays white, and exactly one
    // PaintNotify is recorded.
    control->OnDrawMetafile(canvas.dc(), RECT{0, 0, 20, 20});
    EXPECT_EQ(canvas.At(10, 10), RGB(255, 255, 255));
    EXPECT_EQ(Fired(), std::vector<std::string>{"PaintNotify"});
}
