#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** Whether every metadata chunk that JUCE's WAV reader loads or walks lies wholly inside the
    stream, visiting the chunks as that reader does.

    The reader sizes its buffers for such chunks by what their headers claim (up to 4 GiB for a
    file of a few bytes) and walks a cut-off list of cue labels without end, so a file whose
    header claims more than it holds must not reach it. A cut-off data chunk or a chunk the reader
    only skips passes. Streams that are not RIFF or RF64 WAVE data pass too: the reader refuses
    them itself. Reads from the current position and puts the position back. Any thread. */
bool wavMetadataChunksFitStream (juce::InputStream& stream);
} // namespace mirelo
