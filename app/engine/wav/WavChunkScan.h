#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** Whether JUCE's WAV reader can parse the stream's chunk headers safely, visiting the chunks
    as that reader does.

    The reader sizes its buffers for metadata chunks by what their headers claim (up to 4 GiB for
    a file of a few bytes), walks a cut-off list of cue labels without end or, when a label claims
    more than its list holds, in quadratic time and memory, and can trap on an integer division
    for a negative sample rate. So every chunk it loads or walks must lie wholly inside the stream,
    every cue label inside its list, and every format chunk must state a sample rate of at
    least 1. A cut-off
    data chunk or a chunk the reader only skips passes. Streams that are not RIFF or RF64 WAVE data
    pass too: the reader refuses them itself. Reads from the current position and puts the
    position back. Any thread. */
bool wavHeadersAreSafeToRead (juce::InputStream& stream);
} // namespace mirelo
