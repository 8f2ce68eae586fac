// The module's unload check: DllCanUnloadNow answers S_FALSE while anything the module queued,
// started or installed can still run its code (a posted message, a paint, a message sent from
// another thread, a timer, a worker thread), and S_OK again once that has run, been stopped or
// been dropped with its window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/base/thread.h"
#include "platform/ole/factory.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"
#include "platform/win/winmsg.h"

namespace {

constexpr UINT kPing = WM_USER + 7;

// A form with a hidden child window whose procedure counts the pings it is sent.
struct Windows {
    QWidget form;
    HWND window = nullptr;
    int pings = 0;

    Windows() {
        form.resize(100, 80);
        window =
            platform::win::CreateChildWindow(platform::win::HandleOf(&form), RECT{10, 10, 60, 50},
                                             [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                                 if (m == kPing) ++pings;
                                                 return DefWindowProcA(h, m, w, l);
                                             });
    }
    ~Windows() {
        if (IsWindow(window)) DestroyWindow(window);
        // What the windows queued ends with them (or runs here), and leaves nothing pending.
        RunEvents([] { return false; }, 50);
    }

    // Lets the user-interface thread handle what waits until `done` (at most `ms`).
    static void RunEvents(const std::function<bool()>& done, int ms = 5000) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents();
    }
};

struct PendingCase {
    const char* name;
    // Leaves one piece of the module's work pending.
    std::function<void(Windows&)> start;
    // Ends it the way the case says; the check that it went as said.
    std::function<void(Windows&)> finish;
};

std::unique_ptr<platform::base::WorkerThread> g_worker;
std::thread g_sender;
std::atomic<bool> g_sent{false};

const PendingCase kCases[] = {
    {"a posted message, until it is handled",
     [](Windows& w) { PostMessageA(w.window, kPing, 0, 0); },
     [](Windows& w) {
         Windows::RunEvents([&] { return w.pings == 1; });
         EXPECT_EQ(w.pings, 1);
     }},
    {"a message posted from another thread, until it is handled",
     [](Windows& w) { std::thread([&] { PostMessageA(w.window, kPing, 0, 0); }).join(); },
     [](Windows& w) {
         Windows::RunEvents([&] { return w.pings == 1; });
         EXPECT_EQ(w.pings, 1);
     }},
    {"a posted message, until its window is destroyed before its turn",
     [](Windows& w) { PostMessageA(w.window, kPing, 0, 0); },
     [](Windows& w) {
         DestroyWindow(w.window);  // drops what waited for it, at once
         EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);
         Windows::RunEvents([] { return false; }, 50);
         EXPECT_EQ(w.pings, 0);
     }},
    {"a paint, until it is delivered", [](Windows& w) { ShowWindow(w.window, SW_SHOW); },
     [](Windows& w) {
         Windows::RunEvents([&] { return platform::win::PaintCount(w.window) == 1; });
         EXPECT_EQ(platform::win::PaintCount(w.window), 1);
     }},
    {"a message sent from another thread, until it is handled",
     [](Windows& w) {
         g_sent = false;
         g_sender = std::thread([&] {
             SendMessageA(w.window, kPing, 0, 0);
             g_sent = true;
         });
         // The sender waits for the user-interface thread, which runs nothing until the end.
         while (platform::win::QueuedCallCount() == 0) std::this_thread::yield();
     },
     [](Windows& w) {
         Windows::RunEvents([] { return g_sent.load(); });
         g_sender.join();
         EXPECT_EQ(w.pings, 1);
     }},
    {"a timer, until it is killed", [](Windows& w) { SetTimer(w.window, 3, 60000, nullptr); },
     [](Windows& w) { EXPECT_TRUE(KillTimer(w.window, 3)); }},
    {"a timer, until its window is destroyed",
     [](Windows& w) { SetTimer(w.window, 3, 60000, nullptr); },
     [](Windows& w) { DestroyWindow(w.window); }},
    {"a worker thread, until its object has waited for its end",
     [](Windows&) {
         g_worker = std::make_unique<platform::base::WorkerThread>(
             [] { return DWORD{0}; }, THREAD_PRIORITY_NORMAL, CREATE_SUSPENDED);
     },
     [](Windows&) { g_worker.reset(); }},
};

void PrintTo(const PendingCase& c, std::ostream* os) {
    *os << c.name;
}

class UnloadCheck : public ::testing::TestWithParam<PendingCase> {};

}  // namespace

TEST_P(UnloadCheck, AnswersNotYetWhileTheWorkIsPendingAndYesOnceItHasGone) {
    SCOPED_TRACE(GetParam().name);
    Windows windows;
    Windows::RunEvents([] { return false; }, 50);
    ASSERT_EQ(AfxDllCanUnloadNow(), S_OK) << "nothing is pending at first";
    GetParam().start(windows);
    EXPECT_EQ(AfxDllCanUnloadNow(), S_FALSE);
    GetParam().finish(windows);
    EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Work, UnloadCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PendingCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });
