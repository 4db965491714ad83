/*
 * Builds short sounds as floating-point mixes and turns them into 16-bit samples. Synthesize picks
 * a recipe such as Music or Chip; the recipe sizes a silent buffer, adds its notes and clicks into
 * it, or in Button's case writes the wave directly, and ToSamples scales the sum to a common peak.
 * WaveFile wraps finished samples in a header, and KindForClip separately maps clip names to
 * kinds. Noise is seeded afresh inside each recipe that uses it, so results repeat exactly and
 * calls share no changing state.
 */
#include "frontend/window/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

namespace Frontend {

namespace {

constexpr double Tau = 2.0 * std::numbers::pi;

// A fixed-seed generator: the same noise on every start, no shared state.
class Noise {
public:
    double Next()
    {
        // Unsigned overflow wraps by definition, which this generator relies on. The upper 53 bits
        // are what a double holds exactly; they are mapped to the range from -1 up to but not
        // including 1.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
    }

private:
    uint64_t state = 0x2545F4914F6CDD1Dull;
};

// Twelve semitones double the frequency: 3 gives about 523.25 Hz, -12 gives 220 Hz.
double NoteFrequency(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Rounds to the nearest sample, so 0.25 seconds are 11025 samples.
size_t SampleCount(double seconds) { return static_cast<size_t>(std::lround(seconds * SynthRate)); }

// A soft, slightly hollow tone: a sine with its odd harmonics rolled off.
double Soft(double phase) { return std::sin(phase) + 0.25 * std::sin(3.0 * phase) + 0.08 * std::sin(5.0 * phase); }

double Triangle(double phase)
{
    // The fraction of the current cycle. The wave starts at its peak of 1, falls to -1 halfway and
    // climbs back, so a note needs its attack ramp to avoid a click. Phases must not be negative,
    // as fmod would keep the sign.
    double t = std::fmod(phase / Tau, 1.0);
    return 4.0 * std::abs(t - 0.5) - 1.0;
}

// Adds a plucked note: fast attack, exponential decay, a short release so
// it ends in silence before `length`.
void AddNote(std::vector<double>& mix, double start, double length, double frequency, double gain,
             double (*wave)(double), double decay)
{
    // Notes are summed into the mix, so they may overlap; whatever reaches past the end of the
    // buffer is cut off, not wrapped round.
    const size_t first = SampleCount(start);
    const size_t count = SampleCount(length);
    const double attack = 0.006;
    // At most 30 percent of the note, so that a very short one is not all release: 0.08 seconds
    // get 0.024 instead of 0.03.
    const double release = std::min(0.03, length * 0.3);
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        double t = static_cast<double>(i) / SynthRate;
        double envelope = std::min(1.0, t / attack) * std::exp(-t * decay);
        envelope *= std::clamp((length - t) / release, 0.0, 1.0);
        mix[first + i] += gain * envelope * wave(Tau * frequency * t);
    }
}

void AddClick(std::vector<double>& mix, double start, double length, double tone, double gain, Noise& noise)
{
    const size_t first = SampleCount(start);
    const size_t count = SampleCount(length);
    // A running average that follows the slow part of the noise; subtracting it leaves the fast
    // part. The generator is passed by reference, so successive clicks go on in the sequence and
    // differ.
    double low = 0.0;
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        double t = static_cast<double>(i) / SynthRate;
        double n = noise.Next();
        low += 0.35 * (n - low); // high-passed noise: the bright tick of plastic
        // No attack ramp, to keep the onset sharp. The last 5 milliseconds fade to zero so that
        // the cut is not heard.
        double envelope = std::exp(-t * 90.0) * std::clamp((length - t) / 0.005, 0.0, 1.0);
        mix[first + i] += gain * envelope * (0.6 * (n - low) + 0.7 * std::sin(Tau * tone * t));
    }
}

std::vector<int16_t> ToSamples(const std::vector<double>& mix)
{
    // Since the loudest sample sets the scale, the gains in the recipes count only relative to
    // each other within one sound. A peak of 0.5 gives a gain of 1.4 and a top sample of 22937; a
    // silent mix skips the division.
    double peak = 0.0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    // Normalise to a level below full scale so several sounds can overlap.
    const double gain = peak > 0.0 ? 0.7 / peak : 0.0;
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * gain, -1.0, 1.0) * 32767.0));
    return samples;
}

// A four-bar loop at 120 beats per minute over I-vi-IV-V in C major.
std::vector<double> Music()
{
    // Half of a 0.5 second beat. The 32 steps make 8 seconds, or 352800 samples.
    constexpr double eighth = 0.25;
    std::vector<double> mix(SampleCount(32 * eighth));
    // Melody in semitones from A4; 99 is a rest.
    static constexpr std::array<int, 32> melody = {3,  7, 10, 7, 12, 10, 7, 99, 0,  3, 7, 3, 12, 10, 7, 99,
                                                   -4, 0, 3,  5, 8,  7,  5, 3,  -2, 2, 5, 7, 10, 7,  5, 2};
    // A note lasts 0.2375 seconds, a little less than its step. The last one ends at 7.9875,
    // before the buffer does, so the loop point falls in silence.
    for (size_t i = 0; i < melody.size(); ++i) {
        if (melody[i] != 99)
            AddNote(mix, static_cast<double>(i) * eighth, eighth * 0.95, NoteFrequency(melody[i]), 0.22, Soft, 6.0);
    }
    // Bass roots (C3, A2, F2, G2), on every beat.
    static constexpr std::array<int, 4> roots = {-21, -24, -28, -26};
    for (size_t bar = 0; bar < roots.size(); ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            // Counts beats and turns them into seconds: bar 2, beat 1 is beat 9, which starts at
            // 4.5.
            double start = (static_cast<double>(bar) * 4 + beat) * 2 * eighth;
            AddNote(mix, start, 2 * eighth * 0.9, NoteFrequency(roots[bar]), 0.3, Triangle, 4.0);
        }
    }
    Noise noise;
    // Odd eighths put the clicks between the beats, from 0.25 to 7.75 seconds.
    for (int i = 0; i < 16; ++i)
        AddClick(mix, (i * 2 + 1) * eighth, 0.04, 6000.0, 0.05, noise);
    return mix;
}

std::vector<double> Chip()
{
    std::vector<double> mix(SampleCount(0.16));
    Noise noise;
    // The second click is higher and softer and starts 5 milliseconds before the first has ended,
    // like a bounce.
    AddClick(mix, 0.0, 0.06, 2100.0, 1.0, noise);
    AddClick(mix, 0.055, 0.06, 2500.0, 0.55, noise);
    return mix;
}

std::vector<double> Button()
{
    std::vector<double> mix(SampleCount(0.09));
    double phase = 0.0;
    for (size_t i = 0; i < mix.size(); ++i) {
        double t = static_cast<double>(i) / SynthRate;
        double frequency = 520.0 + 4000.0 * t; // a quick upward "pop"
        // The phase is summed step by step because the pitch moves from 520 to 880 Hz; multiplying
        // the current frequency by t would make the sweep rise twice as fast.
        phase += Tau * frequency / SynthRate;
        double envelope = std::min(1.0, t / 0.003) * std::exp(-t * 45.0) * std::clamp((0.09 - t) / 0.01, 0.0, 1.0);
        mix[i] = envelope * std::sin(phase);
    }
    return mix;
}

std::vector<double> Countdown()
{
    std::vector<double> mix(SampleCount(0.14));
    // A tone and its octave; the octave is quieter and dies away sooner, so it mainly brightens
    // the start.
    AddNote(mix, 0.0, 0.14, 1046.5, 1.0, Soft, 28.0);
    AddNote(
        mix, 0.0, 0.14, 2093.0, 0.3, [](double p) { return std::sin(p); }, 40.0);
    return mix;
}

std::vector<double> Win()
{
    std::vector<double> mix(SampleCount(1.4));
    // The run's last note starts at 0.33 and still sounds when the chord enters at 0.44. The chord
    // ends at 1.39, just inside the buffer.
    static constexpr std::array<int, 4> arpeggio = {3, 7, 10, 15}; // C5 E5 G5 C6
    for (size_t i = 0; i < arpeggio.size(); ++i)
        AddNote(mix, static_cast<double>(i) * 0.11, 0.3, NoteFrequency(arpeggio[i]), 0.5, Triangle, 5.0);
    for (int note : {3, 7, 10, 15})
        AddNote(mix, 0.44, 0.95, NoteFrequency(note), 0.3, Soft, 2.5);
    AddNote(
        mix, 0.44, 0.95, NoteFrequency(27), 0.08, [](double p) { return std::sin(p); }, 4.0);
    return mix;
}

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    // Lowest byte first, whatever the machine's own order: 44100 in four bytes becomes 44 AC 00 00
    // in hexadecimal.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFFu));
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5])
{
    // The array type admits just literals of four characters plus the terminator, which is not
    // written.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

bool Contains(const std::string& haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string::npos;
}

} // namespace

std::vector<int16_t> Synthesize(SoundKind kind)
{
    switch (kind) {
    case SoundKind::Music: return ToSamples(Music());
    case SoundKind::Chip: return ToSamples(Chip());
    case SoundKind::Button: return ToSamples(Button());
    case SoundKind::Countdown: return ToSamples(Countdown());
    case SoundKind::Win: return ToSamples(Win());
    }
    // Reached only with a value outside the enumeration; the result is then empty.
    return {};
}

std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples)
{
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The size counts what follows this field: 36 more header bytes and the samples. One second of
    // sound has 88200 data bytes, so 88236 is written.
    PutLittleEndian(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLittleEndian(out, 16, 4); // format chunk size
    PutLittleEndian(out, 1, 2);  // PCM
    PutLittleEndian(out, 1, 2);  // mono
    PutLittleEndian(out, SynthRate, 4);
    PutLittleEndian(out, SynthRate * 2, 4); // bytes per second
    PutLittleEndian(out, 2, 2);             // block align
    PutLittleEndian(out, 16, 2);            // bits per sample
    PutTag(out, "data");
    PutLittleEndian(out, dataBytes, 4);
    // The cast keeps the bit pattern of negative samples: -2 is stored as FE FF.
    for (int16_t s : samples)
        PutLittleEndian(out, static_cast<uint16_t>(s), 2);
    return out;
}

SoundKind KindForClip(std::string_view clipName)
{
    std::string name;
    // The words below are lower case, so the name is lowered first. The inner cast is needed
    // because tolower is undefined for negative char values.
    for (char c : clipName)
        name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // The countdown is looked for first: its clip may be called "countdown music".
    if (Contains(name, "count") || Contains(name, "tick") || Contains(name, "timer") || Contains(name, "clock"))
        return SoundKind::Countdown;
    // The first group that matches wins, so the order matters: "winMusic" is music, and "betWin"
    // is a chip because the chip words are tried before the win words.
    if (Contains(name, "music") || Contains(name, "background") || Contains(name, "bgm") || Contains(name, "theme"))
        return SoundKind::Music;
    if (Contains(name, "chip") || Contains(name, "coin") || Contains(name, "bet"))
        return SoundKind::Chip;
    if (Contains(name, "win") || Contains(name, "result") || Contains(name, "reward"))
        return SoundKind::Win;
    return SoundKind::Button;
}

} // namespace Frontend
