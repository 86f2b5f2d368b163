#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/pool/DevicePool.h"
#include "app/project/document/ProjectIds.h"

namespace mirelo
{
namespace
{
/** JUCE sizes the block from the count before the dot without looking at the text, so a damaged
    count could ask for any amount of memory; it must be digits the characters can fill. */
bool byteCountFits (const juce::String& text)
{
    const int dot = text.indexOfChar ('.');
    const auto count = text.substring (0, dot);
    if (dot <= 0 || dot > 10 || !count.containsOnly ("0123456789"))
        return false;
    const auto characters = (juce::int64) text.length() - dot - 1;
    return count.getLargeIntValue() <= (characters * 6 + 7) / 8;
}
} // namespace

bool restorePluginState (const juce::ValueTree& node, HostedDevice& device, juce::String& error)
{
    error.clear();
    const auto text = node[ids::state].toString();
    if (text.isEmpty())
        return true;
    juce::MemoryBlock state;
    if (!byteCountFits (text) || !state.fromBase64Encoding (text))
    {
        error = "saved plugin state is not valid base64";
        return false;
    }
    try
    {
        device.restoreState (state);
    }
    catch (...)
    {
        error = "saved plugin state could not be restored";
        return false;
    }
    return true;
}
} // namespace mirelo
