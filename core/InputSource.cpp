/*
 * Takes the time from gettimeofday and the pointer from the state SDL last gathered with events.
 */
#include "core/InputSource.h"

#include <SDL.h>
#include <sys/time.h>

std::int64_t InputSource::nowMicros() const {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

void InputSource::pointerPosition(int& x, int& y) const { SDL_GetMouseState(&x, &y); }
