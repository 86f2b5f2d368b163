/*
 * Runs the external LAME program to turn a WAV file into an MP3. encodeMp3WithLame() starts the
 * child process, lets an OutputDrain thread empty its pipe and polls until it exits, then checks
 * the exit code and file before replacing the destination. The child belongs to the LameRunner
 * while it runs, so kill() can reach it from another thread through the mutex.
 */
#include "app/interchange/audio/LameEncoder.h"

#include <thread>

namespace mirelo
{
namespace
{
constexpr int keptDiagnosticBytes = 1048576;
// Also bounds how long a cancel request goes unnoticed in the wait loop.
constexpr int pollMs = 20;

/** Reads the encoder's output until the pipe closes, keeping the first MiB. It runs beside the
    wait loop: an encoder that fills its pipe blocks until someone reads. */
struct OutputDrain
{
    explicit OutputDrain (juce::ChildProcess& child)
        : thread ([this, &child] { run (child); })
    {
    }
    ~OutputDrain() { finish(); }

    void finish()
    {
        // Makes a second call harmless: the encoder joins explicitly, and the destructor then
        // finds nothing to join.
        if (thread.joinable())
            thread.join();
    }

    void run (juce::ChildProcess& child)
    {
        char piece[4096];
        for (;;)
        {
            const int n = child.readProcessOutput (piece, (int) sizeof (piece));
            if (n <= 0)
                break;
            // With 1048000 bytes kept and 4096 read, only 576 more are stored. Later pieces are
            // still read but dropped, so the encoder never blocks on a full pipe.
            const int keep = juce::jmin (n, keptDiagnosticBytes - (int) kept.getSize());
            if (keep > 0)
                kept.append (piece, (size_t) keep);
        }
    }

    // Call only after finish(), since the thread appends to the same block without a lock.
    juce::String text() const
    {
        auto diagnostics = juce::String::fromUTF8 ((const char*) kept.getData(), (int) kept.getSize()).trim();
        if ((int) kept.getSize() >= keptDiagnosticBytes)
            diagnostics << "\n[encoder diagnostics truncated at 1 MB]";
        return diagnostics;
    }

    // Must stay declared before the thread: members are built in order, and the thread starts
    // appending as soon as it exists.
    juce::MemoryBlock kept;
    std::thread thread;
};

bool cancelRequested (const std::atomic<bool>* cancel)
{
    return cancel != nullptr && cancel->load();
}
} // namespace

void LameRunner::kill()
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Null before the child is handed over and after it is released, when there is nothing to
    // kill.
    if (process != nullptr)
        process->kill();
}

LameResult& encodeMp3WithLame (LameRunner& runner, LameResult& result, const juce::File& input,
                               const juce::File& destination, int mp3Mode, const std::atomic<bool>* cancel,
                               const std::function<void (double)>& progress)
{
    result = {};
    if (cancelRequested (cancel))
    {
        result.cancelled = true;
        return result;
    }
    const auto& executable = runner.executable;
    if (!executable.existsAsFile())
    {
        result.message = "LAME is unavailable at: " + executable.getFullPathName();
        return result;
    }
    if (!input.existsAsFile() || input.getSize() <= 0 || destination == juce::File() ||
        !destination.getParentDirectory().isDirectory())
    {
        result.message = "The MP3 encoder input or destination is invalid.";
        return result;
    }

    juce::TemporaryFile temporary (destination, juce::TemporaryFile::useHiddenFile);
    // Passed as a list, so a path with spaces stays one argument.
    juce::StringArray arguments { executable.getFullPathName(), "--silent", "--nohist" };
    // Mode 1 asks for variable bit rate at quality 2; any other value gives a constant 320 kbit/s.
    arguments.addArray (mp3Mode == 1 ? juce::StringArray { "-V", "2" } : juce::StringArray { "-b", "320" });
    arguments.add (input.getFullPathName());
    arguments.add (temporary.getFile().getFullPathName());

    auto child = std::make_unique<juce::ChildProcess>();
    if (!child->start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.message = "LAME could not be started: " + executable.getFullPathName();
        return result;
    }
    // Moving the unique_ptr leaves the object where it is, so this reference stays valid until the
    // runner resets its pointer.
    auto& process = *child;
    {
        const std::lock_guard<std::mutex> lock (runner.mutex);
        runner.process = std::move (child);
    }
    if (progress)
        progress (0.0);

    OutputDrain drain (process);
    while (process.isRunning())
    {
        // Kills once, then keeps polling until the process has really exited.
        if (cancelRequested (cancel) && !result.cancelled)
        {
            runner.kill();
            result.cancelled = true;
        }
        juce::Thread::sleep (pollMs);
    }
    drain.finish();
    result.diagnostics = drain.text();
    // Read before the reset below, which destroys the process object.
    const auto exitCode = process.getExitCode();
    {
        const std::lock_guard<std::mutex> lock (runner.mutex);
        runner.process.reset();
    }

    // Looks at the flag again, because a cancel can arrive after the last poll. It comes before
    // the exit code test so that a killed encoder is reported as cancelled, not failed.
    if (result.cancelled || cancelRequested (cancel))
    {
        result.cancelled = true;
        return result;
    }
    if (exitCode != 0)
    {
        result.message = "LAME exited with status " + juce::String (exitCode);
        if (result.diagnostics.isNotEmpty())
            result.message << ":\n" << result.diagnostics;
        return result;
    }
    if (temporary.getFile().getSize() <= 0)
    {
        result.message = result.diagnostics.isNotEmpty()
                             ? result.diagnostics
                             : juce::String ("LAME completed without producing an MP3 file.");
        return result;
    }
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        result.message = "The completed MP3 could not replace the destination file.";
        return result;
    }
    if (progress)
        progress (1.0);
    result.ok = true;
    return result;
}
} // namespace mirelo
