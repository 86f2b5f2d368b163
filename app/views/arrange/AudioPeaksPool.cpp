/*
 * Shares one pool through a static pointer that is never deleted, so no destructor runs at exit.
 */
#include "app/views/arrange/AudioPeaksPool.h"

namespace mirelo
{
corvane::platform::NamedThreadPool& audioPeaksPool()
{
    static auto* pool = new corvane::platform::NamedThreadPool (juce::String ("Corvane") + " audio peaks", 2);
    return *pool;
}
} // namespace mirelo
