#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace mirelo
{
/** Whether JUCE's WAV reader can parse the stream's chunk headers safely, visiting the chunks
    as that reader does.

    The reader sizes its buffers for metadata chunks by what their headers claim (up to 4 GiB for
    a file of a few bytes), walks a cut-off list of cue labels without end or, when a label claims
    more than its list holds, in quadratic time and memory, can trap on an integer division for a
    negative sample rate, makes an invalid channel type of an extensible format's undefined speaker
    bits or of more unnamed channels than it can number, and overflows on an RF64 data length near
    2^63. So every chunk it loads or walks must lie wholly inside the stream, every cue label
    inside its list, every format chunk must state a sample rate of at least 1 and only defined
    speakers, and an RF64 data length must leave the reader's arithmetic in range. A cut-off data
    chunk or a chunk the reader only skips passes. Streams that are not RIFF or RF64 WAVE data pass
    too: the reader refuses them itself. Reads from the current position and puts the position
    back. Any thread.

    The stream's "axml" and "iXML" chunks are XML that the reader parses with JUCE's XML reader,
    which reads past the text on malformed UTF-8 and never returns on some markup; true only when
    it has none (see readableByWavReader). */
bool wavHeadersAreSafeToRead (juce::InputStream& stream);

/** The stream to hand JUCE's WAV reader, or null when wavHeadersAreSafeToRead would refuse it
    for anything but its XML chunks. Those are hidden from the reader (it skips them as unknown
    chunks): nothing here uses that metadata. The result reads from where the stream stands.
    Any thread. */
std::unique_ptr<juce::InputStream> readableByWavReader (std::unique_ptr<juce::InputStream> stream);
} // namespace mirelo
