// Temporary run directories for the core's tests: each test works in a
// fresh directory of its own, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Makes a fresh directory the current one for its lifetime, so relative names in tests land there.
// The working directory belongs to the whole process, so two live objects must be destroyed in
// reverse order.
class TempRunDir {
public:
    TempRunDir()
    {
        char* cwd = getcwd(nullptr, 0);
        previous = cwd ? cwd : "/";
        std::free(cwd);
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/tarvu-core-XXXXXX";
        char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        path = made ? made : "/tmp";
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~TempRunDir()
    {
        // Leaves the directory before removing it.
        if (chdir(previous.c_str()) != 0)
            return;
        std::string command = "rm -rf '" + path + "'";
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << path;
    }
    TempRunDir(const TempRunDir&) = delete;
    TempRunDir& operator=(const TempRunDir&) = delete;

    std::string path;

private:
    std::string previous;
};

// Writes a file (relative to the current directory), making its directories.
inline void writeFile(const std::string& name, const std::string& text)
{
    std::string::size_type slash = 0;
    // For "a/b/c.txt" this makes "a" and then "a/b"; a directory that exists already just makes
    // mkdir fail, which is ignored.
    while ((slash = name.find('/', slash + 1)) != std::string::npos)
        mkdir(name.substr(0, slash).c_str(), 0755);
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file << text;
}

inline std::string readFile(const std::string& name)
{
    std::ifstream file(name, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& name)
{
    struct stat info;
    return stat(name.c_str(), &info) == 0;
}
