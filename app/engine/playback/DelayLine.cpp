#include "app/engine/playback/DelayLine.h"

#include <algorithm>

namespace mirelo
{
DelayLine DelayLine::zeroed (int length)
{
    DelayLine line;
    if (length < 1)
        return line;
    line.length = length;
    line.storage = std::make_shared<Storage>();
    line.storage->buffer.assign ((size_t) length * 2, 0.0f);
    return line;
}

void DelayLine::clear() noexcept
{
    if (storage == nullptr)
        return;
    storage->position = 0;
    std::fill (storage->buffer.begin(), storage->buffer.end(), 0.0f);
}
} // namespace mirelo
