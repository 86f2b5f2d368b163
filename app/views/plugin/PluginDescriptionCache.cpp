/*
 * Remembers the answer for each device id and searches a copy of the list's types only for ids it
 * has not met. The answers are dropped on a change message, on a switch to another list, or when
 * the number of types differs.
 */
#include "app/views/plugin/PluginDescriptionCache.h"

#include "app/engine/hosting/KnownPluginLookup.h"

namespace mirelo
{
PluginDescriptionCache::~PluginDescriptionCache()
{
    attach (nullptr);
}

void PluginDescriptionCache::attach (juce::KnownPluginList* list)
{
    if (attached == list)
        return;
    if (attached != nullptr)
        attached->removeChangeListener (this);
    attached = list;
    if (attached != nullptr)
        attached->addChangeListener (this);
    // Answers from the former list must not be given for the new one.
    clear();
}

void PluginDescriptionCache::clear()
{
    answers.clear();
    types.clear();
}

const std::optional<juce::PluginDescription>& PluginDescriptionCache::find (juce::KnownPluginList& list,
                                                                            const juce::String& deviceId)
{
    attach (&list);
    // Change messages arrive later; a different count means the list changed already.
    if (types.size() != list.getNumTypes())
    {
        answers.clear();
        types = list.getTypes();
    }
    auto found = answers.find (deviceId);
    if (found == answers.end())
    {
        ++searchCount;
        // An id that is not found is stored as an empty answer, so it is not searched for again
        // either.
        found = answers.emplace (deviceId, findPluginDescription (types, deviceId)).first;
    }
    return found->second;
}
} // namespace mirelo
