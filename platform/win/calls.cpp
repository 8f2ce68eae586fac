// The calls that the layer queues for the user-interface thread (posted messages, paints, the
// repaint of a form, messages sent from other threads).
//
// Decisions this file is built on:
// - Each module that links this layer (the program, a control library) has its own queue, and
//   counts what it holds: a library whose queued call has neither run nor been dropped still has
//   code that the host's event loop will call, so it must not be unloaded (QueuedCallCount).
// - Qt's queue carries only a ticket, queued on the receiver: a receiver that is destroyed first
//   drops its tickets, and with them their calls, unrun. The call itself waits in this queue.
// - A call and everything Qt's queue keeps of it cross the threads under this queue's one mutex:
//   the thread that queues it stores the call and queues its ticket under the lock, and the
//   ticket reads its number and takes its call out under the same lock, first thing, when it runs
//   or is dropped. Qt's own queue, which only wakes the user-interface thread, has locks that the
//   thread checker cannot see; this mutex is one it sees. The mutex is recursive: a ticket moved
//   while it is queued (inside Qt's queuing, under the lock) leaves an empty ticket whose end
//   takes the lock again.
// - Every module also adds its waiting calls to one count of the process (MessagesPending), kept
//   in the application object as a block of Qt's own (a byte array): no code of any module is
//   left in the application object when that module is unloaded.
#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/win/internal.h"

namespace platform::win {

namespace {

constexpr const char* kPendingProperty = "kesto.pendingmessages";

// The process's count of waiting calls: an int in a byte array that the application object
// keeps as a property, only loaded and stored atomically. Found, and made when missing, on the
// user-interface thread; other threads use the one this module found last (the application
// object outlives every window of it). None while there is no application object.
class SharedCount {
public:
    int* Get() {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return nullptr;
        if (QThread::currentThread() != app->thread()) {
            std::lock_guard lock(mutex_);
            return word_;
        }
        // Not under the lock: a new property is announced to the application object's filters.
        int* word = Find(app);
        std::lock_guard lock(mutex_);
        word_ = word;
        return word;
    }

private:
    // The count in the application object's property, made when missing (user-interface thread).
    static int* Find(QCoreApplication* app) {
        QVariant v = app->property(kPendingProperty);
        if (!v.isValid()) {
            app->setProperty(kPendingProperty,
                             QByteArray(static_cast<qsizetype>(sizeof(int) + alignof(int)), 0));
            v = app->property(kPendingProperty);
        }
        // The property's own bytes: a copy of the array shares them, and is never written.
        const QByteArray bytes = v.toByteArray();
        void* at = const_cast<char*>(bytes.constData());
        std::size_t space = static_cast<std::size_t>(bytes.size());
        return static_cast<int*>(std::align(alignof(int), sizeof(int), at, space));
    }

    std::mutex mutex_;
    int* word_ = nullptr;  // under mutex_
};

SharedCount& Shared() {
    static SharedCount shared;
    return shared;
}

void AddShared(int* word, int n) {
    if (word) std::atomic_ref<int>(*word).fetch_add(n);
}

struct CallQueue {
    std::recursive_mutex mutex;
    std::unordered_map<std::uint64_t, std::function<void()>> calls;  // under mutex
    std::uint64_t last = 0;                                          // under mutex
    std::size_t tickets = 0;  // tickets in Qt's queue, run or not (under mutex)
};

CallQueue& Queue() {
    static CallQueue queue;
    return queue;
}

// What Qt's queue holds of one call. Its call runs when it does, and goes unrun when it is
// destroyed first (with its receiver).
class Ticket {
public:
    // Under the queue's lock.
    explicit Ticket(std::uint64_t number) : number_(number) {
        ++Queue().tickets;
        shared_ = Shared().Get();
        AddShared(shared_, 1);
    }
    Ticket(Ticket&& other) noexcept {
        std::lock_guard lock(Queue().mutex);
        number_ = std::exchange(other.number_, 0);
        shared_ = std::exchange(other.shared_, nullptr);
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    Ticket& operator=(Ticket&&) = delete;
    ~Ticket() {
        std::function<void()> dropped;
        int* shared;
        {
            std::lock_guard lock(Queue().mutex);
            if (!number_) return;
            dropped = Take();
            --Queue().tickets;
            shared = shared_;
        }
        // The process's count lives as long as the application object, which ends with the
        // tickets still in Qt's queue (gone already when there is none).
        if (QCoreApplication::instance()) AddShared(shared, -1);
    }
    void operator()() {
        std::function<void()> call;
        {
            std::lock_guard lock(Queue().mutex);
            call = Take();
        }
        if (call) call();
    }

private:
    // Under the queue's lock.
    std::function<void()> Take() {
        std::function<void()> call;
        auto it = Queue().calls.find(number_);
        if (it != Queue().calls.end()) {
            call = std::move(it->second);
            Queue().calls.erase(it);
        }
        return call;
    }

    std::uint64_t number_ = 0;  // 0: moved away
    int* shared_ = nullptr;     // the process's count it was added to
};

}  // namespace

namespace internal {

void PrepareCallQueue() {
    Shared().Get();
}

void QueueCall(QObject* receiver, std::function<void()> call) {
    if (!receiver) return;
    CallQueue& q = Queue();
    std::lock_guard lock(q.mutex);
    const std::uint64_t number = ++q.last;
    q.calls.emplace(number, std::move(call));
    // A ticket that Qt does not queue ends here, and takes its call with it.
    QMetaObject::invokeMethod(receiver, Ticket(number), Qt::QueuedConnection);
}

}  // namespace internal

std::size_t QueuedCallCount() {
    std::lock_guard lock(Queue().mutex);
    return Queue().tickets;
}

bool MessagesPending() {
    int* shared = Shared().Get();
    return shared && std::atomic_ref<int>(*shared).load() > 0;
}

}  // namespace platform::win
