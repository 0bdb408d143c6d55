/*
 * Numbers the picture requests under a mutex, so that a result for an outdated song is not taken
 * as the final one.
 */
#include "views/ArtBlock.h"

namespace {

// Holds an SDL mutex for a scope.
class Locked {
public:
    explicit Locked(SDL_mutex* mutex) : mutex(mutex) { SDL_mutexP(mutex); }
    ~Locked() { SDL_mutexV(mutex); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    SDL_mutex* mutex;
};

}  // namespace

ArtBlock::ArtBlock(int width, int height) : width(width), height(height), lock(SDL_CreateMutex()) {}

ArtBlock::~ArtBlock()
{
    SDL_FreeSurface(art);
    SDL_DestroyMutex(lock);
}

void ArtBlock::request(const std::string& songPath)
{
    Locked held(lock);
    path = songPath;
    ++requestNumber;
    load.store(true, std::memory_order_release);
}

std::string ArtBlock::takeRequest(unsigned& number)
{
    Locked held(lock);
    number = requestNumber;
    return path;
}

bool ArtBlock::finish(unsigned number)
{
    Locked held(lock);
    // If the thread took request 3 and request 4 has come in since, finish(3) leaves load set.
    if (number != requestNumber)
        return false;
    // Cleared under the lock; otherwise a request arriving after the comparison could have its
    // flag wiped.
    load.store(false, std::memory_order_release);
    return true;
}
