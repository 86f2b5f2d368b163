#include "platform/OwnedTemporaries.h"

#include "platform/BoundedFileRead.h"

#include <unistd.h>

namespace corvane::platform
{
namespace
{
const juce::String marker = ".corvane-";
const juce::String temporarySuffix = ".tmp";
constexpr std::size_t maxStatBytes = 4096;
constexpr std::size_t maxMarkBytes = 64;

/** The state and start time from /proc/<pid>/stat; the command name in parentheses may hold
    spaces and parentheses itself, so the fields are counted from the last ')'. False when the
    file cannot be read; gone set when there is no such process. */
bool readProcessStat (juce::int64 pid, char& state, juce::uint64& startTime, bool& gone)
{
    gone = false;
    const juce::File stat ("/proc/" + juce::String (pid) + "/stat");
    if (!juce::File ("/proc/self/stat").existsAsFile())
        return false;
    if (!stat.existsAsFile())
    {
        gone = true;
        return true;
    }
    juce::MemoryBlock bytes;
    if (!readFileUpTo (stat, maxStatBytes, bytes))
        return false;
    const auto text = bytes.toString();
    const auto fields =
        juce::StringArray::fromTokens (text.fromLastOccurrenceOf (")", false, false), " ", {});
    // After the name: state is field 3 of the line, the start time field 22.
    if (fields.size() < 20 || fields[0].isEmpty() || !fields[19].containsOnly ("0123456789"))
        return false;
    state = static_cast<char> (fields[0][0]);
    startTime = static_cast<juce::uint64> (fields[19].getLargeIntValue());
    return true;
}

bool isDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.length() <= 20 && text.containsOnly ("0123456789");
}
} // namespace

ProcessOwner thisProcess()
{
    static const auto owner = []
    {
        ProcessOwner self;
        self.pid = static_cast<juce::int64> (getpid());
        char state = 0;
        bool gone = false;
        readProcessStat (self.pid, state, self.startTime, gone);
        return self;
    }();
    return owner;
}

bool isRunning (const ProcessOwner& owner)
{
    if (owner.pid <= 0)
        return true;
    char state = 0;
    juce::uint64 startTime = 0;
    bool gone = false;
    if (!readProcessStat (owner.pid, state, startTime, gone))
        return true;
    return !gone && startTime == owner.startTime && state != 'Z' && state != 'X';
}

juce::String ownerTag (const ProcessOwner& owner)
{
    return juce::String (owner.pid) + "-" + juce::String (static_cast<juce::int64> (owner.startTime));
}

std::optional<ProcessOwner> ownerFromTag (const juce::String& tag)
{
    const auto pid = tag.upToFirstOccurrenceOf ("-", false, false);
    const auto start = tag.fromFirstOccurrenceOf ("-", false, false);
    if (!isDigits (pid) || !isDigits (start))
        return std::nullopt;
    ProcessOwner owner;
    owner.pid = pid.getLargeIntValue();
    owner.startTime = static_cast<juce::uint64> (start.getLargeIntValue());
    return owner;
}

juce::File ownedTemporaryIn (const juce::File& folder, const juce::String& name,
                             const juce::String& extension)
{
    const auto random = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    return folder.getChildFile (name + marker + ownerTag (thisProcess()) + "-" + random + temporarySuffix +
                                extension);
}

std::optional<ProcessOwner> ownerOfTemporary (const juce::File& file)
{
    const auto name = file.getFileName();
    if (!name.contains (marker))
        return std::nullopt;
    // "<pid>-<start>-<random hex>.tmp" after the last marker, and at most an extension after that.
    const auto afterMarker = name.fromLastOccurrenceOf (marker, false, false);
    const auto extension = afterMarker.fromFirstOccurrenceOf (temporarySuffix, false, false);
    if (!afterMarker.contains (temporarySuffix) ||
        (extension.isNotEmpty() &&
         (!extension.startsWithChar ('.') || extension.length() > 8 ||
          !extension.substring (1).containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789"))))
        return std::nullopt;
    const auto tail = afterMarker.upToFirstOccurrenceOf (temporarySuffix, false, false);
    const auto random = tail.fromLastOccurrenceOf ("-", false, false);
    if (random.isEmpty() || !random.containsOnly ("0123456789abcdef"))
        return std::nullopt;
    return ownerFromTag (tail.upToLastOccurrenceOf ("-", false, false));
}

int removeAbandonedTemporaries (const juce::File& folder)
{
    if (!folder.isDirectory())
        return 0;
    int removed = 0;
    for (const auto& file :
         folder.findChildFiles (juce::File::findFiles, false, "*" + marker + "*" + temporarySuffix + "*"))
    {
        const auto owner = ownerOfTemporary (file);
        if (!owner.has_value() || file.isSymbolicLink() || isRunning (*owner))
            continue;
        const auto size = file.getSize();
        if (file.deleteFile())
        {
            ++removed;
            juce::Logger::writeToLog ("removed " + file.getFullPathName() + " (" + juce::String (size) +
                                      " bytes), a temporary left by process " + juce::String (owner->pid) +
                                      ", which is no longer running");
        }
    }
    return removed;
}

bool writeOwnerMark (const juce::File& mark)
{
    juce::TemporaryFile temporary (mark, ownedTemporaryIn (mark.getParentDirectory(), mark.getFileName()));
    return temporary.getFile().replaceWithText (ownerTag (thisProcess())) &&
           temporary.overwriteTargetFileWithTemporary();
}

std::optional<ProcessOwner> readOwnerMark (const juce::File& mark)
{
    juce::MemoryBlock bytes;
    if (!mark.existsAsFile() || mark.getSize() > static_cast<juce::int64> (maxMarkBytes) ||
        !readFileUpTo (mark, maxMarkBytes, bytes))
        return std::nullopt;
    return ownerFromTag (bytes.toString().trim());
}

bool isMarkedByAnotherRunningProcess (const juce::File& mark)
{
    const auto owner = readOwnerMark (mark);
    if (!owner.has_value())
        return false;
    const auto self = thisProcess();
    return !(owner->pid == self.pid && owner->startTime == self.startTime) && isRunning (*owner);
}
} // namespace corvane::platform
