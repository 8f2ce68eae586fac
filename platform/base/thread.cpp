/*
 * Runs a procedure on a std::thread with a suspend count that the thread checks at gates; one
 * mutex guards the state and one condition variable is notified on each change. The constructor
 * starts the thread. The thread records its kernel id, waits until the constructor marks the
 * object constructed, applies the priority, passes its first gate, then runs the procedure and
 * stores its result as the exit code. The destructor clears the suspend count so that a gated
 * thread can go on, then joins it.
 */
#include "platform/base/thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace platform::base {

namespace {

// Raised after a thread starts, and lowered only after the destructor has joined or detached it.
std::atomic<std::size_t> g_workers{0};

}  // namespace

std::size_t WorkerThreadCount() {
    return g_workers.load();
}

WorkerThread::WorkerThread(std::function<DWORD()> procedure, int priority, DWORD flags)
    : priority_(priority) {
    // Set before the thread exists, so the thread meets a count of 1 at its first gate.
    if (flags & CREATE_SUSPENDED) suspendCount_ = 1;
    thread_ = std::thread(
        [this, procedure = std::move(procedure)]() mutable { Run(std::move(procedure)); });
    ++g_workers;
    {
        std::lock_guard lock(mutex_);
        constructed_ = true;
    }
    changed_.notify_all();
}

WorkerThread::~WorkerThread() {
    {
        std::lock_guard lock(mutex_);
        // Zeroing the count, rather than lowering it by one, frees the thread however often it was
        // suspended, for example three times.
        suspendCount_ = 0;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        if (IsCurrent()) {
            // A thread cannot join itself, so an object destroyed from its own thread lets the
            // thread go.
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    --g_workers;
}

void WorkerThread::Run(std::function<DWORD()> procedure) {
    tid_.store(static_cast<long>(::syscall(SYS_gettid)));
    {
        // The object is whole (thread_ is set) before the procedure can look at it.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return constructed_; });
    }
    ApplyPriority();
    Gate();
    DWORD code = procedure();
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        exitCode_ = code;
    }
    changed_.notify_all();
}

DWORD WorkerThread::Suspend() {
    std::lock_guard lock(mutex_);
    if (ended_) return kSuspendFailed;
    // Returns the count from before the raise: a first Suspend on a running thread returns 0 and
    // leaves the count at 1.
    return suspendCount_++;
}

DWORD WorkerThread::Resume() {
    DWORD previous;
    {
        std::lock_guard lock(mutex_);
        previous = suspendCount_;
        // A Resume at 0 returns 0 and leaves the count at 0.
        if (suspendCount_ > 0) --suspendCount_;
    }
    changed_.notify_all();
    return previous;
}

DWORD WorkerThread::SuspendCount() const {
    std::lock_guard lock(mutex_);
    return suspendCount_;
}

void WorkerThread::Gate() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return suspendCount_ == 0; });
}

BOOL WorkerThread::SetPriority(int priority) {
    priority_.store(priority);
    ApplyPriority();
    return TRUE;
}

void WorkerThread::ApplyPriority() {
    long tid = tid_.load();
    // A tid of 0 means Run has not stored the id yet; Run calls ApplyPriority itself once it has.
    if (!tid) return;  // the thread applies it when it starts
    // ABOVE_NORMAL (1) maps to nice -1, BELOW_NORMAL (-1) maps to +1, and any other value maps to
    // 0.
    int nice = priority_.load() == THREAD_PRIORITY_ABOVE_NORMAL   ? -1
               : priority_.load() == THREAD_PRIORITY_BELOW_NORMAL ? 1
                                                                  : 0;
    // Refused without the right to raise a priority; the thread then keeps the value it has.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}

DWORD WorkerThread::ExitCode() const {
    std::lock_guard lock(mutex_);
    return exitCode_;
}

DWORD WorkerThread::Wait(DWORD milliseconds) {
    if (IsCurrent()) return WAIT_TIMEOUT;
    std::unique_lock lock(mutex_);
    auto done = [this] { return ended_; };
    if (milliseconds == INFINITE) {
        changed_.wait(lock, done);
        return WAIT_OBJECT_0;
    }
    // wait_for returns the predicate's last value, so a thread that ends just at the timeout still
    // gives WAIT_OBJECT_0.
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), done) ? WAIT_OBJECT_0
                                                                                  : WAIT_TIMEOUT;
}

bool WorkerThread::IsCurrent() const {
    return std::this_thread::get_id() == thread_.get_id();
}

}  // namespace platform::base
