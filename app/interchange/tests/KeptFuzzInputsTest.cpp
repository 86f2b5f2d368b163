// Every kept input that once broke a reader of outside files, through the reader it broke: each is
// refused with the reader's sentence, or read as the defaults with one log line naming the file.

#include "app/engine/audiodevice/AudioDeviceSettings.h"
#include "app/engine/hosting/PluginHost.h"
#include "app/engine/recording/TakeSidecars.h"
#include "app/engine/scan/PluginHealthStore.h"
#include "app/engine/scan/ScanMessages.h"
#include "app/interchange/dawproject/tests/DawProjectTestSupport.h"
#include "app/library/catalogue/PackFiles.h"
#include "platform/UserDataFolder.h"
#include "testing/FuzzInputs.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace mirelo
{
namespace
{
using corvane::testing::LogCapture;

/** What a reader made of one input, as a line a row can name. */
using Reading = std::function<juce::String (const juce::File& input)>;

// Gives a reader its own copy, so that one which moves or rewrites its file leaves the kept input
// intact. A failed copy is recorded as a test failure, but the path is still returned.
juce::File copyTo (const juce::File& input, const juce::File& target)
{
    target.getParentDirectory().createDirectory();
    EXPECT_TRUE (input.copyFileTo (target));
    return target;
}

// Counts the captured lines that contain naming. Exactly one becomes the fixed phrase used in the
// rows, while none or several give the number, so both a silent reader and a repeating one fail.
// The count covers everything since the log was last cleared.
juce::String loggedLine (const juce::String& naming)
{
    juce::StringArray matching;
    for (const auto& line : LogCapture::instance().lines())
        if (line.contains (naming))
            matching.add (line);
    return matching.size() == 1 ? juce::String ("one log line")
                                : juce::String (matching.size()) + " log lines";
}

// Accepts two shapes of input: a bare XML file is first wrapped in an archive, and anything else
// is imported as it is.
juce::String dawProject (const juce::File& input)
{
    auto archive = input;
    if (input.hasFileExtension ("xml"))
    {
        // project.xml alone, stored in an archive that is otherwise sound.
        archive = testing::scratchFolder ("source").getChildFile ("song.dawproject");
        juce::ZipFile::Builder builder;
        builder.addFile (input, 0, "project.xml");
        juce::FileOutputStream out (archive);
        EXPECT_TRUE (out.openedOk() && builder.writeToStream (out, nullptr));
        out.flush();
    }
    const auto run = testing::importFile (archive);
    return run.ok ? juce::String ("imported") : run.error;
}

// Runs the input through the settings reader twice at the app's own settings path and describes
// both rounds in one line. Problems with the kept copies are added to that line, so they show up
// as a mismatch with the row's outcome.
juce::String settingsFile (const juce::File& input)
{
    const auto options = corvane::platform::appearanceFileOptions();
    const auto path = corvane::platform::settingsFilePath (options);
    // The trailing wildcard also removes .bad copies left by an earlier input. With those still
    // there, the first refusal would not be kept under the plain .bad name.
    for (const auto& earlier :
         path.getParentDirectory().findChildFiles (juce::File::findFiles, false, path.getFileName() + "*"))
        earlier.deleteFile();
    juce::MemoryBlock original;
    input.loadFileAsData (original);
    // Compares byte for byte with the input. A file that is absent or cannot be read counts as not
    // kept.
    const auto keptAs = [&] (const juce::String& name)
    {
        juce::MemoryBlock kept;
        return path.getSiblingFile (name).loadFileAsData (kept) && kept == original;
    };

    // Refused twice: the second file is kept beside the first, and saving the defaults replaces neither.
    juce::String outcome;
    for (const auto* bad : { ".bad", ".1.bad" })
    {
        copyTo (input, path);
        const auto settings = corvane::platform::openSettingsFile (options);
        outcome << settings->getAllProperties().size() << " values, " << loggedLine (path.getFullPathName())
                << "; ";
        // Changing a value gives saveIfNeeded something to write, so the check below runs after a
        // save and not merely after the refusal.
        settings->setValue ("theme", "dark");
        settings->saveIfNeeded();
        // The second round must count only its own line.
        LogCapture::instance().clear();
        if (!keptAs (path.getFileName() + bad))
            outcome << "not kept as " << bad << "; ";
    }
    // The loop checked this copy before the second refusal, so it is compared again now that
    // .1.bad exists.
    if (!keptAs (path.getFileName() + ".bad"))
        outcome << "the first .bad replaced";
    // Each round ends in a semicolon and a space. Only the space is trimmed, which is why the
    // expected outcomes end in a semicolon.
    return outcome.trimEnd();
}

juce::String deviceState (const juce::File& input)
{
    const auto path =
        copyTo (input, testing::scratchFolder ("audio").getChildFile ("Corvane-Audio.settings"));
    const AudioDeviceSettings settings (path);
    // The result is stored first so that the load has finished before its log lines are counted.
    const juce::String state = settings.loadDeviceState() == nullptr ? "no state" : "a state";
    return state + ", " + loggedLine (path.getFullPathName());
}

// No load call is needed: constructing the store and asking for its entries is enough to have the
// file read and a refusal logged.
juce::String healthStore (const juce::File& input)
{
    const auto path = copyTo (input, testing::scratchFolder ("health").getChildFile ("plugin-health.xml"));
    const PluginHealthStore store (path);
    return juce::String ((int) store.getEntries().size()) + " entries, " +
           loggedLine (path.getFullPathName());
}

// Follows the order of a real refusal: load, then save to the same path, then look for the moved
// original. Checking before the save would miss a list that was overwritten in place.
juce::String knownPlugins (const juce::File& input)
{
    const auto path = copyTo (input, testing::scratchFolder ("plugins").getChildFile ("plugins.xml"));
    juce::MemoryBlock original, kept;
    input.loadFileAsData (original);
    PluginHost host;
    const bool loaded = host.loadKnownPlugins (path);
    // The rescan that follows a refusal writes the list again, over the refused one unless moved.
    host.saveKnownPlugins (path);
    const auto bad = path.getSiblingFile ("plugins.xml.bad");
    return juce::String (loaded ? "loaded" : "not loaded") + ", " + loggedLine (path.getFullPathName()) +
           (bad.loadFileAsData (kept) && kept == original ? ", kept as .bad" : ", not kept");
}

// Works on bytes rather than a path, so the outcome has no log line to name a file.
juce::String scanMessage (const juce::File& input)
{
    juce::MemoryBlock bytes;
    input.loadFileAsData (bytes);
    return scanTreeFromMessage (bytes).isValid() ? "a tree" : "no tree";
}

// Reads the kept input in place; a void result is how the reader refuses.
juce::String packFile (const juce::File& input)
{
    return readPackJson (input).isVoid() ? "no object" : "an object";
}

// The input's file name picks the reader, and the copy goes to the path which that reader's
// sidecar has beside take.wav. The outcome is the error text alone; the readers' return values are
// not used.
juce::String takeSidecar (const juce::File& input)
{
    const auto folder = testing::scratchFolder ("take");
    juce::String error;
    if (input.getFileName().contains ("placement"))
        readTakePlacement (copyTo (input, placementSidecarPath (folder.getChildFile ("take.wav"))), error);
    else
        readTakeSidecar (copyTo (input, takeSidecarPath (folder.getChildFile ("take.wav"))), error);
    return error;
}

// One reader for a group of inputs. The outcome is compared with the whole returned string, so a
// change of wording in a reader's sentence needs a change here.
struct Row
{
    const char* prefix; ///< the kept inputs whose names start with it
    Reading read;
    const char* outcome;
};

const juce::String projectNotWellFormed = "project.xml is not well-formed XML.";

// Every row with a fitting prefix runs, so order does not matter and a prefix may appear twice. A
// plugin-stores-xml- input, for example, goes through both the health store and the known plug-in
// list.
const Row rows[] = {
    { "audio-settings-device-state-", deviceState, "no state, one log line" },
    { "dawproject-metadata-", dawProject, "metadata.xml is not valid DAWproject metadata." },
    { "dawproject-pi-", dawProject, "project.xml is not well-formed XML." },
    { "dawproject-xml-pi-", dawProject, "project.xml is not well-formed XML." },
    // An empty text, once the byte order mark is dropped.
    { "dawproject-xml-bom-", dawProject, "DAWproject XML declarations or entities are not accepted." },
    { "known-plugins-xml-", knownPlugins, "not loaded, one log line, kept as .bad" },
    { "library-pack-json-", packFile, "no object" },
    { "plugin-health-xml-", healthStore, "0 entries, one log line" },
    { "plugin-stores-xml-", healthStore, "0 entries, one log line" },
    { "plugin-stores-xml-", knownPlugins, "not loaded, one log line, kept as .bad" },
    { "scan-message-", scanMessage, "no tree" },
    { "settings-xml-", settingsFile, "0 values, one log line; 0 values, one log line;" },
    // The file is well-formed, but saving re-reads its value as XML and never returns.
    { "settings-value-", settingsFile, "0 values, one log line; 0 values, one log line;" },
    { "settings-value-", deviceState, "no state, one log line" },
    { "take-placement-json-", takeSidecar, "The audio take placement sidecar format is unsupported." },
    { "take-sidecar-json-", takeSidecar, "The take recovery sidecar format is unsupported." },
};

// Holds no state of its own; the parameter makes each kept input a separate test.
class KeptFuzzInputs : public ::testing::TestWithParam<juce::File>
{
};

TEST_P (KeptFuzzInputs, AreRefusedByTheReaderTheyBroke)
{
    const auto& input = GetParam();
    int matched = 0;
    for (const auto& row : rows)
    {
        if (!input.getFileName().startsWith (row.prefix))
            continue;
        ++matched;
        // The readers' log counts start from here, so lines from the previous row must be gone.
        LogCapture::instance().clear();
        EXPECT_EQ (row.read (input), row.outcome) << row.prefix;
    }
    // Each kept input is for an app reader except the pack identity, which the instrument tests read.
    if (!input.getFileName().startsWith ("pack-id-"))
    {
        // Without this, a newly kept input that fits no prefix would pass with nothing checked.
        EXPECT_GT (matched, 0) << "no reader for " << input.getFileName();
    }
}

// gtest calls this while registering the tests, before any test body runs.
std::vector<juce::File> everyInput()
{
    const auto files = corvane::testing::fuzzInputs ({});
    return { files.begin(), files.end() };
}

// gtest allows only letters, digits and underscores in these names and needs them to be unique.
// The extension is dropped and hyphens become underscores, so two inputs must differ in more than
// those.
INSTANTIATE_TEST_SUITE_P (
    OutsideFiles, KeptFuzzInputs, ::testing::ValuesIn (everyInput()),
    [] (const ::testing::TestParamInfo<juce::File>& row)
    { return row.param.getFileNameWithoutExtension().replaceCharacter ('-', '_').toStdString(); });
} // namespace
} // namespace mirelo
