// The control on a backdrop host: the search for the host, the registration, the reports of its
// place, visibility and z-level, its paints into the host's drawing context, the client's
// commands and the redraw path.
#include <QImage>
#include <chrono>
#include <memory>
#include <thread>

#include "hosts/backdrop/BackdropHost.h"
#include "hosts/testcontainer/form.h"
#include "platform/base/thread.h"
#include "platform/win/paint.h"
#include "platform/win/windowpos.h"
#include "platform/win/winmsg.h"
#include "tests/shapectl/control_fixture.h"

using namespace shapectl_test;
using backdrop::BackdropHost;
using platform::com::ComPtr;

namespace {

constexpr COLORREF kFormColour = RGB(0, 128, 128);
constexpr COLORREF kBackdropColour = RGB(0, 0, 160);
constexpr COLORREF kYellow = RGB(255, 255, 0);
// The host covers the whole 200 by 150 form, so any control place lies over it.
constexpr RECT kHostPlace{0, 0, 200, 150};
constexpr RECT kPlace{20, 20, 80, 60};  // 60 x 40
// kMoved does not overlap kPlace, so after a move the old place must show the backdrop again.
constexpr RECT kMoved{100, 70, 160, 110};

// A COLORREF holds red in its low byte, while a QRgb holds it in bits 16 to 23. The mask drops
// alpha so values compare with pixels read the same way in Shown.
QRgb Rgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
}

// Halves with integer division; for kPlace this gives (50, 40).
QPoint Centre(const RECT& r) {
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The host cast to IOleObject, so that Add and Remove in the container are always given the same
// pointer for a host.
IUnknown* ObjectOf(BackdropHost* host) {
    return static_cast<IOleObject*>(host);
}

}  // namespace

class OnBackdrop : public ControlTest {
protected:
    // Every effect pause goes to an empty hook. The form, the container and one listed host
    // covering the form exist before each test, and Settle lets their windows finish setting up.
    void SetUp() override {
        ControlTest::SetUp();
        SetQuixEffectClock([](int) {});
        form = std::make_unique<testcontainer::Form>(200, 150, kFormColour);
        objects = platform::ole::ObjectContainer::Create();
        backdrop = NewHost(kHostPlace);
        Settle();
    }
    // The control fixture's teardown runs first. Each host is then removed from the container and
    // closed before the form holding their windows is destroyed, and the clock hook is cleared
    // last.
    void TearDown() override {
        ControlTest::TearDown();
        for (auto& h : hosts) {
            objects->Remove(ObjectOf(h.get()));
            h->Close(0);
        }
        hosts.clear();
        backdrop.reset();
        form.reset();
        SetQuixEffectClock(nullptr);
    }
    // A host on the form, one colour all over, listed by the container unless listed is false.
    ComPtr<BackdropHost> NewHost(const RECT& place, bool listed = true) {
        auto h = BackdropHost::Create();
        h->SetGradient(kBackdropColour, kBackdropColour);
        EXPECT_EQ(h->Place(form->Handle(), place), S_OK);
        if (listed) objects->Add(ObjectOf(h.get()));
        hosts.push_back(h);
        return h;
    }
    // A yellow box without a caption, in the container, placed at run time in the window.
    void PlaceWith(std::vector<std::pair<const char*, Variant>> props, HWND window = nullptr,
                   bool joined = true) {
        if (joined) host.JoinContainer(objects.get());
        RunTime(true);
        // The appearance properties go first, so an entry in props with the same name is set after
        // them and wins.
        props.insert(props.begin(), {{"BackStyle", Variant::I2(1)},
                                     {"BackColor", Variant::I4(static_cast<LONG>(kYellow))},
                                     {"Caption", Variant::String("")}});
        for (auto& [name, value] : props) ASSERT_TRUE(Set(Id(name), value).ok()) << name;
        // The control is activated at kPlace in the given window, the form by default. The host
        // then adopts the control's window, and Settle lets the resulting messages run before the
        // checks.
        ASSERT_EQ(host.Activate(window ? window : form->Handle(), kPlace), S_OK);
        backdrop->AdoptWindow(host.Window());
        Settle();
    }
    // Another control in the container, placed at run time at kMoved; null when that fails.
    std::unique_ptr<platform::ole::HostedControl> SecondControl(
        const std::vector<std::pair<const char*, Variant>>& props) {
        auto other = std::make_unique<platform::ole::HostedControl>();
        CShapectlCtrl* second = new CShapectlCtrl();
        HRESULT hr = other->Attach(second->GetControllingUnknown(), "Shape2", true);
        second->InternalRelease();
        // Any failure returns null, and each caller asserts on the result.
        if (FAILED(hr) || FAILED(other->InitNew())) return nullptr;
        other->JoinContainer(objects.get());
        for (const auto& [name, value] : props) {
            if (!platform::com::PutProperty(other->Dispatch(), Id(name), value).ok())
                return nullptr;
        }
        // The second control starts at kMoved, apart from the first control at kPlace.
        if (FAILED(other->Activate(form->Handle(), kMoved))) return nullptr;
        backdrop->AdoptWindow(other->Window());
        Settle();
        return other;
    }
    void MoveTo(const RECT& place) {
        ASSERT_EQ(host.Activate(form->Handle(), place), S_OK);
        Settle();
    }
    QRgb Shown(QPoint at) { return form->Picture().pixel(at) & 0xFFFFFF; }
    // The commands the host received since the last call.
    std::vector<BackdropHost::Received> Received(BackdropHost* h = nullptr) {
        h = h ? h : backdrop.get();
        auto r = h->received;
        h->received.clear();
        return r;
    }
    static int Count(const std::vector<BackdropHost::Received>& r, LONG code) {
        return static_cast<int>(
            std::count_if(r.begin(), r.end(), [code](const auto& x) { return x.code == code; }));
    }
    // Searches from the end, so the latest command with the code is returned, or null if there is
    // none.
    static const BackdropHost::Received* Last(const std::vector<BackdropHost::Received>& r,
                                              LONG code) {
        for (auto it = r.rbegin(); it != r.rend(); ++it) {
            if (it->code == code) return &*it;
        }
        return nullptr;
    }

    std::unique_ptr<testcontainer::Form> form;
    ComPtr<platform::ole::ObjectContainer> objects;
    // The first host, covering the whole form; the container lists it unless a test removes it.
    ComPtr<BackdropHost> backdrop;
    // Every host made, so that teardown can remove and close each one.
    std::vector<ComPtr<BackdropHost>> hosts;
};

// ---- finding the host ----

TEST_F(OnBackdrop, AControlOverAHostMovesIntoItRegistersAndIsPaintedIntoTheBackdrop) {
    PlaceWith({});
    EXPECT_EQ(GetParent(host.Window()), backdrop->Window());
    ASSERT_EQ(backdrop->Clients().size(), 1u);
    auto r = Received();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[0].code, BDH_GETDRAWTARGET);  // the search asks each host for its window
    EXPECT_EQ(r[1].code, BDH_REGISTERCLIENT);
    EXPECT_EQ(r[1].hostDraws, 0);
    EXPECT_EQ(r[1].last, 0);
    EXPECT_EQ(r[1].rect.x, kPlace.left);
    EXPECT_EQ(r[1].rect.width, kPlace.right - kPlace.left);
    EXPECT_TRUE(control->m_bHostAttached);
    EXPECT_EQ(control->m_props.DesignStyle, 0);
    // Shown, it reports itself; the host paints it into the backdrop and shows that.
    const auto* shown = Last(r, BDH_UPDATECLIENT);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->visible, 1);
    EXPECT_EQ(shown->hostDraws, 1);
    // The yellow reaches the backdrop's own drawing context as well as the screen, while a point
    // outside the control still shows the backdrop colour.
    EXPECT_EQ(GetPixel(backdrop->BackdropDC(), Centre(kPlace).x(), Centre(kPlace).y()), kYellow);
    EXPECT_EQ(Shown(Centre(kPlace)), Rgb(kYellow));
    EXPECT_EQ(Shown(QPoint(5, 5)), Rgb(kBackdropColour));
}

TEST_F(OnBackdrop, AHostThatIsAlreadyTheParentIsPreferredToAnOverlappingOneFoundEarlier) {
    // A second host covering the whole form, made after backdrop, whose window becomes the
    // control's window at activation.
    auto parent = NewHost(RECT{0, 0, 200, 150});
    PlaceWith({}, parent->Window());
    EXPECT_EQ(GetParent(host.Window()), parent->Window());
    EXPECT_EQ(parent->Clients().size(), 1u);
    EXPECT_TRUE(backdrop->Clients().empty());
    // The first host was asked first, and let go.
    auto first = Received(backdrop.get());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].code, BDH_GETDRAWTARGET);
    EXPECT_EQ(Count(first, BDH_REGISTERCLIENT), 0);
}

TEST_F(OnBackdrop, WithoutAHostInTheContainerASiblingThatAnswersBecomesTheParent) {
    // Unlisted, and at the lower-right corner away from kPlace, so it must be neither asked nor
    // used.
    auto away = NewHost(RECT{150, 120, 200, 150}, false);  // not under the control: not asked
    // Backdrop is no longer listed, but its window still lies under the control as a sibling, and
    // it is found that way.
    objects->Remove(ObjectOf(backdrop.get()));
    PlaceWith({});
    EXPECT_EQ(GetParent(host.Window()), backdrop->Window());
    EXPECT_EQ(backdrop->Clients().size(), 1u);
    EXPECT_TRUE(away->Clients().empty());
    EXPECT_TRUE(away->received.empty());
}

TEST_F(OnBackdrop, WithoutAnyHostTheControlStaysAnOrdinaryWindowOnTheForm) {
    objects->Remove(ObjectOf(backdrop.get()));
    // Closing the host as well leaves no window that could answer, so the control keeps the form
    // as its parent and paints itself there.
    backdrop->Close(0);
    PlaceWith({});
    EXPECT_EQ(GetParent(host.Window()), form->Handle());
    EXPECT_FALSE(control->m_bHostAttached);
    EXPECT_EQ(Shown(Centre(kPlace)), Rgb(kYellow));
}

// ---- reports and paints ----

// A move of the control on the host, without and with an effect.
struct MoveCase {
    const char* name;
    bool effect;
    BOOL hostDraws;  // in the report of the new place
    int targets;     // draw targets asked for
};

class AMoveOnTheHost : public OnBackdrop, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(AMoveOnTheHost, ReportsTheNewPlaceAndShowsTheControlThere) {
    PlaceWith({{"MEffect", Variant::I2(GetParam().effect ? 1 : 0)}});
    // The placement's commands are dropped, so only the move's commands are counted.
    Received();
    MoveTo(kMoved);
    auto r = Received();
    const auto* update = Last(r, BDH_UPDATECLIENT);
    ASSERT_NE(update, nullptr);
    // Without an effect the new place is reported with host-draws 1 and no draw target is asked
    // for. With an effect host-draws is 0 and one draw target is asked for.
    EXPECT_EQ(update->hostDraws, GetParam().hostDraws);
    EXPECT_EQ(update->last, 1);
    EXPECT_EQ(update->rect.x, kMoved.left);
    EXPECT_EQ(update->rect.y, kMoved.top);
    EXPECT_EQ(Count(r, BDH_GETDRAWTARGET), GetParam().targets);
    if (GetParam().targets) {
        // The draw target asked for after a move has no leading rectangle, unlike the one in the
        // redraw path below.
        EXPECT_FALSE(Last(r, BDH_GETDRAWTARGET)->leadingRect);
    }
    // With host-draws 0 the host leaves the new place to the control, which draws itself there
    // from the backdrop.
    EXPECT_EQ(Shown(Centre(kMoved)), Rgb(kYellow));
    EXPECT_EQ(Shown(QPoint(kMoved.left + 5, kMoved.bottom - 5)), Rgb(kYellow));
    // The old place must show the backdrop again, so what the control left behind is repainted.
    EXPECT_EQ(Shown(Centre(kPlace)), Rgb(kBackdropColour));
}

// The third argument names each instance after the case's name field.
INSTANTIATE_TEST_SUITE_P(Backdrop, AMoveOnTheHost,
                         ::testing::Values(MoveCase{"WithoutAnEffectOnlyReports", false, 1, 0},
                                           MoveCase{"WithAnEffectPaintsIntoTheHostsTarget", true, 0,
                                                    1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnBackdrop, AnotherClientsMoveWithAnEffectLeavesTheFirstShown) {
    PlaceWith({});
    auto other = SecondControl({{"MEffect", Variant::I2(1)},
                                {"BackStyle", Variant::I2(1)},
                                {"BackColor", Variant::I4(static_cast<LONG>(RGB(255, 0, 0)))},
                                {"Caption", Variant::String("")}});
    ASSERT_TRUE(other);
    // The first control's paint into the backdrop puts what lies beneath it on the screen first.
    ASSERT_EQ(other->Activate(form->Handle(), RECT{120, 10, 180, 50}), S_OK);
    Settle();
    EXPECT_EQ(Shown(Centre(kPlace)), Rgb(kYellow));
    EXPECT_EQ(Shown(QPoint(150, 30)), Rgb(RGB(255, 0, 0)));
    // kMoved, where the second control was, must be back to the backdrop colour.
    EXPECT_EQ(Shown(Centre(kMoved)), Rgb(kBackdropColour));
    // Closed here, because the fixture's teardown closes only the hosts.
    other->Close();
}

TEST_F(OnBackdrop, DrawingNotAllowedByTheHostSuppressesTheControlsOwnPaint) {
    PlaceWith({{"MEffect", Variant::I2(1)}});
    // Once the host disables drawing, m_bDrawAllowed must be false. The move still asks for one
    // draw target, but the moved place stays the backdrop colour.
    backdrop->EnableDraw(FALSE);
    EXPECT_FALSE(control->m_bDrawAllowed);
    Received();
    MoveTo(kMoved);
    auto r = Received();
    EXPECT_EQ(Count(r, BDH_GETDRAWTARGET), 1);
    EXPECT_EQ(Shown(Centre(kMoved)), Rgb(kBackdropColour));
}

TEST_F(OnBackdrop, DrawingNotAllowedSuppressesTheRunTimePaintOfAControlOnTheForm) {
    objects->Remove(ObjectOf(backdrop.get()));
    backdrop->Close(0);
    // With no host left, the control is queried for its backdrop client interface so the test can
    // send the command itself.
    auto client = platform::com::Query<IBackdropClient>(control->GetControllingUnknown(),
                                                        IID_IBackdropClient);
    ASSERT_TRUE(client);
    // A null argument turns drawing off, and a value of 1 turns it back on, as the two refreshes
    // show with the form colour and then yellow.
    EXPECT_EQ(client->Command(BDC_ENABLEDRAW, nullptr), S_OK);
    PlaceWith({});
    form->AdoptWindow(host.Window());
    ASSERT_TRUE(Call(Id("Refresh")).ok());
    Settle();
    EXPECT_EQ(Shown(Centre(kPlace)), Rgb(kFormColour));
    EXPECT_EQ(client->Command(BDC_ENABLEDRAW, reinterpret_cast<void*>(1)), S_OK);
    ASSERT_TRUE(Call(Id("Refresh")).ok());
    Settle();
    EXPECT_EQ(Shown(Centre(kPlace)), Rgb(kYellow));
}

TEST_F(OnBackdrop, TheZLevelReachesTheHostAndOrdersTheComposition) {
    PlaceWith({});
    Received();
    // Setting ZLevel sends an update that carries the level with host-draws 1, and the host keeps
    // the level for its client.
    ASSERT_TRUE(Set(Id("ZLevel"), Variant::I4(5)).ok());
    auto r = Received();
    const auto* update = Last(r, BDH_UPDATECLIENT);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->zLevel, 5);
    EXPECT_EQ(update->hostDraws, 1);
    EXPECT_EQ(backdrop->Clients().at(0).zLevel, 5);
}

TEST_F(OnBackdrop, SendToBottomPutsTheWindowBelowItsSiblings) {
    PlaceWith({});
    HWND other =
        platform::win::CreateChildWindow(backdrop->Window(), RECT{0, 0, 10, 10}, DefWindowProcA);
    ShowWindow(other, SW_SHOW);
    // A new child window starts at the bottom: raise it above the control first.
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(backdrop->Window(), GW_CHILD), other);
    // The control must come directly after the raised window in z-order, which with two children
    // is the bottom.
    backdrop->SendToClients(BDC_SENDTOBOTTOM, nullptr);
    EXPECT_EQ(GetWindow(other, GW_HWNDNEXT), host.Window());
    // Destroyed here, because it is not one of the hosts that teardown closes.
    DestroyWindow(other);
}

// ---- hiding ----

// A hide of the window while an effect runs: by SetWindowPos with SWP_HIDEWINDOW (which sends no
// WM_SHOWWINDOW) or by ShowWindow (WM_SHOWWINDOW first).
struct HideCase {
    const char* name;
    bool autoRedraw;
    bool byShowWindow;
    // How many times the control's count of host effect aborts must grow after the hide.
    int aborts;
};

class HideWhileAnEffectRuns : public OnBackdrop, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HideWhileAnEffectRuns, AbortsItOnlyWithoutAutoRedraw) {
    // The effect properties make RedrawControl start an effect; AutoRedraw decides whether the
    // hide may abort it.
    PlaceWith({{"MEffect", Variant::I2(1)},
               {"MultiEffect", Variant::Bool(true)},
               {"EffectCue", Variant::Bool(true)},
               {"AutoRedraw", Variant::Bool(GetParam().autoRedraw)}});
    control->RedrawControl();
    // Where the paint shows its effect on the user-interface thread, no worker is left waiting
    // for its cue: the control is given the state a running worker leaves, a live thread in the
    // handle slot with the running flag, which ends when the cancel flag is set.
    std::unique_ptr<platform::base::WorkerThread> stand_in;
    const bool realWorker = control->IsEffectRunning();
    if (!realWorker) {
        CShapectlCtrl* c = control;
        stand_in = std::make_unique<platform::base::WorkerThread>(
            [c]() -> DWORD {
                // Polls the cancel flag every millisecond and clears the running flag on leaving.
                while (!c->m_bEffectCancel.Load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                c->m_bEffectRunning.Store(FALSE);
                return 0;
            },
            THREAD_PRIORITY_NORMAL, 0);
        // The control's cancel, running and handle fields are given running values, so
        // IsEffectRunning must then report a run.
        control->m_bEffectCancel.Store(FALSE);
        control->m_bEffectRunning.Store(TRUE);
        // The handle slot holds the WorkerThread pointer cast to HANDLE.
        control->m_hEffectThread.Store(reinterpret_cast<HANDLE>(stand_in.get()));
        ASSERT_TRUE(control->IsEffectRunning());
    }
    Received();
    if (GetParam().byShowWindow) {
        ShowWindow(host.Window(), SW_HIDE);
    } else {
        SetWindowPos(host.Window(), nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EXPECT_FALSE(IsWindowVisible(host.Window()));
    // Without AutoRedraw both ways of hiding count one abort; with AutoRedraw there are none.
    EXPECT_EQ(control->m_nHostEffectAborts, GetParam().aborts);
    if (realWorker && GetParam().aborts) {
        // Only an effect the control started itself is checked for m_EffectAborted.
        EXPECT_TRUE(control->m_EffectAborted);
    }
    auto r = Received();
    const auto* update = Last(r, BDH_UPDATECLIENT);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->visible, 0);
    EXPECT_EQ(update->hostDraws, 1);
    // The thread is ended through the cancel flag and waited for. The handle slot is cleared
    // before the unique_ptr destroys the thread object at the end of the scope.
    if (stand_in) {
        control->m_bEffectCancel.Store(TRUE);
        stand_in->Wait(INFINITE);
        control->m_hEffectThread.Store(nullptr);
        control->m_bEffectRunning.Store(FALSE);
    } else if (control->IsEffectRunning()) {
        // A real effect still running is aborted so that it does not outlive the test.
        control->AbortEffect();
    }
}

INSTANTIATE_TEST_SUITE_P(Backdrop, HideWhileAnEffectRuns,
                         ::testing::Values(HideCase{"WithoutAutoRedraw", false, false, 1},
                                           HideCase{"ByShowWindowWithoutAutoRedraw", false, true,
                                                    1},
                                           HideCase{"WithAutoRedraw", true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnBackdrop, AnAttachedWindowIsMovedAndHiddenWithoutRedrawTheHostRepaints) {
    PlaceWith({});
    RECT r{0, 0, 0, 0};
    ASSERT_EQ(control->m_bHostAttached, TRUE);
    ShowWindow(host.Window(), SW_HIDE);
    Settle();
    // No update region is left on the host window after the hide, yet the control's place shows
    // the backdrop colour again.
    EXPECT_FALSE(GetUpdateRect(backdrop->Window(), &r, FALSE));
    EXPECT_EQ(backdrop->Clients().at(0).visible, 0);
    EXPECT_EQ(Shown(Centre(kPlace)), Rgb(kBackdropColour));
    ShowWindow(host.Window(), SW_SHOW);
    Settle();
    // Showing the window again reports visible 1, and the yellow returns.
    EXPECT_EQ(backdrop->Clients().at(0).visible, 1);
    EXPECT_EQ(Shown(Centre(kPlace)), Rgb(kYellow));
}

// ---- the redraw path ----

struct RedrawCase {
    const char* name;
    bool attached, visible, update, run, effect, preview, pending;
    // What follows: an invalidation, the host's redraw of the area, the host-side paint (the
    // update with host-draws 0 and the draw target for the area), or nothing.
    enum { Invalidate, RedrawRect, HostPaint, Nothing } expect;
};

class RedrawControlSteps : public OnBackdrop, public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(RedrawControlSteps, FollowTheControlsState) {
    const RedrawCase& c = GetParam();
    PlaceWith({});
    RunTime(c.run);
    // The fields are written directly, so each branch of RedrawControl can be reached without
    // building the real state; m_redrawTrace counts the invalidations.
    control->m_bHostAttached = c.attached;
    control->m_bHostVisible = c.visible;
    control->m_props.Update = c.update;
    control->m_props.MEffect = c.effect ? 1 : 0;
    control->m_props.Preview = c.preview;
    control->m_bHostUpdatePending = c.pending;
    Received();
    control->m_redrawTrace = {};
    control->RedrawControl();
    auto r = Received();
    EXPECT_EQ(control->m_redrawTrace.invalidations, c.expect == RedrawCase::Invalidate ? 1 : 0);
    EXPECT_EQ(Count(r, BDH_REDRAWRECT), c.expect == RedrawCase::RedrawRect ? 1 : 0);
    if (c.expect == RedrawCase::RedrawRect) {
        EXPECT_EQ(Last(r, BDH_REDRAWRECT)->rect.x, kPlace.left);
        EXPECT_EQ(Last(r, BDH_REDRAWRECT)->rect.height, kPlace.bottom - kPlace.top);
    }
    if (c.expect == RedrawCase::HostPaint) {
        // The host-side paint is exactly two commands: the update with host-draws 0, then a draw
        // target with a leading rectangle at the control's place.
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].code, BDH_UPDATECLIENT);
        EXPECT_EQ(r[0].hostDraws, 0);
        EXPECT_EQ(r[1].code, BDH_GETDRAWTARGET);
        EXPECT_TRUE(r[1].leadingRect);
        EXPECT_EQ(r[1].rect.y, kPlace.top);
    } else if (c.expect == RedrawCase::Nothing) {
        EXPECT_TRUE(r.empty());
    }
    // Update and attachment are put back so that teardown runs with the control attached as usual.
    control->m_props.Update = TRUE;
    control->m_bHostAttached = TRUE;
}

// Not attached, the control invalidates itself, and so does a hidden control. At run time without
// Update nothing happens. Attached and shown, an effect paints through the host at run time unless
// the first paint is pending, and at design time only with Preview. Every other shown case has the
// host redraw the rectangle.
INSTANTIATE_TEST_SUITE_P(
    Backdrop, RedrawControlSteps,
    ::testing::Values(
        // name, attached, visible, update, run, effect, preview, pending, expect
        RedrawCase{"NotAttached", false, true, true, true, false, false, false,
                   RedrawCase::Invalidate},
        RedrawCase{"NotAttachedRunTimeWithoutUpdate", false, true, false, true, false, false, false,
                   RedrawCase::Nothing},
        RedrawCase{"NotAttachedDesignTimeWithoutUpdate", false, true, false, false, false, false,
                   false, RedrawCase::Invalidate},
        RedrawCase{"Hidden", true, false, true, true, true, false, false, RedrawCase::Invalidate},
        RedrawCase{"RunTimeWithoutUpdate", true, true, false, true, true, false, false,
                   RedrawCase::Nothing},
        RedrawCase{"NoEffect", true, true, true, true, false, false, false, RedrawCase::RedrawRect},
        RedrawCase{"EffectAtDesignTime", true, true, true, false, true, false, false,
                   RedrawCase::RedrawRect},
        RedrawCase{"EffectAtDesignTimeWithPreview", true, true, true, false, true, true, false,
                   RedrawCase::HostPaint},
        RedrawCase{"EffectBeforeTheFirstPaint", true, true, true, true, true, false, true,
                   RedrawCase::Nothing},
        RedrawCase{"Effect", true, true, true, true, true, false, false, RedrawCase::HostPaint}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the end of the attachment ----

TEST_F(OnBackdrop, ClosingTheControlRemovesItsClientAndClosingTheHostDetachesIt) {
    PlaceWith({});
    auto other = SecondControl({});
    ASSERT_TRUE(other);
    ASSERT_EQ(backdrop->Clients().size(), 2u);
    other->Close();
    EXPECT_EQ(backdrop->Clients().size(), 1u);
    // Closing the second control sends exactly one remove command and leaves the first control
    // registered.
    EXPECT_EQ(Count(Received(), BDH_REMOVECLIENT), 1);
    // Closing the host detaches the remaining control: its flag clears, its drawing context
    // becomes null and its window returns to the form.
    backdrop->Close(0);
    EXPECT_FALSE(control->m_bHostAttached);
    EXPECT_EQ(control->m_hBackdropDC, nullptr);
    EXPECT_EQ(GetParent(host.Window()), form->Handle());
}
