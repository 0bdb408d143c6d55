/*
 * Works on raw descriptors and reports failure through the return value and errno. Replacing
 * finishes, syncs and closes a second file before renaming it, so the target's name leads to the
 * old contents or the new; rename needs both paths on one file system.
 */
#include "core/FileReplace.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// write may take just part of the text, so the loop goes on from what was taken; a call
// interrupted by a signal is repeated.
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

bool readWholeFile(const std::string& path, std::string& text)
{
    text.clear();
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int why = errno;
            close(fd);
            errno = why;
            return false;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}

bool replaceFile(const std::string& target, const std::string& temporary, const std::string& text)
{
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool written = writeAll(fd, text) && fsync(fd) == 0;
    int why = errno;
    // close stands first so that the descriptor is released even after a failed write.
    written = (close(fd) == 0) && written;
    if (written && rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    if (written)
        why = errno;
    unlink(temporary.c_str());
    errno = why;
    return false;
}
