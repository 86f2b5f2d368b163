/*
 * Positions the editor's controls and the keys of its on-screen keyboard. A resize of the editor
 * first snaps the window to a fixed 880 by 593 proportion, then runs the layout pass. That pass
 * places controls in fixed design units taken from tokens and constants, and one transform scales
 * the design surface to the window. The painting code uses the same transform and repeats some of
 * the same token sums, so the two must change together. The keyboard lays out its own keys
 * separately, white keys first and black keys over them.
 */
#include "design/tokens/Tokens.h"
#include "instruments/dorvik-keys/editor/Editor.h"

#include <algorithm>
#include <cmath>

namespace corvane::keys
{
namespace
{
float token (const char* name)
{
    return tokens::metric (name, {}, 1);
}

/** Each of x, y, width and height to the nearest integer, ties to even. */
juce::Rectangle<int> rounded (float x, float y, float w, float h)
{
    // Position and size are rounded separately, so the right edge is not the rounded sum: x 10.4
    // with w 20.4 ends at 30, although x + w is 30.8.
    return { (int) std::nearbyint (x), (int) std::nearbyint (y), (int) std::nearbyint (w),
             (int) std::nearbyint (h) };
}
} // namespace

juce::AffineTransform Editor::cardTransform (float width, float height)
{
    const float cx = token ("card-x"), cy = token ("card-y"), cw = token ("card-w"), ch = token ("card-h");
    const float s = std::max (height / ch, width / cw);
    // Scaling happens about the origin, so the card's own offset has grown by s as well and is
    // subtracted as s * cx and s * cy.
    return juce::AffineTransform::scale (s).translated ((width - s * cw) * 0.5f - s * cx,
                                                        (height - s * ch) * 0.5f - s * cy);
}

void Editor::resized()
{
    // Resize callbacks can arrive during construction, before the members that the layout touches
    // are ready.
    if (!constructed)
        return;
    if (!insideOwnResize)
    {
        // The limits are about 0.686 and exactly 2 times 880 by 593. The smaller ratio wins, so
        // the result fits inside the requested size: 1000 by 600 gives s = 1.0118 and becomes 890
        // by 600.
        const int cw = std::clamp (getWidth(), 604, 1760), ch = std::clamp (getHeight(), 407, 1186);
        const double s = std::min (ch / 593.0, cw / 880.0);
        const int targetW = (int) std::lround (880.0 * s), targetH = (int) std::lround (593.0 * s);
        if (getWidth() != targetW || getHeight() != targetH)
        {
            // setSize calls resized again before it returns. The flag makes that inner call skip
            // the correction and do the layout, which is why the outer call returns without laying
            // out a second time.
            insideOwnResize = true;
            setSize (targetW, targetH);
            insideOwnResize = false;
            return;
        }
    }
    layOut();
}

void Editor::layOut()
{
    ++layoutPasses;
    design.setBounds (0, 0, (int) std::nearbyint (token ("design-w")),
                      (int) std::nearbyint (token ("design-h")));
    // The window size enters the layout only here. The bounds below stay in design units and are
    // the same at every window size.
    design.setTransform (cardTransform ((float) getWidth(), (float) getHeight()));

    const float cx = token ("card-x"), cy = token ("card-y"), cw = token ("card-w");
    const float heroY = token ("hero-y"), heroH = token ("hero-h");
    header.setBounds (rounded (cx, cy, cw, heroY));
    hero.setBounds (rounded (cx, cy + heroY, cw, heroH));
    artLeft.setBounds (rounded (cx, cy + heroY, token ("left-art-width"), heroH));
    artRight.setBounds (
        rounded (cx + cw - token ("right-art-width"), cy + heroY, token ("right-art-width"), heroH));

    const float px = cx + token ("preset-x"), py = cy + token ("preset-y");
    const float pw = token ("preset-width"), ph = token ("preset-height");
    const float s3 = token ("s3"), a = token ("preset-arrow-size");
    presetRegion.setBounds (rounded (px, py, pw, ph));
    previousButton.setBounds (rounded (px + s3, py + s3, a, ph - 2 * s3));
    // The strip is filled from both ends and the box takes what is left. With pw 400, s3 8 and a
    // 30, the previous arrow spans 8 to 38, the box 38 to 320, the next arrow 320 to 350 and the
    // favourite button 350 to 400.
    presetBox.setBounds (rounded (px + s3 + a, py + s3, pw - s3 - 2 * a - 50, ph - 2 * s3));
    nextButton.setBounds (rounded (px + pw - a - 50, py + s3, a, ph - 2 * s3));
    favouriteButton.setBounds (rounded (px + pw - 50, py, 50, ph));
    for (int i = 0; i < 4; ++i)
        headerCategoryButtons[(size_t) i].setBounds (
            rounded (px + 59 + 73 * (float) i, py + ph + 12, 68, 24));
    const float iconY = cy + token ("header-icon-y");
    compareButton.setBounds (rounded (cx + token ("compare-x"), iconY, 64, 64));
    settingsButton.setBounds (rounded (cx + token ("settings-x"), iconY, 76, 64));
    helpButton.setBounds (rounded (cx + token ("help-x"), iconY, 64, 64));

    for (size_t j = 0; j < macros.size(); ++j)
    {
        auto& macro = *macros[j];
        const bool warmth = macro.id == "warmth";
        // The order of the macros decides their place: the first four go in the hero area, later
        // ones in the lower row.
        const bool main = j < 4;
        const float size = warmth ? token ("warmth-size") : main ? token ("knob-size") : token ("small-knob");
        float x, y;
        if (main)
        {
            // The token name is built from the macro's id, so a macro among the first four needs a
            // token called its id plus "-x".
            x = cx + token ((macro.id + "-x").c_str());
            y = cy + heroY + (warmth ? token ("warmth-y") : token ("main-macro-y"));
        }
        else
        {
            // Subtracting 4 restarts the column count, so the fifth macro sits at the left end of
            // the lower row.
            x = cx + token ("lower-left") + token ("lower-macro-x") +
                (token ("lower-macro-gap") + size) * (float) (j - 4);
            y = cy + token ("lower-y") + token ("lower-macro-y");
        }
        macro.setBounds (rounded (x, y, size, size + 34));
    }

    // paintFace repeats this sum to put the "Dream" label after the slider, so a change here needs
    // the same change there.
    blendSlider.setBounds (rounded (cx + token ("blend-x") + token ("face-length-62") + token ("blend-gap"),
                                    cy + heroY + token ("blend-y"), token ("blend-length"), 24));

    // The three mode buttons have different widths, so x is carried forward from one to the next.
    float modeX = cx + token ("mode-x");
    const std::array<const char*, 3> modeWidths { "mode-a-width", "mode-b-width", "mode-c-width" };
    for (size_t i = 0; i < 3; ++i)
    {
        const float w = token (modeWidths[i]);
        modeButtons[i].setBounds (rounded (modeX, cy + heroY + token ("mode-y"), w, token ("mode-height")));
        modeX += w + token ("mode-gap");
    }

    const float lowerY = cy + token ("lower-y"), layerH = token ("layer-height");
    layerPanels[0].setBounds (rounded (cx + token ("lower-left"), lowerY, token ("layer-a-width"), layerH));
    layerPanels[1].setBounds (rounded (cx + cw - token ("lower-right") - token ("layer-b-width"), lowerY,
                                       token ("layer-b-width"), layerH));
    for (size_t j = 0; j < 2; ++j)
    {
        // Controls on the right are measured back from the row's width, because the two rows may
        // differ. With w = 300 the arrows span 256 to 276 and 276 to 296.
        const int w = layerPanels[j].getWidth();
        layerSliders[j].setBounds (18, 63, 110, 16);
        layerSwitches[j].setBounds (w - 50, 61, 32, 20);
        // Each layer owns two consecutive buttons: 0 and 1 for the first, 2 and 3 for the second.
        layerNavButtons[j * 2].setBounds (w - 44, 84, 20, 20);
        layerNavButtons[j * 2 + 1].setBounds (w - 24, 84, 20, 20);
    }

    const float dx = cx + token ("deck-left"), dy = cy + token ("deck-top");
    const float wheelW = token ("wheel-w"), wheelH = token ("wheel-h");
    const float wheelY = dy + 12 + token ("wheel-offset-y");
    pitchWheel.setBounds (rounded (dx + token ("wheel-offset-x"), wheelY, wheelW, wheelH));
    modWheel.setBounds (
        rounded (dx + wheelW + token ("wheel-gap") + 10 + token ("wheel-offset-x"), wheelY, wheelW, wheelH));
    const float kx = dx + token ("wheel-group-width") + token ("wheel-key-gap");
    keyboard.setBounds (rounded (kx, cy + token ("keys-y") + token ("keyboard-offset-y"),
                                 token ("keyboard-width"), token ("keyboard-height")));
    signature.setBounds (rounded (kx + token ("keyboard-width") + token ("signature-gap"), dy,
                                  token ("signature-width"), token ("deck-height")));

    // The three overlay panels differ in width but share the centre line x = 724, for example 304
    // + 420 here and 404 + 320 for the settings.
    browserPanel.setBounds (304, 224, 840, 600);
    searchField.setBounds (24, 76, 792, 42);
    // Fills rows of three. Index 4 is column 1, row 1, so x = 290 and y = 174. Three rows end at y
    // = 252; a fourth would run into the pack list at 264.
    for (size_t h = 0; h < categoryButtons.size(); ++h)
        categoryButtons[h]->setBounds (24 + 266 * (int) (h % 3), 132 + 42 * (int) (h / 3), 258, 36);
    packSelect.setBounds (24, 264, 792, 44);
    openButton.setBounds (24, 332, 190, 44);
    unloadButton.setBounds (234, 332, 160, 44);
    packFavouriteButton.setBounds (414, 332, 190, 44);
    statusLabel.setBounds (24, 398, 792, 100);
    browserCloseButton.setBounds (656, 522, 160, 48);
    settingsPanel.setBounds (404, 274, 640, 400);
    outputSlider.setBounds (190, 82, 426, 38);
    spanSelect.setBounds (190, 146, 250, 38);
    settingsCloseButton.setBounds (456, 328, 160, 48);
    helpPanel.setBounds (384, 274, 680, 360);
    helpCloseButton.setBounds (496, 288, 160, 48);
}
} // namespace corvane::keys

namespace corvane::keys::pilot
{
void Keyboard::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto whites =
        std::count_if (keys.begin(), keys.end(), [] (const auto& key) { return !key->isBlack; });
    // With one white key or none the divisor is 1, so a range holding just a black key does not
    // divide by zero.
    const float a = keys.empty() ? w : w / (float) std::max<std::ptrdiff_t> (whites < 2 ? 1 : whites, 1);
    // The black key height is a share of the keyboard's design height, applied to the actual
    // height. The lower bound of 1 keeps the divisor from reaching zero.
    const float blackHeight = h * tokens::metric ("black-key-height", {}, 1) /
                              std::max (tokens::metric ("keyboard-height", {}, 1), 1.0f);
    int white = 0;
    for (auto& key : keys)
    {
        if (key->isBlack)
            continue;
        // Both edges are rounded and the width is their difference, so neighbours meet without
        // gaps or overlaps. With a = 14.29 the first keys span 0 to 14, 14 to 29 and 29 to 43.
        const int x = (int) std::nearbyint ((float) white * a);
        key->setBounds (x, 0, (int) std::nearbyint ((float) (white + 1) * a) - x, getHeight());
        ++white;
    }
    white = 0;
    for (auto& key : keys)
    {
        if (!key->isBlack)
        {
            ++white;
            continue;
        }
        // Here white counts the white keys already passed, so white * a is the border the black
        // key straddles; this needs keys in ascending pitch order. With a = 20 after one white key
        // it spans 14 to 26, centred on 20.
        key->setBounds ((int) std::nearbyint (((float) white - 0.3f) * a), 0, (int) std::nearbyint (0.6f * a),
                        (int) std::nearbyint (blackHeight));
        // Raised so that it covers the white keys and gets the mouse first where they overlap;
        // false leaves keyboard focus alone.
        key->toFront (false);
    }
}
} // namespace corvane::keys::pilot
