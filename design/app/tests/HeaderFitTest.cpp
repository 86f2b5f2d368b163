// Strips recorded at one width fitted to narrower and wider ones: right-hand pieces follow the
// right edge, pieces that span the strip stretch, and what no longer fits gives way in order.

#include "design/app/tests/HeaderTestSupport.h"

namespace mirelo
{
namespace
{
using testing::makeStrip;
using testing::sceneOf;

// Uses recorded scene 1 and changes only the width; the resize is what makes the strip refit.
std::unique_ptr<AppHeader> stripAt (const char* list, const char* id, int width)
{
    auto strip = makeStrip (sceneOf (list, 1), id);
    strip->setSize (width, strip->getHeight());
    return strip;
}

// Returns the first node in strip order with exactly this text, or null if there is none.
AppHeader::Node* nodeWithText (AppHeader& strip, const juce::String& text)
{
    for (const auto& node : strip.getNodes())
        if (node->text == text)
            return node.get();
    return nullptr;
}

// A component's bounds are relative to its parent, and nodes can have different parents.
// Converting from the parent makes them comparable in strip coordinates.
juce::Rectangle<int> inStrip (AppHeader& strip, juce::Component& c)
{
    return strip.getLocalArea (c.getParentComponent(), c.getBounds());
}

TEST (HeaderFit, ANarrowToolbarOffersTheToolsItHasNoRoomForInItsOverflowMenu)
{
    auto toolbar = stripAt ("arrangeToolbarScenes", "app.arrange.toolbar", 1216);
    EXPECT_FALSE (toolbar->getOverflowButton().isVisible());
    // The tool's place at 1216, kept to compare with at 300 and again after the strip is widened.
    const auto designSnap = inStrip (*toolbar, *nodeWithText (*toolbar, "Arrangement options"));

    toolbar->setSize (300, toolbar->getHeight());
    const auto& overflow = toolbar->getOverflowNodes();
    ASSERT_FALSE (overflow.empty());
    EXPECT_EQ (overflow.front()->text, "Duplicate") << "tools give way from the left";
    EXPECT_TRUE (toolbar->getOverflowButton().isVisible());
    // Starts with the overflow button, so the overlap check below covers it as well as the tools.
    std::vector<juce::Rectangle<int>> shown { inStrip (*toolbar, toolbar->getOverflowButton()) };
    for (const auto* label :
         { "Duplicate", "Audio tools", "Automation", "Arrangement options", "Pop out Timeline" })
    {
        auto* node = nodeWithText (*toolbar, label);
        ASSERT_NE (node, nullptr) << label;
        const bool offered = std::find (overflow.begin(), overflow.end(), node) != overflow.end();
        // Comparing two flags with NE demands exactly one of them: a tool is on the strip or in
        // the menu, not both and not lost.
        EXPECT_NE (node->isVisible(), offered) << label;
        if (node->isVisible())
            shown.push_back (inStrip (*toolbar, *node));
    }
    for (size_t i = 0; i < shown.size(); ++i)
    {
        EXPECT_TRUE (toolbar->getLocalBounds().contains (shown[i])) << shown[i].toString();
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE (shown[i].intersects (shown[j]))
                << shown[i].toString() << " " << shown[j].toString();
    }
    // The strip lost 916 pixels, so a tool pinned to the right edge must have moved left by
    // exactly 916.
    EXPECT_EQ (inStrip (*toolbar, *nodeWithText (*toolbar, "Arrangement options")).getRight(),
               designSnap.getRight() - (1216 - 300))
        << "the snap chip keeps its place from the right edge";

    // The menu's choice reaches the owner as the tool's own click would.
    juce::String chosen;
    toolbar->onAction = [&chosen] (const juce::String& text) { chosen = text; };
    // Index 0 is the first overflow node, checked above to be Duplicate.
    toolbar->chooseOverflowItem (0);
    EXPECT_EQ (chosen, "Duplicate");

    // Back at the recorded width everything is where it was.
    toolbar->setSize (1216, toolbar->getHeight());
    EXPECT_TRUE (toolbar->getOverflowNodes().empty());
    EXPECT_FALSE (toolbar->getOverflowButton().isVisible());
    EXPECT_EQ (inStrip (*toolbar, *nodeWithText (*toolbar, "Arrangement options")), designSnap);
    for (const auto& node : toolbar->getNodes())
        EXPECT_FALSE (node->hiddenToFit);
}

TEST (HeaderFit, StatusItemsGiveWayFromTheRightOfTheLeftGroupAndTheStateStays)
{
    // Node indices: 2 sample rate, 3 buffer, 4 CPU, 5 MIDI, 6 the state.
    struct Case
    {
        int width;
        std::vector<int> hidden;
    };
    const Case cases[] = {
        { 1446, {} },      { 1000, {} },         { 900, { 5 } },
        { 780, { 5, 4 } }, { 700, { 5, 4, 3 } }, { 520, { 5, 4, 3, 2 } },
    };
    for (const auto& c : cases)
    {
        auto status = stripAt ("statusScenes", "app.status", c.width);
        SCOPED_TRACE (c.width);
        std::vector<int> hidden;
        for (const int index : { 1, 2, 3, 4, 5 })
            if (!status->findNode (index)->isVisible())
                hidden.push_back (index);
        // The expected lists name the rightmost item first. At 780 the loop finds 4 and 5, and the
        // sort turns them into 5, 4. Index 1 is in no list, so it has to stay visible even at 520.
        std::sort (hidden.begin(), hidden.end(), std::greater<int>());
        EXPECT_EQ (hidden, c.hidden);
        auto* state = status->findNode (6);
        EXPECT_TRUE (state->isVisible());
        EXPECT_TRUE (status->getLocalBounds().contains (inStrip (*status, *state)));
        EXPECT_EQ (inStrip (*status, *status->findNode (0)).getWidth(), c.width)
            << "the strip's box fills it";
    }
}

TEST (HeaderFit, ANarrowBrowserKeepsItsTabsInProportionSideBySide)
{
    auto browser = stripAt ("browserScenes", "app.browser", 255);
    auto* well = browser->findNode (1);
    // Starting from the well's left edge makes the loop check that the first tab begins inside it;
    // after that each tab may not begin before the last one ended.
    int previousRight = inStrip (*browser, *well).getX();
    for (const int index : { 2, 3, 4, 5 })
    {
        const auto tab = inStrip (*browser, *browser->findNode (index));
        EXPECT_GE (tab.getX(), previousRight) << index;
        // A tab of 73 shrinks with the width left after a fixed 16: 73 * 239 / 296 is about 58.9,
        // and 2 pixels allow for rounding.
        EXPECT_NEAR (tab.getWidth(), 73 * (255.0 - 16.0) / (312.0 - 16.0), 2.0) << index;
        previousRight = tab.getRight();
    }
    EXPECT_LE (previousRight, inStrip (*browser, *well).getRight());
    EXPECT_LE (inStrip (*browser, *browser->findNode (9)).getRight(),
               inStrip (*browser, *browser->findNode (6)).getRight())
        << "the filter button stays in the search box";
}
} // namespace
} // namespace mirelo
