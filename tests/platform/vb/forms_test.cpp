/*
 * Tests the vb form layer: a default instance that builds and loads its form on first touch and
 * builds it afresh after an unload, twip geometry, activation, walking controls, timers on a
 * manual or real clock, scripted dialogs, and End. TestForm logs each step of its life into
 * g_events, and the tests compare that log in exact order. Every test shares the global TestForm1,
 * so the fixture clears the log first and afterwards unloads the form and flushes deferred
 * deletions. ManualClock switches timers to the manual clock before the form is rebuilt, so its
 * Timer1 runs on that clock.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <functional>

#include "platform/vb/App.h"
#include "platform/vb/Dialogs.h"
#include "platform/vb/Error.h"
#include "platform/vb/Form.h"
#include "platform/vb/Intrinsics.h"
#include "platform/vb/Menu.h"
#include "platform/vb/Timer.h"
#include "tests/support/window_drag.h"

namespace {

// Life-cycle log shared by every TestForm instance; SetUp empties it so each test sees only its
// own events.
std::vector<std::string> g_events;

class TestForm : public vb::Form {
public:
    vb::Label Label1{this, "Label1", "designed"};
    vb::TextBox Text1{this, "Text1"};
    // Interval 100 and designed disabled: TimersTickOnTheManualClock counts no ticks until it
    // enables the timer.
    vb::Timer Timer1{this, "Timer1", 100, false};
    vb::Menu top{this, "top", "Top"};
    vb::Menu first{this, "first", "First", &top};
    // The caption "-" makes this a separator; the popup test expects choosing it to run no Click.
    vb::Menu sep{this, "sep", "-", &top};
    vb::Menu second{this, "second", "Second", &top};
    // These counters live on the instance, so a form rebuilt after an unload starts again from
    // zero.
    int loads = 0, ticks = 0;

    TestForm() : vb::Form("TestForm", "Test") {
        g_events.push_back("construct");
        // Handlers are wired in the constructor, so each fresh instance has them; a test may
        // replace OnTimer on one instance only.
        Timer1.OnTimer = [this] { ++ticks; };
        first.Click = [] { g_events.push_back("first_Click"); };
        second.Click = [] { g_events.push_back("second_Click"); };
    }
    ~TestForm() override { g_events.push_back("destroy"); }
    void Form_Load() override;
    void Form_Unload(int& Cancel) override {
        g_events.push_back("unload");
        // A true cancelUnload becomes a nonzero Cancel, which AnUnloadCanBeCancelled expects to
        // keep the form loaded.
        Cancel = cancelUnload;
    }
    void Form_Terminate() override { g_events.push_back("terminate"); }
    void Form_Activate() override { ++activations; }
    void Form_MouseDown(int, int, float, float) override {
        // The check skips an empty std::function, since calling one throws std::bad_function_call.
        if (formMouseDown) formMouseDown();
    }
    bool cancelUnload = false;
    int activations = 0;
    std::function<void()> formMouseDown;
};

// Dereferencing this builds and loads a TestForm; IsLoaded only reports and never builds one.
vb::DefaultForm<TestForm> TestForm1;

void TestForm::Form_Load() {
    ++loads;
    g_events.push_back("load");
    // A load may touch its own default instance: it is the form being loaded.
    TestForm1->Label1.SetCaption("loaded");
}

// Runs the pending DeferredDelete events first, so unloaded forms are destroyed and log "destroy"
// before the next touch.
void Flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The manual clock for one test; the default form is made anew on it.
struct ManualClock {
    // The clock is switched before the unload, so whatever touches TestForm1 next is built with
    // manual timers; the destructor only switches back and leaves unloading to TearDown.
    ManualClock() {
        vb::TimerClock::UseManual(true);
        vb::Unload(*TestForm1);
        Flush();
    }
    ~ManualClock() { vb::TimerClock::UseManual(false); }
};

class Forms : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    void TearDown() override {
        // Checking IsLoaded first keeps TearDown from building and loading a form just to unload
        // it.
        if (TestForm1.IsLoaded()) vb::Unload(*TestForm1);
        Flush();
    }
};

}  // namespace

TEST_F(Forms, TheFirstTouchCreatesAndLoadsTheDefaultInstanceOnce) {
    EXPECT_FALSE(TestForm1.IsLoaded());
    // Reading the caption gives "loaded", not the designed text, so Form_Load has already run by
    // the time the first access returns.
    EXPECT_EQ(TestForm1->Label1.Caption(), "loaded");
    TestForm1->Text1.SetText("x");
    EXPECT_EQ(TestForm1->loads, 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"construct", "load"}));
    EXPECT_FALSE(TestForm1->Visible());  // loaded, not shown
}

TEST_F(Forms, AnUnloadedFormComesBackFreshOnItsNextTouch) {
    TestForm1->Text1.SetText("typed");
    TestForm* first = &*TestForm1;
    vb::Unload(*TestForm1);
    EXPECT_FALSE(TestForm1.IsLoaded());
    Flush();
    // The empty text and a load count of 1 show that this is a new object, not the old one
    // reloaded.
    EXPECT_EQ(TestForm1->Text1.Text(), "");
    EXPECT_EQ(TestForm1->loads, 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"construct", "load", "unload", "terminate",
                                                  "destroy", "construct", "load"}));
    (void)first;
}

TEST_F(Forms, AnUnloadCanBeCancelled) {
    TestForm1->cancelUnload = true;
    vb::Unload(*TestForm1);
    EXPECT_TRUE(TestForm1.IsLoaded());
    TestForm1->cancelUnload = false;
}

TEST_F(Forms, ShowHideAndGeometryInTwips) {
    TestForm& f = *TestForm1;
    // Move takes twips: 4500 wide becomes 300 pixels, so 15 twips make a pixel here, and Label1's
    // 150,300,1500,450 becomes 10,20,100,30.
    f.Move(1500, 3000, 4500, 3000);
    f.Show();
    EXPECT_TRUE(f.Visible());
    EXPECT_FLOAT_EQ(f.Width(), 4500);
    EXPECT_FLOAT_EQ(f.Height(), 3000);
    EXPECT_EQ(f.window()->width(), 300);
    f.Hide();
    EXPECT_FALSE(f.Visible());
    f.SetWindowState(vb::vbMinimized);
    EXPECT_EQ(f.WindowState(), vb::vbMinimized);
    f.SetWindowState(vb::vbNormal);
    EXPECT_EQ(f.WindowState(), vb::vbNormal);
    f.Label1.Move(150, 300, 1500, 450);
    EXPECT_EQ(f.Label1.widget()->geometry(), QRect(10, 20, 100, 30));
}

// Activation is counted on the first activation, is not counted again when coming back from a
// window that is no form, and is counted again after a Hide.
TEST_F(Forms, ActivateFiresWhenTheActiveWindowMovesBetweenFormsOnly) {
    TestForm& f = *TestForm1;
    auto activate = [](QWidget* w) {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(w, &e);
    };
    QWidget other;  // a window that is no form, such as a dialog or another program's
    activate(f.window());
    EXPECT_EQ(f.activations, 1);
    activate(&other);
    activate(f.window());  // back from elsewhere: no new activation
    EXPECT_EQ(f.activations, 1);
    f.Hide();
    activate(f.window());  // shown again after hiding
    EXPECT_EQ(f.activations, 2);
}

// A handler of a press that starts a window move (a press on the caption) may run after the
// pointer has gone on: the point pressed still stays under the pointer, on the form itself and on
// a control alike.
TEST_F(Forms, AMoveStartedByAPressKeepsThePointPressedUnderThePointer) {
    TestForm& f = *TestForm1;
    f.Move(1500, 1500, 4500, 3000);
    f.Label1.Move(1500, 750, 1500, 450);
    f.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window()));
    f.formMouseDown = [&f] { testing_support::StartMoveLate(f.hWnd()); };
    f.Label1.MouseDown = [&f](int, int, float, float) { testing_support::StartMoveLate(f.hWnd()); };
    // The same drag is tried with a press on the form and with a press on a control; each must
    // move the window by exactly the offset dragged.
    for (QWidget* pressed : {f.window(), f.Label1.widget()}) {
        EXPECT_EQ(testing_support::DragBy(pressed, QPoint(60, 40)), QPoint(60, 40))
            << pressed->metaObject()->className();
    }
}

TEST_F(Forms, ControlsCanBeWalkedAndToldApart) {
    std::vector<std::string> labels;
    // Controls() yields each control as a vb::Control, so a dynamic_cast is what separates the
    // Labels from the others.
    for (vb::Control* c : TestForm1->Controls()) {
        if (dynamic_cast<vb::Label*>(c)) labels.push_back(c->Name());
    }
    EXPECT_EQ(labels, std::vector<std::string>{"Label1"});
    EXPECT_EQ(TestForm1->ControlByName("Text1")->TypeName(), std::string("TextBox"));
    EXPECT_STREQ(TestForm1->Text1.ClassName(), "ThunderRT6TextBox");
    EXPECT_STREQ(TestForm1->ClassName(), "ThunderRT6FormDC");
}

// Trace: 1000 ms while disabled gives 0 ticks; once enabled, 99 ms gives 0, 1 more gives 1 at 100,
// and 250 more passes 200 and 300 for 3. An interval of 0, or a disabled timer, gives no more.
TEST_F(Forms, TimersTickOnTheManualClock) {
    ManualClock clock;
    TestForm& f = *TestForm1;
    vb::TimerClock::Advance(1000);
    EXPECT_EQ(f.ticks, 0);  // designed disabled
    f.Timer1.SetEnabled(true);
    vb::TimerClock::Advance(99);
    EXPECT_EQ(f.ticks, 0);
    vb::TimerClock::Advance(1);
    EXPECT_EQ(f.ticks, 1);
    vb::TimerClock::Advance(250);
    EXPECT_EQ(f.ticks, 3);
    f.Timer1.SetInterval(0);
    vb::TimerClock::Advance(1000);
    EXPECT_EQ(f.ticks, 3);
    f.Timer1.SetInterval(50);
    f.Timer1.SetEnabled(false);
    vb::TimerClock::Advance(1000);
    EXPECT_EQ(f.ticks, 3);
}

TEST_F(Forms, AFailingTimerEventIsReportedAndTheTimerGoesOn) {
    ManualClock clock;
    TestForm& f = *TestForm1;
    // The handler raises on every tick, yet Advance(300) must not throw and all three periods must
    // still tick.
    f.Timer1.OnTimer = [&f] {
        ++f.ticks;
        vb::Raise(vb::vbErrInvalidProcedureCall);
    };
    f.Timer1.SetEnabled(true);
    EXPECT_NO_THROW(vb::TimerClock::Advance(300));
    EXPECT_EQ(f.ticks, 3);
}

TEST_F(Forms, AnUnloadedFormsTimersNeverFireAgain) {
    ManualClock clock;
    int ticks = 0;
    TestForm1->Timer1.OnTimer = [&] { ++ticks; };
    TestForm1->Timer1.SetEnabled(true);
    vb::TimerClock::Advance(100);
    vb::Unload(*TestForm1);  // the object lives on until the event loop deletes it
    // The unloaded object is still alive here, yet its timer stays silent; Flush then deletes it.
    vb::TimerClock::Advance(1000);
    EXPECT_EQ(ticks, 1);
    Flush();
}

namespace {
class SelfUnloading : public vb::Form {
public:
    SelfUnloading() : vb::Form("SelfUnloading", "") {}
    void Form_Load() override;
};
vb::DefaultForm<SelfUnloading> SelfUnloading1;
// A form that unloads itself while loading makes Show throw vbErrObjectUnloaded and leaves it
// unloaded.
void SelfUnloading::Form_Load() {
    vb::Unload(*this);
}
}  // namespace

TEST_F(Forms, AFormThatUnloadsItselfInItsLoadIsReportedUnloaded) {
    int number = 0;
    try {
        SelfUnloading1->Show();
    } catch (const vb::RuntimeError& e) {
        number = e.Number();
    }
    EXPECT_EQ(number, vb::vbErrObjectUnloaded);
    EXPECT_FALSE(SelfUnloading1.IsLoaded());
    Flush();
}

// With no ManualClock the timer runs on the event loop; qWaitFor allows up to 5000 ms for two
// ticks at 10 ms.
TEST_F(Forms, RealTimersTickOnTheEventLoop) {
    TestForm& f = *TestForm1;
    f.Timer1.SetInterval(10);
    f.Timer1.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.ticks >= 2; }, 5000));
}

// Answers are used in the order queued: the first popup picks "second", the second picks the
// separator, and only the first MsgBox has an answer. The second MsgBox gets vbOK and the second
// InputBox gets "", so the log holds six entries, the fourth being the second MsgBox.
TEST_F(Forms, PopupMenusAndMessageBoxesFollowTheScript) {
    vb::DialogScript script;
    script.AnswerPopupMenu("second");
    script.AnswerPopupMenu("sep");  // a separator is no choice
    script.AnswerMsgBox(vb::vbYes);
    TestForm1->PopupMenu(TestForm1->top);
    TestForm1->PopupMenu(TestForm1->top);
    EXPECT_EQ(vb::MsgBox("Sure?", vb::vbYesNo, "Question"), vb::vbYes);
    EXPECT_EQ(vb::MsgBox("File Not Found", vb::vbOKOnly, "Error"), vb::vbOK);
    script.AnswerInputBox("mylist");
    EXPECT_EQ(vb::InputBox("Name of the list?", "ListName for Kesto Player"), "mylist");
    EXPECT_EQ(vb::InputBox("Name of the list?", "ListName for Kesto Player"), "");  // Cancel
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "second_Click"), 1);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "first_Click"), 0);
    ASSERT_EQ(script.Log().size(), 6u);
    EXPECT_EQ(script.Log()[3].prompt, "File Not Found");
    EXPECT_EQ(script.Log()[3].title, "Error");
    EXPECT_EQ(script.Log()[4].kind, "InputBox");
}

// End must run the handler once and throw ProgramEnded, which is not a std::exception, so
// ResumeNext's steps do not take it for a run-time error.
TEST(End, ATestSeesTheEndInsteadOfLeaving) {
    int ended = 0;
    vb::SetEndHandler([&] { ++ended; });
    bool after = false;
    vb::ResumeNext([&] {
        try {
            vb::End();
        } catch (const std::exception&) {
            after = true;  // not a run-time error: no step swallows it
        } catch (const vb::ProgramEnded&) {
        }
    });
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(after);
    // The handler is cleared so that later tests do not count on ended after this frame is gone.
    vb::SetEndHandler(nullptr);
}
