/*
 * Converts the ticks of a parsed JSON project to another timebase, and strips level and pan from
 * hosted plug-in rows of a project tree. rescaleProjectTicks walks the document and passes the
 * ticks it finds to rescaleJsonTick, which skips unusable values and leaves the rounding to
 * rescaleTick. The JSON arrives as const references yet changes in place, because copies of a
 * juce::var share one reference-counted object.
 */
#include "app/project/archive/ArchiveAdjustments.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/json/JsonNumbers.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
// Splits c into whole quarters and a remainder, so that only the remainder needs rounding. From
// 960 to 96, c = 965 is 1 quarter, worth 96, and remainder 5, worth (960 + 960) / 1920 = 1,
// together 97.
juce::int64 rescaleTick (juce::int64 c, juce::int64 from, juce::int64 to)
{
    if (c <= 0 || from <= 0)
        return c;
    // Testing to first keeps the division away from zero. The division asks whether from + 2 * to
    // * remainder still fits in 64 bits; if not, floating point takes over, which is less exact
    // for large results.
    if (to <= 0 || (std::numeric_limits<juce::int64>::max() - from) / (2 * to) < c % from)
        return static_cast<juce::int64> (std::floor (
            static_cast<double> (to) * static_cast<double> (c) / static_cast<double> (from) + 0.5));
    // T * c / F rounded half up, split so that no product overflows.
    return (from + 2 * to * (c % from)) / (2 * from) + to * (c / from);
}

juce::DynamicObject* objectOf (const juce::var& value)
{
    return value.isArray() ? nullptr : value.getDynamicObject();
}

template <typename Visit>
void forEachElement (const juce::var& array, Visit&& visit)
{
    // A missing key yields a void var, which has no array, so callers need no presence test.
    if (const auto* elements = array.getArray())
        for (const auto& element : *elements)
            visit (element);
}

void rescaleItems (const juce::var& items, juce::int64 from, juce::int64 to)
{
    forEachElement (items,
                    [&] (const juce::var& item)
                    {
                        rescaleJsonTick (item, ids::start, from, to, false);
                        rescaleJsonTick (item, ids::length, from, to, true);
                        // An audio clip's offset counts sample frames of its asset, not ticks.
                        if (item.getProperty ("type", {}).toString() != "audio")
                            rescaleJsonTick (item, ids::clipStart, from, to, false);
                    });
}
} // namespace

void rescaleJsonTick (const juce::var& object, const juce::Identifier& key, juce::int64 oldPpq,
                      juce::int64 newPpq, bool isLength)
{
    auto* dynamicObject = objectOf (object);
    if (dynamicObject == nullptr || !dynamicObject->hasProperty (key))
        return;

    // The fallback -1 falls under the test for negative values, so neither kind is written back.
    const auto c = readWholeNumber (dynamicObject->getProperty (key), -1);
    if (c < 0)
        return;

    auto d = rescaleTick (c, oldPpq, newPpq);
    // From 960 to 96, 1 tick is 0.1 and rounds to 0; a length is then raised to 1, while a start
    // may become 0.
    if (isLength && d <= 0 && c > 0)
        d = 1;
    dynamicObject->setProperty (key, d);
}

void rescaleProjectTicks (const juce::var& document, juce::int64 oldPpq, juce::int64 newPpq)
{
    if (objectOf (document) == nullptr)
        return;
    const auto rescale = [&] (const juce::var& object, const juce::Identifier& key, bool isLength)
    { rescaleJsonTick (object, key, oldPpq, newPpq, isLength); };

    const auto timebase = document["timebase"];
    if (auto* timebaseObject = objectOf (timebase))
    {
        // The ratio comes from the arguments, not from the stored ppq, so a second call with the
        // same arguments would scale the ticks again.
        timebaseObject->setProperty (ids::ppq, newPpq);
        forEachElement (timebase["tempoMap"],
                        [&] (const juce::var& point) { rescale (point, ids::tick, false); });
        forEachElement (timebase["timeSignatures"],
                        [&] (const juce::var& point) { rescale (point, ids::tick, false); });
    }

    // Patterns are properties of one object, not array elements. Only objects below it are
    // changed, so the property set being walked stays intact.
    if (auto* patterns = objectOf (document["patterns"]))
        for (const auto& pattern : patterns->getProperties())
        {
            rescale (pattern.value, ids::length, true);
            forEachElement (pattern.value["parts"],
                            [&] (const juce::var& part)
                            {
                                const auto source = part["source"];
                                forEachElement (source["notes"],
                                                [&] (const juce::var& note)
                                                {
                                                    rescale (note, ids::t, false);
                                                    rescale (note, ids::d, true);
                                                });
                                forEachElement (source["cc"],
                                                [&] (const juce::var& cc) { rescale (cc, ids::t, false); });
                            });
        }

    forEachElement (document["arrangement"]["tracks"],
                    [&] (const juce::var& track) { rescaleItems (track["items"], oldPpq, newPpq); });

    forEachElement (document["corvaneSectionMarkers"],
                    [&] (const juce::var& marker)
                    {
                        rescale (marker, ids::start, false);
                        rescale (marker, ids::length, true);
                    });
}

int resetHostedRowLevelAndPan (juce::ValueTree project)
{
    int changed = 0;
    for (auto channel : project.getChildWithName (ids::CHANNELS))
    {
        auto instrument = channel.getChildWithName (ids::INSTRUMENT);
        if (instrument[ids::kind].toString() != "plugin" || !instrument.hasProperty (ids::params))
            continue;

        const auto params = juce::JSON::parse (instrument[ids::params].toString());
        auto* object = objectOf (params);
        if (object == nullptr)
            continue;

        const auto differs = [object] (const char* key, double defaultValue)
        {
            return object->hasProperty (key) &&
                   std::abs (static_cast<double> (object->getProperty (key)) - defaultValue) > 1e-9;
        };
        // A missing key counts as its default. One differing value drops both keys: level 0.5 with
        // pan 0 loses both, while level 1 with pan 0 leaves the stored text untouched.
        if (!differs ("level", 1.0) && !differs ("pan", 0.0))
            continue;

        object->removeProperty ("level");
        object->removeProperty ("pan");
        instrument.setProperty (ids::params, juce::JSON::toString (params, true, 15), nullptr);
        ++changed;
    }
    return changed;
}
} // namespace mirelo
