#include "platform/win/inputwatch.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <atomic>
#include <mutex>

BOOL GetCursorPos(LPPOINT lpPoint) {
    // The cursor is the window system's: without its application object there is none.
    if (!lpPoint || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return FALSE;
    QPoint p = QCursor::pos();
    *lpPoint = POINT{p.x(), p.y()};
    return TRUE;
}

namespace platform::win {

namespace {

// How many of each input the filter has seen; a watch compares them with the counts at its start.
std::atomic<std::uint64_t> g_seen[kInputKinds];

void Count(Input input) {
    ++g_seen[static_cast<unsigned>(input)];
}

// The filter is also where calls to the user-interface thread go (as events of the sync type), so
// that nothing but a plain event of Qt's waits in its queue, and deleting the filter drops them.
QEvent::Type SyncEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void Sync();

class InputFilter final : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->isAutoRepeat()) break;
                if (key->key() == Qt::Key_Escape) Count(Input::Escape);
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    Count(Input::Enter);
                }
                if (key->key() == Qt::Key_Space) Count(Input::Space);
                Count(Input::AnyKey);
                break;
            }
            case QEvent::MouseButtonPress: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton) Count(Input::LeftButton);
                if (mouse->button() == Qt::RightButton) Count(Input::RightButton);
                break;
            }
            case QEvent::MouseMove:
            case QEvent::HoverMove:
                Count(Input::Move);
                break;
            default:
                break;
        }
        return false;
    }
    bool event(QEvent* event) override {
        if (event->type() != SyncEvent()) return QObject::event(event);
        Sync();
        return true;
    }
};

// The watches and their filter. The filter object lives on the user-interface thread from the
// first watch to the unloading of this library; it is put into the application object and taken
// out on that thread only.
std::mutex g_mutex;
std::size_t g_watches = 0;        // live watches (guarded by g_mutex)
InputFilter* g_filter = nullptr;  // g_mutex
bool g_installed = false;         // the filter is in the application object (g_mutex)
bool g_syncQueued = false;        // a sync event waits for the filter (g_mutex)

// This library unloaded (or the process ending) takes the filter out and deletes it, with any
// sync event still waiting for it.
struct FilterKeeper {
    ~FilterKeeper() {
        std::lock_guard lock(g_mutex);
        if (!g_filter) return;
        if (QCoreApplication* app = QCoreApplication::instance(); app && g_installed) {
            app->removeEventFilter(g_filter);
        }
        delete g_filter;
        g_filter = nullptr;
    }
} g_keeper;

bool OnUserInterfaceThread(QCoreApplication* app) {
    return app && QThread::currentThread() == app->thread();
}

// Puts the filter into the application object while any watch lives, and takes it out when none
// does. User-interface thread only.
void Sync() {
    QCoreApplication* app = QCoreApplication::instance();
    std::lock_guard lock(g_mutex);
    g_syncQueued = false;
    const bool wanted = g_filter && g_watches > 0;
    if (!app || wanted == g_installed) return;
    if (wanted) {
        app->installEventFilter(g_filter);
    } else {
        app->removeEventFilter(g_filter);
    }
    g_installed = wanted;
}

// Syncs at once on the user-interface thread, else through a sync event (one waits at a time).
// A watch's start makes the filter when there is none.
void RequestSync(bool starting) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    {
        std::lock_guard lock(g_mutex);
        if (!g_filter) {
            if (!starting) return;
            g_filter = new InputFilter;
            if (g_filter->thread() != app->thread()) g_filter->moveToThread(app->thread());
        }
        if (!OnUserInterfaceThread(app)) {
            if (!g_syncQueued) {
                g_syncQueued = true;
                QCoreApplication::postEvent(g_filter, new QEvent(SyncEvent()));
            }
            return;
        }
    }
    Sync();
}

}  // namespace

InputWatch::InputWatch(unsigned inputs) : inputs_(inputs & ((1u << kInputKinds) - 1)) {
    for (unsigned i = 0; i < kInputKinds; ++i) start_[i] = g_seen[i].load();
    if (!inputs_) return;
    {
        std::lock_guard lock(g_mutex);
        ++g_watches;
    }
    RequestSync(true);
}

InputWatch::~InputWatch() {
    if (!inputs_) return;
    {
        std::lock_guard lock(g_mutex);
        --g_watches;
    }
    RequestSync(false);
}

bool InputWatch::Seen() const {
    for (unsigned i = 0; i < kInputKinds; ++i) {
        if ((inputs_ & (1u << i)) && g_seen[i].load() != start_[i]) return true;
    }
    return false;
}

std::size_t InputWatchCount() {
    std::lock_guard lock(g_mutex);
    if (g_watches > 0) return g_watches;
    return g_installed || g_syncQueued ? 1 : 0;
}

void PumpMessages() {
    if (OnUserInterfaceThread(QCoreApplication::instance())) QCoreApplication::processEvents();
}

}  // namespace platform::win
