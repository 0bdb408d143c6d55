#pragma once

#include <cstdint>

// The device's CPU clock and LCD backlight, through its register window
// (see RegisterWindow.h for what stands in for it on a PC).
class Gp2xHardware {
public:
    Gp2xHardware();
    ~Gp2xHardware();
    Gp2xHardware(const Gp2xHardware&) = delete;
    Gp2xHardware& operator=(const Gp2xHardware&) = delete;

    // Clocks the device can run at safely; others are refused.
    static constexpr unsigned int kMinClockMHz = 65;
    static constexpr unsigned int kMaxClockMHz = 280;

    void setClock(unsigned int MHz);
    void toggleBacklight();

    std::uint16_t register16(unsigned int offset) const;
    std::uint32_t register32(unsigned int offset) const;
    void setRegister16(unsigned int offset, std::uint16_t value);

    bool backlightOff = false;  // the frame loop shows nothing while true
    int memFd = -1;
    volatile std::uint32_t* regs32 = nullptr;  // null when the window could not be mapped
    volatile std::uint16_t* regs16 = nullptr;
    bool hasTouchscreen = false;
};
