/*
 * Checks how plugins are added as mixer inserts, how a dropped sound pack finds its instrument and
 * how imported MIDI streams receive one. Actions return an empty string on success or a sentence
 * for the user, so most checks compare sentences and then look at the project tree. The fixture
 * supplies the known plugin list, the recording flag and the pack library through hooks and fields
 * that tests change at will. Tests that load a real instrument are compiled only when a bundle
 * path is defined.
 */
#include "app/shell/flows/PluginActions.h"

#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/hosting/HostedPluginFactory.h"
#include "app/engine/pool/DevicePool.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/project/document/MixerInserts.h"
#include "app/project/document/ProjectIds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mirelo
{
namespace
{
// Format, name, file and unique id all go into createIdentifierString, so two descriptions that
// differ only in path have different identifiers. The paths need not exist, since these entries
// are only looked up and not loaded.
juce::PluginDescription plugin (const juce::String& name, bool instrument, const juce::String& file, int uid)
{
    juce::PluginDescription description;
    description.name = name;
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = file;
    description.uniqueId = uid;
    description.isInstrument = instrument;
    return description;
}

struct Fixture
{
    testing::ControllerHarness harness;
    DevicePool devices;
    PluginActions actions { *harness.controller, devices };
    // Tests refer to these by index: 0 is the effect, 1 and 2 are the instruments.
    juce::Array<juce::PluginDescription> known { plugin ("Echo", false, "/p/echo.vst3", 7),
                                                 plugin ("Dorvik Keys", true, "/p/keys.vst3", 8),
                                                 plugin ("qDrums", true, "/p/drums.vst3", 9) };
    bool recording = false;
    int mixerRefreshes = 0;
    // A unique path that is used as a folder. It comes into being with the first makePack call;
    // until then the library has no packs.
    juce::TemporaryFile libraryFolder;

    Fixture()
    {
        // The hooks read the fields at the time of the call, so a test can edit known or flip
        // recording after construction. They capture this, so the fixture must stay where it was
        // built.
        actions.knownPlugins = [this] { return known; };
        actions.isRecording = [this] { return recording; };
        actions.onMixerChanged = [this] { ++mixerRefreshes; };
        actions.factoryLibrary = libraryFolder.getFile();
    }

    ProjectDocument& document() { return harness.controller->getDocument(); }

    // Gives the first mixer track, or an invalid tree when there is none. A ValueTree is a shared
    // handle, so what the actions change is visible through it.
    juce::ValueTree strip()
    {
        for (const auto& child : document().getTree().getChildWithName (ids::MIXER))
            if (child.hasType (ids::MIXTRACK))
                return child;
        return {};
    }

    // An empty uid makes a sampler channel, any other a plugin channel. Everything is written
    // without an undo manager, so the history holds only what the tested action did. The returned
    // handle shares its node with the document, and later changes can be read through it.
    juce::ValueTree addChannel (const juce::String& id, const juce::String& uid)
    {
        juce::ValueTree channel (ids::CHANNEL);
        channel.setProperty (ids::id, id, nullptr);
        juce::ValueTree instrument (ids::INSTRUMENT);
        instrument.setProperty (ids::kind, uid.isEmpty() ? "sampler" : "plugin", nullptr);
        instrument.setProperty (ids::uid, uid, nullptr);
        channel.appendChild (instrument, nullptr);
        document().getTree().getOrCreateChildWithName (ids::CHANNELS, nullptr).appendChild (channel, nullptr);
        return channel;
    }

    /** A pack folder whose pack.json names the product that plays it. */
    juce::File makePack (const juce::String& folderName, const juce::String& productId)
    {
        // createDirectory also makes the library folder itself when this is the first pack.
        auto folder = libraryFolder.getFile().getChildFile (folderName);
        folder.createDirectory();
        folder.getChildFile ("pack.json").replaceWithText ("{\"products\": [\"" + productId + "\"]}");
        return folder;
    }
};

TEST (PluginActions, InsertEffectRefusalsComeInOrderAndTheHundredthIsTheLast)
{
    Fixture f;
    const auto echo = f.known[0].createIdentifierString();
    const auto stripId = f.strip()[ids::id].toString();
    ASSERT_TRUE (f.strip().isValid());

    f.recording = true;
    // Both ids are wrong here as well, yet the recording sentence comes back, so that check runs
    // before the other two.
    EXPECT_EQ (f.actions.addInsertEffect ("nothing", "nowhere"), "Stop recording before adding an effect.");
    f.recording = false;
    // The id belongs to a known plugin and the strip exists, but the plugin is an instrument, so
    // it does not count as an effect.
    EXPECT_EQ (f.actions.addInsertEffect (f.known[1].createIdentifierString(), stripId),
               "That effect is not in the plugin list. Rescan plugins and try again.");
    EXPECT_EQ (f.actions.addInsertEffect (echo, "nowhere"), "That track is not in the mixer.");

    // Fills the strip to its limit. The index is printed on failure to show which insert was
    // refused.
    for (int i = 0; i < maxInsertsPerStrip; ++i)
        ASSERT_EQ (f.actions.addInsertEffect (echo, stripId), "") << i;
    EXPECT_EQ (f.actions.addInsertEffect (echo, stripId),
               "That track already has the most effects it can hold.");
    EXPECT_EQ (countInserts (f.strip()), 100);
    // One refresh for each successful insert. The refusals, including the one past the limit, did
    // not call the hook.
    EXPECT_EQ (f.mixerRefreshes, 100);

    const auto last = f.strip().getChild (f.strip().getNumChildren() - 1);
    EXPECT_EQ (last[ids::uid].toString(), echo);
    EXPECT_EQ (last[ids::name].toString(), "Echo");
    EXPECT_EQ (f.document().getUndoManager().getUndoDescription(), "add insert");
    // Undo takes away one insert, from 100 to 99, so the inserts did not merge into one step.
    f.document().getUndoManager().undo();
    EXPECT_EQ (countInserts (f.strip()), 99);
}

TEST (PluginActions, ProductNamesFindOnlyInstrumentsByExactName)
{
    Fixture f;
    // An effect with the same name is put in front, which moves the qDrums instrument from index 2
    // to 3. A search by name alone would stop at the effect.
    f.known.insert (0, plugin ("qDrums", false, "/p/drums-fx.vst3", 3));
    EXPECT_EQ (pluginIdForProduct (f.known, "qDrums"), f.known[3].createIdentifierString());
    // The match is case-sensitive, and an effect's name gives an empty id even when it is exact.
    EXPECT_EQ (pluginIdForProduct (f.known, "qdrums"), "");
    EXPECT_EQ (pluginIdForProduct (f.known, "Echo"), "");
}

TEST (PluginActions, PackDropRefusalsLeaveTheProjectAlone)
{
    Fixture f;
    const auto drums = f.makePack ("corvane.factory.drums.basic", "qdrums");
    const auto sampler = f.addChannel ("s", "");
    const auto keys = f.addChannel ("k", f.known[1].createIdentifierString());
    const auto lost = f.addChannel ("l", "VST3-Gone-1234-abc");
    // The whole tree is kept as text, so the comparison at the end catches a change to any
    // property or child, not just to the instruments.
    const auto before = f.document().getTree().toXmlString();

    struct Case
    {
        juce::ValueTree channel;
        juce::File pack;
        juce::String sentence;
    };
    // Each row gets past the checks of the rows before it: a channel outside the document, a
    // folder without pack.json, a channel with a sampler, a channel with the wrong plugin, and one
    // whose plugin is not in the known list. The last two differ only in how the sentence names
    // the current plugin.
    const Case cases[] = {
        { juce::ValueTree (ids::CHANNEL), drums, "That track is no longer in the project." },
        { keys, f.libraryFolder.getFile().getChildFile ("empty"), "Nothing plays this pack yet." },
        { sampler, drums,
          "This track does not play packs. Drop the pack on a qDrums track, or on an empty part of the "
          "rack." },
        { keys, drums, "This pack is played by qDrums; this track uses Dorvik Keys." },
        { lost, drums, "This pack is played by qDrums; this track uses a plugin that is not available." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (f.actions.assignDroppedPack (c.channel, c.pack, false), c.sentence);
    EXPECT_EQ (f.document().getTree().toXmlString(), before);
}

#ifdef CORVANE_TEST_DRUMS_BUNDLE
/** Hosts the built stand-ins of the drum and keys instruments, found by the saved uid's name. The
    known list shows them under the products' names, as a scan of the real instruments would; they
    load under their own. */
class PackInstrumentHost final : public HostedPluginFactory
{
public:
    // Returns an empty description when the bundle holds no plugin, so the name checks at the
    // start of the drop test fail clearly. It is static because member initialisers call it.
    static juce::PluginDescription describe (const char* bundle)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle);
        return found.isEmpty() ? juce::PluginDescription() : *found[0];
    }

    static juce::PluginDescription standingInFor (juce::PluginDescription description, const char* product)
    {
        description.name = product;
        description.descriptiveName = product;
        return description;
    }

    // The two bundle descriptions must stay declared before drums and keys, which are built from
    // them; members are initialised in order of declaration.
    const juce::PluginDescription drumsBundle = describe (CORVANE_TEST_DRUMS_BUNDLE);
    const juce::PluginDescription keysBundle = describe (CORVANE_TEST_KEYS_BUNDLE);
    juce::PluginDescription drums = standingInFor (drumsBundle, "qDrums");
    juce::PluginDescription keys = standingInFor (keysBundle, "Dorvik Keys");

    std::unique_ptr<HostedDevice> create (const juce::String& uid, double sampleRate, int blockSize,
                                          int isInsert, juce::String& error) override
    {
        // The uid carries the plugin name between dashes, as in VST3-Dorvik Keys-..., so the
        // dashes stop a partial match. Any other uid loads the drums. The unrenamed description is
        // used because the bundle is loaded under its own name.
        const auto& description = uid.contains ("-" + keys.name + "-") ? keysBundle : drumsBundle;
        juce::VST3PluginFormat format;
        auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        // The format has already filled error in this case, and the caller gets it along with the
        // null.
        if (instance == nullptr)
            return nullptr;
        return std::make_unique<HostedDevice> (std::move (instance), isInsert);
    }
};

TEST (PluginActions, APackDroppedOnAnInstrumentSavedOnAnotherPathTakes)
{
    Fixture f;
    PackInstrumentHost host;
    ASSERT_EQ (host.drumsBundle.name, "Corvane Test Drums");
    ASSERT_EQ (host.keysBundle.name, "Corvane Test Keys");
    const auto scanned = host.drums;
    f.known.add (scanned);
    f.devices.setHost (&host);
    const auto pack = f.makePack ("corvane.factory.drums.kit", "qdrums");
    // Same format, name and unique id, with another value where the hash of the path goes, as if
    // the project had been saved on a machine with a different plugin folder.
    const auto savedElsewhere = scanned.pluginFormatName + "-" + scanned.name + "-abc123-" +
                                juce::String::toHexString (scanned.uniqueId);
    // If the two were equal, a plain comparison of ids would pass and the test would prove
    // nothing.
    ASSERT_NE (savedElsewhere, scanned.createIdentifierString());
    auto channel = f.addChannel ("d", savedElsewhere);

    EXPECT_EQ (f.actions.assignDroppedPack (channel, pack, false), "");
    const auto stateText = channel.getChildWithName (ids::INSTRUMENT)[ids::state].toString();
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (stateText));
    // The kit path sits in the instrument's own state, inside the host's component block.
    const auto outer = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (outer, nullptr);
    ASSERT_NE (outer->getChildByName ("IComponent"), nullptr);
    juce::MemoryBlock component;
    ASSERT_TRUE (component.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText().trim()));
    const auto path = pack.getFullPathName().toStdString();
    const auto* bytes = static_cast<const char*> (component.getData());
    // The path is searched for as raw bytes, so the test does not depend on the layout of the
    // state. std::search returns the end when it finds nothing.
    EXPECT_NE (std::search (bytes, bytes + component.getSize(), path.begin(), path.end()),
               bytes + component.getSize());
    auto& undo = f.document().getUndoManager();
    EXPECT_EQ (undo.getUndoDescription(), "Load pack");
    // The channel was made without a state, so undoing the load must leave none.
    undo.undo();
    EXPECT_EQ (channel.getChildWithName (ids::INSTRUMENT)[ids::state].toString(), "");
}

TEST (PluginActions, FourMelodicAndOneDrumStreamOfAnImportGetInstruments)
{
    Fixture f;
    PackInstrumentHost host;
    f.known = { host.keys, host.drums };
    f.devices.setHost (&host);
    f.makePack ("corvane.factory.keys.grand", "dorvik");
    f.makePack ("corvane.factory.drums.kit", "qdrums");
    // Channels listed here were there before the import. The streams are matched to the others, so
    // Piano goes to new-Piano and not to existing.
    const juce::StringArray previous { "existing" };
    f.addChannel ("existing", "");

    std::vector<PreparedMidiStream> streams;
    const char* names[] = { "Piano", "Bass", "Kick", "Lead", "Pad", "Strings", "Hats", "Choir" };
    for (const auto* name : names)
    {
        PreparedMidiStream stream;
        stream.name = name;
        // Kick and Hats are percussion. Piano, Bass, Lead and Pad take the four melodic places and
        // Kick the drum place, which leaves Strings, Hats and Choir to be named in stream order.
        stream.percussion = juce::String (name) == "Kick" || juce::String (name) == "Hats";
        streams.push_back (stream);
        f.addChannel (juce::String ("new-") + name, "");
    }

    EXPECT_EQ (f.actions.assignImportedInstruments (streams, {}, previous),
               "No instrument yet for Strings, Hats, Choir (only the first four tracks and one drum track "
               "get one).");
    const auto channels = f.document().getTree().getChildWithName (ids::CHANNELS);
    for (const auto* name : { "Piano", "Bass", "Kick", "Lead", "Pad" })
    {
        const auto instrument = channels.getChildWithProperty (ids::id, juce::String ("new-") + name)
                                    .getChildWithName (ids::INSTRUMENT);
        EXPECT_EQ (instrument[ids::kind].toString(), "plugin") << name;
        // A state shows that the instrument was really loaded with its pack, beyond the channel's
        // kind being switched.
        EXPECT_NE (instrument[ids::state].toString(), "") << name;
    }
    EXPECT_EQ (channels.getChildWithProperty (ids::id, "new-Hats")
                   .getChildWithName (ids::INSTRUMENT)[ids::kind]
                   .toString(),
               "sampler");
}
#endif

TEST (PluginActions, ImportedStreamsNameWhatIsMissing)
{
    std::vector<PreparedMidiStream> streams;
    for (const auto* name : { "Piano", "Bass", "Kick", "Lead", "Pad", "Strings", "Hats", "Choir" })
    {
        PreparedMidiStream stream;
        stream.name = name;
        stream.percussion = juce::String (name) == "Kick" || juce::String (name) == "Hats";
        streams.push_back (stream);
    }
    const juce::StringArray newChannels;

    {
        // All eight streams are named, with the missing pack as the reason, although both players
        // are in the known list.
        Fixture f; // no factory packs installed
        EXPECT_EQ (f.actions.assignImportedInstruments (streams, newChannels, {}),
                   "No instrument yet for Piano, Bass, Kick, Lead, Pad, Strings, Hats, Choir "
                   "(no Keys pack is installed).");
    }
    {
        Fixture f; // packs there, players missing from the plug-in list
        f.makePack ("corvane.factory.keys.grand", "dorvik");
        f.known.clear();
        // The entries belong to the streams by position: empty means a new channel, and an id
        // means notes went to a channel that already existed. Bass goes to existing and is
        // therefore not reported. Streams past the end of the list count as new.
        const juce::StringArray destinations { "", "existing" };
        EXPECT_EQ (f.actions.assignImportedInstruments (streams, destinations, {}),
                   "No instrument yet for Piano, Kick, Lead, Pad, Strings, Hats, Choir "
                   "(Dorvik Keys is not available).");
    }
}
} // namespace
} // namespace mirelo
