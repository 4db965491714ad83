/*
 * Plays the sources' clips and one-shots on mixer channels. `channels` matches the mixer's
 * channels index for index: Start fills a slot, while HaltChannels and Refresh empty it. A request
 * finds its sound in ChunkFor and goes on to Start; Refresh later applies volume changes and frees
 * finished slots. Slots hold plain pointers that Refresh reads through, so SourceGone has to
 * arrive before a source is destroyed.
 */
#include "frontend/window/MixerAudio.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/AudioClip.h"
#include "engine/core/AudioSource.h"

namespace Frontend {

namespace {

constexpr int FirstChannels = 32;
constexpr int MostChannels = 128;

// The mixer's full volume is 128, so 0.5 becomes 64.
int MixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

int BytesPerSample(Uint16 format) { return static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8u); }

} // namespace

std::shared_ptr<MixerAudio> MixerAudio::Open()
{
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<MixerAudio> audio(new MixerAudio());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Engine::Log::Line(std::string("No audio device (") + SDL_GetError() + "); playing without sound");
        return audio;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Engine::Log::Line(std::string("No audio device (") + Mix_GetError() + "); playing without sound");
        // Undone here because the destructor does nothing while `device` is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return audio;
    }
    audio->device = true;
    Uint16 format = MIX_DEFAULT_FORMAT;
    int outputChannels = 2;
    // The device may run with another format than requested. LengthOf depends on the real values:
    // 16-bit stereo makes 4 bytes per frame.
    Mix_QuerySpec(&audio->frequency, &format, &outputChannels);
    audio->bytesPerFrame = std::max(1, BytesPerSample(format) * outputChannels);
    audio->channels.resize(static_cast<size_t>(Mix_AllocateChannels(FirstChannels)));
    // Has to follow the opening, as the mixer converts sounds to the output format while loading
    // them.
    audio->Synthesise();
    return audio;
}

MixerAudio::~MixerAudio()
{
    if (!device)
        return;
    // Playback stops first, then the chunks are released, and only then does the mixer close; a
    // channel must not play a released chunk.
    Mix_HaltChannel(-1);
    synthesised.clear();
    files.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::Synthesise()
{
    for (SoundKind kind :
         {SoundKind::Music, SoundKind::Chip, SoundKind::Button, SoundKind::Countdown, SoundKind::Win}) {
        auto wave = WaveFile(Synthesize(kind));
        // The stream reads straight from `wave`, which must live until loading is done. The 1
        // passed below lets the loader close the stream.
        SDL_RWops* stream = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
        ChunkHandle chunk(stream ? Mix_LoadWAV_RW(stream, 1) : nullptr);
        if (!chunk) {
            Engine::Log::Line(std::string("Cannot prepare a sound: ") + Mix_GetError());
            continue;
        }
        synthesised.emplace(kind, std::move(chunk));
    }
}

double MixerAudio::LengthOf(const Mix_Chunk& chunk) const
{
    // At 4 bytes per frame and 44100 Hz, 176400 bytes last one second.
    return static_cast<double>(chunk.alen) / static_cast<double>(bytesPerFrame) / static_cast<double>(frequency);
}

Mix_Chunk* MixerAudio::ChunkFor(const Engine::AudioClip& clip, SoundKind& kind)
{
    // Set even when a file is found, because Play uses the kind to decide about repeating.
    kind = KindForClip(clip.name());
    if (!clip.path().empty()) {
        auto found = files.find(clip.path());
        if (found == files.end()) {
            ChunkHandle chunk(Mix_LoadWAV(clip.path().c_str()));
            if (!chunk)
                Engine::Log::Line("Cannot load the sound " + clip.path() + "; playing a made one instead");
            // A failed load is stored too, as an empty handle, so the file is tried and logged
            // once and later calls go straight to the made sound.
            found = files.emplace(clip.path(), std::move(chunk)).first;
        }
        if (found->second)
            return found->second.get();
    }
    auto made = synthesised.find(kind);
    return made != synthesised.end() ? made->second.get() : nullptr;
}

int MixerAudio::Start(const Engine::AudioSource& source, Mix_Chunk* chunk, int loops, bool oneShot, float volume)
{
    int channel = Mix_PlayChannel(-1, chunk, loops);
    // With every channel busy the pool doubles, 32 to 64 to 128, and the sound is tried once more.
    // At the limit it is dropped.
    if (channel < 0 && static_cast<int>(channels.size()) < MostChannels) {
        channels.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(channels.size()) * 2)));
        channel = Mix_PlayChannel(-1, chunk, loops);
    }
    if (channel < 0 || static_cast<size_t>(channel) >= channels.size())
        return -1;
    // The mixer may reuse a channel that ended since the last Refresh; the whole record is
    // replaced so that no old flag survives.
    channels[static_cast<size_t>(channel)] = Channel{&source, oneShot, false, false, volume};
    Mix_Volume(channel, MixerVolume(source.mute ? 0.0f : volume));
    // A sound started while output is held waits too, and PauseOutput resumes it.
    if (outputPaused)
        Mix_Pause(channel);
    return channel;
}

void MixerAudio::HaltChannels(const Engine::AudioSource& source, bool clipOnly)
{
    for (size_t i = 0; i < channels.size(); ++i) {
        auto& channel = channels[i];
        if (channel.source != &source || (clipOnly && channel.oneShot))
            continue;
        Mix_HaltChannel(static_cast<int>(i));
        channel = Channel{};
    }
}

void MixerAudio::Play(const Engine::AudioSource& source, const Engine::AudioClip& clip)
{
    if (!device)
        return;
    // A source has one clip at a time, so the old one ends here; its one-shots play on.
    HaltChannels(source, true);
    SoundKind kind = SoundKind::Button;
    Mix_Chunk* chunk = ChunkFor(clip, kind);
    if (!chunk)
        return;
    // A tune shorter than the clip it stands for repeats for the clip's
    // length; the model then ends it (Refresh).
    int loops = 0;
    const double length = LengthOf(*chunk);
    if (source.loop)
        loops = -1;
    else if (kind == SoundKind::Music && length > 0.0 && clip.length() > length)
        loops = static_cast<int>(std::min(1000.0, std::ceil(clip.length() / length))) - 1;
    int channel = Start(source, chunk, loops, false, source.volume);
    // A looping clip, or one without a length, is not ended by Refresh when the model stops
    // playing.
    if (channel >= 0)
        channels[static_cast<size_t>(channel)].endsWithModel = !source.loop && clip.length() > 0.0;
}

void MixerAudio::PlayOneShot(const Engine::AudioSource& source, const Engine::AudioClip& clip, float volume)
{
    if (!device)
        return;
    SoundKind kind = SoundKind::Button;
    if (Mix_Chunk* chunk = ChunkFor(clip, kind))
        Start(source, chunk, 0, true, volume);
}

void MixerAudio::Pause(const Engine::AudioSource& source)
{
    for (size_t i = 0; i < channels.size(); ++i) {
        if (channels[i].source == &source && !channels[i].oneShot) {
            // Kept apart from the output pause, so that lifting one of them does not lift the
            // other.
            channels[i].pausedBySource = true;
            Mix_Pause(static_cast<int>(i));
        }
    }
}

void MixerAudio::UnPause(const Engine::AudioSource& source)
{
    for (size_t i = 0; i < channels.size(); ++i) {
        if (channels[i].source == &source && channels[i].pausedBySource) {
            channels[i].pausedBySource = false;
            if (!outputPaused)
                Mix_Resume(static_cast<int>(i));
        }
    }
}

void MixerAudio::Stop(const Engine::AudioSource& source)
{
    if (device)
        HaltChannels(source, false);
}

void MixerAudio::SourceGone(const Engine::AudioSource& source)
{
    if (device)
        HaltChannels(source, false);
}

void MixerAudio::Refresh()
{
    for (size_t i = 0; i < channels.size(); ++i) {
        auto& channel = channels[i];
        if (!channel.source)
            continue;
        const int index = static_cast<int>(i);
        // The mixer counts a paused channel as playing, so paused slots are not freed here.
        if (!Mix_Playing(index)) {
            channel = Channel{};
            continue;
        }
        // A paused clip is spared, so that UnPause still finds its channel.
        if (channel.endsWithModel && !channel.pausedBySource && !channel.source->isPlaying()) {
            Mix_HaltChannel(index);
            channel = Channel{};
            continue;
        }
        // A one-shot keeps the volume it was started with, while the clip follows its source; mute
        // silences both.
        const float volume = channel.oneShot ? channel.volume : channel.source->volume;
        Mix_Volume(index, MixerVolume(channel.source->mute ? 0.0f : volume));
    }
}

void MixerAudio::PauseOutput(bool paused)
{
    if (!device || paused == outputPaused)
        return;
    outputPaused = paused;
    for (size_t i = 0; i < channels.size(); ++i) {
        if (paused)
            Mix_Pause(static_cast<int>(i));
        else if (!channels[i].pausedBySource)
            Mix_Resume(static_cast<int>(i));
    }
}

int MixerAudio::PlayingChannels() const { return device ? Mix_Playing(-1) : 0; }

} // namespace Frontend
