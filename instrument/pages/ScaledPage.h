#pragma once

#include "plugin/settings/SettingsPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace corvane::plugin
{
/** Lays a page out at its fixed design size and stretches it to whatever bounds it is given,
    each axis on its own, so the page always fills them exactly. Owns the page. Message thread. */
class ScaledPage : public juce::Component
{
public:
    ScaledPage (std::unique_ptr<juce::Component> page, int designWidth, int designHeight);
    ~ScaledPage() override;

    void resized() override;

    juce::Component& getChild() const noexcept { return *child; }

    const std::unique_ptr<juce::Component> child;
    const int designWidth, designHeight;
};

/** A product's settings-page design size, by its exact product name. */
struct SettingsDesignSize
{
    const char* product;
    int width, height;
};

extern const std::array<SettingsDesignSize, 16> settingsDesignSizes;

/** The settings page of the context, inside a ScaledPage of its product's design size when the
    context's title is a product of the table, else the page itself. Message thread. */
std::unique_ptr<juce::Component> makeSettingsPage (const SettingsPage::Context& context);
} // namespace corvane::plugin
