#pragma once

#include "dsp/delay/PingPongDelay.h"
#include "dsp/room/RoomStage.h"

#include <array>
#include <vector>

namespace corvane::choir
{
/** The choir's hall, room and echo run side by side on the same dry signal; their additions are
    scaled by one smoothed mix and added back to it, so the mix never touches the dry part. Each
    effect that has nothing to add is skipped, copies included. Allocates only in prepare. Audio
    thread. */
class SpaceStage
{
public:
    /** Percentages 0..100 and the index of "Studio" … "Grand Hall". */
    struct Settings
    {
        double hall = 0.0, room = 0.0, delay = 0.0, mix = 100.0;
        int spaceType = 3;
    };

    /** The room stages' reverb level for an amount: -30 dB at the smallest, 0 dB at 100, off at 0. */
    static double reverbDb (double amount) { return amount <= 0.0 ? -60.0 : amount * 0.3 - 30.0; }
    static dsp::RoomStage::Settings hallSettings (const Settings& s);
    static dsp::RoomStage::Settings roomSettings (const Settings& s);
    static constexpr double echoSeconds = 0.375, echoFeedback = 0.35;
    static double echoLevel (double amount) { return amount * 0.01 * 0.6; }

    void prepare (double sampleRate, int blockSize);
    void setSettings (const Settings& newSettings);
    void reset();
    /** Adds the space in place; nothing without a right channel or with every effect idle. */
    void process (float* left, float* right, int count);

    const Settings& settings() const { return current; }
    double mixLevel() const { return mixCurrent; }
    const dsp::RoomStage& hallStage() const { return hallRoom; }
    const dsp::RoomStage& roomStage() const { return roomRoom; }
    const dsp::PingPongDelay& echoStage() const { return echo; }

private:
    void apply();
    static bool isActive (const dsp::RoomStage& stage)
    {
        return stage.reverbActive() || stage.reflectionsActive() || stage.widthActive();
    }

    Settings current;
    dsp::RoomStage hallRoom, roomRoom;
    dsp::PingPongDelay echo;
    double mixCurrent = 1.0, mixTarget = 1.0, mixCoefficient = 1.0;
    /** Dry, hall, room and echo, each a left and a right. */
    std::array<std::vector<float>, 8> scratch;
};
} // namespace corvane::choir
