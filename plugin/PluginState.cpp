/*
 * Saves and restores a plug-in's state for the host. Saving copies the live parameter tree, adds
 * the product name and playback description to the copy and writes that as binary XML. Restoring
 * reads and checks a whole tree before it replaces the live one. The live tree is copied, replaced
 * and edited under stateKeysLock.
 */
#include "plugin/Base.h"
#include "plugin/StateTree.h"

namespace corvane::plugin
{
namespace
{
const juce::Identifier productProperty { "product" };
} // namespace

void Base::getStateInformation (juce::MemoryBlock& destination)
{
    juce::ValueTree copy;
    {
        // The lock covers just the deep copy, so describePlayback and addToSavedState run after
        // its release, the latter on the copy.
        const juce::ScopedLock lock (stateKeysLock);
        copy = parameters.copyState();
    }
    if (!copy.isValid())
        return;

    removePlaybackChildren (copy);
    copy.setProperty (productProperty, productName, nullptr);

    PlaybackInfo info;
    describePlayback (info);
    if (info.product.isNotEmpty())
        copy.appendChild (PlaybackInfo::toValueTree (info), nullptr);
    addToSavedState (copy);

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destination);
}

bool Base::isStateOfThisProduct (const juce::ValueTree& tree) const
{
    return isStateOfProduct (tree, parameters, productName);
}

juce::ValueTree Base::stateTreeOf (const void* data, int sizeInBytes) const
{
    auto tree = readStateTree (data, sizeInBytes, parameters.state.getType());
    if (!tree.isValid() || !isStateOfThisProduct (tree))
        return {};
    return tree;
}

void Base::setStateInformation (const void* data, int sizeInBytes)
{
    // A host restoring state ends any audition, whatever the state holds.
    endListening();

    // Refused data leaves the current parameters as they were.
    auto tree = stateTreeOf (data, sizeInBytes);
    if (!tree.isValid())
        return;

    // The name has served its purpose in the check; each save writes it anew, so the live tree
    // goes without it.
    tree.removeProperty (productProperty, nullptr);
    const juce::ScopedLock lock (stateKeysLock);
    parameters.replaceState (tree);
    removePlaybackChildren (parameters.state);
}

void Base::addToSavedState (juce::ValueTree&) {}

void Base::setStateProperty (const juce::Identifier& key, const juce::var& value)
{
    const juce::ScopedLock lock (stateKeysLock);
    parameters.state.setProperty (key, value, nullptr);
}

void Base::removeStateProperty (const juce::Identifier& key)
{
    const juce::ScopedLock lock (stateKeysLock);
    parameters.state.removeProperty (key, nullptr);
}

juce::var Base::stateProperty (const juce::Identifier& key) const
{
    const juce::ScopedLock lock (stateKeysLock);
    return parameters.state.getProperty (key);
}
} // namespace corvane::plugin
