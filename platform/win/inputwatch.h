// The user's input outside the window procedures: where the cursor is, the watch that a long call
// (an effect that the user may cancel) keeps on the keys and buttons, and letting the
// user-interface thread handle its input while such a call runs on it.
//
// Decisions this file is built on:
// - These live in a shared library of their own, one per process as the graphics layer is, so
//   that every module of a process (host, control library, drawing library) counts the same
//   watches: InputWatchCount, asked by a library that a host may unload, sees the watches of the
//   drawing library it links.
// - A watch sees the input through an event filter of the layer's own in the application object.
//   The filter is there only while a watch lives: the first watch puts it there, the end of the
//   last takes it out and deletes it, so nothing of a module stays in the host's application
//   object once its watches are over. The application object owns nothing of the layer.
// - The filter is put in and taken out on the user-interface thread: at once for a watch of that
//   thread, else by a call queued to it (a watch of a worker sees input from the time the
//   user-interface thread has run that call). Until the filter is out again and no such call
//   waits, InputWatchCount is not 0.
// - Without an application object there is no filter and a watch sees no input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/wintypes.h"

// The cursor's place on the screen.
BOOL GetCursorPos(LPPOINT lpPoint);

namespace platform::win {

// The inputs a watch can look for, as bits of a set.
enum class Input : unsigned {
    Escape,       // the Esc key
    Enter,        // Return or Enter
    Space,        // the space bar
    AnyKey,       // any key (a key held down and repeating counts once)
    LeftButton,   // a press of the left mouse button
    RightButton,  // a press of the right mouse button
    Move,         // the mouse moved
};
inline constexpr unsigned kInputKinds = 7;
constexpr unsigned InputBit(Input input) {
    return 1u << static_cast<unsigned>(input);
}

// Watches the inputs of a set from its construction to its destruction, on any thread. A watch of
// the empty set watches nothing and installs nothing.
class InputWatch {
public:
    explicit InputWatch(unsigned inputs);
    ~InputWatch();
    InputWatch(const InputWatch&) = delete;
    InputWatch& operator=(const InputWatch&) = delete;

    // True once an input of the set came after the watch began.
    bool Seen() const;

private:
    unsigned inputs_;
    std::uint64_t start_[kInputKinds];
};

// How many input watches are installed: the live watches of the set that is not empty, or, after
// the last one ended, 1 while its filter is still in the application object or a call to put it
// in or take it out waits for the user-interface thread. 0 when nothing of the watches is left.
std::size_t InputWatchCount();

// On the user-interface thread, handles what waits for it (input, paints, posted messages) and
// returns; elsewhere does nothing.
void PumpMessages();

}  // namespace platform::win
