/*
 * Writes and reads the small JSON file that ties an autosave to its original project and name. The
 * writer checks the autosave, builds the text and checks its size before it writes anything; then
 * it writes the owner mark, fills a temporary file and swaps that over the sidecar. The reader
 * applies the same size limit, checks the content rule by rule and refuses at the first one
 * broken, with a sentence in error. The autosave must exist before either function can succeed.
 */
#include "app/project/autosave/RecoverySidecar.h"

#include "app/project/autosave/AutosaveFiles.h"
#include "app/project/json/BoundedJson.h"
#include "platform/OwnedTemporaries.h"

namespace mirelo
{
namespace
{
constexpr juce::int64 maxSidecarBytes = 65536;
constexpr int sidecarWriteBufferBytes = 16384;

bool isVersionOne (const juce::var& version)
{
    // Number types only: the text "1" and the value true would both convert to 1.0, and are
    // refused.
    return (version.isInt() || version.isInt64() || version.isDouble()) &&
           static_cast<double> (version) == 1.0;
}
} // namespace

bool writeRecoverySidecar (const juce::File& autosave, const juce::String& originalProjectPath,
                           const juce::String& projectName, juce::String& error)
{
    error.clear();
    if (!autosave.existsAsFile() || !isAutosaveFileName (autosave))
    {
        error = "The project autosave is unavailable.";
        return false;
    }

    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("version", 1);
    object->setProperty ("autosaveFile", autosave.getFileName());
    object->setProperty ("originalProjectPath", originalProjectPath);
    object->setProperty ("projectName", projectName);
    // The var takes over ownership of the released object by reference counting.
    const auto text = juce::JSON::toString (juce::var (object.release()), true, 15);

    const auto bytes = static_cast<juce::int64> (text.getNumBytesAsUTF8());
    if (bytes < 1 || bytes > maxSidecarBytes)
    {
        error = "The project autosave metadata is too large.";
        return false;
    }

    // Another instance starting now must not offer what this one still holds; without the mark
    // it may, which is no reason to go without the sidecar.
    if (!corvane::platform::writeOwnerMark (autosaveOwnerMarkFor (autosave)))
        juce::Logger::writeToLog ("project autosave owner mark not written: " + autosave.getFullPathName());

    const auto sidecar = recoverySidecarFor (autosave);
    juce::TemporaryFile temporary (
        sidecar, corvane::platform::ownedTemporaryIn (sidecar.getParentDirectory(), sidecar.getFileName()));
    {
        // The enclosing block ends before the swap so that the stream is closed by then, as
        // Windows may refuse to move an open file.
        juce::FileOutputStream out (temporary.getFile(), sidecarWriteBufferBytes);
        if (!out.openedOk() || !out.write (text.toRawUTF8(), static_cast<size_t> (bytes)))
        {
            error = "The project autosave metadata could not be written.";
            return false;
        }
        // Buffered bytes may fail only when they reach the disk, so the status is checked after
        // the flush.
        out.flush();
        if (out.getStatus().failed())
        {
            error = "The project autosave metadata could not be flushed.";
            return false;
        }
    }
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        error = "The project autosave metadata could not be committed.";
        return false;
    }
    return true;
}

std::optional<RecoveryMetadata> readRecoverySidecar (const juce::File& sidecar, juce::String& error)
{
    error.clear();
    auto refuse = [&error] (const char* sentence) -> std::optional<RecoveryMetadata>
    {
        error = sentence;
        return std::nullopt;
    };

    // A missing file counts as size 0 and so gets the same answer as an empty one.
    const auto size = sidecar.existsAsFile() ? sidecar.getSize() : 0;
    if (size < 1 || size > maxSidecarBytes)
        return refuse ("The project autosave metadata is missing or oversized.");

    // Bounded: deeply nested text in a sidecar would otherwise overflow the scan thread's stack.
    const auto parsed = parseBoundedJson (sidecar.loadFileAsString());
    if (parsed.getDynamicObject() == nullptr || !isVersionOne (parsed["version"]))
        return refuse ("The project autosave metadata version is unsupported.");

    const auto name = parsed["autosaveFile"].toString();
    // getSiblingFile would follow a name such as "../x.autosave.krv" out of the folder.
    if (name.isEmpty() || juce::File::isAbsolutePath (name) || name.containsAnyOf ("/\\"))
        return refuse ("The project autosave metadata has an unsafe filename.");

    // The last test refuses a sidecar that belongs to another autosave:
    // "b.autosave.krv.corvane-recovery.json" naming "a.autosave.krv" fails even when that autosave
    // exists.
    const auto autosave = sidecar.getSiblingFile (name);
    if (!autosave.existsAsFile() || !isAutosaveFileName (autosave) ||
        recoverySidecarFor (autosave) != sidecar)
        return refuse ("The project autosave metadata does not match its sibling.");

    RecoveryMetadata metadata;
    metadata.autosaveFile = autosave;
    metadata.projectName = parsed["projectName"].toString().trim();
    if (metadata.projectName.isEmpty())
        metadata.projectName = "Recovered project";

    const auto original = parsed["originalProjectPath"].toString();
    if (original.isNotEmpty())
    {
        if (!juce::File::isAbsolutePath (original))
            return refuse ("The original project path is not absolute.");
        metadata.originalProjectPath = juce::File (original).getFullPathName();
    }
    return metadata;
}
} // namespace mirelo
