/*
 * Gathers playback entries by channel id in one pass over the project's channels. Each qualifying
 * channel's name, instrument uid and state go to factoryProductForSound, and the version wrapper
 * is built only if an entry resulted.
 */
#include "app/project/json/PlaybackExtension.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/json/PlaybackEntries.h"

namespace mirelo
{
juce::var playbackExtensionToJson (const juce::ValueTree& project)
{
    auto channels = new juce::DynamicObject();
    juce::var channelsVar (channels);

    for (const auto& channel : project.getChildWithName (ids::CHANNELS))
    {
        if (!channel.hasType (ids::CHANNEL))
            continue;
        const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
        const auto id = channel[ids::id].toString();
        // A channel without an instrument child yields an invalid tree whose kind reads as empty
        // text, so it is skipped here.
        if (id.isEmpty() || instrument[ids::kind].toString() != "plugin")
            continue;
        channels->setProperty (id, factoryProductForSound (channel[ids::name].toString(),
                                                           instrument[ids::uid].toString(),
                                                           instrument[ids::state].toString()));
    }

    if (channels->getProperties().isEmpty())
        return {};

    auto block = new juce::DynamicObject();
    juce::var result (block);
    block->setProperty ("version", 1);
    block->setProperty ("channels", channelsVar);
    return result;
}
} // namespace mirelo
