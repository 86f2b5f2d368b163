/*
 * Runs the plugin window: it keeps the size at the 933 : 700 proportions and scales a face laid
 * out in fixed design units to fit. The constructor creates the face, then the size limits, then
 * applies the theme, and settles a first size last. From then on resized() corrects any size that
 * differs from wantedSize(), and scaleFace() runs once the two agree.
 */
#include "instruments/qbass/editor/Editor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/Face.h"
#include "plugin/editor/Appearance.h"
#include "plugin/editor/EditorSize.h"

#include <cmath>

namespace corvane::qbass
{
Editor::Editor (Processor& bass)
    : juce::AudioProcessorEditor (bass)
    , face (std::make_unique<Face> (bass))
{
    plugin::EditorSize::Limits limits;
    limits.defaultWidth = defaultWidth;
    limits.defaultHeight = defaultHeight;
    limits.minimumWidth = minimumWidth;
    limits.minimumHeight = minimumHeight;
    limits.maximumWidth = maximumWidth;
    limits.maximumHeight = maximumHeight;
    editorSize = std::make_unique<plugin::EditorSize> (*this, bass.parameterState(), limits);
    // The stored size is taken as it is and fitted below, so the ratio is only the constrainer's.
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio (aspectRatio);

    // The face was built before the stored appearance was applied, so it has to be told to rebuild
    // for it.
    plugin::applyStoredAppearance();
    face->sendLookAndFeelChange();

    face->editorSize = editorSize.get();
    addAndMakeVisible (*face);

    const auto wanted = wantedSize();
    // setSize() does not call resized() when the size stays the same, so the face is scaled
    // directly in that case.
    if (getWidth() == wanted.x && getHeight() == wanted.y)
        scaleFace();
    else
        setSize (wanted.x, wanted.y);
}

Editor::~Editor()
{
    // Both go while the editor is still whole; after the second reset resized() finds a null face
    // and returns.
    editorSize.reset();
    face.reset();
}

juce::Point<int> Editor::wantedSize() const
{
    const auto height = juce::jlimit (minimumHeight, maximumHeight, getHeight());
    const auto width = juce::jlimit (minimumWidth, maximumWidth, getWidth());
    // The smaller ratio wins, so the result fits the clamped size: 1000 x 700 gives 1.07 and 1,
    // hence 933 x 700.
    const auto s = std::min ((double) height / defaultHeight, (double) width / defaultWidth);
    return { (int) std::lround (s * defaultWidth), (int) std::lround (s * defaultHeight) };
}

void Editor::resized()
{
    if (face == nullptr)
        return;
    const auto wanted = wantedSize();
    if (getWidth() != wanted.x || getHeight() != wanted.y)
    {
        setSize (wanted.x, wanted.y);
        return;
    }
    scaleFace();
}

void Editor::paint (juce::Graphics& g)
{
    g.fillAll (tokens::colour ("--bg", kit::themeIsDorvik() ? 1 : 0));
}

void Editor::paintOverChildren (juce::Graphics& g)
{
    // Rounded corners over the face; a framed edge outside the dark theme.
    const auto layer = kit::themeIsDorvik() ? 1 : 0;
    const auto r = tokens::metric ("--r-lg", {}, layer);
    const auto bounds = getLocalBounds().toFloat();
    juce::Path corners;
    corners.addRectangle (bounds);
    corners.addRoundedRectangle (bounds, r);
    // Even-odd filling leaves only the four corners outside the rounded rectangle; otherwise the
    // fill could cover the face.
    corners.setUsingNonZeroWinding (false);
    g.setColour (tokens::colour ("--bg", layer));
    g.fillPath (corners);
    if (kit::themeIsDorvik())
    {
        const auto line = tokens::metric ("--line", {}, layer);
        g.setColour (tokens::colour ("--edge", layer));
        g.drawRoundedRectangle (bounds.reduced (line * 0.5f), r, line);
    }
}

void Editor::scaleFace()
{
    const auto k =
        std::min ((float) getHeight() / (float) designHeight, (float) getWidth() / (float) designWidth);
    const auto inset = kit::themeIsDorvik() ? tokens::metric ("--line", {}, 1) : 0.0f;
    face->setBounds (0, 0, designWidth, designHeight);
    // The translation follows the scaling, so the centring offset and the inset are in window
    // units, not design units.
    face->setTransform (juce::AffineTransform::scale (k).translated (
        ((float) getWidth() - k * (float) designWidth) * 0.5f + inset, inset));
}
} // namespace corvane::qbass
