// The application's engine on a real JACK server (the dummy driver, no sound card), recorded by a
// JACK client of the test's own.

#include "app/shell/main/tests/MainComponentFixture.h"

#if CORVANE_TEST_JACK
#include "app/engine/hosting/HostedDevice.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/app/tests/SpawnProcess.h"
#include "app/views/plugin/PluginEditorWindow.h"

#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace mirelo::testing
{
namespace
{
// Shared by the server, the clip and the recorder, so no resampling comes between the written
// samples and the recorded ones.
constexpr int rate = 48000;
// A quarter of a second at this rate.
constexpr int clipFrames = 12000;

/** Runs the message loop until the condition holds; false after a generous timeout. */
template <typename Condition>
bool waitFor (Condition condition, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // Asks once more, so a condition that came true during the last slice still counts. A
    // condition therefore runs at least twice on success and must bear being repeated.
    return condition();
}

/** jackd with the dummy driver under a name of its own, so parallel runs cannot meet. */
struct JackServer
{
    juce::String name =
        "corvane-test-" + juce::String (::getpid()) + "-" + juce::Uuid().toString().substring (0, 8);
    // Above zero while a child is running or not yet reaped; -1 when there is none to signal or
    // wait for.
    pid_t pid = -1;
    juce::String why; // why it could not start

    ~JackServer() { stop(); }

    // Returns true once a probe client gets an answer, after at most two launches. It may be
    // called again after stop and reuses the same name, so clients that look for that name find
    // the new server.
    bool start()
    {
        // Realtime first; where the process may not have realtime scheduling, without it.
        for (const bool realtime : { true, false })
        {
            // Built afresh on each round because spawnProcess takes the vector by move.
            std::vector<std::string> environment;
            for (char** entry = environ; *entry != nullptr; ++entry)
                environment.emplace_back (*entry);
            // The two -r options differ by position: before -d it is the server's non-realtime
            // switch, after "dummy" it is the driver's sample rate. -p sets 256 frames per period,
            // which a test later expects as the device's buffer size.
            pid = spawnProcess ({ "jackd", realtime ? "-R" : "-r", "-n", name.toStdString(), "-d", "dummy",
                                  "-r", std::to_string (rate), "-p", "256" },
                                std::move (environment), "/dev/null");
            const bool spawned = pid > 0;
            if (!spawned)
            {
                why = "jackd could not be started";
                pid = -1;
                return false;
            }
            // Waiting for an exit as well ends the wait at once when jackd refuses the realtime
            // option, instead of using up the timeout. The second answers tells which of the two
            // happened.
            if (waitFor ([this] { return answers() || exited(); }) && answers())
                return true;
            // Ends and reaps a child that runs but does not answer, so the next round can take the
            // same name.
            stop();
        }
        why = "jackd ran neither with nor without realtime scheduling";
        return false;
    }

    // Opens and closes a short-lived client. JackNoStartServer keeps the client library from
    // launching a server by itself, which would make the answer meaningless, and JackServerName
    // makes it read the name passed last.
    bool answers() const
    {
        jack_status_t status {};
        auto* probe =
            jack_client_open ("corvane-probe", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                              name.toRawUTF8());
        if (probe == nullptr)
            return false;
        jack_client_close (probe);
        return true;
    }

    /** How many clients of the given name the server holds, the first and those the server
        renamed ("Corvane-01", "Corvane-02", ...) because the name was taken. */
    int clientsNamed (const juce::String& clientName) const
    {
        jack_status_t status {};
        auto* probe =
            jack_client_open ("corvane-count", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                              name.toRawUTF8());
        // Tells a server that cannot be reached from one that holds no such client, which gives 0.
        if (probe == nullptr)
            return -1;
        int count = 0;
        // Tries the plain name and the suffixes -01 to -09; a gap in the numbering does not end
        // the count.
        for (int n = 0; n < 10; ++n)
        {
            const auto candidate =
                n == 0 ? clientName : clientName + "-" + juce::String (n).paddedLeft ('0', 2);
            // The lookup gives null when no client has that name, and otherwise a string the
            // caller must release with jack_free.
            if (auto* uuid = jack_get_uuid_for_client_name (probe, candidate.toRawUTF8()))
            {
                ++count;
                jack_free (uuid);
            }
        }
        jack_client_close (probe);
        return count;
    }

    // Reaps the child if it has ended and clears pid, so a later stop cannot signal a process
    // number the system has given to another process. With WNOHANG a running child yields 0 and
    // the call returns at once.
    bool exited()
    {
        int status = 0;
        if (pid > 0 && ::waitpid (pid, &status, WNOHANG) == pid)
            pid = -1;
        return pid < 0;
    }

    // Blocks until the child has ended, so the server is gone on return. Calling it again, as the
    // destructor does after an explicit stop, does nothing.
    void stop()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
    }
};

/** Records two input ports into buffers sized up front; the process callback only copies. */
struct Recorder
{
    // Eight seconds, or 384000 frames, well above the two and a half seconds a recording waits
    // for.
    static constexpr int capacity = rate * 8;
    // Stays null when the server could not be reached; playAndRecord checks this before using the
    // ports.
    jack_client_t* client = nullptr;
    jack_port_t* ports[2] {};
    std::vector<float> channels[2] { std::vector<float> (capacity), std::vector<float> (capacity) };
    // Written by JACK's callbacks and read by the test's thread, hence atomic.
    std::atomic<int> written { 0 }, xruns { 0 };
    std::atomic<bool> recording { false };

    explicit Recorder (const juce::String& server)
    {
        jack_status_t status {};
        client = jack_client_open ("corvane-recorder", (jack_options_t) (JackNoStartServer | JackServerName),
                                   &status, server.toRawUTF8());
        if (client == nullptr)
            return;
        ports[0] = jack_port_register (client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        ports[1] = jack_port_register (client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        // Both callbacks have to be set before jack_activate, which lets the server start calling
        // process.
        jack_set_process_callback (client, process, this);
        jack_set_xrun_callback (client, countXrun, this);
        jack_activate (client);
    }
    // Closing the client ends its callbacks before the buffers they write to are destroyed, as
    // members go after this body.
    ~Recorder()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    // Joins the named client's out_1 and out_2 to in_1 and in_2. False means that a port is absent
    // or a connection was refused.
    bool connectTo (const char* clientName)
    {
        for (int c = 0; c < 2; ++c)
        {
            const auto source = juce::String (clientName) + ":out_" + juce::String (c + 1);
            if (jack_connect (client, source.toRawUTF8(), jack_port_name (ports[c])) != 0)
                return false;
        }
        return true;
    }

    // Runs on JACK's realtime thread, so it must not allocate, lock or wait.
    static int process (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<Recorder*> (arg);
        if (!self.recording.load())
            return 0;
        const int at = self.written.load();
        // Cuts the last block to the room left: with 383900 frames written, a block of 256 copies
        // 100. Once the buffer is full, n is 0 and nothing more is copied.
        const int n = std::min ((int) frames, capacity - at);
        for (int c = 0; c < 2; ++c)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (self.ports[c], frames));
            std::copy (in, in + n, self.channels[c].begin() + at);
        }
        // Stored after the samples are in place, so a reader that sees the new count can also read
        // the frames it covers.
        self.written.store (at + n);
        return 0;
    }
    static int countXrun (void* arg)
    {
        static_cast<Recorder*> (arg)->xruns++;
        return 0;
    }
};

/** The clip: a rising tone that starts away from zero, so its first frame is found. */
float clipSample (int i)
{
    // The amplitude rises from 0.1 towards 0.5. One period is 97 frames and the offset of 24.25 is
    // a quarter of it, so frame 0 is at the sine's peak: 0.5 * 0.2 * 1 = 0.1. The steady rise also
    // makes a match shifted by a whole period fit worse.
    return 0.5f * (0.2f + 0.8f * (float) i / clipFrames) *
           (float) std::sin (2.0 * juce::MathConstants<double>::pi * (i + 24.25) / 97.0);
}

// The main component exists before any server runs, since each test starts the server itself. As a
// member of the derived fixture, the server is stopped before the base class destroys main.
struct MainJack : public MainComponentFixture
{
    JackServer server;
    juce::TemporaryFile wav { ".wav" };
    juce::int64 synthStartTicks = 0;

    // Lays out a quarter second of clip from tick 0 and half a second of synth from one second in,
    // so the two do not overlap and checkAudio can judge each alone. It returns void because the
    // ASSERT macros need that.
    void buildProject()
    {
        {
            // The block ends the writer's life, which completes the WAV header and closes the file
            // before the document is pointed at it.
            juce::AudioBuffer<float> audio (1, clipFrames);
            for (int i = 0; i < clipFrames; ++i)
                audio.setSample (0, i, clipSample (i));
            juce::WavAudioFormat format;
            // With 32 bits JUCE writes floating-point samples, so the file adds no rounding to the
            // comparison. The writer owns the stream once it has been created.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format.createWriterFor (new juce::FileOutputStream (wav.getFile()), rate, 1, 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (audio, 0, clipFrames);
        }
        auto& document = doc();
        // Quarter notes per second times ticks per quarter: 960 ticks at 120 beats per minute
        // would give 1920.
        const auto ticksPerSecond = document.getPpq() * document.getBpm() / 60.0;
        synthStartTicks = (juce::int64) std::llround (ticksPerSecond); // one second in
        ASSERT_TRUE (document.makeAudioAsset ("clip", wav.getFile(), "clip.wav", rate, 1, clipFrames, "wav")
                         .isValid());
        auto audioTrack = document.appendArrangeTrack ("Audio", {});
        ASSERT_TRUE (document.addAudioClip (audioTrack, "clip", 0, 0, clipFrames, 0.0).isValid());

        // A channel without a sampler or plug-in plays the built-in synth.
        auto channel = document.addChannel ("ch-synth", "Synth", {}, 60, {});
        channel.getChildWithName (ids::INSTRUMENT).setProperty (ids::kind, "synth", nullptr);
        const auto length = (juce::int64) std::llround (ticksPerSecond / 2.0);
        auto pattern = document.addPattern ("pat-synth", "Synth", length, {});
        // Note 69 is A4, the 440 Hz that checkAudio listens for, held for the whole pattern.
        document.addNote (document.findOrAddPart (pattern, "ch-synth"), 0, (int) length, 69, 100);
        auto synthTrack = document.appendArrangeTrack ("Synth", {});
        ASSERT_TRUE (
            document.addPatternClip (synthTrack, "pat-synth", synthStartTicks, length, false).isValid());
        deliverChanges();
    }

    // Needs a running server and JACK_DEFAULT_SERVER set to its name, because the device type
    // looks for the default server.
    bool openJack()
    {
        auto& manager = main->getEngine().deviceManager;
        // The device types were scanned before this server ran.
        for (auto* type : manager.getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                type->scanForDevices();
        manager.setCurrentAudioDeviceType ("JACK", true);
        // The output counts as open only when the engine says so, which may take some turns of the
        // message loop.
        return waitFor ([this] { return main->getEngine().hasOpenOutput(); });
    }

    /** Stops the server and chooses the JACK type again while nothing answers. */
    bool chooseJackWithTheServerGone()
    {
        auto& manager = main->getEngine().deviceManager;
        server.stop();
        // The engine has to notice the loss first; otherwise the type changes below could run
        // while the old device still counts as open.
        if (!waitFor ([this] { return !main->getEngine().hasOpenOutput(); }))
            return false;
        // Choosing the type that is already current changes nothing, so the choice goes by way of
        // ALSA. The scan in between makes the JACK type read its list while no server answers.
        manager.setCurrentAudioDeviceType ("ALSA", true);
        for (auto* type : manager.getAvailableDeviceTypes())
            type->scanForDevices();
        manager.setCurrentAudioDeviceType ("JACK", true);
        return true;
    }

    /** Plays from the start and records what the application sends for two and a half seconds. */
    void playAndRecord (Recorder& recorder)
    {
        auto& engine = main->getEngine();
        // A null client means that the recorder never reached the server.
        ASSERT_NE (recorder.client, nullptr);
        ASSERT_TRUE (recorder.connectTo ("Corvane"));
        // The snapshot must be in place before the transport runs.
        ASSERT_TRUE (waitFor ([&] { return engine.publisher.acknowledged() > 0; }));
        // Xruns count while the transport plays, not while the test's client joins the graph. A
        // machine that is busy elsewhere can make any client late; a stretch with an xrun is
        // played again, eight times at most, and the last one must have none.
        auto* device = engine.deviceManager.getCurrentAudioDevice();
        int serverXruns = 0, deviceXruns = 0;
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            // The transport stops and rewinds before the count is cleared, and recording starts
            // before playing, so the clip's first frame cannot be missed. The silence this puts in
            // front is skipped by checkAudio.
            engine.playing.store (false);
            engine.playheadSample.store (0);
            recorder.written.store (0);
            const int serverBefore = recorder.xruns.load(), deviceBefore = device->getXRunCount();
            recorder.recording.store (true);
            engine.playing.store (true);
            // 120000 frames, enough for the clip and for the synth, which ends at one and a half
            // seconds.
            ASSERT_TRUE (waitFor ([&] { return recorder.written.load() >= rate * 5 / 2; }));
            recorder.recording.store (false);
            // Both counters run on from earlier stretches, so only the difference belongs to this
            // one.
            serverXruns = recorder.xruns.load() - serverBefore;
            deviceXruns = device->getXRunCount() - deviceBefore;
            if (serverXruns == 0 && deviceXruns == 0)
                break;
        }
        EXPECT_EQ (serverXruns, 0) << "xruns the server reported while playing";
        EXPECT_EQ (deviceXruns, 0) << "xruns the application's device counted";
        // Asks for less than was recorded, because recording began before the transport did. The
        // transport is left playing for the caller.
        EXPECT_GE (engine.playheadSample.load(), rate * 2) << "the position advances";
    }

    /** The clip's samples in order at one gain (inside the de-click fades at its ends), then the
        synth's A at 440 Hz. */
    void checkAudio (const Recorder& recorder)
    {
        const auto& left = recorder.channels[0];
        const int recorded = recorder.written.load();
        int first = 0; // silence is exact zeros until the clip's first faded frame
        while (first < recorded && left[(size_t) first] == 0.0f)
            ++first;
        // Also keeps the reads below in range: the last candidate is first + 2, and each
        // comparison stops 400 frames before the clip's end.
        ASSERT_LT (first + clipFrames, recorded) << "the clip sounds";
        // Frames left out at either end, where the de-click fades change the gain; 11200 of the
        // 12000 remain.
        constexpr int fade = 400;
        double best = 1.0e9, bestGain = 0.0;
        int start = 0;
        // The first frame that is not zero may lie slightly off the clip's true start, for
        // instance when a fade begins at zero, so the two positions on either side are tried too.
        for (int candidate = std::max (0, first - 2); candidate <= first + 2; ++candidate)
        {
            double cross = 0.0, energy = 0.0, error = 0.0;
            for (int i = fade; i < clipFrames - fade; ++i)
            {
                cross += left[(size_t) (candidate + i)] * clipSample (i);
                energy += clipSample (i) * clipSample (i);
            }
            // The least-squares gain, the single factor that brings the clip closest to the
            // recording. The test thus accepts any steady level but not one that changes.
            const double gain = cross / energy;
            for (int i = fade; i < clipFrames - fade; ++i)
                error += std::pow (left[(size_t) (candidate + i)] - gain * clipSample (i), 2.0);
            // The error is taken relative to the scaled clip's energy, so it does not depend on
            // the level. The limit of 1.0e-6 below is an amplitude error of about a thousandth.
            if (error / (gain * gain * energy) < best)
            {
                best = error / (gain * gain * energy);
                bestGain = gain;
                start = candidate;
            }
        }
        // Keeps a faint accidental match from passing for the clip.
        EXPECT_GT (bestGain, 0.1);
        EXPECT_LT (best, 1.0e-6) << "the clip's samples, in order";

        // The synth enters a second after the clip; count zero crossings over 0.2 s inside it.
        const int from = start + rate + rate / 20, to = from + rate / 5;
        // The window runs from 50400 to 60000 frames after the clip's start, inside the synth's
        // note at 48000 to 72000 and clear of its onset.
        ASSERT_LT (to, recorded);
        int crossings = 0;
        for (int i = from + 1; i < to; ++i)
            if ((left[(size_t) (i - 1)] < 0.0f) != (left[(size_t) i] < 0.0f))
                ++crossings;
        // Each period crosses zero twice, so 440 Hz gives 176 crossings in 0.2 s, and 176 / 2 /
        // 0.2 = 440. The tolerance of 8.8 Hz is less than the 25 Hz or so to the next semitone.
        EXPECT_NEAR (crossings / 2.0 / 0.2, 440.0, 440.0 * 0.02) << "the synth plays A4";
    }
};

/** The device type choice of the settings page's selector. */
juce::ComboBox* deviceTypeChoice (juce::Component& page)
{
    // Searches the component tree depth first and knows the box by its "JACK" item, or gives null.
    // The function needs a name and a capture of itself by reference to call itself for the
    // children.
    std::function<juce::ComboBox*(juce::Component&)> find = [&find] (juce::Component& c) -> juce::ComboBox*
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            for (int i = 0; i < box->getNumItems(); ++i)
                if (box->getItemText (i) == "JACK")
                    return box;
        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;
        return nullptr;
    };
    return find (page);
}

// Selects the item by its text as a user would. The synchronous notification means that the box's
// listeners have run on return; a text that is not listed changes nothing.
void chooseType (juce::ComboBox& types, const juce::String& type)
{
    for (int i = 0; i < types.getNumItems(); ++i)
        if (types.getItemText (i) == type)
            types.setSelectedItemIndex (i, juce::sendNotificationSync);
}

TEST_F (MainJack, SwitchingTheDeviceTypeAwayAndBackKeepsOneClient)
{
    if (!server.start())
        FAIL() << server.why;
    ::setenv ("JACK_DEFAULT_SERVER", server.name.toRawUTF8(), 1);
    // JACK_DEFAULT_SERVER leads clients that name no server to this test's own, not to one the
    // machine may already run.
    ASSERT_TRUE (openJack());
    EXPECT_EQ (server.clientsNamed ("Corvane"), 1);

    ASSERT_TRUE (main->showSettings (0));
    auto* window = main->getSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto* types = deviceTypeChoice (window->getContent().audio);
    ASSERT_NE (types, nullptr);
    // The second round shows whether a client left over from the first adds up.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto* type : { "ALSA", "JACK" })
        {
            chooseType (*types, type);
            // Gives clients that open or close late the time to show up in the count.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
            // At most one rather than exactly one, since no client is needed while ALSA is chosen.
            EXPECT_LE (server.clientsNamed ("Corvane"), 1)
                << "after choosing " << type << ", round " << round;
        }
        EXPECT_TRUE (waitFor ([&] { return main->getEngine().hasOpenOutput(); })) << "JACK plays again";
        EXPECT_EQ (server.clientsNamed ("Corvane"), 1);
    }
    ::unsetenv ("JACK_DEFAULT_SERVER");
}

TEST_F (MainJack, AServerStartedAfterTheApplicationIsOfferedWhenTheSettingsOpenOrTheTypeIsChosen)
{
    // The application started while no server ran: the JACK type's list was read then.
    auto& engine = main->getEngine();
    // The machine may well have another output open, so only an open JACK device rules the test
    // out. The device is looked at only when an output is open.
    ASSERT_FALSE (engine.hasOpenOutput() &&
                  engine.deviceManager.getCurrentAudioDevice()->getTypeName() == "JACK");
    if (!server.start())
        FAIL() << server.why;
    ::setenv ("JACK_DEFAULT_SERVER", server.name.toRawUTF8(), 1);

    // The order matters: the second round stops the server whose output the first round opened.
    for (const bool typeAlreadyChosen : { false, true })
    {
        SCOPED_TRACE (typeAlreadyChosen ? "JACK chosen before the server ran" : "JACK chosen now");
        if (typeAlreadyChosen)
        {
            // The type was chosen while nothing answered, and the page closed.
            ASSERT_TRUE (chooseJackWithTheServerGone());
            // The name is unchanged, so JACK_DEFAULT_SERVER still leads to it.
            ASSERT_TRUE (server.start()) << server.why;
        }
        ASSERT_TRUE (main->showSettings (0));
        auto* window = main->getSettingsWindow();
        ASSERT_NE (window, nullptr);
        auto* types = deviceTypeChoice (window->getContent().audio);
        ASSERT_NE (types, nullptr);
        // In the other round nothing is chosen, so opening the settings must be enough to find the
        // server.
        if (!typeAlreadyChosen)
            chooseType (*types, "JACK");
        EXPECT_TRUE (waitFor ([&] { return engine.hasOpenOutput(); })) << "the server's output opens";
        auto* jack = engine.deviceManager.getCurrentDeviceTypeObject();
        ASSERT_NE (jack, nullptr);
        EXPECT_EQ (jack->getTypeName(), "JACK");
        EXPECT_TRUE (jack->getDeviceNames (false).contains ("system")) << "the Output list offers it";
        // The window goes after the call, so the next round waits until it is gone before opening
        // the settings again.
        window->closeButtonPressed();
        ASSERT_TRUE (waitFor ([&] { return main->getSettingsWindow() == nullptr; }));
    }
    ::unsetenv ("JACK_DEFAULT_SERVER");
}

TEST_F (MainJack, AChoiceThatOpensNothingIsNotSavedOverAWorkingOne)
{
    if (!server.start())
        FAIL() << server.why;
    ::setenv ("JACK_DEFAULT_SERVER", server.name.toRawUTF8(), 1);
    ASSERT_TRUE (openJack());
    auto& engine = main->getEngine();
    engine.saveDeviceSettings();
    // Reads the stored choice as "type/output", or as an empty string when nothing is stored.
    const auto saved = [&engine]
    {
        auto state = engine.settings.loadDeviceState();
        return state != nullptr ? state->getStringAttribute ("deviceType") + "/" +
                                      state->getStringAttribute ("audioOutputDeviceName")
                                : juce::String();
    };
    // Establishes the working choice that the second save must leave alone.
    ASSERT_EQ (saved(), "JACK/system");

    // The server goes and the JACK type is chosen again: nothing opens, and nothing empty is kept.
    ASSERT_TRUE (chooseJackWithTheServerGone());
    // Lets device changes that are still pending arrive before the save.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    engine.saveDeviceSettings();
    EXPECT_EQ (saved(), "JACK/system") << "the working choice stays for the next start";
    ::unsetenv ("JACK_DEFAULT_SERVER");
}

TEST_F (MainJack, ASongReopenedWithoutAnEditIsNotMarkedChanged)
{
    if (!server.start())
        FAIL() << server.why;
    ::setenv ("JACK_DEFAULT_SERVER", server.name.toRawUTF8(), 1);
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, CORVANE_PITCH_BUNDLE);
    ASSERT_EQ (found.size(), 1);
    // The insert below names the plug-in by its identifier string, so the host has to know it
    // first.
    main->getPluginHost().getKnownPlugins().addType (*found[0]);
    // Looks in the current tree on each call, so it also finds the master strip after the song is
    // reopened.
    const auto master = [this]
    {
        return tree()
            .getChildWithName (ids::MIXER)
            .getChildWithProperty (ids::id, ProjectDocument::findMasterStripId (tree()));
    };
    const auto editorDevice = [this, &master]
    {
        main->showInsertEditor (master().getChildWithName (ids::INSERT));
        return main->getPluginEditorWindows().empty() ? nullptr
                                                      : main->getPluginEditorWindows().front()->getDevice();
    };
    doc().addInsert (master(), found[0]->createIdentifierString(), "Pitch");
    ASSERT_TRUE (openJack());
    auto device = editorDevice();
    ASSERT_NE (device, nullptr);
    for (int index = 0; index < 3; ++index)
        device->setParameter (index, 0.77f);
    // Read back from the plug-in and not assumed to be 0.77, since it may round the value.
    const auto turned = device->getPlugin().getParameters()[1]->getValue();

    juce::TemporaryFile song (".krv");
    song.getFile().getParentDirectory().createDirectory();
    controller().saveAs (main.get());
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    dialogs->choose (song.getFile());
    // Saving may finish after the chooser is answered, so both the file and the clean state are
    // awaited.
    ASSERT_TRUE (waitFor ([&] { return song.getFile().existsAsFile() && !controller().isDirty(); }));
    // Without a stored plug-in state the comparison after reopening would prove nothing.
    ASSERT_TRUE (master().getChildWithName (ids::INSERT)[ids::state].toString().isNotEmpty());

    // Puts another project in between, so what is checked later has to come from the file.
    controller().newProject (nullptr);
    main->openProjectFile (song.getFile());
    ASSERT_EQ (controller().getCurrentFile(), song.getFile());
    // The playback side hosts the plug-in again; it reports its restored values back from its
    // processing, late.
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    // Waits for something that must not happen: only a change ends the loop early, so a pass takes
    // the full two seconds.
    while (juce::Time::getMillisecondCounter() < end && !controller().isDirty())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (controller().isDirty());
    EXPECT_FALSE (controller().makeWindowTitle().endsWith (" *")) << controller().makeWindowTitle();
    // Fetched again because the earlier device belonged to the project that was replaced.
    device = editorDevice();
    ASSERT_NE (device, nullptr);
    // Steps of the plug-in's own may round what was turned.
    EXPECT_NEAR (device->getPlugin().getParameters()[1]->getValue(), turned, 0.06f) << "the state came back";
    bool continued = false;
    controller().maybeDiscardThen (
        main.get(), [&continued] { continued = true; }, nullptr);
    // The callback must have run already, with no question queued in the dialogs.
    EXPECT_TRUE (continued && dialogs->boxes.empty()) << "closing asks to save an unchanged song";

    // A turn of its knob is a change.
    device->setParameter (1, 0.2f);
    EXPECT_TRUE (waitFor ([this] { return controller().isDirty(); }));
    ::unsetenv ("JACK_DEFAULT_SERVER");
}

TEST_F (MainJack, PlaysThroughTheServerAndSurvivesItsGoingAndReturning)
{
    if (!server.start())
        FAIL() << server.why;
    ::setenv ("JACK_DEFAULT_SERVER", server.name.toRawUTF8(), 1);
    buildProject();
    ASSERT_TRUE (openJack()) << "the engine opens the JACK device";
    auto& engine = main->getEngine();
    auto* device = engine.deviceManager.getCurrentAudioDevice();
    ASSERT_EQ (device->getTypeName(), "JACK");
    EXPECT_EQ (device->getCurrentSampleRate(), rate);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256);

    {
        // The block closes the recorder's client before the server is stopped.
        Recorder recorder (server.name);
        playAndRecord (recorder);
        checkAudio (recorder);
    }

    // The server goes while the transport plays.
    server.stop();
    // playAndRecord left the transport running, so the loss happens during playback.
    EXPECT_TRUE (waitFor ([&] { return engine.isDeviceLost(); }));
    EXPECT_EQ (main->getStatusMessage(), "The audio device went away: playback is off until it returns.");
    EXPECT_FALSE (engine.hasOpenOutput());
    EXPECT_TRUE (engine.playing.load()) << "the transport waits for the device";

    ASSERT_TRUE (server.start()) << server.why;
    ASSERT_TRUE (waitFor ([&] { return engine.hasOpenOutput(); })) << "the device comes back";
    EXPECT_EQ (main->getStatusMessage(), "The audio device is back.");
    // A client does not outlast its server, so the returned one needs a new recorder.
    // playAndRecord rewinds the playhead, and the same checks hold.
    Recorder again (server.name);
    playAndRecord (again);
    checkAudio (again);
    ::unsetenv ("JACK_DEFAULT_SERVER");
}
} // namespace
} // namespace mirelo::testing
#endif
