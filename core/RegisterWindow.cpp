/*
 * Opens and releases the register window in one of two builds, chosen by TARVU_DEVICE: a shared
 * mapping of /dev/mem, or heap memory. Each open pairs with the close of the same build.
 */
#include "core/RegisterWindow.h"

#include "core/Print.h"

#if TARVU_DEVICE

#include <cerrno>
#include <string>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
const off_t kRegisterWindowBase = 0xC0000000;
}

void* openRegisterWindow(int& fd)
{
    fd = open("/dev/mem", O_RDWR);
    if (fd < 0) {
        printLine(std::string("unable to open /dev/mem: ") + std::strerror(errno));
        return nullptr;
    }
    void* window = mmap(nullptr, kRegisterWindowSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                        kRegisterWindowBase);
    // mmap reports failure as MAP_FAILED, not as null.
    if (window == MAP_FAILED) {
        printLine(std::string("unable to map the register window: ") + std::strerror(errno));
        return nullptr;
    }
    return window;
}

void closeRegisterWindow(int fd, void*)
{
    // The mapping stays until the process ends.
    if (fd >= 0)
        close(fd);
}

#else

#include <cstdint>

void* openRegisterWindow(int& fd)
{
    fd = -1;
    // The trailing parentheses zero the block: 65536 / 2 = 32768 elements.
    return new std::uint16_t[kRegisterWindowSize / sizeof(std::uint16_t)]();
}

void closeRegisterWindow(int, void* window)
{
    delete[] static_cast<std::uint16_t*>(window);
}

#endif
