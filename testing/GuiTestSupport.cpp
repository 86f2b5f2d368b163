#include "testing/GuiTestSupport.h"

namespace corvane::testing
{
namespace
{
juce::MouseEvent makeEvent (juce::Component& component, juce::Point<float> downAt,
                            juce::Point<float> position, juce::ModifierKeys modifiers, bool dragged,
                            int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downAt,
             now,
             clicks,
             dragged };
}
} // namespace

ScopedTheme::ScopedTheme (corvane::tokens::Theme theme)
    : previous (corvane::tokens::currentTheme())
{
    corvane::tokens::setTheme (theme);
}

ScopedTheme::~ScopedTheme()
{
    corvane::tokens::setTheme (previous);
}

juce::Image paintInTheme (juce::Component& component, corvane::tokens::Theme theme)
{
    ScopedTheme scoped (theme);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                       juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

bool pixelMatches (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = image.getPixelAt (x, y);
    auto near = [tolerance] (juce::uint8 a, juce::uint8 b)
    { return std::abs ((int) a - (int) b) <= tolerance; };
    return near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen()) &&
           near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha());
}

int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count +=
                pixelMatches (image, x, y, colour.withAlpha (image.getPixelAt (x, y).getAlpha()), tolerance);
    return count;
}

void mouseDown (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    component.mouseDown (makeEvent (component, position, position, modifiers, false));
}

void doubleClick (juce::Component& component, juce::Point<float> position)
{
    component.mouseDoubleClick (
        makeEvent (component, position, position, juce::ModifierKeys::leftButtonModifier, false, 2));
}

void mouseDrag (juce::Component& component, juce::Point<float> downAt, juce::Point<float> position,
                juce::ModifierKeys modifiers)
{
    component.mouseDrag (makeEvent (component, downAt, position, modifiers, true));
}

void mouseUp (juce::Component& component, juce::Point<float> downAt, juce::Point<float> position,
              juce::ModifierKeys modifiers)
{
    // A release carries the buttons that were down, as the framework reports it.
    component.mouseUp (makeEvent (component, downAt, position, modifiers, downAt != position));
}

void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    mouseDown (component, position, modifiers);
    mouseUp (component, position, position, modifiers);
}

bool chooseMenuItem (juce::Component& target, int itemId)
{
    auto choice = target.getProperties()["menuChoice"];
    auto* object = choice.getDynamicObject();
    if (object == nullptr)
        return false;
    const juce::var argument (itemId);
    object->invokeMethod ("choose", juce::var::NativeFunctionArgs (choice, &argument, 1));
    return true;
}

void wheel (juce::Component& component, juce::Point<float> position, float deltaY, float deltaX,
            juce::ModifierKeys modifiers)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    component.mouseWheelMove (makeEvent (component, position, position, modifiers, false), details);
}

void mouseMove (juce::Component& component, juce::Point<float> position)
{
    component.mouseMove (makeEvent (component, position, position, {}, false));
}

bool pressKey (juce::Component& component, const juce::KeyPress& key)
{
    for (auto* target = &component; target != nullptr; target = target->getParentComponent())
        if (target->keyPressed (key))
            return true;
    return false;
}

bool giveKeyboardFocus (juce::Component& component)
{
    for (int attempt = 0; attempt < 50 && !component.hasKeyboardFocus (false); ++attempt)
    {
        if (auto* peer = component.getPeer())
            peer->grabFocus();
        component.grabKeyboardFocus();
        runMessages (20);
    }
    return component.hasKeyboardFocus (false);
}

void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool runMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        runMessages (5);
    }
    return true;
}

juce::StringArray undoTransactionNames (juce::UndoManager& undoManager)
{
    auto names = undoManager.getUndoDescriptions();
    // The manager lists the newest first.
    juce::StringArray oldestFirst;
    for (int i = names.size(); --i >= 0;)
        oldestFirst.add (names[i]);
    return oldestFirst;
}
juce::Component* findComponent (juce::Component& root, const juce::String& key)
{
    for (auto* child : root.getChildren())
    {
        if (child->getComponentID() == key || child->getName() == key || child->getTitle() == key)
            return child;
        if (auto* found = findComponent (*child, key))
            return found;
    }
    return nullptr;
}

juce::CallOutBox* openCallOut()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            return box;
    return nullptr;
}
} // namespace corvane::testing
