#include "design/app/AppHeader.h"

#include "design/app/SceneValues.h"
#include "design/kit/StyleContext.h"

#include <map>
#include <stdexcept>

namespace mirelo
{
namespace
{
double shiftFor (double x)
{
    if (x >= 776.0 && x < 1364.0)
        return 90.0;
    if (x >= 1364.0 && x < 1538.0)
        return 35.0;
    return 0.0;
}

void shiftX (const juce::var& holder, double amount)
{
    if (auto* bounds = holder.getProperty ("bounds", {}).getArray(); bounds != nullptr && bounds->size() >= 4)
        bounds->set (0, (double) (*bounds)[0] + amount);
}

// Makes room for the two mode buttons: the readout and audio groups move right.
void shiftNodes (juce::Array<juce::var>& nodes)
{
    for (auto& node : nodes)
    {
        const auto* bounds = scene::array (node, "bounds");
        if (bounds == nullptr || bounds->size() < 4)
            continue;
        const auto amount = shiftFor ((double) (*bounds)[0]);
        if (amount == 0.0)
            continue;
        shiftX (node, amount);
        if (const auto* texts = scene::array (node, "texts"))
            for (const auto& text : *texts)
                shiftX (text, amount);
    }
}

juce::var modeButton (const juce::var& viewTemplate, int index, const juce::String& label,
                      const juce::String& text, double x, double width)
{
    auto node = scene::deepCopy (viewTemplate);
    const auto* bounds = scene::array (viewTemplate, "bounds");
    const auto y = scene::element (bounds, 1), height = scene::element (bounds, 3);
    scene::set (node, "index", index);
    scene::set (node, "parent", 0);
    scene::set (node, "view", "");
    scene::set (node, "label", label);
    scene::set (node, "classes", "mode");
    scene::set (node, "selected", false);
    scene::set (node, "fontWeight", 500);
    scene::set (node, "fontSize", 11);
    scene::set (node, "bounds", juce::Array<juce::var> { x, y, width, height });

    const auto* texts = scene::array (viewTemplate, "texts");
    const auto textY =
        texts != nullptr && !texts->isEmpty() ? scene::element (scene::array ((*texts)[0], "bounds"), 1) : y;
    const auto textWidth = (double) AppHeader::fontForNode (node).getFont().getStringWidthFloat (text);
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("text", text);
    entry->setProperty ("bounds",
                        juce::Array<juce::var> { x + (width - textWidth) / 2.0, textY, textWidth, 17 });
    scene::set (node, "texts", juce::Array<juce::var> { juce::var (entry) });
    return node;
}

void addModeButtons (juce::Array<juce::var>& nodes)
{
    int maxIndex = 0;
    const juce::var* viewTemplate = nullptr;
    for (const auto& node : nodes)
    {
        maxIndex = juce::jmax (maxIndex, scene::integer (node, "index"));
        if (viewTemplate == nullptr && scene::text (node, "view") == "patterns")
            viewTemplate = &node;
    }
    if (viewTemplate == nullptr)
        return;
    const auto pattern = modeButton (*viewTemplate, maxIndex + 1, "Pattern mode", "PAT", 776.0, 36.0);
    const auto song = modeButton (*viewTemplate, maxIndex + 2, "Song mode", "SONG", 812.0, 44.0);
    nodes.add (pattern);
    nodes.add (song);
}

bool isViewOrTab (const juce::var& node)
{
    return scene::text (node, "view").isNotEmpty() ||
           (scene::text (node, "tag") == "BUTTON" && scene::hasClass (node, "tab"));
}

// Every chain must reach the strip within as many steps as there are nodes; a longer one loops.
void checkParentChains (const std::vector<std::unique_ptr<AppHeader::Node>>& nodes,
                        const std::map<int, AppHeader::Node*>& byIndex)
{
    for (const auto& start : nodes)
    {
        auto parent = scene::integer (start->node, "parent");
        for (std::size_t steps = 0;; ++steps)
        {
            const auto found = byIndex.find (parent);
            if (found == byIndex.end())
                break;
            if (steps >= nodes.size())
                throw std::invalid_argument ("Header node parent cycle");
            parent = scene::integer (found->second->node, "parent");
        }
    }
}
} // namespace

AppHeader::AppHeader (const juce::var& sceneToCopy, const juce::File& folder, const juce::String& componentId)
    : lookAndFeel (std::make_unique<corvane::kit::LookAndFeel> (appstyle::context()))
    , scene (scene::deepCopy (sceneToCopy))
{
    static juce::Array<juce::var> noNodes;
    auto* sceneNodes = scene.getProperty ("nodes", {}).getArray();
    auto& nodeArray = sceneNodes != nullptr ? *sceneNodes : noNodes;
    shiftNodes (nodeArray);
    addModeButtons (nodeArray);

    setComponentID (componentId);
    setLookAndFeel (lookAndFeel.get());

    for (const auto& sceneNode : nodeArray)
    {
        if (isViewOrTab (sceneNode))
        {
            if (scene::flag (sceneNode, "selected"))
                selectedTemplate = scene::deepCopy (sceneNode);
            else if (unselectedTemplate.isVoid())
                unselectedTemplate = scene::deepCopy (sceneNode);
        }
        auto node = std::make_unique<Node> (scene::deepCopy (sceneNode), folder, componentId);
        using corvane::kit::JoinedPosition;
        const auto view = scene::text (sceneNode, "view");
        if (view.isNotEmpty())
            corvane::kit::setJoinedPosition (*node, view == "patterns" ? JoinedPosition::first
                                                    : view == "mix"    ? JoinedPosition::last
                                                                       : JoinedPosition::middle);
        if (node->text == "Pattern mode")
        {
            corvane::kit::setJoinedPosition (*node, JoinedPosition::first);
            node->setTooltip ("Pattern mode: Play loops the selected pattern (L switches)");
        }
        else if (node->text == "Song mode")
        {
            corvane::kit::setJoinedPosition (*node, JoinedPosition::last);
            node->setTooltip (
                "Song mode: Play plays the arrangement, within the loop region if one is set (L switches)");
        }
        node->onClick = [this, raw = node.get()]
        {
            if (onAction)
                onAction (raw->text);
        };
        nodes.push_back (std::move (node));
    }

    for (auto& node : nodes)
    {
        if (node->text.isNotEmpty() || !scene::hasClass (node->node, "nav-item"))
            continue;
        const auto index = scene::integer (node->node, "index");
        for (const auto& child : nodes)
            if (scene::integer (child->node, "parent") == index)
                if (const auto* texts = scene::array (child->node, "texts");
                    texts != nullptr && !texts->isEmpty())
                {
                    node->text = scene::text ((*texts)[0], "text");
                    break;
                }
    }

    std::map<int, Node*> byIndex;
    for (auto& node : nodes)
        byIndex.emplace (scene::integer (node->node, "index"), node.get());
    checkParentChains (nodes, byIndex);
    for (auto& node : nodes)
    {
        const auto found = byIndex.find (scene::integer (node->node, "parent"));
        Node* parent = found != byIndex.end() ? found->second : nullptr;
        if (parent != nullptr)
            parent->addAndMakeVisible (*node);
        else
            addAndMakeVisible (*node);
        // A transport button paints its glyph, the readout's pop-out button its own fixed icon:
        // the icons beneath them would be drawn over it.
        if (parent != nullptr &&
            (parent->transportRole != TransportRole::none || !parent->iconPath.isEmpty()))
            node->setVisible (false);
    }

    for (auto& node : nodes)
    {
        const auto* b = scene::array (node->node, "bounds");
        node->designBounds = { (float) scene::element (b, 0), (float) scene::element (b, 1),
                               (float) scene::element (b, 2), (float) scene::element (b, 3) };
        if (const auto* texts = scene::array (node->node, "texts"))
            for (const auto& entry : *texts)
            {
                const auto* t = scene::array (entry, "bounds");
                node->designTextBounds.push_back (
                    { (float) scene::element (t, 0), (float) scene::element (t, 1),
                      (float) scene::element (t, 2), (float) scene::element (t, 3) });
            }
    }
    overflowButton.setComponentID (componentId + ".overflow");
    overflowButton.setTooltip ("More tools");
    overflowButton.onClick = [this] { showOverflowMenu(); };
    addChildComponent (overflowButton);
}

AppHeader::~AppHeader()
{
    setLookAndFeel (nullptr);
}

void AppHeader::resized()
{
    fitToWidth();
    const auto* headerBounds = scene::array (scene, "headerBounds");
    for (auto& node : nodes)
    {
        const auto* bounds = scene::array (node->node, "bounds");
        const auto* parent = dynamic_cast<Node*> (node->getParentComponent());
        const auto* origin = parent != nullptr ? scene::array (parent->node, "bounds") : headerBounds;
        const auto x = scene::element (bounds, 0) - scene::element (origin, 0);
        const auto y = scene::element (bounds, 1) - scene::element (origin, 1);
        const auto left = (int) std::floor (x), top = (int) std::floor (y);
        const auto right = (int) std::ceil (x + scene::element (bounds, 2));
        const auto bottom = (int) std::ceil (y + scene::element (bounds, 3));
        node->setBounds (left, top, right - left, bottom - top);
    }
}

AppHeader::Node* AppHeader::findNode (int index) const
{
    for (const auto& node : nodes)
        if (scene::integer (node->node, "index") == index)
            return node.get();
    return nullptr;
}
} // namespace mirelo
