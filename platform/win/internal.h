// What the parts of the window layer share among themselves.
#pragma once

#include <functional>

#include "platform/win/paint.h"

class QObject;
class QTimer;

namespace platform::win::internal {

// The window's procedure, or none.
WindowProc ProcOf(HWND hWnd);
// The default answers of the texts and lists (platform/win/messages.h).
LRESULT TextMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Queues the call for the user-interface thread (from any thread, platform/win/calls.cpp): it runs
// there in turn, or never when the receiver (an object of the user-interface thread) is
// destroyed first.
void QueueCall(QObject* receiver, std::function<void()> call);
// Lets calls queued from other threads later count among the waiting messages of the process
// (MessagesPending): the user-interface thread finds that count once first.
void PrepareCallQueue();

// Milliseconds on the clock of the layer's timers: a steady clock, or a test's manual clock
// (UseManualTimers).
long long ClockNow();

// A timer of an object of the layer that is no window (the published server), on the same clock
// as SetTimer's timers: started, it calls `fire` once, `ms` later, on the user-interface thread;
// starting it again re-arms it. User-interface thread only.
class ClockTimer {
public:
    explicit ClockTimer(std::function<void()> fire);
    ~ClockTimer();
    ClockTimer(const ClockTimer&) = delete;
    ClockTimer& operator=(const ClockTimer&) = delete;

    void Start(int ms);
    void Stop();
    bool Active() const;

private:
    friend void FireClockTimer(ClockTimer* timer);
    friend void MoveClockTimers(bool manual);
    std::function<void()> fire_;
    int interval_ = 0;
    QTimer* qtTimer_ = nullptr;  // on Qt's timers
};

}  // namespace platform::win::internal
