// A child window's input: Qt's mouse and focus events as the window messages of the platform, the
// cursor its procedure shows, the key state of the event being handled, enabling, and the z-order
// of new child windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/gdi/qt.h"
#include "platform/win/paint.h"
#include "platform/win/surface.h"
#include "platform/win/window.h"
#include "platform/win/winmsg.h"
#include "tests/support/window_cursor.h"
#include "tests/support/window_drag.h"

using platform::win::HandleOf;
using platform::win::WidgetOf;

namespace {

// One recorded message. The defaulted == compares all three fields, so whole expected sequences
// can be checked with EXPECT_EQ.
struct Seen {
    UINT msg;
    WPARAM w;
    LPARAM l;
    bool operator==(const Seen&) const = default;
};

// Prints in hex so that a failed comparison shows message ids, MK_ flags and packed points in a
// readable form; std::dec restores the stream.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{0x" << std::hex << s.msg << ", 0x" << s.w << ", 0x" << s.l << std::dec << "}";
}

// The mouse range runs from WM_MOUSEMOVE through WM_MBUTTONDBLCLK, covering moves and the left,
// right and middle presses, releases and double clicks; the two focus messages are added. All
// other messages are left out, so the expectations do not depend on them.
bool IsInput(UINT msg) {
    return (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) || msg == WM_SETFOCUS ||
           msg == WM_KILLFOCUS;
}

// A form with child windows of the layer whose input messages are recorded.
class Input : public ::testing::Test {
protected:
    // The surface is attached before the form is shown and the children are made; the activation
    // and the short wait let the form become active before a test clicks or moves the focus.
    void SetUp() override {
        form = std::make_unique<QWidget>();
        form->resize(200, 100);
        platform::win::AttachSurface(form.get());
        form->show();
        first = Child(RECT{0, 0, 80, 60});
        second = Child(RECT{100, 0, 180, 60});
        form->activateWindow();
        QTest::qWait(10);
    }
    // The windows go first: the focus they pass on as they go still reaches the procedures.
    void TearDown() override { form.reset(); }
    // Each child's procedure appends its input messages to seen under its own handle, in the order
    // they are handled, and passes every message on to DefWindowProcA so the default handling
    // still runs.
    HWND Child(const RECT& r) {
        HWND h = platform::win::CreateChildWindow(HandleOf(form.get()), r,
                                                  [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
                                                      if (IsInput(msg))
                                                          seen[hwnd].push_back(Seen{msg, w, l});
                                                      if (msg == WM_LBUTTONDOWN)
                                                          shiftAtPress = GetKeyState(VK_SHIFT);
                                                      return DefWindowProcA(hwnd, msg, w, l);
                                                  });
        ShowWindow(h, SW_SHOWNORMAL);
        return h;
    }
    // The input messages of the window other than mouse moves, and forgets them.
    std::vector<Seen> Buttons(HWND h) {
        // Collects everything this window saw except moves, which pointer positioning may add.
        std::vector<Seen> out;
        for (const Seen& s : seen[h]) {
            if (s.msg != WM_MOUSEMOVE) out.push_back(s);
        }
        // Clears the records of every window, not just h, so a later call starts empty.
        seen.clear();
        return out;
    }
    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
              quint64 time, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // at is in form coordinates but the event goes to first's widget; first sits at the form's
        // (0, 0), so the two agree. The explicit timestamp lets a test place presses inside or
        // outside the double-click interval.
        QMouseEvent e(type, at, form->mapToGlobal(at), button, held, modifiers);
        e.setTimestamp(time);
        QApplication::sendEvent(WidgetOf(first), &e);
    }

    std::unique_ptr<QWidget> form;
    HWND first = nullptr, second = nullptr;
    std::map<HWND, std::vector<Seen>> seen;
    // The key state sampled at the last left press; it stays 0 until a press arrives.
    SHORT shiftAtPress = 0;
};

// x goes in the low word and y in the high word, as in a mouse message's lParam: At(5, 6) is
// 0x00060005.
LPARAM At(int x, int y) {
    return MAKELPARAM(static_cast<UINT>(x), static_cast<UINT>(y));
}

}  // namespace

TEST_F(Input, PressesAndReleasesCarryTheButtonsHeldTheShiftKeysAndThePoint) {
    QWidget* w = WidgetOf(first);
    // The press reports the button just pressed as held, together with MK_SHIFT.
    QTest::mousePress(w, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    EXPECT_LT(shiftAtPress, 0) << "the key state of the press";
    QTest::mouseRelease(w, Qt::LeftButton, Qt::ControlModifier, QPoint(7, 8));
    // After the release the key state follows that event's modifiers: Shift is up and Control
    // down.
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(1, 2));
    QTest::mouseClick(w, Qt::MiddleButton, Qt::AltModifier, QPoint(3, 4));
    // Qt's Alt modifier is the VK_MENU key.
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    std::vector<Seen> got = Buttons(first);
    // The click gave the window the focus first.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().msg, WM_SETFOCUS);
    // The focus message is removed so that the rest can be compared exactly.
    got.erase(got.begin());
    EXPECT_EQ(got, (std::vector<Seen>{
                       {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(5, 6)},
                       {WM_LBUTTONUP, MK_CONTROL, At(7, 8)},
                       {WM_RBUTTONDOWN, MK_RBUTTON, At(1, 2)},
                       {WM_RBUTTONUP, 0, At(1, 2)},
                       {WM_MBUTTONDOWN, MK_MBUTTON, At(3, 4)},
                       {WM_MBUTTONUP, 0, At(3, 4)},
                   }));
}

// Qt reports the second press of a double click both as a press and as a double click with the
// same timestamp; the two become one WM_LBUTTONDBLCLK, so no WM_LBUTTONDOWN is recorded for the
// press at 1020.
TEST_F(Input, ADoubleClicksSecondPressIsOneDoubleClickMessage) {
    const QPoint p(10, 10);
    // The interval is read from the style hints, so the late press falls outside it whatever the
    // setting is.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, p, 1000);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, p, 1010);
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, p, 1020);
    Send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, p, 1020);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, p, 1030);
    // A third press soon after is a new click; one after the interval too.
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, p, 1040);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, p, 1050);
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, p, 1050 + interval + 1);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, p, 1060 + interval);
    // A double click Qt reports without its press.
    Send(QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, p, 9000);
    const LPARAM at = At(10, 10);
    EXPECT_EQ(Buttons(first), (std::vector<Seen>{
                                  {WM_LBUTTONDOWN, MK_LBUTTON, at},
                                  {WM_LBUTTONUP, 0, at},
                                  {WM_LBUTTONDBLCLK, MK_LBUTTON, at},
                                  {WM_LBUTTONUP, 0, at},
                                  {WM_LBUTTONDOWN, MK_LBUTTON, at},
                                  {WM_LBUTTONUP, 0, at},
                                  {WM_LBUTTONDOWN, MK_LBUTTON, at},
                                  {WM_LBUTTONUP, 0, at},
                                  {WM_RBUTTONDBLCLK, MK_RBUTTON, at},
                              }));
}

TEST_F(Input, MovesCarryTheButtonsHeld) {
    Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton, QPoint(3, 9), 10,
         Qt::ShiftModifier);
    EXPECT_EQ(seen[first],
              (std::vector<Seen>{{WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, At(3, 9)}}));
}

TEST_F(Input, TheFocusMovesWithItsMessagesNamingTheOtherWindow) {
    SetFocus(first);
    EXPECT_EQ(GetFocus(), first);
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(second), first);
    EXPECT_EQ(GetFocus(), second);
    // WM_KILLFOCUS names the window gaining the focus and WM_SETFOCUS the one losing it; first's
    // WM_SETFOCUS names none.
    EXPECT_EQ(seen[first],
              (std::vector<Seen>{{WM_SETFOCUS, 0, 0},
                                 {WM_KILLFOCUS, reinterpret_cast<WPARAM>(second), 0}}));
    EXPECT_EQ(seen[second], (std::vector<Seen>{{WM_SETFOCUS, reinterpret_cast<WPARAM>(first), 0}}));
}

TEST_F(Input, ADisabledWindowTakesNeitherClicksNorTheFocus) {
    EXPECT_TRUE(IsWindowEnabled(first));
    // EnableWindow returns nonzero only when the window was disabled before, so disabling an
    // enabled window returns FALSE.
    EXPECT_FALSE(EnableWindow(first, FALSE));
    EXPECT_FALSE(IsWindowEnabled(first));
    QTest::mouseClick(WidgetOf(first), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // A disabled window gets no messages from a click and does not take the focus.
    EXPECT_TRUE(seen[first].empty());
    EXPECT_NE(GetFocus(), first);
    EXPECT_TRUE(EnableWindow(first, TRUE)) << "it was disabled";
    QTest::mouseClick(WidgetOf(first), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(GetFocus(), first);
    // A null handle is refused and gives FALSE.
    EXPECT_FALSE(EnableWindow(nullptr, TRUE));
}

TEST_F(Input, NewChildWindowsGoBelowTheirSiblings) {
    HWND third = Child(RECT{0, 70, 20, 90});
    HWND f = HandleOf(form.get());
    // GW_CHILD gives the topmost child and GW_HWNDNEXT steps downward, so creation order is
    // top-to-bottom order.
    EXPECT_EQ(GetWindow(f, GW_CHILD), first) << "the first made is the topmost";
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), third);
    std::vector<HWND> all;
    EnumChildWindows(f, [&](HWND h) {
        all.push_back(h);
        return TRUE;
    });
    EXPECT_EQ(all, (std::vector<HWND>{first, second, third}));
    // Raising the widget also moves its window to the top of the child order.
    WidgetOf(third)->raise();
    EXPECT_EQ(GetWindow(f, GW_CHILD), third);
}

TEST_F(Input, TheCursorIsTheProceduresTheDefaultOrLeftAsItWas) {
    // A cursor of the graphics layer: a black square with its hotspot in the middle.
    QImage black(16, 16, QImage::Format_RGB32), mask(16, 16, QImage::Format_RGB32);
    black.fill(Qt::black);
    mask.fill(Qt::black);
    // fIcon is FALSE, so this makes a cursor whose hotspot is (8, 8).
    ICONINFO info{FALSE, 8, 8, platform::gdi::BitmapFromImage(mask),
                  platform::gdi::BitmapFromImage(black)};
    auto square = reinterpret_cast<HCURSOR>(CreateIconIndirect(&info));
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    // How the window's procedure answers WM_SETCURSOR.
    enum class Answer { Sets, SetsNone, Default } answer = Answer::Sets;
    HWND h =
        platform::win::CreateChildWindow(HandleOf(form.get()), RECT{0, 70, 40, 100},
                                         [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                                             // Only WM_SETCURSOR is answered here. With Default,
                                             // DefWindowProcA shows the form's cross cursor.
                                             if (msg != WM_SETCURSOR || answer == Answer::Default) {
                                                 return DefWindowProcA(hwnd, msg, w, l);
                                             }
                                             // Returning FALSE without calling SetCursor leaves
                                             // the cursor that was already shown. The steps are:
                                             // the square, still the square, the cross, still the
                                             // cross.
                                             if (answer == Answer::SetsNone) return FALSE;
                                             SetCursor(square);
                                             return TRUE;
                                         });
    ShowWindow(h, SW_SHOWNORMAL);
    form->setCursor(Qt::CrossCursor);
    // Each call moves the pointer over the child and returns the cursor shape shown afterwards.
    auto move = [window = WidgetOf(h)] { return testing_support::CursorAfterMove(window); };
    EXPECT_EQ(move(), Qt::BitmapCursor) << "the procedure's";
    answer = Answer::SetsNone;
    EXPECT_EQ(move(), Qt::BitmapCursor) << "left as it was";
    answer = Answer::Default;
    EXPECT_EQ(move(), Qt::CrossCursor) << "the default: the form's";
    answer = Answer::SetsNone;
    EXPECT_EQ(move(), Qt::CrossCursor) << "left as it was";
    // The window goes first, so the procedure that refers to square and answer runs no more.
    DestroyWindow(h);
    DestroyIcon(reinterpret_cast<HICON>(square));
}

// A handler of a press that starts a move of the form may run after the pointer has gone on: the
// point pressed still stays under the pointer.
TEST_F(Input, AMoveStartedByAPressKeepsThePointPressedUnderThePointer) {
    HWND h = platform::win::CreateChildWindow(
        HandleOf(form.get()), RECT{0, 70, 40, 100},
        [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
            if (msg == WM_LBUTTONDOWN) testing_support::StartMoveLate(HandleOf(form.get()));
            return DefWindowProcA(hwnd, msg, w, l);
        });
    ShowWindow(h, SW_SHOWNORMAL);
    // The form is expected to move exactly as far as the pointer was dragged, even though the move
    // starts only after the pointer has moved on.
    EXPECT_EQ(testing_support::DragBy(WidgetOf(h), QPoint(60, 40)), QPoint(60, 40));
}
