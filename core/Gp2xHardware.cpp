/*
 * Changes the CPU clock and the LCD backlight through a register window that is opened at
 * construction and closed at destruction. Two pointers of different width share that window, so
 * byte offsets are halved for 16-bit access and quartered for 32-bit access. Setting the clock and
 * toggling the backlight check for a mapped window first; the plain register accessors do not, so
 * their callers need one.
 */
#include "core/Gp2xHardware.h"

#include "core/Print.h"

#include "core/RegisterWindow.h"

#include <chrono>
#include <string>
#include <sys/stat.h>

namespace {

const unsigned int kClockControl = 0x808;   // 32 bits, parked while the clock changes
const unsigned int kClockStatus = 0x902;    // bit 0: a clock change is in progress
const unsigned int kClockSetting = 0x910;
const unsigned int kBacklight = 0x106E;     // bit 1 every model, bit 2 without touch screen
const unsigned int kBacklightTouch = 0x1076;  // bit 11 on the touch-screen model
const std::uint32_t kClockControlParked = 0xFF8FFFE7;
// The clock change completes in microseconds; never spin forever on a
// register that does not answer.
const std::chrono::milliseconds kClockChangeLimit(100);

} // namespace

Gp2xHardware::Gp2xHardware()
{
    void* window = openRegisterWindow(memFd);
    regs32 = static_cast<volatile std::uint32_t*>(window);
    regs16 = static_cast<volatile std::uint16_t*>(window);
    struct stat info;
    hasTouchscreen = stat("/dev/touchscreen/wm97xx", &info) == 0;
}

Gp2xHardware::~Gp2xHardware()
{
    closeRegisterWindow(memFd, const_cast<std::uint32_t*>(regs32));
}

std::uint16_t Gp2xHardware::register16(unsigned int offset) const
{
    return regs16[offset >> 1];
}

std::uint32_t Gp2xHardware::register32(unsigned int offset) const
{
    return regs32[offset >> 2];
}

void Gp2xHardware::setRegister16(unsigned int offset, std::uint16_t value)
{
    regs16[offset >> 1] = value;
}

void Gp2xHardware::setClock(unsigned int MHz)
{
    if (MHz < kMinClockMHz || MHz > kMaxClockMHz) {
        printLine("refusing clock of " + std::to_string(MHz) + " MHz: outside " + std::to_string(kMinClockMHz) + " to "
            + std::to_string(kMaxClockMHz));
        return;
    }
    printLine("setting clock to " + std::to_string(MHz));
    if (!regs16) {
        printLine("no register window: clock unchanged");
        return;
    }
    // The range check above keeps this arithmetic within bounds: the product fits 32 bits, and m
    // runs from 26 to 113, so m - 8 neither wraps below zero nor outgrows its byte. For 200 MHz m
    // is 81, and 73 in the high byte with 4 in the low one gives 0x4904.
    std::uint32_t m = MHz * 3000000u / 7372800u;
    regs16[kClockSetting >> 1] = static_cast<std::uint16_t>(((m - 8) << 8) | 4);

    std::uint32_t saved = regs32[kClockControl >> 2];
    regs32[kClockControl >> 2] = kClockControlParked;
    auto limit = std::chrono::steady_clock::now() + kClockChangeLimit;
    while ((regs16[kClockStatus >> 1] & 0x1) != 0) {
        if (std::chrono::steady_clock::now() > limit) {
            printLine("clock change did not complete");
            break;
        }
    }
    // The loop breaks rather than returns on a timeout, so the saved value is put back in that
    // case too.
    regs32[kClockControl >> 2] = saved;
}

void Gp2xHardware::toggleBacklight()
{
    if (!regs16) {
        printLine("no register window: backlight unchanged");
        return;
    }
    // The changes below read a register and write it back, which keeps its other bits as they
    // were. The on/off state comes from backlightOff and not from the registers, so the first call
    // switches off.
    volatile std::uint16_t& panel = regs16[kBacklight >> 1];
    volatile std::uint16_t& touchPanel = regs16[kBacklightTouch >> 1];
    if (!backlightOff) {
        if (hasTouchscreen)
            touchPanel = touchPanel & ~0x800;
        else
            panel = panel & ~0x4;
        panel = panel & ~0x2;
        backlightOff = true;
    } else {
        if (hasTouchscreen)
            touchPanel = touchPanel | 0x800;
        else
            panel = panel | 0x4;
        panel = panel | 0x2;
        backlightOff = false;
    }
}
