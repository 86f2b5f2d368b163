#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** The embedded typefaces, their notices and the full text of the licence they are used under,
    as the credits page shows them. */
juce::String formatFontLicences();
} // namespace mirelo
