#pragma once
// The game's sounds, synthesised in code at start-up (no sound files are
// shipped or downloaded): a looping background tune, the chip drop, the
// button click, the countdown tick and the win fanfare. Pure; any thread.

#include <cstdint>
#include <string_view>
#include <vector>

namespace Frontend {

enum class SoundKind : uint8_t { Music, Chip, Button, Countdown, Win };

inline constexpr int SynthRate = 44100;

// Mono 16-bit samples at SynthRate. Music loops seamlessly (it ends where
// its first bar starts); the effects start at once and fade to silence.
std::vector<int16_t> Synthesize(SoundKind kind);

// A RIFF/WAVE file image of mono 16-bit samples at SynthRate, which the
// mixer loads and converts to the device's format.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples);

// The sound a clip stands for, from words in its name ("bgMusic",
// "chip_drop", "Countdown", "winSound"); any other clip is the button click.
SoundKind KindForClip(std::string_view clipName);

} // namespace Frontend
