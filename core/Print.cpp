/*
 * Joins line and newline first, so a single fwrite carries both.
 */
#include "core/Print.h"

#include <cstdio>

void printLine(const std::string& line)
{
    std::string whole = line;
    whole += '\n';
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}
