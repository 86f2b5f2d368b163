/*
 * Checks three stages of the rack's path to the screen: where a stage header lies in the face at a
 * given width, how that strip is painted onto an area, and what description a rack setup yields.
 * The last test hands the description to plugin::FxRackPage, so it also covers which descriptions
 * the page accepts. The painter and description tests draw on the shared test scene and constants.
 */
#include "instrument/orchestral/tests/OrchestralFixture.h"

#include <cmath>

namespace corvane::orchestral
{
namespace
{
using namespace testing;

TEST (OrchestralRack, StageHeaderSourcesFollowTheDesignWidth)
{
    // Design positions times 1536 / 1050: the left edges 70, 223, 376, 529 and 682 lie 153 apart,
    // so index 1 gives 223 * 1.462857 = 326.22.
    const float xs[] { 102.4f, 326.22f, 550.03f, 773.85f, 997.67f };
    for (int i = 0; i < 5; ++i)
    {
        const auto source = stageHeaderSource (1536.0f, i);
        EXPECT_NEAR (source.getX(), xs[i], 0.005f) << i;
        EXPECT_NEAR (source.getY(), 829.44f, 0.005f);
        EXPECT_NEAR (source.getWidth(), 169.69f, 0.005f);
        EXPECT_NEAR (source.getHeight(), 33.65f, 0.005f);
    }
    // At width 1050 the factor is 1, so whole numbers come back and can be compared exactly.
    EXPECT_EQ (stageHeaderSource (1050.0f, 1), juce::Rectangle<float> (223.0f, 567.0f, 116.0f, 23.0f));
}

TEST (OrchestralRack, HeaderPainterStretchesTheFaceStripOntoTheArea)
{
    for (tokens::Theme theme : { 0, 1, 2 })
    {
        ThemeGuard guard;
        tokens::setTheme (theme);
        const auto base = sceneColoursFor (tokens::themeId (theme)).base;
        // Starts out clear, so a pixel the painter leaves alone keeps alpha 0 for the checks
        // outside the area.
        juce::Image image (juce::Image::ARGB, 300, 100, true);
        {
            juce::Graphics g (image);
            paintStageHeader (g, testScene(), {}, 0, { 10.0f, 10.0f, 200.0f, 40.0f });
            paintStageHeader (g, testScene(), {}, 1, { 10.0f, 60.0f, 200.0f, 30.0f });
        }
        const juce::String where = tokens::themeId (theme);
        // The centre and two points near opposite corners of the area, so a strip that stops short
        // of either corner fails.
        for (auto [x, y] : { std::pair { 12, 12 }, { 110, 30 }, { 207, 47 } })
            EXPECT_TRUE (near (image.getPixelAt (x, y), juce::Colour (0xff0000ff), 2))
                << where << " the first stage's label box fills the area at " << x << ", " << y;
        EXPECT_TRUE (near (image.getPixelAt (110, 75), base, 2)) << where << " the second stage";
        EXPECT_EQ (image.getPixelAt (250, 30).getAlpha(), 0) << where << " nothing outside the area";
        EXPECT_EQ (image.getPixelAt (5, 30).getAlpha(), 0) << where;
    }
}

TEST (OrchestralRack, DescriptionCarriesTheSharedLayoutAndBuildsAPage)
{
    TestInstrument instrument;
    const auto setup = testConstants().rack;
    const auto description = rackDescription (setup, testScene, [] (const juce::String&) { return 0; });
    EXPECT_EQ (description.nativeBody, juce::Rectangle<int> (212, 42, 832, 494));
    EXPECT_EQ (description.title, "FX rack");
    EXPECT_EQ (description.rackPowerId, "fxpower");
    EXPECT_TRUE (description.showPowerInSummary);
    EXPECT_FALSE (description.stacked);
    EXPECT_EQ (description.rowHeight, 100.0f);
    EXPECT_TRUE (description.stageParamId.isEmpty());
    EXPECT_TRUE (description.headerButtons.empty());
    EXPECT_EQ (description.globalTitle, "Hall and stage");
    EXPECT_EQ (description.globalSelectorLabel, "Hall");
    EXPECT_EQ (description.globalSelectorId, "hall");
    // Asserted, because rows[1] is read next.
    ASSERT_EQ (description.rows.size(), 2u);
    EXPECT_EQ (description.rows[1].typeSubtitles, juce::StringArray ({ "Short", "Bright", "Long" }));
    EXPECT_TRUE (description.preview);
    EXPECT_NO_THROW (plugin::FxRackPage (instrument.parameterState(), description));

    // A copy of the accepted setup plus a global knob whose last two fields are empty must end in
    // the exception, not in a page.
    auto broken = setup;
    broken.globalKnobs.push_back ({ "Empty", {}, {} });
    EXPECT_THROW (plugin::FxRackPage (instrument.parameterState(), rackDescription (broken, testScene, {})),
                  std::invalid_argument);
}
} // namespace
} // namespace corvane::orchestral
