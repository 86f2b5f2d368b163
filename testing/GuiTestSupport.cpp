/*
 * Drives JUCE components from a test without a real pointer or keyboard and looks at what they
 * paint. Painting goes into an image under a temporary theme, and that image, or the glyphs
 * recorded while it was drawn, is then compared with what the test expects. The mouse helpers
 * build an event and call the component's own handler directly, so no hit test is made and a test
 * must itself send press, drag and release in that order. Anything JUCE delivers later, such as
 * focus changes or posted notifications, arrives only while one of the message loop helpers runs.
 */
#include "testing/GuiTestSupport.h"

namespace corvane::testing
{
namespace
{
// Both points are local to the component, which is also given as the event's originator. Press
// time and event time are the same instant, so a handler that asks how long the button was held
// gets zero.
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

// The old theme is read in the initialiser list, before the body replaces it. Nested scopes unwind
// in reverse order, so each puts back the theme it found.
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
    // An image needs at least one pixel each way, so a component of 0 by 40 gives an image of 1 by
    // 40. It starts out transparent, and what the component leaves unpainted keeps alpha 0.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                       juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

namespace
{
/** A software renderer that keeps what it sets: the embedded typefaces number their glyphs by
    character, and a blank is never drawn. */
class TextRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        // Glyphs of separate draws are joined with nothing between them: "Gain" followed by "3" is
        // kept as "Gain3".
        text << juce::String::charToString ((juce::juce_wchar) glyphNumber);
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    juce::String text;
};

/** The characters the paint sets in the theme, in drawing order and without blanks. */
juce::String textsPaintedInTheme (const std::function<void (juce::Graphics&)>& paint, juce::Point<int> size,
                                  corvane::tokens::Theme theme)
{
    ScopedTheme scoped (theme);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, size.x), juce::jmax (1, size.y), true);
    TextRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        paint (g);
    }
    return recorder.text;
}
} // namespace

juce::String textsNotShown (juce::Component& component, const juce::StringArray& texts)
{
    return textsNotShown ([&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); },
                          { component.getWidth(), component.getHeight() }, texts);
}

juce::String textsNotShown (const std::function<void (juce::Graphics&)>& paint, juce::Point<int> size,
                            const juce::StringArray& texts)
{
    // The recorder holds no blanks, so a text must lose its own before the search: "Low Cut" is
    // looked for as "LowCut".
    const auto withoutBlanks = [] (const juce::String& text)
    {
        juce::String kept;
        for (auto c : text)
            if (!juce::CharacterFunctions::isWhitespace (c))
                kept << juce::String::charToString (c);
        return kept;
    };
    // Counts matches that do not overlap, as each search resumes behind the last match: "aa" is
    // found twice in "aaaa" but once in "aaa".
    const auto timesIn = [] (const juce::String& drawn, const juce::String& text)
    {
        int times = 0;
        for (int at = drawn.indexOf (text); at >= 0; at = drawn.indexOf (at + text.length(), text))
            ++times;
        return times;
    };
    juce::StringArray faults;
    for (const auto theme : allThemes)
    {
        const auto drawn = textsPaintedInTheme (paint, size, theme);
        // Starts empty for each theme, so a text listed several times is reported at most once per
        // theme.
        juce::StringArray checked;
        for (const auto& text : texts)
        {
            if (checked.contains (text))
                continue;
            checked.add (text);
            // The number of times the list holds the text is the least number of draws. With
            // "Gain", "Mix", "Gain" in the list, "Gain" is wanted twice, and a single draw is
            // reported as 1 of 2. Extra draws are accepted.
            int wanted = 0;
            for (const auto& other : texts)
                wanted += other == text ? 1 : 0;
            const auto shown = timesIn (drawn, withoutBlanks (text));
            if (shown < wanted)
                faults.add ("\"" + text + "\" " + juce::String (shown) + " of " + juce::String (wanted) +
                            " times in theme " + juce::String (theme));
        }
    }
    return faults.joinIntoString (", ");
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream opens an existing file at its end, so without this the new picture would
    // be appended to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// The tolerance is inclusive: 100 with a tolerance of 2 accepts 98 to 102. A position outside the
// image reads as transparent black.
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
    // Right and bottom edges are exclusive. Each pixel's own alpha is put into the expected colour
    // before comparing, so alpha can never cause a mismatch and only red, green and blue decide.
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

// Calls the double-click handler alone, with a click count of 2; no press or release comes with
// it.
void doubleClick (juce::Component& component, juce::Point<float> position)
{
    component.mouseDoubleClick (
        makeEvent (component, position, position, juce::ModifierKeys::leftButtonModifier, false, 2));
}

// Pass the point given to mouseDown as downAt, since handlers measure the drag from it: down at
// (10, 10) and now at (10, 4) is a vertical distance of -6. The event counts as dragged even when
// both points are equal.
void mouseDrag (juce::Component& component, juce::Point<float> downAt, juce::Point<float> position,
                juce::ModifierKeys modifiers)
{
    component.mouseDrag (makeEvent (component, downAt, position, modifiers, true));
}

// Whether the release ends a drag is told from the two points alone; equal points make it a plain
// click.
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
    // This copy keeps a reference to the object, so it stays alive through the call even if the
    // choice makes the target drop its property.
    auto choice = target.getProperties()["menuChoice"];
    auto* object = choice.getDynamicObject();
    if (object == nullptr)
        return false;
    const juce::var argument (itemId);
    object->invokeMethod ("choose", juce::var::NativeFunctionArgs (choice, &argument, 1));
    // True means only that a choice object was there; what its method returned is not looked at.
    return true;
}

void wheel (juce::Component& component, juce::Point<float> position, float deltaY, float deltaX,
            juce::ModifierKeys modifiers)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    // Describes a plain notched wheel, without smooth or inertial scrolling.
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
    // At most 50 rounds of 20 ms. Each asks for the window's focus first, then the component's,
    // and lets the loop run so the display's answer can arrive. Focus held by a child does not
    // count.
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
    // Takes the full time even when no message is waiting, so callers that poll pass short slices.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool runMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    // The condition is tested before the clock, so one that already holds needs no message loop,
    // and one that came true in the last slice still succeeds after the deadline.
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
    // An undo list of "c", "b", "a" comes back as "a", "b", "c"; an empty one skips the loop.
    for (int i = names.size(); --i >= 0;)
        oldestFirst.add (names[i]);
    return oldestFirst;
}
juce::Component* findComponent (juce::Component& root, const juce::String& key)
{
    // A child is tested before its own descendants, and those before its next sibling. The root
    // itself is not tested.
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
    // Looks only at components placed directly on the desktop; a box added as a child of another
    // component is not found.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            return box;
    return nullptr;
}
} // namespace corvane::testing
