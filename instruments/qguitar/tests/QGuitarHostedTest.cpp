/*
 * Describes qGuitar to the shared hosted-product suite: its expected parameters, the notes to
 * play, the values to change and the phases to run. qguitarParameters supplies the list,
 * qguitarProduct adds the rest, and the result becomes the one value HostedProductTest runs with.
 * A separate test loads an instance from the same description and looks for the factory pack's
 * path in its saved state.
 */
#include "instruments/qguitar/tests/QGuitarLibrary.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

namespace corvane::qguitar
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

// Written out by hand rather than read from the plug-in's own definitions, in three runs:
// everything up to feel, the eight steps, then compOn to voicing.
std::vector<HostedParameter> qguitarParameters()
{
    using P = HostedParameter;
    // The percentage controls share one range, 0 to 100 in steps of 0.1, so they differ just in
    // id, name and default.
    const auto percent = [] (const char* id, const char* name, float value)
    { return P::number (id, name, 0.0f, 100.0f, 0.1f, value, "%"); };
    // The last argument of a choice is an index from 0: Pickup's 1 is Middle.
    std::vector<HostedParameter> list {
        P::number ("output", "Output", -60.0f, 12.0f, 0.0f, 0.0f, "dB"),
        P::number ("source1gain", "Source 1 gain", -60.0f, 12.0f, 0.0f, 0.0f, "dB"),
        P::onOff ("source1enabled", "Source 1 enabled", true),
        P::number ("source2gain", "Source 2 gain", -60.0f, 12.0f, 0.0f, 0.0f, "dB"),
        P::onOff ("source2enabled", "Source 2 enabled", false),
        P::number ("source3gain", "Source 3 gain", -60.0f, 12.0f, 0.0f, 0.0f, "dB"),
        P::onOff ("source3enabled", "Source 3 enabled", false),
        P::choice ("pickup", "Pickup", { "Neck", "Middle", "Bridge" }, 1),
        percent ("pickupBlend", "Pickup Blend", 40.0f),
        P::choice ("articulation", "Articulation", { "Sustain", "Mute", "Harmonic", "Slide" }, 0),
        P::choice ("playMode", "Play Mode", { "Strum", "Pick", "Fingerstyle", "Lead", "Riff" }, 0),
        percent ("dynamics", "Dynamics", 50.0f),
        percent ("palmMute", "Palm Mute", 30.0f),
        percent ("accent", "Accent", 50.0f),
        percent ("humanize", "Humanize", 25.0f),
        percent ("timing", "Timing", 50.0f),
        P::onOff ("autoPalmMute", "Auto Palm Mute", true),
        P::onOff ("velArticulation", "Vel > Articulation", false),
        P::onOff ("realisticBehavior", "Realistic Behavior", true),
        P::onOff ("patternPlay", "Pattern", false),
        P::choice ("pattern", "Pattern Style",
                   { "8th Pop Rock", "16th Funk", "Down Strums", "Folk Pick", "Ballad Arpeggio",
                     "Reggae Offbeat", "Shuffle", "Half Time" },
                   0),
        percent ("swing", "Swing", 15.0f),
        P::choice ("feel", "Feel", { "Natural", "Laid Back", "Pushed" }, 0),
    };
    // The ids count from 1 and the array from 0, so step5 takes steps[4], which is 75.
    const float steps[] = { 80, 30, 55, 30, 75, 30, 60, 30 };
    for (int i = 1; i <= 8; ++i)
        list.push_back (P::number ("step" + juce::String (i), "Step " + juce::String (i), 0.0f, 100.0f, 0.1f,
                                   steps[i - 1], "%"));
    // The braces make an initializer list whose elements are const, so push_back copies each one.
    // The en dashes of Fret Range are spelled as UTF-8 bytes and wrapped in CharPointer_UTF8,
    // because juce::String expects a plain literal to be ASCII.
    for (auto&& parameter : {
             P::onOff ("compOn", "Comp", false),
             percent ("compSustain", "Comp Sustain", 40.0f),
             percent ("compLevel", "Comp Level", 50.0f),
             P::onOff ("driveOn", "Drive", false),
             percent ("driveGain", "Drive Gain", 35.0f),
             percent ("driveTone", "Drive Tone", 50.0f),
             P::onOff ("chorusOn", "Chorus", false),
             percent ("chorusRate", "Chorus Rate", 30.0f),
             percent ("chorusDepth", "Chorus Depth", 45.0f),
             P::onOff ("delayOn", "Delay", false),
             P::number ("delayTime", "Delay Time", 20.0f, 1200.0f, 1.0f, 360.0f, "ms", 0.5f),
             percent ("delayMix", "Delay Mix", 25.0f),
             P::onOff ("ampOn", "Amp", true),
             P::choice ("ampModel", "Amp Model",
                        { "Clean Studio", "Chime Combo", "Crunch Stack", "Warm Jazz" }, 0),
             P::onOff ("cabOn", "Cab", true),
             P::choice ("cabModel", "Cab Model",
                        { "2x12 Boutique", "1x12 Open Back", "4x12 Closed", "Small Combo" }, 0),
             P::onOff ("roomOn", "Room", true),
             P::choice ("room", "Room Type", { "Studio Hall", "Wood Room", "Plate", "Cathedral" }, 0),
             percent ("roomMix", "Room Mix", 20.0f),
             percent ("tone", "Tone", 50.0f),
             percent ("presence", "Presence", 50.0f),
             percent ("width", "Width", 50.0f),
             P::onOff ("noteGuide", "Note Guide", true),
             P::onOff ("fingerHints", "Finger Hints", false),
             P::onOff ("strummingPreview", "Strumming Preview", false),
             P::choice ("boardView", "Board View", { "Fretboard", "Chords", "Scale" }, 0),
             P::choice ("scaleView", "Scale View", { "Major or minor", "Pentatonic", "Chord tones" }, 0),
             P::choice (
                 "fretRange", "Fret Range",
                 { juce::CharPointer_UTF8 ("1 \xe2\x80\x93 24"), juce::CharPointer_UTF8 ("1 \xe2\x80\x93 12"),
                   juce::CharPointer_UTF8 ("1 \xe2\x80\x93 7"), juce::CharPointer_UTF8 ("5 \xe2\x80\x93 12"),
                   juce::CharPointer_UTF8 ("12 \xe2\x80\x93 24") },
                 0),
             P::choice ("chord", "Chord",
                        { "C Major", "A minor", "F Major", "G Major", "E minor", "D minor" }, 0),
             P::choice ("inversion", "Inversion", { "Root Position", "First Inversion", "Second Inversion" },
                        0),
             P::choice ("voicing", "Voicing", { "Open", "Close", "Drop 2" }, 0),
         })
        list.push_back (parameter);
    return list;
}

HostedProduct qguitarProduct()
{
    // The product finds its pack and impulses in the sandboxed home when it is made.
    fixtures::installFactoryLibrary();
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "qGuitar";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.editorSize = { 933, 700 };
    // Empty because none of the parameters listed is a bypass.
    p.bypassId = {};
    p.offline = true;
    // A MIDI note-on with velocity 0 counts as a note-off, so 52 ends at 700 while 48 and 55 have
    // no such entry.
    p.notes = { { 0, 48, 100 }, { 0, 52, 90 }, { 0, 55, 80 }, { 700, 52, 0 }, { 1100, 60, 110 } };
    p.parameters = qguitarParameters();
    // Plain values, not normalised ones: pickup 2 is Bridge and delayTime 200 is in milliseconds.
    // Each differs from its default in qguitarParameters, since a value equal to the default could
    // not show whether it had been kept.
    p.changed = {
        { "output", -3.0f },      { "pickup", 2.0f },    { "pickupBlend", 70.0f }, { "source2enabled", 1.0f },
        { "source2gain", -4.0f }, { "dynamics", 70.0f }, { "compOn", 1.0f },       { "driveOn", 1.0f },
        { "driveGain", 55.0f },   { "chorusOn", 1.0f },  { "delayOn", 1.0f },      { "delayTime", 200.0f },
        { "delayMix", 35.0f },    { "ampModel", 2.0f },  { "cabModel", 2.0f },     { "room", 1.0f },
        { "roomMix", 40.0f },     { "tone", 62.0f },     { "presence", 40.0f },    { "width", 70.0f },
        { "articulation", 1.0f }, { "playMode", 1.0f },  { "humanize", 10.0f },    { "chord", 3.0f },
    };
    // Both values differ from the defaults (0 and 40) and from those in changed (-3 and 70), so it
    // can be told which set is in force.
    p.donor = { { "output", 6.0f }, { "pickupBlend", 80.0f } };
    p.foreignId = "pickupBlend";
    // Again a value of its own: pickupBlend is 40 by default, 70 in changed and 80 in donor.
    p.foreignValue = 12.0f;
    // The first phase alters nothing. The others bring in the four pedals, the 16th Funk pattern,
    // harmonics without cabinet and room, and the Lead mode with source 3 in place of source 1.
    p.phases = {
        {},
        { { "driveOn", 1.0f }, { "compOn", 1.0f }, { "chorusOn", 1.0f }, { "delayOn", 1.0f } },
        { { "patternPlay", 1.0f }, { "pattern", 1.0f } },
        { { "cabOn", 0.0f }, { "roomOn", 0.0f }, { "articulation", 2.0f } },
        { { "playMode", 3.0f }, { "source3enabled", 1.0f }, { "source1enabled", 0.0f } },
    };
    return p;
}
} // namespace

// GoogleTest evaluates the generator while it registers the parameterised tests, so qguitarProduct
// runs, and the factory library is written, before the first test body.
INSTANTIATE_TEST_SUITE_P (QGuitar, HostedProductTest, ::testing::Values (qguitarProduct()));

namespace
{
TEST (QGuitarHosted, ANewInstanceNamesTheFactoryPackInItsState)
{
    // The install call returns the root it wrote to, so the expected path follows the sandboxed
    // home instead of being fixed here.
    const auto pack = fixtures::installFactoryLibrary() / "corvane.factory.guitar.qguitar";
    auto instance = qguitarProduct().load();
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    EXPECT_TRUE (corvane::testing::chunkText (state).contains (juce::String (pack.string())))
        << corvane::testing::chunkText (state);
}
} // namespace
} // namespace corvane::qguitar
