/*
 * Exercises the solo notice by simulated clicks and by comparing painted pixels with theme
 * colours. The first test follows the change of state through the button, the second repeats both
 * states in each theme and writes screenshots, and the third samples a notice too narrow for its
 * text. Expected colours come from the same tokens, looked up while the matching theme is in
 * force.
 */
#include "app/views/clip/SoloExportNotice.h"
#include "app/views/common/ViewColours.h"
#include "design/kit/LookAndFeel.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
namespace
{
using corvane::testing::allThemes;
using corvane::testing::paintInTheme;
using corvane::testing::pixelMatches;

/** The export options around the notice, for screenshots as the user sees them. */
struct Backdrop : public juce::Component
{
    corvane::kit::LookAndFeel lookAndFeel { appstyle::context() };
    Backdrop() { setLookAndFeel (&lookAndFeel); }
    // The look-and-feel member is destroyed before the Component base, so the pointer to it has to
    // be dropped first.
    ~Backdrop() override { setLookAndFeel (nullptr); }
    void paint (juce::Graphics& g) override { g.fillAll (tokenColour ("--panel")); }
};

constexpr auto activeText = "Session solo active: only soloed tracks will be audible.";

TEST (SoloExportNotice, ClearingTurnsTheWarningIntoAConfirmation)
{
    SoloExportNotice notice (activeText);
    EXPECT_EQ (notice.getWidth(), 520);
    EXPECT_EQ (notice.getHeight(), 48);
    EXPECT_EQ (notice.getButton().getButtonText(), "Clear solos");
    EXPECT_EQ (notice.getButton().getBounds(), juce::Rectangle<int> (412, 9, 98, 30));

    int cleared = 0;
    // The handler plays the owner: it counts the request, then reports back through
    // markSolosCleared, so the checks after the click see the settled state.
    notice.onClearSolos = [&]
    {
        ++cleared;
        notice.markSolosCleared();
    };
    corvane::testing::click (notice.getButton(), { 10.0f, 10.0f });
    EXPECT_EQ (cleared, 1);
    EXPECT_TRUE (notice.areSolosCleared());
    EXPECT_FALSE (notice.getButton().isEnabled());
    corvane::testing::click (notice.getButton(), { 10.0f, 10.0f });
    EXPECT_EQ (cleared, 1) << "a disabled button clears nothing again";
}

TEST (SoloExportNotice, PaintsRedWhileActiveAndSurfaceAfterInEveryTheme)
{
    const juce::File folder = juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("clip");
    folder.createDirectory();
    SoloExportNotice notice (activeText);
    Backdrop backdrop;
    // Leaves a 10-pixel margin on each side of the 520 x 48 notice.
    backdrop.setSize (540, 68);
    backdrop.addAndMakeVisible (notice);
    notice.setTopLeftPosition (10, 10);
    // The active state has to come first, since the loop marks the same notice cleared and never
    // sets it back.
    for (const bool cleared : { false, true })
    {
        if (cleared)
            notice.markSolosCleared();
        for (const auto theme : allThemes)
        {
            const auto image = paintInTheme (notice, theme);
            corvane::testing::ScopedTheme scoped (theme);
            // A translucent fill keeps few bits of its colour.
            const auto fill =
                cleared ? tokenColour ("--surface") : tokenColour ("--red").withMultipliedAlpha (0.14f);
            // Row 45 lies below the button, which ends at row 39, and near the bottom edge of the
            // 48-pixel notice.
            EXPECT_TRUE (pixelMatches (image, 300, 45, fill, 10))
                << theme << (cleared ? " cleared" : " active");
            const auto name = juce::String (cleared ? "solo-notice-cleared-" : "solo-notice-") +
                              corvane::tokens::themeId (theme) + ".png";
            EXPECT_TRUE (
                corvane::testing::writePng (paintInTheme (backdrop, theme), folder.getChildFile (name)));
        }
    }
}

TEST (SoloExportNotice, ANarrowNoticeHasNoRoomForText)
{
    SoloExportNotice notice (activeText);
    notice.setSize (136, 48);
    // Hidden so that its pixels don't fall among the samples, which must all show the bare fill.
    notice.getButton().setVisible (false);
    const auto image = paintInTheme (notice, 1);
    corvane::testing::ScopedTheme scoped (1);
    const auto fill = tokenColour ("--red").withMultipliedAlpha (0.14f);
    for (int x = 10; x < 126; x += 3)
        for (int y = 6; y < 42; y += 3)
            ASSERT_TRUE (pixelMatches (image, x, y, fill, 10)) << x << "," << y;
}
} // namespace
} // namespace mirelo::testing
