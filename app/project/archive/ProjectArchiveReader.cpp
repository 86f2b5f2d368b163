/*
 * Opens a project file and builds its tree through a chain of steps: file size, zip, entry rules,
 * project.json, timebase, assets, automation. Each step that fails leaves one sentence in the
 * error and ends the chain. The order matters: entry rules are checked before any content is
 * unpacked, and ticks are converted before the tree is built from them. The parsed root stays in
 * use until late in the chain, because the reference to the automation entry is read from it.
 */
#include "app/project/archive/ProjectArchive.h"

#include "app/project/archive/ArchiveAdjustments.h"
#include "app/project/archive/ArchiveEntryReading.h"
#include "app/project/archive/ArchiveLimits.h"
#include "app/project/archive/ArchiveZipOpening.h"
#include "app/project/archive/AutomationLanesJson.h"
#include "app/project/archive/ProjectArchiveValidation.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/json/BoundedJson.h"
#include "app/project/json/JsonNumbers.h"
#include "app/project/json/ProjectJson.h"
#include "app/project/media/AssetList.h"
#include "app/project/media/EmbeddedMedia.h"
#include "platform/OwnedTemporaries.h"

namespace mirelo
{
namespace
{
using namespace archive_limits;

/** Reads a JSON entry whose size is already known to be within the limit; void when it does
    not parse. False, with the sentence given, when its bytes cannot be read whole. */
bool readJsonEntry (CheckedZipFile& zip, const juce::ZipFile::ZipEntry& entry, const juce::String& unreadable,
                    juce::var& json, juce::String& error)
{
    juce::MemoryBlock bytes;
    bool damaged = false;
    if (!readZipEntryExactly (zip, entry, bytes, &damaged))
    {
        // An entry marked as damaged gets the shared sentence that names it; any other failure
        // gets the caller's own wording.
        error = damaged ? damagedEntryMessage (entry.filename) : unreadable;
        return false;
    }
    // Text that does not parse still counts as read. The void value goes on to the caller's next
    // step, where automationFromJson, for one, answers it with an invalid tree.
    json = parseBoundedJson (utf8Text (bytes));
    return true;
}

// The stated size is compared with the limit before anything is unpacked, which readJsonEntry
// relies on.
bool readProjectJson (CheckedZipFile& zip, juce::var& root, juce::String& error)
{
    const auto* entry = zip.getEntry ("project.json");
    if (entry == nullptr)
        error = "The archive has no project.json.";
    else if (entry->uncompressedSize > maxJsonBytes)
        error = "project.json is larger than Corvane reads.";
    else
        return readJsonEntry (zip, *entry, "project.json could not be read from the archive.", root, error);
    return false;
}

bool isObject (const juce::var& value)
{
    return isJsonObject (value) && !value.isArray();
}

// Finds the words for a refusal after the fact, since projectFromJson reports one only as an
// invalid tree. The causes are tried in order, and the version sentence is what remains when the
// root is an object with the right format.
juce::String rejectionOf (const juce::var& root)
{
    if (!isObject (root))
        return "project.json is not a JSON object.";
    if (root["format"].toString() != "krv")
        return "project.json is not an KRV document (its \"format\" field is not \"krv\").";
    return "The project was saved in format " + root["formatVersion"].toString() +
           ", which is newer than this version reads.";
}

bool readAssets (CheckedZipFile& zip, juce::ValueTree& assets, juce::String& error)
{
    // A project without assets.json is valid. The empty ASSETS tree set here lets the caller
    // verify and append the result in the same way in both cases.
    assets = juce::ValueTree (ids::ASSETS);
    if (zip.getIndexOfFileName ("assets.json") < 0)
        return true;

    const auto* entry = zip.getEntry ("assets.json");
    if (entry == nullptr || entry->uncompressedSize > maxJsonBytes)
    {
        error = "assets.json is larger than Corvane reads.";
        return false;
    }
    juce::var json;
    if (!readJsonEntry (zip, *entry, "assets.json could not be read from the archive.", json, error))
        return false;

    assets = assetsFromJson (json);
    if (!assets.isValid())
    {
        error = "assets.json is not a valid asset list.";
        return false;
    }
    return true;
}

// The path is text from project.json, so its form is checked before it is looked up.
// "automation/lanes.json" passes, while "automation/../lanes.json" fails on "/../" and
// "Automation/lanes.json" fails on the prefix, which is case-sensitive, unlike the extension.
bool isAllowedAutomationPath (const juce::String& path)
{
    return path.isNotEmpty() && path.startsWith ("automation/") && path.endsWithIgnoreCase (".json") &&
           !path.containsChar ('\\') && !path.containsChar (':') && !path.startsWithChar ('/') &&
           !path.contains ("/../") && !path.contains ("/./") && !path.endsWith ("/..") &&
           !path.endsWith ("/.");
}

// Changes the ticks in place: vars share the objects they refer to, so the const reference still
// reaches the points that automationFromJson reads next. Anything that is not an array is passed
// over and left for that function to refuse.
void rescaleLanePoints (const juce::var& lanes, juce::int64 fromPpq)
{
    if (const auto* laneArray = lanes["lanes"].getArray())
        for (const auto& lane : *laneArray)
            if (const auto* points = lane["points"].getArray())
                for (const auto& point : *points)
                    rescaleJsonTick (point, ids::tick, fromPpq, maxPpq, false);
}

/** convertedFromPpq is the file's timebase when the project's ticks were converted, else 0. */
bool readAutomation (CheckedZipFile& zip, const juce::var& root, juce::int64 convertedFromPpq,
                     juce::ValueTree project, juce::String& error)
{
    const auto reference = root["automation"];
    // A reference that is not an object gives an empty path, which the next check refuses.
    const auto path = isObject (reference) ? reference["rel"].toString() : juce::String();
    if (!isAllowedAutomationPath (path))
    {
        error = "The automation file path in project.json is not allowed: " + path;
        return false;
    }

    const auto* entry = zip.getEntry (path);
    if (entry == nullptr)
    {
        error = "The automation file " + path + " is missing from the archive.";
        return false;
    }
    if (entry->isSymbolicLink || entry->uncompressedSize > maxJsonBytes)
    {
        error = "The automation file " + path + " is a link or is larger than Corvane reads.";
        return false;
    }
    juce::var lanes;
    if (!readJsonEntry (zip, *entry, "The automation file " + path + " could not be read from the archive.",
                        lanes, error))
        return false;

    // Lane ticks live in their own entry, so converting the root did not touch them. In a file
    // with twice maxPpq, unconverted points would lie twice as far along as the rest of the
    // project.
    if (convertedFromPpq > 0)
        rescaleLanePoints (lanes, convertedFromPpq);

    auto automation = automationFromJson (lanes);
    if (!automation.isValid())
    {
        error = "The automation file " + path + " is not valid.";
        return false;
    }
    // The lanes of the entry replace an AUTOMATION child the project may already have; without one
    // the removal does nothing. project is a handle to the caller's tree, so the change is seen
    // there.
    project.removeChild (project.getChildWithName (ids::AUTOMATION), nullptr);
    project.appendChild (automation, nullptr);
    return true;
}

/** Rows saved before hosted instruments kept their level and pan outside the plug-in. */
void resetOldHostedRows (juce::ValueTree project, juce::StringArray& notices)
{
    const auto extensions = juce::JSON::parse (project[ids::extensions].toString());
    const auto app = extensions["com.corvane.app"];
    // The reset needs the "com.corvane.app" object to be there with hostedRowGain missing or other
    // than 1. A project without that object is left alone.
    if (!isObject (extensions) || !isObject (app) || static_cast<int> (app["hostedRowGain"]) == 1)
        return;

    const auto count = resetHostedRowLevelAndPan (project);
    if (count > 0)
        notices.add (
            juce::String (count) +
            (count == 1 ? " hosted instrument row has" : " hosted instrument rows have") +
            " its Level and Pan kept in the plugin's own controls, as they sounded when the project was "
            "saved, and the row is back at its default.");
}

bool read (const juce::File& file, ProjectArchiveReadResult& result, juce::String& error)
{
    if (!file.existsAsFile())
        error = "The file does not exist.";
    else if (file.getSize() > maxFileBytes)
        error = "The file is larger than Corvane opens.";
    if (error.isNotEmpty())
        return false;

    const auto zip = openZipFile (file);
    if (zip == nullptr)
    {
        error = notAProjectArchiveMessage();
        return false;
    }
    juce::var root;
    // Validation has to come first: the reads after it depend on its entry rules.
    if (!validateProjectArchive (*zip, error) || !readProjectJson (*zip, root, error))
        return false;

    // A missing or unusable number gives -1, which is not above maxPpq, so nothing is converted.
    const auto statedPpq = readWholeNumber (root["timebase"]["ppq"], -1);
    const auto converted = statedPpq > maxPpq;
    if (converted)
    {
        // Works on the JSON because projectFromJson reads root next; a tree built earlier would
        // still hold the file's old ticks.
        rescaleProjectTicks (root, statedPpq, maxPpq);
        result.notices.add ("The project's timebase was " + juce::String (statedPpq) +
                            " ticks per quarter note; it was converted to " + juce::String (maxPpq) +
                            ", the most Corvane uses, and every position was rounded to the new grid.");
    }

    auto project = projectFromJson (root);
    if (!project.isValid())
    {
        error = rejectionOf (root);
        return false;
    }

    // Checked on the finished tree, so converted and unconverted projects meet the same range, 1
    // to maxPpq inclusive. A missing value counts as 960.
    const auto ppq = static_cast<int> (project.getChildWithName (ids::TIMEBASE).getProperty (ids::ppq, 960));
    if (ppq < 1 || ppq > maxPpq)
    {
        error = "The project's timebase is " + juce::String (ppq) +
                " ticks per quarter note; Corvane opens " + juce::String (1) + " to " +
                juce::String (maxPpq) + ".";
        return false;
    }

    juce::ValueTree assets;
    if (!readAssets (*zip, assets, error))
        return false;
    juce::String damagedEntry;
    // The asset list joins the project only after its media have been verified against the
    // archive.
    if (!verifyArchivedAssets (*zip, assets, &damagedEntry))
    {
        error = damagedEntry.isNotEmpty() ? damagedEntryMessage (damagedEntry)
                                          : "An audio asset in assets.json is missing from the archive, "
                                            "appears twice, or does not match its "
                                            "recorded size or hash.";
        return false;
    }
    project.appendChild (assets, nullptr);

    // A project without the "automation" property skips this step. The 0 tells readAutomation that
    // no ticks were converted.
    if (isObject (root) && root.hasProperty ("automation") &&
        !readAutomation (*zip, root, converted ? statedPpq : 0, project, error))
        return false;

    resetOldHostedRows (project, result.notices);
    result.project = project;
    result.path = file.getFullPathName();
    return true;
}
} // namespace

ProjectArchiveReadResult readProjectArchive (const juce::File& file)
{
    // What a save killed beside this project left behind.
    corvane::platform::removeAbandonedTemporaries (file.getParentDirectory());

    ProjectArchiveReadResult result;
    juce::String error;
    if (read (file, result, error))
        return result;

    // The failed read may already have added a notice, for example when the timebase was converted
    // and the assets were then refused. A fresh result carries the error alone.
    ProjectArchiveReadResult failed;
    failed.error = error;
    return failed;
}
} // namespace mirelo
