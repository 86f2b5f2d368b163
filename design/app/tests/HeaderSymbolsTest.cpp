// Every symbol the strips draw (header, status strip, browser, arrange toolbar) comes from an
// embedded font that holds it and is drawn at a size a musician can read.

#include "design/app/tests/HeaderTestSupport.h"
#include "design/kit/KitText.h"
#include "design/tokens/tests/TokenTestSupport.h"
#include "testing/GuiTestSupport.h"

namespace mirelo
{
namespace
{
// One strip to test: the key of its scene list in the embedded reference, and the id handed to
// makeStrip, which also labels failures and names the pictures.
struct StripCase
{
    const char* list;
    const char* id;
};

constexpr StripCase strips[] = {
    { "scenes", "app.header" },
    { "statusScenes", "app.status" },
    { "browserScenes", "app.browser" },
    { "arrangeToolbarScenes", "app.arrange.toolbar" },
};

// Tells a symbol from ordinary text: the character must lie beyond ASCII and be neither a space
// nor a letter. An accented letter is therefore skipped, while the ellipsis U+2026 counts.
bool isSymbol (juce::juce_wchar c)
{
    // The typographic spaces U+2000 to U+200B are named outright. They leave no ink, so taking one
    // for a symbol would fail the ink check below.
    const bool space = juce::CharacterFunctions::isWhitespace (c) || (c >= 0x2000 && c <= 0x200b);
    return c > 0x7f && !space && !juce::CharacterFunctions::isLetter (c);
}

/** The pixels where two paintings of one size differ, as {count, bounding box}. */
std::pair<int, juce::Rectangle<int>> inkBetween (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    juce::Rectangle<int> box;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (testing::colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 48)
            {
                ++count;
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                // The first differing pixel starts the box and later ones widen it: pixels (3, 5)
                // and (6, 9) give a box at (3, 5), 4 wide and 5 high.
                box = box.isEmpty() ? pixel : box.getUnion (pixel);
            }
    return { count, box };
}

// Walks the text of the nodes in each strip and theme. A symbol is checked twice: by looking up a
// font that holds it, and by painting the node with and without it and measuring the difference.
TEST (HeaderSymbols, EverySymbolComesFromAFontThatHoldsItAndCoversMoreThanASpeck)
{
    corvane::tokens::testing::ThemeGuard guard;
    const auto folder = juce::File (CORVANE_HEADER_ARTIFACTS).getChildFile ("symbols");
    int symbols = 0;
    for (const corvane::tokens::Theme theme : { 0, 1, 2 })
    {
        // The theme is set before the strip is built and painted, and the same value picks the
        // scene, so colours and scene agree.
        corvane::tokens::setTheme (theme);
        for (const auto& strip : strips)
        {
            auto header = testing::makeStrip (testing::sceneOf (strip.list, theme), strip.id);
            for (const auto& node : *scene::array (header->getScene(), "nodes"))
            {
                const auto index = scene::integer (node, "index");
                const auto* texts = scene::array (node, "texts");
                auto* component = header->findNode (index);
                // Transport buttons paint glyphs of their own in place of their text.
                if (texts == nullptr || component == nullptr ||
                    component->transportRole != AppHeader::TransportRole::none)
                    continue;
                const auto size = (float) scene::number (node, "fontSize");
                for (int t = 0; t < texts->size(); ++t)
                {
                    const auto text = scene::text ((*texts)[t], "text");
                    for (int i = 0; i < text.length(); ++i)
                    {
                        const auto c = text[i];
                        if (!isSymbol (c))
                            continue;
                        // Counted before the checks, so the final expectation can tell a clean run
                        // from one that met no symbols.
                        ++symbols;
                        const auto where = juce::String (strip.id) + " node " + juce::String (index) + " U+" +
                                           juce::String::toHexString ((int) c) + " theme " +
                                           juce::String (theme);
                        const auto* own = corvane::kit::coverageOf (AppHeader::fontForNode (node).getFont());
                        const bool ownFont = own != nullptr && own->contains (c);
                        // The symbol fonts are asked only when the node's own font lacks the
                        // character.
                        const bool held =
                            ownFont || AppHeader::findSymbolFont (juce::String::charToString (c), size);
                        EXPECT_TRUE (held) << where << ": no embedded font holds it";

                        // The symbol's ink: the text up to it painted with it and without it.
                        header->setNodeText (index, t, text.substring (0, i + 1));
                        const auto with = testing::paintComponent (*component);
                        // Text after the symbol is left out of both paintings so that it cannot
                        // shift and count as ink. For "Go →" and i = 3 the paintings hold "Go →"
                        // and "Go ".
                        header->setNodeText (index, t, text.substring (0, i));
                        const auto without = testing::paintComponent (*component);
                        // The full text goes back, or the node's next text entry would be painted
                        // beside a shortened one.
                        header->setNodeText (index, t, text);
                        const auto [count, box] = inkBetween (with, without);
                        EXPECT_GT (count, 0) << where;
                        if (ownFont)
                            continue; // punctuation of the text font, such as the ellipsis
                        // Count and box catch different failures: a dot of 3 x 3 has only 9
                        // pixels, while a line of 12 x 1 has enough pixels but is too flat.
                        EXPECT_GE (count, 10) << where;
                        EXPECT_GE (box.getWidth(), 4) << where << " " << box.toString();
                        EXPECT_GE (box.getHeight(), 4) << where << " " << box.toString();
                        // A failed EXPECT does not stop the test, so a symbol that is too small
                        // still leaves its picture to look at.
                        corvane::testing::writePng (
                            with,
                            folder.getChildFile (juce::String (strip.id) + "-" + juce::String (index) + "-" +
                                                 juce::String (corvane::tokens::themeId (theme)) + ".png"));
                    }
                }
            }
        }
    }
    EXPECT_GT (symbols, 0) << "the scenes were read";
}
// Finds the button by its text, then hides it and takes whatever disappears from the strip as its
// ink.
TEST (HeaderSymbols, TheReadoutsPopOutButtonDrawsOneIconClearOfTheReadoutsBorder)
{
    corvane::tokens::testing::ThemeGuard guard;
    for (const corvane::tokens::Theme theme : { 0, 1, 2 })
    {
        corvane::tokens::setTheme (theme);
        auto header = testing::makeStrip (testing::sceneOf ("scenes", theme), "app.header");
        AppHeader::Node* button = nullptr;
        for (const auto& node : header->getNodes())
            if (node->getButtonText() == "Pop out Transport readout")
                button = node.get();
        ASSERT_NE (button, nullptr);
        for (auto* child : button->getChildren())
            EXPECT_FALSE (child->isVisible()) << "a second icon under the button's own";

        // The whole strip is painted, not the button alone, so the box comes out in the strip's
        // coordinates for the comparison with the readout.
        const auto with = testing::paintComponent (*header);
        button->setVisible (false);
        const auto without = testing::paintComponent (*header);
        const auto [count, box] = inkBetween (with, without);
        EXPECT_GT (count, 10);
        auto* readout = header->findNode (21);
        ASSERT_NE (readout, nullptr);
        // The ink must stay two pixels inside each edge: a readout from x 10 to 110 allows ink in
        // columns 12 to 107.
        EXPECT_TRUE (readout->getBounds().reduced (2).contains (box)) << box.toString();
    }
}
} // namespace
} // namespace mirelo
