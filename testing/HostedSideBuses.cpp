/*
 * Switches on one bus of a hosted VST3 module by calling the module's own component, which a
 * visitor fetches from the instance, and not through JUCE's bus layout calls.
 */
#include "testing/HostedPlugin.h"

#include <pluginterfaces/vst/ivstcomponent.h>

namespace corvane::testing
{
namespace
{
struct ComponentOf : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override
    {
        component = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr());
    }

    Steinberg::Vst::IComponent* component = nullptr;
};
} // namespace

bool activateBusBehindTheHost (juce::AudioPluginInstance& instance, bool isInput, int bus)
{
    ComponentOf visitor;
    instance.getExtensions (visitor);
    if (visitor.component == nullptr)
        return false;
    using namespace Steinberg::Vst;
    // VST3 takes bus activation while the component is inactive, so it is switched off around the
    // call and on again whatever the result.
    visitor.component->setActive (false);
    const auto activated = visitor.component->activateBus (kAudio, isInput ? kInput : kOutput, bus, true);
    visitor.component->setActive (true);
    return activated == Steinberg::kResultTrue;
}
} // namespace corvane::testing
