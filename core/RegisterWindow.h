#pragma once

#include <cstddef>

// The device's 64 KB window of system registers at physical 0xC0000000.
// A device build maps it from "/dev/mem"; a PC build hands out a zeroed
// block of memory of the same size, so the register code runs unchanged
// and never touches real hardware.
constexpr std::size_t kRegisterWindowSize = 0x10000;

// Returns the window, or null (after printing why) when it cannot be
// mapped; `fd` receives the descriptor behind it, or -1.
void* openRegisterWindow(int& fd);
void closeRegisterWindow(int fd, void* window);
