/*
 * Writes an opaque image straight into the pixels behind JUCE's software renderer, without its
 * blending. StateAccess finds the renderer's current saved state, and the clip, transform, brush
 * and target image held there decide whether a plain row copy can stand in for the draw.
 * blitOpaque makes all these tests before it touches a pixel, so a false return leaves nothing
 * half drawn and the caller can draw in the ordinary way.
 */
#include "plugin/drawing/OpaqueBlit.h"

#include <cmath>
#include <cstring>

namespace corvane::drawing
{
namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;

/** JUCE keeps the target image and clip in the renderer's protected state stack and offers no
    getter; a member pointer named through a subclass reaches it without copying the renderer. */
struct StateAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    static SavedState* of (juce::Graphics& g)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        if (renderer == nullptr)
            return nullptr;
        // The state is borrowed from the renderer, and restoring the graphics state can replace
        // it, so callers fetch it anew instead of keeping the pointer.
        return (renderer->*(&StateAccess::stack)).operator->();
    }
};

bool copyable (juce::Image::PixelFormat format)
{
    return format == juce::Image::RGB || format == juce::Image::ARGB;
}

// RGB pixels gain full alpha on the way to ARGB; the other way alpha is dropped, which loses
// nothing because the source is opaque.
template <typename To, typename From>
void convertRow (juce::uint8* to, const juce::uint8* from, int width)
{
    auto* target = reinterpret_cast<To*> (to);
    const auto* source = reinterpret_cast<const From*> (from);
    for (int x = 0; x < width; ++x)
        target[x].set (source[x]);
}

void copyRow (const juce::Image::BitmapData& to, const juce::Image::BitmapData& from, juce::Point<int> at,
              juce::Point<int> source, int width)
{
    auto* target = to.getPixelPointer (at.x, at.y);
    const auto* pixels = from.getPixelPointer (source.x, source.y);
    if (to.pixelFormat == from.pixelFormat && to.pixelStride == from.pixelStride)
        std::memcpy (target, pixels, (size_t) (width * from.pixelStride));
    else if (to.pixelFormat == juce::Image::ARGB)
        convertRow<juce::PixelARGB, juce::PixelRGB> (target, pixels, width);
    else
        convertRow<juce::PixelRGB, juce::PixelARGB> (target, pixels, width);
}

bool isTranslation (const juce::AffineTransform& t)
{
    // The tolerance and rounding of JUCE's own untransformed image path, so the pixels match it.
    constexpr float tolerance = 0.002f;
    return std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance &&
           std::abs (t.mat00 - 1.0f) < tolerance && std::abs (t.mat11 - 1.0f) < tolerance;
}
} // namespace

std::optional<juce::Image::PixelFormat> targetFormatOf (juce::Graphics& g)
{
    if (auto* state = StateAccess::of (g))
        return state->image.getFormat();
    return std::nullopt;
}

bool blitOpaque (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    auto* state = StateAccess::of (g);
    // A brush alpha below 255 would fade the image, which needs blending with the pixels beneath.
    if (state == nullptr || !image.isValid() || !copyable (image.getFormat()) ||
        !copyable (state->image.getFormat()) || state->fillType.colour.getAlpha() != 0xff)
        return false;
    // With no clip left nothing would show, so the draw counts as done and the caller need not
    // repeat it.
    if (state->clip == nullptr)
        return true;
    auto* rectangles = dynamic_cast<SavedState::RectangleListRegionType*> (state->clip.get());
    const auto t = state->transform.getTransformWith (transform);
    if (rectangles == nullptr || !isTranslation (t))
        return false;

    // Translation in 1/256 pixel. Mask 224 accepts a fraction below 32/256: 10.1 gives 2585,
    // fraction 25, and rounds to 10, while 10.5 gives 2688, fraction 128, and is refused unless
    // quality is low.
    auto tx = (int) (t.getTranslationX() * 256.0f);
    auto ty = (int) (t.getTranslationY() * 256.0f);
    if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    const juce::Point<int> origin ((tx + 128) >> 8, (ty + 128) >> 8);

    // Rows are copied through raw pointers, so the area must first be cut to the target's bounds.
    const auto area = juce::Rectangle<int> (origin.x, origin.y, image.getWidth(), image.getHeight())
                          .getIntersection (state->image.getBounds());
    if (area.isEmpty())
        return true;
    const juce::Image::BitmapData to (state->image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    for (const auto& clip : rectangles->clip)
    {
        // Subtracting origin turns a target pixel into a source pixel: with origin (10, 4), target
        // (12, 5) reads source (2, 1).
        const auto r = clip.getIntersection (area);
        for (int y = r.getY(); y < r.getBottom(); ++y)
            copyRow (to, from, { r.getX(), y }, juce::Point<int> (r.getX(), y) - origin, r.getWidth());
    }
    return true;
}
} // namespace corvane::drawing
