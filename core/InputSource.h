#pragma once

#include <cstdint>

// What the input mapping reads from the world besides events: the wall clock
// and the pointer position. Tests derive from it to drive both.
class InputSource {
public:
    virtual ~InputSource() = default;

    // Microseconds since the epoch, as gettimeofday gives them.
    virtual std::int64_t nowMicros() const;
    // Where the pointer (the finger on the touch screen) is now.
    virtual void pointerPosition(int& x, int& y) const;
};
