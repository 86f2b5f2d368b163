/*
 * Paints the gallery under three themes, once to check known pixels and write a PNG of each, and
 * once to show that a second paint of the same theme adds nothing to the soft-image cache. The
 * fixture sets up the look-and-feel and the focused panel, and both tests change theme through
 * switchTheme.
 */
#include "design/app/tests/ControlGallery.h"
#include "design/app/tests/PaintSupport.h"
#include "design/tokens/Theme.h"

namespace mirelo
{
namespace
{
using testing::pixelIs;

/** The gallery on the desktop (so one button can hold the keyboard focus) with the
    application's look-and-feel as the default. */
class Gallery : public ::testing::Test
{
protected:
    Gallery()
    {
        gallery.setTopLeftPosition (0, 0);
        focused = testing::giveFocus (gallery, gallery.focusedButton);
    }
    ~Gallery() override { gallery.removeFromDesktop(); }

    /** Switches the theme the way the shell does: palette, soft images, widget colours. */
    void switchTheme (corvane::tokens::Theme theme)
    {
        // The notification goes last: it makes the gallery recolour its editors from the
        // look-and-feel, so applyThemeColours must have run by then.
        corvane::tokens::setTheme (theme);
        soft::clearCache();
        installed.lookAndFeel.applyThemeColours();
        gallery.sendLookAndFeelChange();
    }

    // Declared in the order they depend on each other: the look-and-feel is installed before the
    // gallery is built and outlives it.
    corvane::tokens::testing::ThemeGuard guard;
    testing::DefaultLookAndFeel installed;
    testing::ControlGallery gallery;
    bool focused = false;
};

TEST_F (Gallery, PaintsEveryControlInEveryThemeAndKeepsThePictures)
{
    ASSERT_TRUE (focused);
    const auto folder = juce::File (CORVANE_DESIGN_ARTIFACTS);
    ASSERT_TRUE (folder.createDirectory());

    for (corvane::tokens::Theme theme : { 0, 1, 2 })
    {
        switchTheme (theme);
        const auto image = testing::paintComponent (gallery);
        SCOPED_TRACE (corvane::tokens::themeId (theme));

        EXPECT_TRUE (pixelIs (image, 5, 5, palette::background));
        // The focused button's outline: its face is (4, 4) inside its bounds.
        const auto button = gallery.focusedButton.getBounds();
        EXPECT_TRUE (pixelIs (image, button.getX() + 4, button.getCentreY(), palette::controlAccent, 6));

        const auto file =
            folder.getChildFile ("gallery-" + juce::String (corvane::tokens::themeId (theme)) + ".png");
        // FileOutputStream appends to a file that exists, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}

TEST_F (Gallery, PaintingTheSameScreenTwiceRendersNoNewImage)
{
    soft::CacheOwner owner;
    for (corvane::tokens::Theme theme : { 0, 1, 2 })
    {
        switchTheme (theme);
        testing::paintComponent (gallery);
        // A copy, because second below refers to the live cache; a reference here would compare
        // the cache with itself.
        const auto first = owner.getState().images;
        ASSERT_FALSE (first.empty());

        testing::paintComponent (gallery);
        const auto& second = owner.getState().images;
        ASSERT_EQ (second.size(), first.size());
        for (auto& [key, image] : first)
        {
            const auto found = second.find (key);
            ASSERT_NE (found, second.end());
            EXPECT_EQ (found->second, image);
        }
    }
}
} // namespace
} // namespace mirelo
