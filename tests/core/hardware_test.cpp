// The register access: clock values, the refused clocks, the bounded wait
// and the backlight bits, read back from the PC's stand-in window.
#include "core/Gp2xHardware.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// These are byte offsets into the register window, not array indexes.
const unsigned int kClockSetting = 0x910;
const unsigned int kClockControl = 0x808;
const unsigned int kClockStatus = 0x902;
const unsigned int kBacklight = 0x106E;
const unsigned int kBacklightTouch = 0x1076;

// Writes straight into the window, past the class. The shift turns a byte offset into an index of
// 32-bit words: 0x808 becomes 0x202.
void setRegister32(Gp2xHardware& hardware, unsigned int offset, std::uint32_t value)
{
    hardware.regs32[offset >> 2] = value;
}

// One row of the clock table: the requested speed and the exact 16-bit value that must then stand
// in the setting register.
struct ClockCase {
    unsigned int mhz;
    std::uint16_t value;
};

class HardwareClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(HardwareClock, WritesTheSettingAndRestoresTheControlRegister)
{
    Gp2xHardware hardware;
    ASSERT_NE(hardware.regs16, nullptr);
    // A recognisable pattern goes in first, so the last check shows that the control register gets
    // back what it held, whatever is written to it in between.
    setRegister32(hardware, kClockControl, 0x12345678);
    testing::internal::CaptureStdout();
    hardware.setClock(GetParam().mhz);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "setting clock to " + std::to_string(GetParam().mhz) + "\n");
    EXPECT_EQ(hardware.register16(kClockSetting), GetParam().value);
    EXPECT_EQ(hardware.register32(kClockControl), 0x12345678u);
}

// The rows include 65 and 280, the lowest and highest clocks accepted; the refusal test takes 64
// and 281, one step beyond each.
INSTANTIATE_TEST_SUITE_P(Table, HardwareClock,
                         ::testing::Values(ClockCase{65, 0x1204}, ClockCase{100, 0x2004},
                                           ClockCase{200, 0x4904}, ClockCase{266, 0x6404},
                                           ClockCase{280, 0x6904}));

TEST(HardwareClockRange, RefusesClocksOutsideTheDevicesRange)
{
    Gp2xHardware hardware;
    for (unsigned int mhz : {0u, 64u, 281u, 1000u}) {
        // The marker is written anew for each speed. A refused clock must leave it in place, so a
        // partial write shows up even when the message is right.
        hardware.setRegister16(kClockSetting, 0xABCD);
        testing::internal::CaptureStdout();
        hardware.setClock(mhz);
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.find("setting clock to"), std::string::npos) << mhz;
        EXPECT_NE(output.find("refusing clock of " + std::to_string(mhz)), std::string::npos) << output;
        EXPECT_EQ(hardware.register16(kClockSetting), 0xABCD) << mhz;
    }
}

TEST(HardwareClockRange, AStuckHandshakeEndsTheWait)
{
    Gp2xHardware hardware;
    // The control register must read 7 again at the end, so the restore is needed on the path that
    // gives up as well.
    setRegister32(hardware, kClockControl, 7);
    hardware.setRegister16(kClockStatus, 0x1);  // never clears
    auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    hardware.setClock(200);
    std::string output = testing::internal::GetCapturedStdout();
    // The two seconds are a generous ceiling that tells a bounded wait from an endless one; they
    // don't measure the wait itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(output.find("did not complete"), std::string::npos);
    EXPECT_EQ(hardware.register32(kClockControl), 7u);
}

// Starting from all ones shows which bits are cleared: 0xFFFF without 0x6 leaves 0xFFF9. The
// second toggle must set both again, and the touch model's register must not change at all.
TEST(HardwareBacklight, ModelsWithoutTouchScreenUseBitsTwoAndOne)
{
    Gp2xHardware hardware;
    hardware.hasTouchscreen = false;
    hardware.setRegister16(kBacklight, 0xFFFF);
    hardware.setRegister16(kBacklightTouch, 0xFFFF);
    hardware.toggleBacklight();
    EXPECT_TRUE(hardware.backlightOff);
    EXPECT_EQ(hardware.register16(kBacklight), 0xFFFF & ~0x6);
    EXPECT_EQ(hardware.register16(kBacklightTouch), 0xFFFF);
    hardware.toggleBacklight();
    EXPECT_FALSE(hardware.backlightOff);
    EXPECT_EQ(hardware.register16(kBacklight), 0xFFFF);
}

// Starting from zero shows which bits are set: 0x2 in the first register and 0x800, which is bit
// eleven, in the second. Two toggles are needed because the first one switches off.
TEST(HardwareBacklight, TouchScreenModelUsesBitElevenAndBitOne)
{
    Gp2xHardware hardware;
    hardware.hasTouchscreen = true;
    hardware.setRegister16(kBacklight, 0x0);
    hardware.setRegister16(kBacklightTouch, 0x0);
    hardware.toggleBacklight();  // off: clears bits that were clear already
    hardware.toggleBacklight();  // on
    EXPECT_EQ(hardware.register16(kBacklight), 0x2);
    EXPECT_EQ(hardware.register16(kBacklightTouch), 0x800);
}

TEST(HardwareWithoutWindow, OperationsPrintAndDoNothing)
{
    Gp2xHardware hardware;
    // The pointers are kept and put back at the end, so the object is destroyed with the window it
    // was built with.
    volatile std::uint16_t* window16 = hardware.regs16;
    volatile std::uint32_t* window32 = hardware.regs32;
    hardware.regs16 = nullptr;
    hardware.regs32 = nullptr;
    testing::internal::CaptureStdout();
    hardware.setClock(200);
    hardware.toggleBacklight();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("no register window"), std::string::npos);
    // The flag must stay false: without registers the toggle may not record a change that never
    // reached the light.
    EXPECT_FALSE(hardware.backlightOff);
    hardware.regs16 = window16;
    hardware.regs32 = window32;
}

} // namespace
