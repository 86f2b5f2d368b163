#pragma once

#include "instruments/qbass/editor/Face.h"
#include "instruments/qbass/tests/QBassFixtures.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

/** What the face's tests share: processors with and without the default pack, lookups of the
    built controls, and small layouts of one theme member. */
namespace corvane::qbass::facetests
{
using Face = Editor::Face;

/** A processor with no pack: the face then shows its test-tone state. */
inline std::unique_ptr<Processor> withoutPack()
{
    fixtures::removeDefaultPack();
    return std::make_unique<Processor>();
}

inline std::unique_ptr<Processor> withPack()
{
    fixtures::installDefaultPack();
    auto processor = std::make_unique<Processor>();
    fixtures::prepareOffline (*processor);
    EXPECT_TRUE (fixtures::waitFor ([&] { return processor->isPackInstalled(); }))
        << processor->snapshotStatus().statusText;
    return processor;
}

inline Face::DrawingButton* buttonWithRole (Face& face, const juce::String& role,
                                            const juce::String& text = {})
{
    for (auto& button : face.getButtons())
        if (button->entry["unmapped"].toString() == role && (text.isEmpty() || button->entry["text"] == text))
            return button.get();
    return nullptr;
}

inline Face::DrawingKnob* knobWithId (Face& face, const juce::String& id)
{
    for (auto& knob : face.getKnobs())
        if (knob->getComponentID() == id)
            return knob.get();
    return nullptr;
}

/** A layout of one theme member for every theme id, from the given theme text. */
inline juce::var layoutOf (const juce::String& themeJson)
{
    return juce::JSON::parse ("{\"themes\": {\"dark\": " + themeJson + ", \"dorvik\": " + themeJson +
                              ", \"dorvik-dark\": " + themeJson + "}}");
}

/** The largest channel difference of two colours. */
inline int distance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}
/** The shipped face at its design size, built in a theme that stays set while it lives. */
struct ShippedFace
{
    ShippedFace (Processor& processor, tokens::Theme faceTheme)
        : scoped (faceTheme)
        , face (processor)
        , theme (faceTheme)
    {
        face.setBounds (0, 0, Editor::designWidth, Editor::designHeight);
    }

    juce::Image paint() { return corvane::testing::paintInTheme (face, theme); }

    corvane::testing::ScopedTheme scoped;
    Face face;
    tokens::Theme theme;
};
} // namespace corvane::qbass::facetests
