/*
 * Checks the way from a clip's name to playable bytes: KindForClip() picks a kind of sound,
 * Synthesize() makes its samples and WaveFile() puts a header before them. The sounds are judged
 * by length, loudness and quiet ends, not by exact samples, so they can be retuned within those
 * limits.
 */
#include "frontend/window/SoundSynth.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

using namespace Frontend;

TEST(SoundSynth, ClipNamesPickTheirSound)
{
    struct Case {
        const char* name;
        SoundKind kind;
    };
    // Letter case does not matter and part of a name is enough. "countdonwnMusic" also contains
    // "Music", so the countdown match has to win over the music match. Names that match nothing,
    // the empty one included, become Button.
    const Case cases[] = {
        {"BackgroundMusic", SoundKind::Music},
        {"bgm", SoundKind::Music},
        {"chip_drop", SoundKind::Chip},
        {"Coin", SoundKind::Chip},
        {"countdonwnMusic", SoundKind::Countdown},
        {"timerTick", SoundKind::Countdown},
        {"WinSound", SoundKind::Win},
        {"button", SoundKind::Button},
        {"", SoundKind::Button},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KindForClip(c.name), c.kind) << c.name;
}

TEST(SoundSynth, SoundsAreAudibleBelowFullScaleAndEndInSilence)
{
    struct Case {
        SoundKind kind;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {SoundKind::Music, 6.0, 12.0},     {SoundKind::Chip, 0.05, 0.4}, {SoundKind::Button, 0.03, 0.3},
        {SoundKind::Countdown, 0.05, 0.5}, {SoundKind::Win, 0.5, 2.5},
    };
    for (const auto& c : cases) {
        auto samples = Synthesize(c.kind);
        const double seconds = static_cast<double>(samples.size()) / SynthRate;
        EXPECT_GE(seconds, c.minSeconds) << static_cast<int>(c.kind);
        EXPECT_LE(seconds, c.maxSeconds) << static_cast<int>(c.kind);
        int peak = 0;
        for (int16_t s : samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << static_cast<int>(c.kind);
        EXPECT_LT(peak, 32000) << static_cast<int>(c.kind); // headroom for overlapping sounds
        // No click at the end, nor at the loop's seam.
        EXPECT_LT(std::abs(static_cast<int>(samples.back())), 200) << static_cast<int>(c.kind);
        // Music is the kind checked for looping: its last sample is followed by its first, so both
        // must be near zero.
        if (c.kind == SoundKind::Music) {
            EXPECT_LT(std::abs(static_cast<int>(samples.front())), 200);
        }
    }
}

TEST(SoundSynth, WaveFileDescribesMono16BitSamples)
{
    std::vector<int16_t> samples = {0, 1000, -1000, 32767};
    auto wave = WaveFile(samples);
    // A header of 44 bytes, then four samples of two bytes each.
    ASSERT_EQ(wave.size(), 44u + 8u);
    EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wave.data() + 8, "WAVEfmt ", 8), 0);
    // Puts the low byte first whatever the host's byte order: 1000 is stored as E8 03 and read as
    // 0xE8 | 0x03 << 8.
    auto u16 = [&](size_t at) { return wave[at] | (wave[at + 1] << 8); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | (u16(at + 2) << 16)); };
    EXPECT_EQ(u32(4), 44u); // RIFF size: everything after the first 8 bytes
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), static_cast<uint32_t>(SynthRate));
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::memcmp(wave.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(40), 8u);
    // Sample i starts at byte 44 + 2 * i, so 46 is the second. The cast brings back the sign:
    // -1000 is read as 64536 first.
    EXPECT_EQ(static_cast<int16_t>(u16(46)), 1000);
    EXPECT_EQ(static_cast<int16_t>(u16(48)), -1000);
}
