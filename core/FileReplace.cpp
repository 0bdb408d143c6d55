#include "core/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

bool replaceFile(const std::string& path, const std::string& text, std::string* why)
{
    const std::string temporary = path + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool done = fd >= 0;
    if (done) {
        done = writeAll(fd, text) && fsync(fd) == 0;
        done = close(fd) == 0 && done;
        done = done && std::rename(temporary.c_str(), path.c_str()) == 0;
    }
    if (!done) {
        int error = errno;
        if (fd >= 0)
            unlink(temporary.c_str());
        if (why)
            *why = std::strerror(error);
    }
    return done;
}
