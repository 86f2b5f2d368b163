#include "instruments/qguitar/editor/QGuitarPages.h"

#include "instrument/pages/ScaledPage.h"

namespace corvane::qguitar
{
std::unique_ptr<juce::Component> makeSettingsPage (Processor& guitar, plugin::EditorSize& size,
                                                   std::function<void()> changed)
{
    return plugin::makeSettingsPage (plugin::settingsContextFor ("qGuitar", guitar.chainLibrary(), size,
                                                                 changed, changed, &guitar.toneLibrary()));
}
} // namespace corvane::qguitar
