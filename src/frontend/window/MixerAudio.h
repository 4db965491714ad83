#pragma once
// The engine's sound output on SDL2_mixer. Every clip plays a sound our own
// code synthesised at start-up, chosen by the clip's name (see
// KindForClip), unless the clip names a sound file the mixer can load.
// Sources map to mixer channels: the clip on one, each one-shot on its own;
// volume and mute are read from the source every frame (Refresh). Without
// an audio device (a server, CI) it stays silent and every call does
// nothing. Main thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AudioBackend.h"
#include "frontend/window/SdlHandles.h"
#include "frontend/window/SoundSynth.h"

namespace Frontend {

class MixerAudio final : public Engine::AudioBackend {
public:
    // Opens the default audio device and synthesises the sounds; a silent
    // backend (logged) when there is no device.
    static std::shared_ptr<MixerAudio> Open();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool HasDevice() const { return device; }
    // Once per frame: follows the sources' volume and mute, and ends a clip
    // whose source stopped playing in the model.
    void Refresh();
    // Holds all output while the application is in the background.
    void PauseOutput(bool paused);
    // Channels playing something now (tests, diagnostics).
    int PlayingChannels() const;

    // ---- Engine::AudioBackend.
    void Play(const Engine::AudioSource& source, const Engine::AudioClip& clip) override;
    void Pause(const Engine::AudioSource& source) override;
    void UnPause(const Engine::AudioSource& source) override;
    void Stop(const Engine::AudioSource& source) override;
    void PlayOneShot(const Engine::AudioSource& source, const Engine::AudioClip& clip, float volume) override;
    void SourceGone(const Engine::AudioSource& source) override;

private:
    struct Channel {
        const Engine::AudioSource* source = nullptr;
        bool oneShot = false;
        bool pausedBySource = false;
        bool endsWithModel = false;
        float volume = 1.0f;
    };

    MixerAudio() = default;
    void Synthesise();
    Mix_Chunk* ChunkFor(const Engine::AudioClip& clip, SoundKind& kind);
    double LengthOf(const Mix_Chunk& chunk) const;
    int Start(const Engine::AudioSource& source, Mix_Chunk* chunk, int loops, bool oneShot, float volume);
    void HaltChannels(const Engine::AudioSource& source, bool clipOnly);

    bool device = false;
    bool outputPaused = false;
    int frequency = 44100;
    int bytesPerFrame = 4;
    std::vector<Channel> channels;
    std::map<SoundKind, ChunkHandle> synthesised;
    std::map<std::string, ChunkHandle> files;
};

} // namespace Frontend
