/*
 * Runs window procedures for messages sent across threads, for timers and for window relations
 * over Qt widgets. A message sent from another thread is queued under one mutex and run on the
 * user-interface thread while the sender blocks. Window timers and the internal clock timers share
 * one table. They run either on Qt's timers or on a manual clock that only AdvanceTimers moves.
 * Window relations are read from each parent's Qt children, topmost first.
 */
#include "platform/win/winmsg.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/win/internal.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace platform::win {

namespace {

// Without an application every thread counts as the user-interface thread, so SendToProcedure
// never queues onto a null instance.
bool OnUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

LRESULT CallProcedure(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (WindowProc proc = internal::ProcOf(hWnd)) return proc(hWnd, Msg, wParam, lParam);
    return DefWindowProcA(hWnd, Msg, wParam, lParam);
}

// ---- timers ----

struct Timer {
    UINT interval = 0;
    long long due = 0;         // on the manual clock
    QPointer<QTimer> qtTimer;  // on Qt's timers
};

// One table for the whole module. manual selects the clock, now is the manual clock in
// milliseconds, all holds the SetTimer timers keyed by window and id, and a clock timer is in
// clocksDue only while it is started on the manual clock.
struct Timers {
    bool manual = false;
    long long now = 0;
    std::map<std::pair<HWND, UINT_PTR>, Timer> all;
    std::set<internal::ClockTimer*> clocks;                // every clock timer there is
    std::map<internal::ClockTimer*, long long> clocksDue;  // the started ones, on the manual clock
};

Timers& timers() {  // user-interface thread only
    static Timers t;
    return t;
}

// A timer whose window has gone is removed instead of fired, so a stale entry ends at its next
// tick.
void Fire(HWND hWnd, UINT_PTR id) {
    if (!IsWindow(hWnd)) {
        KillTimer(hWnd, id);
        return;
    }
    CallProcedure(hWnd, WM_TIMER, id, 0);
}

bool IsChild(QWidget* w) {
    return w && !w->isWindow();
}

// The child windows of a parent, topmost first.
std::vector<QWidget*> ChildrenTopFirst(QWidget* parent) {
    std::vector<QWidget*> out;
    if (!parent) return out;
    const QObjectList& list = parent->children();
    // Qt keeps a raised widget at the end of children(), so walking the list backwards yields the
    // topmost first; top-level windows among the children are left out.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto* w = qobject_cast<QWidget*>(*it);
        if (IsChild(w)) out.push_back(w);
    }
    return out;
}

}  // namespace

namespace {

// Messages sent from other threads wait here for the user-interface thread. They pass under this
// one mutex (not inside Qt's queued call, whose locks the thread checker cannot see), so the
// sender's arguments and the procedure's result cross the threads through it.
struct SentCall {
    HWND hWnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
};

std::mutex g_sentMutex;
std::condition_variable g_sentDone;
std::deque<SentCall*> g_sent;

// Drains the whole queue, so one queued run may serve several senders and later runs find the
// queue empty. The procedure runs with the mutex released.
void RunSentCalls() {
    for (;;) {
        SentCall* call;
        {
            std::lock_guard lock(g_sentMutex);
            if (g_sent.empty()) return;
            call = g_sent.front();
            g_sent.pop_front();
        }
        LRESULT result = IsWindow(call->hWnd)
                             ? CallProcedure(call->hWnd, call->msg, call->wParam, call->lParam)
                             : 0;
        {
            std::lock_guard lock(g_sentMutex);
            call->result = result;
            call->done = true;
        }
        g_sentDone.notify_all();
    }
}

}  // namespace

// From another thread the call lives on the sender's stack. This holds only because the sender
// blocks until done is set, and after that the user-interface thread no longer touches it.
LRESULT SendToProcedure(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (OnUiThread()) return CallProcedure(hWnd, Msg, wParam, lParam);
    SentCall call{hWnd, Msg, wParam, lParam};
    std::unique_lock lock(g_sentMutex);
    g_sent.push_back(&call);
    internal::QueueCall(QCoreApplication::instance(), [] { RunSentCalls(); });
    // wait releases the mutex while blocked, which lets RunSentCalls take it to pop the call and
    // store the result.
    g_sentDone.wait(lock, [&] { return call.done; });
    return call.result;
}

namespace internal {

ClockTimer::ClockTimer(std::function<void()> fire) : fire_(std::move(fire)) {
    timers().clocks.insert(this);
}

ClockTimer::~ClockTimer() {
    Stop();
    timers().clocks.erase(this);
    delete qtTimer_;
}

// A negative interval counts as 0. Starting a timer that is already started restarts it from now.
void ClockTimer::Start(int ms) {
    interval_ = std::max(0, ms);
    Timers& t = timers();
    if (t.manual) {
        t.clocksDue[this] = t.now + interval_;
        return;
    }
    if (!qtTimer_) {
        qtTimer_ = new QTimer;
        qtTimer_->setSingleShot(true);
        QObject::connect(qtTimer_, &QTimer::timeout, [this] { FireClockTimer(this); });
    }
    qtTimer_->start(interval_);
}

void ClockTimer::Stop() {
    timers().clocksDue.erase(this);
    if (qtTimer_) qtTimer_->stop();
}

bool ClockTimer::Active() const {
    return timers().clocksDue.count(const_cast<ClockTimer*>(this)) != 0 ||
           (qtTimer_ && qtTimer_->isActive());
}

void FireClockTimer(ClockTimer* timer) {
    timers().clocksDue.erase(timer);
    // The function may start the timer again, or end its owner.
    std::function<void()> fire = timer->fire_;
    fire();
}

// The started clock timers go over to the other clock, each started again with its interval.
void MoveClockTimers(bool manual) {
    // Remaining time is not carried over: each started timer gets its full interval again from the
    // new clock's current time.
    Timers& t = timers();
    std::vector<ClockTimer*> started;
    for (ClockTimer* timer : t.clocks) {
        if (timer->Active()) started.push_back(timer);
        timer->Stop();
    }
    t.manual = manual;
    for (ClockTimer* timer : started) timer->Start(timer->interval_);
}

long long ClockNow() {
    if (timers().manual) return timers().now;
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace internal

// The SetTimer timers are dropped in both directions, not moved over. The manual clock goes back
// to 0 before the clock timers restart, so on it they fall due at their interval.
void UseManualTimers(bool manual) {
    Timers& t = timers();
    for (auto& [key, timer] : t.all) delete timer.qtTimer.data();
    t.all.clear();
    t.now = 0;
    internal::MoveClockTimers(manual);
}

void AdvanceTimers(int milliseconds) {
    Timers& t = timers();
    // Each pass fires the single timer that is due earliest within end. The procedure it runs may
    // add, kill or restart timers, and the next pass sees the table as they left it.
    const long long end = t.now + std::max(0, milliseconds);
    for (;;) {
        auto next = t.all.end();
        for (auto it = t.all.begin(); it != t.all.end(); ++it) {
            if (it->second.due <= end && (next == t.all.end() || it->second.due < next->second.due))
                next = it;
        }
        auto clock = t.clocksDue.end();
        for (auto it = t.clocksDue.begin(); it != t.clocksDue.end(); ++it) {
            if (it->second <= end && (clock == t.clocksDue.end() || it->second < clock->second))
                clock = it;
        }
        // On equal due times a clock timer fires before a window timer; among window timers the
        // first in key order wins.
        if (clock != t.clocksDue.end() &&
            (next == t.all.end() || clock->second <= next->second.due)) {
            t.now = clock->second;
            internal::FireClockTimer(clock->first);
            continue;
        }
        if (next == t.all.end()) break;
        t.now = next->second.due;
        // The due time moves on before the procedure runs, so a KillTimer or SetTimer inside it
        // sees the next period. The minimum of 1 ms keeps an interval of 0 from firing forever.
        // Example: interval 100, due 100, and AdvanceTimers(250) from 0 fires at 100 and 200, then
        // leaves due at 300 and now at 250.
        next->second.due += std::max<UINT>(1, next->second.interval);
        auto [hWnd, id] = next->first;
        Fire(hWnd, id);
    }
    t.now = end;
}

}  // namespace platform::win

using namespace platform::win;

// The entry is created or reused, so the same window and id replace the interval and restart the
// count from now. On the manual clock no Qt timer is made.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, void*) {
    QWidget* widget = WidgetOf(hWnd);
    if (!widget || nIDEvent == 0) return 0;
    Timers& t = timers();
    Timer& timer = t.all[{hWnd, nIDEvent}];
    timer.interval = uElapse;
    timer.due = t.now + std::max<UINT>(1, uElapse);
    if (!t.manual) {
        if (!timer.qtTimer) {
            // The Qt timer is a child of the widget and the connection uses the widget as its
            // context, so both end with the window.
            timer.qtTimer = new QTimer(widget);
            QObject::connect(timer.qtTimer.data(), &QTimer::timeout, widget,
                             [hWnd, nIDEvent] { Fire(hWnd, nIDEvent); });
        }
        timer.qtTimer->start(static_cast<int>(uElapse));
    }
    return nIDEvent;
}

std::size_t platform::win::TimerCount() {
    Timers& t = timers();
    // A window's timers end with it (their Qt timers are its children).
    std::erase_if(t.all, [](const auto& entry) { return !IsWindow(entry.first.first); });
    std::size_t count = t.all.size();
    for (internal::ClockTimer* clock : t.clocks) {
        if (clock->Active()) ++count;
    }
    return count;
}

// An unknown window and id give FALSE. The Qt timer may already be gone with its window, and
// deleting the null pointer does nothing.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    Timers& t = timers();
    auto it = t.all.find({hWnd, uIDEvent});
    if (it == t.all.end()) return FALSE;
    delete it->second.qtTimer.data();
    t.all.erase(it);
    return TRUE;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    QWidget* child = WidgetOf(hWndChild);
    QWidget* parent = WidgetOf(hWndNewParent);
    if (!child || (hWndNewParent && !parent)) return nullptr;
    HWND old = GetParent(hWndChild);
    // Visibility is taken relative to the old parent, or to the window itself when it is
    // top-level. Qt's setParent hides the widget, so it is shown again afterwards at the same
    // position in parent coordinates.
    const bool visible = child->isVisibleTo(child->parentWidget() ? child->parentWidget() : child);
    const QPoint place = child->pos();
    child->setParent(parent);
    child->move(place);
    if (visible) child->show();
    return old;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
    QWidget* w = WidgetOf(hWnd);
    if (!w) return nullptr;
    if (uCmd == GW_CHILD) {
        std::vector<QWidget*> children = ChildrenTopFirst(w);
        return children.empty() ? nullptr : HandleOf(children.front());
    }
    // Sibling queries need a child window, so a top-level window yields null. The sibling list
    // always holds the window itself, so front and back exist.
    if (!IsChild(w)) return nullptr;
    std::vector<QWidget*> siblings = ChildrenTopFirst(w->parentWidget());
    auto at = std::find(siblings.begin(), siblings.end(), w);
    switch (uCmd) {
        case GW_HWNDFIRST:
            return HandleOf(siblings.front());
        case GW_HWNDLAST:
            return HandleOf(siblings.back());
        case GW_HWNDNEXT:
            return at + 1 < siblings.end() ? HandleOf(*(at + 1)) : nullptr;
        case GW_HWNDPREV:
            return at != siblings.begin() ? HandleOf(*(at - 1)) : nullptr;
        default:
            return nullptr;
    }
}

BOOL EnumChildWindows(HWND hWndParent, const std::function<BOOL(HWND)>& lpEnumFunc) {
    // Depth first: each child is passed before its own children. The guard skips the subtree of a
    // child that the callback has destroyed.
    std::function<bool(QWidget*)> visit = [&](QWidget* parent) {
        for (QWidget* child : ChildrenTopFirst(parent)) {
            QPointer<QWidget> guard(child);
            if (!lpEnumFunc(HandleOf(child))) return false;
            if (guard && !visit(guard)) return false;
        }
        return true;
    };
    QWidget* parent = WidgetOf(hWndParent);
    if (!parent) return FALSE;
    visit(parent);
    return TRUE;
}

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    QWidget* w = WidgetOf(hWnd);
    if (!w || !lpClassName || nMaxCount <= 0) return 0;
    std::string name = WindowClass(w);
    if (name.empty()) name = w->metaObject()->className();
    // Truncates to leave room for the NUL: the name "Button" with nMaxCount 4 copies "But" and
    // returns 3.
    const int n = std::min<int>(static_cast<int>(name.size()), nMaxCount - 1);
    std::copy_n(name.data(), n, lpClassName);
    lpClassName[n] = '\0';
    return n;
}
