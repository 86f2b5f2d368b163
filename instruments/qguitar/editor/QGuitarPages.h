#pragma once

#include "instruments/qguitar/QGuitarProcessor.h"
#include "plugin/editor/EditorSize.h"

#include <functional>
#include <memory>

namespace corvane::qguitar
{
/** The settings page for "qGuitar" over the chain and tone preset libraries and the editor's
    size, scaled from its design size; changed is called after a rescan and a theme change. */
std::unique_ptr<juce::Component> makeSettingsPage (Processor& guitar, plugin::EditorSize& size,
                                                   std::function<void()> changed);
} // namespace corvane::qguitar
