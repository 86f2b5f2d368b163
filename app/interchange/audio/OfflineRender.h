#pragma once

#include "app/engine/playback/PlaybackSnapshot.h"
#include "app/interchange/audio/AudioExportTypes.h"

namespace mirelo
{
/** Renders the snapshot block by block into the sink without the audio device: the song (or the
    range) with the latency compensation removed, then the tail until it stays below the silence
    threshold for silenceSeconds or reaches the tail cap. Exceptions of devices pass through.
    Runs on the calling thread (an export worker). */
OfflineRenderResult renderOffline (const PlaybackSnapshot& snapshot, OfflineRenderSink& sink,
                                   const OfflineRenderSettings& settings);
} // namespace mirelo
