#include "instruments/qguitar/editor/QGuitarPages.h"
#include "instrument/pages/ScaledPage.h"

#include <gtest/gtest.h>

namespace corvane::qguitar
{
namespace
{
/** The smallest editor that keeps a size, at qGuitar's default and limits. */
struct SizedEditor : juce::AudioProcessorEditor
{
    explicit SizedEditor (Processor& guitar)
        : juce::AudioProcessorEditor (guitar)
        , size (*this, guitar.parameterState(), { 933, 700, 600, 450, 0, 0, true })
    {
        size.setDisplayAreaSource ([] (const juce::Component&)
                                   { return juce::Rectangle<int> (0, 0, 1600, 1200); });
    }
    plugin::EditorSize size;
};

TEST (QGuitarPages, TheSettingsPageIsScaledFromItsDesignSizeOverBothLibraries)
{
    Processor guitar;
    SizedEditor editor (guitar);
    int changes = 0;
    auto page = makeSettingsPage (guitar, editor.size, [&changes] { ++changes; });
    auto* scaled = dynamic_cast<plugin::ScaledPage*> (page.get());
    ASSERT_NE (scaled, nullptr);
    EXPECT_EQ (scaled->designWidth, 709);
    EXPECT_EQ (scaled->designHeight, 357);
    auto* settings = dynamic_cast<plugin::SettingsPage*> (&scaled->getChild());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getTitle(), "qGuitar settings");
    EXPECT_EQ (settings->locationText(), guitar.chainLibrary().folder.getFullPathName());
    page->setBounds (0, 0, 1100, 554);
    EXPECT_EQ (scaled->getChild().getWidth(), 709) << "laid out at its design size, stretched";
}
} // namespace
} // namespace corvane::qguitar
