/*
 * Ties temporary files to the process that made them through a tag of process id and start time.
 * The tag goes into the file name; the clean-up parses it back out, compares it with what /proc
 * says now and deletes the file if that process is gone. Owner marks put the same tag inside a
 * small file instead. Wherever an owner cannot be determined, the code leans towards keeping the
 * file.
 */
#include "platform/OwnedTemporaries.h"

#include "platform/BoundedFileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace corvane::platform
{
namespace
{
const juce::String marker = ".corvane-";
const juce::String temporarySuffix = ".tmp";
constexpr std::size_t maxStatBytes = 4096;
constexpr std::size_t maxMarkBytes = 64;

bool isDigits (const juce::String& text)
{
    // Twenty digits is the length of the largest unsigned 64-bit number. Signs and spaces are
    // refused.
    return text.isNotEmpty() && text.length() <= 20 && text.containsOnly ("0123456789");
}

/** The state and start time from /proc/<pid>/stat; the command name in parentheses may hold
    spaces and parentheses itself, so the fields are counted from the last ')'. False when it
    cannot be read; gone set when there is no such process. (The framework's streams go by the
    file's size, which /proc gives as 0.) */
bool readProcessStat (juce::int64 pid, char& state, juce::uint64& startTime, bool& gone)
{
    gone = false;
    // Without a readable /proc every id would look missing, so its absence has to mean "cannot
    // tell" and not "gone".
    if (!juce::File ("/proc/self/stat").existsAsFile())
        return false;
    const auto path = "/proc/" + juce::String (pid) + "/stat";
    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        // Only a missing entry proves the process is gone, and that counts as a successful answer.
        // Any other error returns false.
        gone = errno == ENOENT;
        return gone;
    }
    char buffer[maxStatBytes];
    std::size_t size = 0;
    for (;;)
    {
        // Reads until the end, an error or a full buffer, keeping one byte free for the
        // terminating zero.
        const auto got = ::read (fd, buffer + size, sizeof (buffer) - 1 - size);
        if (got <= 0)
            break;
        size += static_cast<std::size_t> (got);
        if (size == sizeof (buffer) - 1)
            break;
    }
    ::close (fd);
    buffer[size] = 0;

    // The name may hold any bytes, so the line is read as bytes.
    const std::string_view line (buffer, size);
    // For "7 (a) b) S 1 …" the last parenthesis is the one after b, so the fields start at S.
    const auto close = line.rfind (')');
    if (close == std::string_view::npos)
        return false;
    // Index 0 is the line's field 3, so field 22 is found at index 19.
    std::vector<std::string_view> fields;
    for (auto rest = line.substr (close + 1); !rest.empty();)
    {
        const auto start = rest.find_first_not_of (" \n");
        if (start == std::string_view::npos)
            break;
        rest = rest.substr (start);
        // At the last field no separator is found; npos is then cut to the remaining length.
        const auto end = std::min (rest.find_first_of (" \n"), rest.size());
        fields.push_back (rest.substr (0, end));
        rest = rest.substr (end);
    }
    // After the name: the state is the line's field 3, the start time its field 22.
    if (fields.size() < 20 || fields[19].empty() || fields[19].size() > 20 ||
        fields[19].find_first_not_of ("0123456789") != std::string_view::npos)
        return false;
    state = fields[0][0];
    startTime = 0;
    for (const auto digit : fields[19])
        startTime = startTime * 10 + static_cast<juce::uint64> (digit - '0');
    return true;
}
} // namespace

ProcessOwner thisProcess()
{
    // Worked out once, on the first call from any thread. If the read fails, the start time stays
    // 0.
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
    // No real process is recorded under such an id, so nothing can be proved and the owner counts
    // as running.
    if (owner.pid <= 0)
        return true;
    char state = 0;
    juce::uint64 startTime = 0;
    bool gone = false;
    if (!readProcessStat (owner.pid, state, startTime, gone))
        return true;
    // A tag 812-5000 is stale when process 812 now reports start time 90000: the id was reused. Z
    // is a process that has exited but is not yet reaped, X a dead one.
    return !gone && startTime == owner.startTime && state != 'Z' && state != 'X';
}

juce::String ownerTag (const ProcessOwner& owner)
{
    return juce::String (owner.pid) + "-" + juce::String (static_cast<juce::int64> (owner.startTime));
}

std::optional<ProcessOwner> ownerFromTag (const juce::String& tag)
{
    // Splits at the first hyphen, so "812-5000" gives 812 and 5000, while "812-5000-1" is refused
    // because the second part is not all digits.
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
    // The random part keeps several temporaries for the same name apart within one process. Its
    // lower-case hex digits are what ownerOfTemporary accepts.
    const auto random = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    return folder.getChildFile (name + marker + ownerTag (thisProcess()) + "-" + random + temporarySuffix +
                                extension);
}

// Undoes ownedTemporaryIn: "song.krv.corvane-812-5000-1f3a.tmp.wav" splits into the extension
// ".wav", the random part "1f3a" and the tag "812-5000".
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
        // The wildcard is only a coarse filter; the strict parse decides whether the file is one
        // of ours.
        const auto owner = ownerOfTemporary (file);
        if (!owner.has_value() || file.isSymbolicLink() || isRunning (*owner))
            continue;
        // Read before the deletion, since the log line needs it afterwards.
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
    const auto self = thisProcess();
    if (const auto owner = readOwnerMark (mark);
        owner && owner->pid == self.pid && owner->startTime == self.startTime)
        return true;
    // The temporary carries an owner tag too, so if this process is killed before the move,
    // removeAbandonedTemporaries can clear it from the folder later.
    juce::TemporaryFile temporary (mark, ownedTemporaryIn (mark.getParentDirectory(), mark.getFileName()));
    return temporary.getFile().replaceWithText (ownerTag (thisProcess())) &&
           temporary.overwriteTargetFileWithTemporary();
}

std::optional<ProcessOwner> readOwnerMark (const juce::File& mark)
{
    juce::MemoryBlock bytes;
    // A tag is at most 41 bytes, two numbers of 20 digits and a hyphen, so a larger file cannot be
    // a mark and is not read.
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
    // An owner whose state cannot be read counts as running, so the mark is then respected.
    return !(owner->pid == self.pid && owner->startTime == self.startTime) && isRunning (*owner);
}
} // namespace corvane::platform
