/*
 * Stretches a page of fixed design size over any bounds by a transform, and picks that size for a
 * settings page by its product title.
 */
#include "instrument/pages/ScaledPage.h"

namespace corvane::plugin
{
const std::array<SettingsDesignSize, 16> settingsDesignSizes { {
    { "qBass", 675, 437 },
    { "qGuitar", 709, 357 },
    { "qStrings", 791, 514 },
    { "qBrass", 832, 494 },
    { "qWinds", 746, 524 },
    { "qPerk", 844, 534 },
    { "qSynth", 840, 527 },
    { "Kelto Guitar", 716, 322 },
    { "Chorus", 858, 610 },
    { "EQ", 861, 549 },
    { "Drive", 835, 631 },
    { "Limiter", 860, 641 },
    { "Pitch", 884, 632 },
    { "Utility", 842, 631 },
    { "Gain", 744, 636 },
    { "Reverb", 867, 617 },
} };

ScaledPage::ScaledPage (std::unique_ptr<juce::Component> page, int width, int height)
    : child (std::move (page))
    , designWidth (width)
    , designHeight (height)
{
    jassert (child != nullptr);
    addAndMakeVisible (*child);
}

ScaledPage::~ScaledPage() = default;

void ScaledPage::resized()
{
    // Without a positive design size there is no scale to compute, so the child is left as it is.
    if (designWidth <= 0 || designHeight <= 0)
        return;
    child->setTransform ({});
    child->setBounds (0, 0, designWidth, designHeight);
    // A design of 709 by 357 in bounds of 1418 by 357 is scaled by 2 across and by 1 down.
    child->setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth,
                                                       (float) getHeight() / (float) designHeight));
}

std::unique_ptr<juce::Component> makeSettingsPage (const SettingsPage::Context& context)
{
    auto page = std::make_unique<SettingsPage> (context);
    // The names must match exactly; the first match wins, and any other title returns the page
    // unscaled.
    for (const auto& size : settingsDesignSizes)
        if (context.title == size.product)
            return std::make_unique<ScaledPage> (std::move (page), size.width, size.height);
    return page;
}
} // namespace corvane::plugin
