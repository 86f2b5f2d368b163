#pragma once

// What SharedWidgets.inc and SharedDisplays.inc need; include it before opening the editor's
// namespace.
#include "design/tokens/FontRoles.h"
#include "effects/dynamics/listen/SidechainListenButton.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/drawing/Scene.h"
#include "plugin/presets/PresetLibrary.h"
#include "plugin/presets/PresetMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>
