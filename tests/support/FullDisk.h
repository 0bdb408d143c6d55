// A run directory on a full file system, for the files the program rewrites.
//
// Where this process may mount one, a small tmpfs is mounted over the run
// directory before it is laid out, and fill() writes it full to the last
// byte. Elsewhere fill() makes each temporary file that the program writes
// through a link to /dev/full, every write of which fails with ENOSPC as a
// full disk's does (a failed write removes the link: fill again before the
// next write).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

class FullDisk {
public:
    // Call in the run directory (the current one), before it is laid out.
    FullDisk(const std::string& runDir, std::vector<std::string> temporaries)
        : runDir(runDir)
        , temporaries(std::move(temporaries))
    {
        mounted = mount("tmpfs", runDir.c_str(), "tmpfs", 0, "size=8m,mode=0755") == 0;
        // Into the new file system: the old current directory lies under it.
        if (mounted) {
            EXPECT_EQ(chdir(runDir.c_str()), 0);
        }
    }
    ~FullDisk()
    {
        // Detached at once; files still open (the fonts) close with the App.
        if (mounted)
            umount2(runDir.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // From now on writes fail with ENOSPC.
    void fill()
    {
        if (mounted) {
            fillFileSystem();
            return;
        }
        for (const std::string& name : temporaries) {
            unlink(name.c_str());
            EXPECT_EQ(symlink("/dev/full", name.c_str()), 0) << name;
        }
    }

    bool mounted = false;

private:
    void fillFileSystem()
    {
        int fd = open("filler", O_WRONLY | O_CREAT | O_APPEND, 0644);
        ASSERT_GE(fd, 0);
        static const char block[65536] = {};
        while (write(fd, block, sizeof block) > 0) { }
        // A partly written last block leaves less than a block: byte by byte.
        while (write(fd, block, 1) > 0) { }
        EXPECT_EQ(errno, ENOSPC);
        close(fd);
    }

    std::string runDir;
    std::vector<std::string> temporaries;
};
