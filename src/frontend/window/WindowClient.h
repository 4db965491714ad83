#pragma once
// The desktop client: the SDL2 window and renderer around one ClientSession.
// Each Step takes the window's events (mouse and touch presses through the
// engine's press path, keys, typing into the focused input field, pause and
// focus from minimising and focus changes, quit from closing), the control
// channel's commands, runs one engine frame that draws the scene, and shows
// the frame. The frame is kept in a target texture: a frame whose draw list
// equals the last one is neither drawn nor shown again, and otherwise only
// the rectangles where items changed are drawn again (DirtyRegion), so an
// idle table or lobby costs next to nothing. Between frames it waits for
// the window system, which input or a wake from the socket (an SDL user
// event) ends at once. Main thread; one client at a time (it owns SDL's
// video and the session).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>

#include "engine/core/Clock.h"
#include "engine/core/Lifetime.h"
#include "engine/core/ui/Forward.h"
#include "engine/image/Image.h"
#include "engine/image/ScreenCapture.h"
#include "frontend/headless/ClientOptions.h"
#include "frontend/window/DrawItem.h"
#include "frontend/window/Letterbox.h"

namespace Frontend {

class ClientSession;
class DesktopHost;
class GlyphCache;
class ItemRenderer;
class MixerAudio;
class PathPrompt;
class TextureCache;
class ToastOverlay;
struct SdlSystem;

struct WindowSettings {
    // Window size in screen points; 0 = fitted to the display, portrait.
    int width = 0;
    int height = 0;
    bool hidden = false;
    // An SDL render driver ("software", "opengl"); empty = the best there is.
    std::string renderDriver;
    // Folders of the pictures and fonts; empty = found (see FindAssetDir).
    std::filesystem::path assetDir;
    std::filesystem::path fontDir;
};

// The assets folder: $ZOREL_ASSET_DIR, else "assets" next to the program or
// up to four folders above it, else the working folder's "assets".
std::filesystem::path FindAssetDir();
// The DejaVu fonts: $ZOREL_FONT_DIR, else the Debian fonts-dejavu-core folder.
std::filesystem::path FindFontDir();
// Whether the window draws with SDL's software renderer: when `asked` (or
// SDL_RENDER_DRIVER) says so, or, when neither names a driver, when there
// is no graphics device (OpenGL would be drawn by the processor anyway).
bool UseSoftwareRenderer(const std::string& asked);

class WindowClient {
public:
    // Opens the window and starts the session on `clock`. Null (and `error`
    // set) when there is no display or no renderer.
    static std::unique_ptr<WindowClient> Create(const ClientOptions& options, std::shared_ptr<Engine::Clock> clock,
                                                const WindowSettings& settings, std::string* error = nullptr);
    ~WindowClient();
    WindowClient(const WindowClient&) = delete;
    WindowClient& operator=(const WindowClient&) = delete;

    // Events, control commands, one frame, presentation.
    void Step();
    // Waits for the window system until `deadline`: input, a window change
    // or a wake from another thread (Engine::FrameWake, delivered as an SDL
    // user event) ends the wait early. True when something came. Main
    // thread.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);
    // True once the application has closed.
    bool Finished() const;
    // Flushes the store; call once when the loop ends.
    void Shutdown();

    // The parts, valid for the client's life.
    ClientSession& session() { return *clientSession; }
    SDL_Window* window() const { return sdlWindow; }
    ToastOverlay& toasts() { return *toastOverlay; }
    PathPrompt& prompt() { return *pathPrompt; }
    DesktopHost& host() { return *desktopHost; }
    MixerAudio& audio() { return *mixer; }

    // The reference screen's place in the drawable area now.
    Letterbox CurrentLetterbox() const;
    // The reference screen of the last drawn frame as RGBA pixels, top row
    // first, at the window's drawable resolution. Empty before any frame.
    // It is also what Engine::ScreenCapture reads while the window is open.
    Engine::Image ReadFrame();
    // Texture and glyph uploads so far; frames actually drawn so far.
    uint64_t Uploads() const;
    uint64_t DrawnFrames() const { return drawnFrames; }
    // Pixels drawn again so far (a frame redrawn whole counts them all).
    uint64_t RedrawnPixels() const { return redrawnPixels; }
    // The input field being edited, if any.
    Engine::UI::InputField* FocusedField() const;

private:
    WindowClient() = default;
    bool Open(const ClientOptions& options, std::shared_ptr<Engine::Clock> clock, const WindowSettings& settings,
              std::string* error);
    bool StartSdl(const WindowSettings& settings, std::string* error);
    void InstallWaker();
    bool OpenWindow(const WindowSettings& settings, const std::filesystem::path& assets, std::string* error);
    void StartSession(const ClientOptions& options, std::shared_ptr<Engine::Clock> clock);

    void HandleEvent(const SDL_Event& event);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void HandleKey(const SDL_KeyboardEvent& event);
    void HandlePromptKey(const SDL_KeyboardEvent& event);
    void TypeText(const std::string& text);
    void PressAtWindowPoint(float x, float y);
    void ScrollAtPointer(float amount);
    void Focus(Engine::UI::InputField* field);
    void DropStaleFocus();
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    void RequestQuit();
    void ToggleFullscreen();
    void KeepOnScreen();
    Engine::Vector2 WindowToDrawable(float x, float y) const;

    void Draw();
    void RenderFrame(const DrawList& items);
    std::vector<PixelRect> BoundsOf(const DrawList& items);
    void Present();
    bool CaretOn() const;
    double Now() const;

    std::unique_ptr<SdlSystem> sdl;
    // The SDL event type of a wake, and whether one is queued and not yet
    // taken (wakes are coalesced: one in the queue is enough).
    Uint32 wakeEvent = 0;
    std::shared_ptr<std::atomic<bool>> wakePending = std::make_shared<std::atomic<bool>>(false);
    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    int targetWidth = 0;
    int targetHeight = 0;
    bool targetsWork = true;
    bool software = false;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<GlyphCache> glyphs;
    std::unique_ptr<ItemRenderer> itemRenderer;
    std::shared_ptr<MixerAudio> mixer;
    std::unique_ptr<ToastOverlay> toastOverlay;
    std::unique_ptr<PathPrompt> pathPrompt;
    std::shared_ptr<DesktopHost> desktopHost;
    std::unique_ptr<ClientSession> clientSession;

    DrawList lastItems;
    // Where each of lastItems may draw, index for index.
    std::vector<PixelRect> lastBounds;
    uint64_t redrawnPixels = 0;
    bool dirty = true;
    bool presentPending = false;
    bool minimized = false;
    bool paused = false;
    bool focused = true;
    bool quitRequested = false;
    bool fullscreen = false;
    // Where the window was before full screen, to go back to.
    SDL_Rect windowedPlace{};
    uint64_t drawnFrames = 0;
    double caretSince = 0.0;
    Engine::WeakRef<Engine::UI::InputField> focusedField;
    Engine::ScreenCapture::Reader previousReader;
    bool readerInstalled = false;
    std::shared_ptr<char> alive = std::make_shared<char>();
};

} // namespace Frontend
