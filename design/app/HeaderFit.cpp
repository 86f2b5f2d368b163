// Fitting a strip recorded at one width to the width its owner gives it.

#include "design/app/AppHeader.h"
#include "design/app/SceneValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
/** Room between a strip's pieces, and the width of its overflow button. */
constexpr float gap = 6.0f;
constexpr float overflowWidth = 28.0f;
/** Pieces narrower than this keep their size when a stretch maps their centre. */
constexpr float iconWidth = 40.0f;

juce::Rectangle<float> rectOf (const juce::var& value)
{
    const auto* b = scene::array (value, "bounds");
    if (b == nullptr || b->size() < 4)
        return {};
    return { (float) scene::element (b, 0), (float) scene::element (b, 1), (float) scene::element (b, 2),
             (float) scene::element (b, 3) };
}

void setRect (const juce::var& value, juce::Rectangle<float> r)
{
    if (const auto* b = scene::array (value, "bounds"); b == nullptr || b->size() < 4)
        return;
    scene::set (
        value, "bounds",
        juce::Array<juce::var> { r.getX(), r.getY(), juce::jmax (0.0f, r.getWidth()), r.getHeight() });
}

const juce::Array<juce::var>* textsOf (const AppHeader::Node& node)
{
    return scene::array (node.node, "texts");
}

/** Moves or stretches a recorded rectangle along x. */
struct XMap
{
    float origin = 0.0f, scale = 1.0f, shift = 0.0f;

    float apply (float x) const { return origin + (x - origin) * scale + shift; }

    // Whole pixels, so pieces that touch in the recording still touch and never overlap.
    juce::Rectangle<float> whole (juce::Rectangle<float> r) const
    {
        const auto left = std::round (apply (r.getX())), right = std::round (apply (r.getRight()));
        return r.withX (left).withWidth (right - left);
    }

    juce::Rectangle<float> centred (juce::Rectangle<float> r) const
    {
        return r.withX (std::round (apply (r.getCentreX()) - r.getWidth() / 2.0f));
    }

    juce::Rectangle<float> leftEdge (juce::Rectangle<float> r) const
    {
        return r.withX (std::round (apply (r.getX())));
    }
};
} // namespace

void AppHeader::fitToWidth()
{
    const auto* headerBounds = scene::array (scene, "headerBounds");
    const auto originX = (float) scene::element (headerBounds, 0);
    const auto designWidth = (float) scene::element (headerBounds, 2);
    const auto width = (float) getWidth();
    const bool fit = width > 0.0f && designWidth > 0.0f && std::abs (width - designWidth) >= 1.0f;
    if (!fit && !fitted)
        return;

    // Start again from the recording, so every width is fitted the same way.
    for (auto& node : nodes)
    {
        setRect (node->node, node->designBounds);
        if (const auto* texts = textsOf (*node))
            for (int t = 0; t < texts->size() && t < (int) node->designTextBounds.size(); ++t)
                setRect ((*texts)[t], node->designTextBounds[(size_t) t]);
        if (node->hiddenToFit)
            node->setVisible (true);
        node->hiddenToFit = false;
    }
    overflowNodes.clear();
    overflowButton.setVisible (false);
    fitted = fit;
    if (!fit)
        return;

    const auto inside = [] (const Node& node, const Node& ancestor)
    { return &node == &ancestor || ancestor.isParentOf (&node); };
    const auto mapSubtree = [&] (Node& top, XMap map, bool stretch)
    {
        for (auto& node : nodes)
        {
            if (!inside (*node, top))
                continue;
            const auto r = rectOf (node->node);
            const bool keepSize = stretch && node.get() != &top && r.getWidth() <= iconWidth;
            setRect (node->node, keepSize ? map.centred (r) : map.whole (r));
            // Texts are drawn from their left edge, so that edge keeps its place in the piece.
            if (const auto* texts = textsOf (*node))
                for (const auto& entry : *texts)
                    setRect (entry, map.leftEdge (rectOf (entry)));
        }
    };

    // The strip's own box takes the whole width; its pieces keep to their side of it: those
    // ending in its last quarter move with the right edge, those spanning it stretch.
    const auto deficit = designWidth - width;
    std::vector<Node*> roots, left, right;
    for (auto& node : nodes)
        if (dynamic_cast<Node*> (node->getParentComponent()) == nullptr)
            roots.push_back (node.get());
    for (auto* root : roots)
    {
        const auto r = rectOf (root->node);
        if (r.getWidth() >= designWidth - 1.0f)
            setRect (root->node, r.withWidth (r.getWidth() - deficit));
        for (auto& child : nodes)
        {
            if (child->getParentComponent() != root)
                continue;
            const auto c = rectOf (child->node);
            const auto x = c.getX() - originX;
            if (x + c.getWidth() >= designWidth * 0.75f && x >= designWidth / 2.0f)
            {
                mapSubtree (*child, { 0.0f, 1.0f, -deficit }, false);
                right.push_back (child.get());
            }
            else if (x + c.getWidth() >= designWidth - 24.0f && c.getWidth() > 0.0f)
            {
                const auto scale = juce::jmax (0.0f, c.getWidth() - deficit) / c.getWidth();
                mapSubtree (*child, { c.getX(), scale, 0.0f }, true);
            }
            else
            {
                left.push_back (child.get());
            }
        }
    }
    if (deficit <= 0.0f)
        return;

    // What a piece shows: its texts, or its box when it has none.
    const auto extent = [&] (Node& top)
    {
        juce::Rectangle<float> area;
        for (auto& node : nodes)
            if (inside (*node, top))
                if (const auto* texts = textsOf (*node))
                    for (const auto& entry : *texts)
                        area = area.isEmpty() ? rectOf (entry) : area.getUnion (rectOf (entry));
        return area.isEmpty() ? rectOf (top.node) : area;
    };
    const auto hide = [this] (Node& node)
    {
        node.setVisible (false);
        node.hiddenToFit = true;
    };

    // Give way, first: the left-hand pieces, from the right end, that reach the right-hand ones.
    auto rightStart = originX + width;
    for (auto* node : right)
        rightStart = juce::jmin (rightStart, rectOf (node->node).getX());
    std::sort (left.begin(), left.end(),
               [] (Node* a, Node* b) { return rectOf (a->node).getX() > rectOf (b->node).getX(); });
    auto leftLimit = originX;
    for (auto* node : left)
    {
        if (extent (*node).getRight() > rightStart - gap)
            hide (*node);
        else
            leftLimit = juce::jmax (leftLimit, extent (*node).getRight());
    }
    leftLimit += gap;

    // Then the buttons of a right-hand group, from its left end, into the overflow menu.
    for (auto* group : right)
    {
        std::vector<Node*> buttons;
        for (auto& node : nodes)
            if (node->getParentComponent() == group && scene::text (node->node, "tag") == "BUTTON")
                buttons.push_back (node.get());
        if (buttons.empty() || rectOf (group->node).getX() >= leftLimit)
            continue;
        std::sort (buttons.begin(), buttons.end(),
                   [] (Node* a, Node* b) { return rectOf (a->node).getX() < rectOf (b->node).getX(); });
        const auto groupBox = rectOf (group->node);
        auto overflowRight = groupBox.getRight() - gap / 2.0f;
        for (auto* button : buttons)
        {
            const auto b = rectOf (button->node);
            if (b.getX() >= leftLimit + overflowWidth + gap)
            {
                overflowRight = b.getX() - gap / 2.0f;
                break;
            }
            hide (*button);
            overflowNodes.push_back (button);
        }
        const auto first = rectOf (buttons.front()->node);
        const juce::Rectangle<float> overflow (overflowRight - overflowWidth, first.getY(), overflowWidth,
                                               first.getHeight());
        setRect (group->node, groupBox.withLeft (overflow.getX() - 3.0f));
        const auto top = (float) scene::element (headerBounds, 1);
        overflowButton.setBounds (overflow.translated (-originX, -top).getSmallestIntegerContainer());
        overflowButton.setVisible (true);
        overflowButton.toFront (false);
        break;
    }
}

void AppHeader::showOverflowMenu()
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < overflowNodes.size(); ++i)
    {
        const auto* texts = textsOf (*overflowNodes[i]);
        const auto caption = texts != nullptr && !texts->isEmpty() ? scene::text ((*texts)[0], "text")
                                                                   : overflowNodes[i]->text;
        menu.addItem ((int) i + 1, caption);
    }
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&overflowButton),
                        [safe = juce::Component::SafePointer<AppHeader> (this)] (int result)
                        {
                            if (safe != nullptr && result > 0)
                                safe->chooseOverflowItem ((size_t) result - 1);
                        });
}

void AppHeader::chooseOverflowItem (size_t item)
{
    if (item < overflowNodes.size() && onAction)
        onAction (overflowNodes[item]->text);
}
} // namespace mirelo
