#include "frontend/window/WindowClient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/core/Camera.h"
#include "engine/core/FrameWake.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/ui/CanvasGroup.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Selectable.h"
#include "engine/image/ScreenCapture.h"
#include "frontend/headless/ClientSession.h"
#include "frontend/headless/ControlCommand.h"
#include "frontend/window/DesktopHost.h"
#include "frontend/window/DirtyRegion.h"
#include "frontend/window/GlyphCache.h"
#include "frontend/window/ItemRenderer.h"
#include "frontend/window/MixerAudio.h"
#include "frontend/window/PathPrompt.h"
#include "frontend/window/SceneCollector.h"
#include "frontend/window/SdlHandles.h"
#include "frontend/window/TextLayout.h"
#include "frontend/window/TextureCache.h"
#include "frontend/window/ToastOverlay.h"
#include "game/Hotkeys.h"

namespace Frontend {

// SDL's subsystems for the window's lifetime: video and events, PNG
// decoding and fonts. Audio belongs to MixerAudio.
struct SdlSystem {
    bool video = false;
    bool image = false;
    bool fonts = false;

    ~SdlSystem()
    {
        if (fonts)
            TTF_Quit();
        if (image)
            IMG_Quit();
        if (video)
            SDL_Quit();
    }
};

namespace {

// Colour of the bars around the portrait screen.
constexpr SDL_Color BarColour{18, 12, 24, 255};
// The caret blinks with this half period, in seconds.
constexpr double CaretBlink = 0.5;
// One notch of the mouse wheel moves a scroll area by this share.
constexpr float WheelStep = 0.1f;

bool IsDirectory(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

std::filesystem::path ProgramDir()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// The topmost control the press path would click at `world`, for focusing
// input fields: the same rule as the engine's (last in hierarchy order,
// interactable, its rect containing the point, not under a group that lets
// presses through).
Engine::UI::Selectable* TopmostSelectable(Engine::Vector2 world)
{
    auto objects = Engine::AllObjects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        Engine::GameObject* object = *it;
        if (!object->activeInHierarchy() || object->IsMarkedForDestroy() ||
            !Engine::UI::CanvasGroup::TakesPresses(*object) || !object->transform().ContainsWorldPoint(world))
            continue;
        for (size_t i = 0; i < object->componentCount(); ++i) {
            auto* selectable = dynamic_cast<Engine::UI::Selectable*>(object->GetComponentAt(i));
            if (selectable && selectable->IsInteractable())
                return selectable;
        }
    }
    return nullptr;
}

// The game key a key press stands for (Hotkeys.h), or none. Keys held with
// Ctrl, Alt or the system key are left to the desktop.
std::optional<std::string> HotkeyName(const SDL_KeyboardEvent& event)
{
    if ((event.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0 || event.repeat != 0)
        return std::nullopt;
    const SDL_Keycode key = event.keysym.sym;
    if (key >= SDLK_1 && key <= SDLK_9)
        return std::string(1, static_cast<char>('1' + (key - SDLK_1)));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return std::string(1, static_cast<char>('1' + (key - SDLK_KP_1)));
    if (key == SDLK_QUESTION || (key == SDLK_SLASH && (event.keysym.mod & KMOD_SHIFT) != 0))
        return std::string("?");
    if (key == SDLK_BACKSPACE)
        return std::string("backspace");
    if (key == SDLK_F1)
        return std::string("f1");
    if (key >= SDLK_a && key <= SDLK_z)
        return std::string(1, static_cast<char>(key));
    return std::nullopt;
}

Engine::UI::ScrollRect* TopmostScrollRect(Engine::Vector2 world)
{
    auto objects = Engine::AllObjects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        Engine::GameObject* object = *it;
        if (!object->activeInHierarchy() || object->IsMarkedForDestroy())
            continue;
        auto* scroll = object->GetComponent<Engine::UI::ScrollRect>();
        if (scroll && scroll->enabled() && object->transform().ContainsWorldPoint(world))
            return scroll;
    }
    return nullptr;
}

// Clipboard text as one line of typing.
std::string ClipboardLine()
{
    if (!SDL_HasClipboardText())
        return {};
    char* raw = SDL_GetClipboardText();
    std::string text = raw ? raw : "";
    SDL_free(raw);
    if (auto end = text.find_first_of("\r\n"); end != std::string::npos)
        text.resize(end);
    return text;
}

// The emblem as the window's icon, for the task bar and the window list.
void SetWindowIcon(SDL_Window* window, const std::filesystem::path& logo)
{
    SDL_RWops* file = SDL_RWFromFile(logo.c_str(), "rb");
    if (!file)
        return;
    SurfaceHandle icon(IMG_LoadSizedSVG_RW(file, 128, 128));
    SDL_RWclose(file);
    if (icon)
        SDL_SetWindowIcon(window, icon.get());
}

} // namespace

bool UseSoftwareRenderer(const std::string& asked)
{
    std::string driver = asked;
    if (const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver.empty() && hint)
        driver = hint;
    if (!driver.empty())
        return driver == "software";
    // OpenGL without a graphics device is drawn by the processor (Mesa's
    // llvmpipe): measured there, SDL's software renderer is faster for this
    // picture, starts sooner and keeps the shader compiler (some 60 MB)
    // out of the process. With a device, the accelerated renderer.
    if (const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE"); forced && *forced && std::string(forced) != "0")
        return true;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return false;
    }
    return true;
}

std::filesystem::path FindAssetDir()
{
    if (const char* env = std::getenv("ZOREL_ASSET_DIR"); env && *env && IsDirectory(env))
        return env;
    std::filesystem::path dir = ProgramDir();
    for (int up = 0; up <= 4 && !dir.empty(); ++up) {
        std::error_code ec;
        if (std::filesystem::exists(dir / "assets" / "logo.svg", ec))
            return dir / "assets";
        if (dir == dir.parent_path())
            break;
        dir = dir.parent_path();
    }
    return std::filesystem::current_path() / "assets";
}

std::filesystem::path FindFontDir()
{
    if (const char* env = std::getenv("ZOREL_FONT_DIR"); env && *env && IsDirectory(env))
        return env;
    return "/usr/share/fonts/truetype/dejavu";
}

std::unique_ptr<WindowClient> WindowClient::Create(const ClientOptions& options, std::shared_ptr<Engine::Clock> clock,
                                                   const WindowSettings& settings, std::string* error)
{
    std::unique_ptr<WindowClient> client(new WindowClient());
    std::string reason;
    if (!client->Open(options, std::move(clock), settings, &reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    return client;
}

bool WindowClient::Open(const ClientOptions& options, std::shared_ptr<Engine::Clock> clock,
                        const WindowSettings& settings, std::string* error)
{
    // The session first: its first frame sends the launch request, and the
    // frames between the steps below take the answer and go on joining,
    // so the window and the sound are set up while the servers answer.
    toastOverlay = std::make_unique<ToastOverlay>();
    pathPrompt = std::make_unique<PathPrompt>();
    StartSession(options, std::move(clock));
    clientSession->Frame();
    if (!StartSdl(settings, error))
        return false;
    InstallWaker();
    const auto assets = settings.assetDir.empty() ? FindAssetDir() : settings.assetDir;
    if (!OpenWindow(settings, assets, error))
        return false;
    clientSession->Frame();
    textures = std::make_unique<TextureCache>(renderer, assets);
    glyphs = std::make_unique<GlyphCache>(renderer, settings.fontDir.empty() ? FindFontDir() : settings.fontDir);
    itemRenderer = std::make_unique<ItemRenderer>(renderer, *textures, *glyphs);
    mixer = MixerAudio::Open();
    auto& runtime = clientSession->runtime();
    runtime.SetAudioBackend(mixer);
    runtime.SetDrawCallback([this] { Draw(); });
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    Engine::Log::Line(std::string("Window open: ") + info.name + " renderer, " +
                      (mixer->HasDevice() ? "sound on" : "no sound"));
    return true;
}

bool WindowClient::StartSdl(const WindowSettings& settings, std::string* error)
{
    SDL_SetHint(SDL_HINT_APP_NAME, "Zorel");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Touches arrive as finger events; the mouse events SDL makes from them
    // are ignored, so one tap is one press.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!settings.renderDriver.empty())
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, settings.renderDriver.c_str());
    software = UseSoftwareRenderer(settings.renderDriver);
    if (software) {
        // Straight into the window's shared-memory picture: otherwise SDL
        // shows the software renderer's pixels through OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    sdl = std::make_unique<SdlSystem>();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    sdl->video = true;
    sdl->image = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (TTF_Init() != 0) {
        *error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return false;
    }
    sdl->fonts = true;
    return true;
}

void WindowClient::InstallWaker()
{
    wakeEvent = SDL_RegisterEvents(1);
    if (wakeEvent == static_cast<Uint32>(-1))
        return;
    // SDL_PushEvent may be called from any thread; the flag keeps a flood
    // of socket events from filling SDL's queue with wakes.
    Engine::FrameWake::SetWaker([type = wakeEvent, pending = wakePending] {
        if (pending->exchange(true))
            return;
        SDL_Event wake{};
        wake.type = type;
        if (SDL_PushEvent(&wake) != 1)
            pending->store(false);
    });
}

bool WindowClient::WaitUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    // A null event leaves what arrives in the queue for the next Step.
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<int64_t>(left.count(), 1000))) == 1;
}

bool WindowClient::OpenWindow(const WindowSettings& settings, const std::filesystem::path& assets, std::string* error)
{
    int width = settings.width;
    int height = settings.height;
    if (width <= 0 || height <= 0) {
        // Portrait, nine tenths of the usable height of the screen.
        SDL_Rect usable{0, 0, 540, 960};
        SDL_GetDisplayUsableBounds(0, &usable);
        height = std::clamp(usable.h * 9 / 10, 480, 1920);
        width = height * 1080 / 1920;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    sdlWindow = SDL_CreateWindow("Zorel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!sdlWindow) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(sdlWindow, 270, 480);
    SetWindowIcon(sdlWindow, assets / "logo.svg");
    if (!software)
        renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        *error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    targetsWork = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_StopTextInput();
    return true;
}

void WindowClient::StartSession(const ClientOptions& options, std::shared_ptr<Engine::Clock> clock)
{
    std::weak_ptr<char> living = alive;
    DesktopHost::Options hostOptions;
    hostOptions.scriptedPicks = options.control;
    hostOptions.showToast = [this, living](std::string_view text) {
        if (!living.expired())
            toastOverlay->Show(std::string(text), Now());
    };
    hostOptions.askPath = [this, living](std::string title, Engine::PickAnswer answer) {
        if (living.expired())
            return;
        Focus(nullptr);
        pathPrompt->Open(std::move(title), std::move(answer));
        SDL_StartTextInput();
        caretSince = Now();
    };
    desktopHost = std::make_shared<DesktopHost>(std::move(hostOptions));

    clientSession = std::make_unique<ClientSession>(options, std::move(clock), desktopHost);
    // Screenshots (the share button) read the frame this window drew.
    previousReader = Engine::ScreenCapture::SetReader([this, living]() -> std::optional<Engine::Image> {
        if (living.expired())
            return std::nullopt;
        Engine::Image frame = ReadFrame();
        return frame.Empty() ? std::nullopt : std::optional<Engine::Image>(std::move(frame));
    });
    readerInstalled = true;
}

WindowClient::~WindowClient()
{
    // First: no thread may push a wake into an SDL that is going away.
    if (wakeEvent != 0 && wakeEvent != static_cast<Uint32>(-1))
        Engine::FrameWake::SetWaker(nullptr);
    // The session goes first: its objects release their sounds and its
    // frames stop drawing; then what it drew with, then SDL itself.
    if (readerInstalled)
        Engine::ScreenCapture::SetReader(std::move(previousReader));
    if (clientSession)
        clientSession->runtime().SetDrawCallback(nullptr);
    clientSession.reset();
    desktopHost.reset();
    mixer.reset();
    itemRenderer.reset();
    glyphs.reset();
    textures.reset();
    if (target)
        SDL_DestroyTexture(target);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (sdlWindow)
        SDL_DestroyWindow(sdlWindow);
    sdl.reset();
}

double WindowClient::Now() const { return clientSession ? clientSession->runtime().clock().Now() : 0.0; }

bool WindowClient::Finished() const { return clientSession->Finished(); }

void WindowClient::Shutdown() { clientSession->Shutdown(); }

uint64_t WindowClient::Uploads() const { return textures->uploads() + glyphs->uploads(); }

Engine::UI::InputField* WindowClient::FocusedField() const { return focusedField.Get(); }

void WindowClient::Step()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
    desktopHost->Poll();
    clientSession->PumpControl();
    DropStaleFocus();
    clientSession->Frame();
    mixer->Refresh();
    Present();
}

// ---- Events ----------------------------------------------------------------

void WindowClient::HandleEvent(const SDL_Event& event)
{
    if (event.type == wakeEvent) {
        // Taken: the next wake pushes a new one. The frame that follows
        // delivers what the waking thread queued.
        wakePending->store(false);
        return;
    }
    switch (event.type) {
    case SDL_QUIT: RequestQuit(); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
            PressAtWindowPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        break;
    case SDL_FINGERDOWN: {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(sdlWindow, &w, &h);
        PressAtWindowPoint(event.tfinger.x * static_cast<float>(w), event.tfinger.y * static_cast<float>(h));
        break;
    }
    case SDL_MOUSEWHEEL: ScrollAtPointer(event.wheel.preciseY); break;
    case SDL_KEYDOWN: HandleKey(event.key); break;
    case SDL_TEXTINPUT: TypeText(event.text.text); break;
    case SDL_APP_WILLENTERBACKGROUND: SetPaused(true); break;
    case SDL_APP_DIDENTERFOREGROUND: SetPaused(false); break;
    case SDL_RENDER_TARGETS_RESET: dirty = true; break;
    case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone with the device: make them again.
        textures->Clear();
        glyphs->Clear();
        if (target)
            SDL_DestroyTexture(target);
        target = nullptr;
        targetsWork = true;
        dirty = true;
        break;
    default: break;
    }
}

void WindowClient::HandleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        minimized = true;
        SetPaused(true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        minimized = false;
        dirty = true;
        SetPaused(false);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocused(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: SetFocused(false); break;
    case SDL_WINDOWEVENT_CLOSE: RequestQuit(); break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The target still holds the frame: showing it again is enough.
        if (target)
            presentPending = true;
        else
            dirty = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        KeepOnScreen();
        dirty = true;
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: dirty = true; break;
    default: break;
    }
}

void WindowClient::HandleKey(const SDL_KeyboardEvent& event)
{
    const SDL_Keycode key = event.keysym.sym;
    if (key == SDLK_F11) {
        ToggleFullscreen();
        return;
    }
    if (pathPrompt->IsOpen()) {
        HandlePromptKey(event);
        return;
    }
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        Focus(nullptr);
        clientSession->Apply(KeyCommand{"back"});
        return;
    }
    Engine::UI::InputField* field = focusedField.Get();
    if (!field) {
        // A game key presses its object, as a click there does; one whose
        // object is not on screen (another scene, a hidden tool) is ignored.
        const auto name = HotkeyName(event);
        const auto pressed = name ? Zorel::Gameplay::HotkeyTarget(*name) : std::nullopt;
        if (pressed && Engine::GameObject::Find(*pressed) != nullptr)
            clientSession->Apply(KeyCommand{*name});
        return;
    }
    if (key == SDLK_BACKSPACE)
        field->Type(DropLastCodePoint(field->text()));
    else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        Focus(nullptr);
    else if (key == SDLK_v && (event.keysym.mod & KMOD_CTRL))
        TypeText(ClipboardLine());
    caretSince = Now();
}

void WindowClient::HandlePromptKey(const SDL_KeyboardEvent& event)
{
    const SDL_Keycode key = event.keysym.sym;
    bool closes = false;
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        pathPrompt->Cancel();
        closes = true;
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        pathPrompt->Submit();
        closes = true;
    } else if (key == SDLK_BACKSPACE) {
        pathPrompt->Backspace();
    } else if (key == SDLK_v && (event.keysym.mod & KMOD_CTRL)) {
        pathPrompt->Type(ClipboardLine());
    }
    if (closes && !pathPrompt->IsOpen())
        SDL_StopTextInput();
    caretSince = Now();
}

void WindowClient::TypeText(const std::string& text)
{
    if (pathPrompt->IsOpen()) {
        pathPrompt->Type(text);
        return;
    }
    if (Engine::UI::InputField* field = focusedField.Get())
        field->Type(field->text() + text);
    caretSince = Now();
}

Engine::Vector2 WindowClient::WindowToDrawable(float x, float y) const
{
    int windowW = 1;
    int windowH = 1;
    int drawableW = 1;
    int drawableH = 1;
    SDL_GetWindowSize(sdlWindow, &windowW, &windowH);
    SDL_GetRendererOutputSize(renderer, &drawableW, &drawableH);
    return {x * static_cast<float>(drawableW) / static_cast<float>(std::max(windowW, 1)),
            y * static_cast<float>(drawableH) / static_cast<float>(std::max(windowH, 1))};
}

void WindowClient::PressAtWindowPoint(float x, float y)
{
    // The prompt is modal: presses do not reach the scene under it.
    if (pathPrompt->IsOpen())
        return;
    const Letterbox box = CurrentLetterbox();
    const Engine::Vector2 drawable = WindowToDrawable(x, y);
    if (!box.Covers(drawable))
        return;
    const Engine::Vector2 screen = box.ToReference(drawable);
    Engine::Camera* camera = Engine::Camera::main();
    if (camera) {
        const Engine::Vector2 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f}).xy();
        Focus(dynamic_cast<Engine::UI::InputField*>(TopmostSelectable(world)));
    }
    clientSession->runtime().QueuePressAt(screen);
}

void WindowClient::ScrollAtPointer(float amount)
{
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    const Letterbox box = CurrentLetterbox();
    const Engine::Vector2 drawable = WindowToDrawable(static_cast<float>(x), static_cast<float>(y));
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera || !box.Covers(drawable) || pathPrompt->IsOpen())
        return;
    const Engine::Vector2 screen = box.ToReference(drawable);
    auto* scroll = TopmostScrollRect(camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f}).xy());
    if (!scroll)
        return;
    // Wheel up shows what is above: towards the top (1).
    if (scroll->vertical)
        scroll->verticalNormalizedPosition =
            std::clamp(scroll->verticalNormalizedPosition + amount * WheelStep, 0.0f, 1.0f);
    else if (scroll->horizontal)
        scroll->horizontalNormalizedPosition =
            std::clamp(scroll->horizontalNormalizedPosition - amount * WheelStep, 0.0f, 1.0f);
}

void WindowClient::Focus(Engine::UI::InputField* field)
{
    Engine::UI::InputField* previous = focusedField.Get();
    if (previous == field)
        return;
    focusedField = field;
    caretSince = Now();
    if (field)
        SDL_StartTextInput();
    else if (!pathPrompt->IsOpen())
        SDL_StopTextInput();
    // Leaving a field ends its editing, as tapping elsewhere does on the phone.
    if (previous)
        previous->EndEdit();
}

void WindowClient::DropStaleFocus()
{
    Engine::UI::InputField* field = focusedField.Get();
    if (field && !field->IsInteractable())
        Focus(nullptr);
    else if (!field && SDL_IsTextInputActive() && !pathPrompt->IsOpen())
        SDL_StopTextInput();
}

void WindowClient::SetPaused(bool value)
{
    if (value == paused)
        return;
    paused = value;
    clientSession->Apply(PauseCommand{value});
    mixer->PauseOutput(value);
}

void WindowClient::SetFocused(bool value)
{
    if (value == focused)
        return;
    focused = value;
    clientSession->Apply(FocusCommand{value});
}

void WindowClient::RequestQuit()
{
    if (quitRequested)
        return;
    quitRequested = true;
    clientSession->Apply(QuitCommand{});
}

// Full screen is a borderless window over the whole display rather than the
// window manager's full-screen state: SDL takes a full-screen request for
// done whether or not a window manager carries it out (on a bare X server
// nothing does), and its idea of the window's size, which the letterbox is
// made from, would stay wrong until the next resize. Setting the size
// itself makes SDL read back the size the window really got.
void WindowClient::ToggleFullscreen()
{
    if (fullscreen) {
        fullscreen = false;
        SDL_SetWindowBordered(sdlWindow, SDL_TRUE);
        SDL_SetWindowSize(sdlWindow, windowedPlace.w, windowedPlace.h);
        SDL_SetWindowPosition(sdlWindow, windowedPlace.x, windowedPlace.y);
        dirty = true;
        return;
    }
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(sdlWindow);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        Engine::Log::Line(std::string("Cannot switch full screen: ") + SDL_GetError());
        return;
    }
    SDL_GetWindowPosition(sdlWindow, &windowedPlace.x, &windowedPlace.y);
    SDL_GetWindowSize(sdlWindow, &windowedPlace.w, &windowedPlace.h);
    fullscreen = true;
    SDL_SetWindowBordered(sdlWindow, SDL_FALSE);
    SDL_SetWindowPosition(sdlWindow, bounds.x, bounds.y);
    SDL_SetWindowSize(sdlWindow, bounds.w, bounds.h);
    dirty = true;
}

// A window made larger than its display shows only part of the frame, the
// top bar perhaps off the screen: it is brought back into the display's
// usable area, where the whole letterbox can be seen.
void WindowClient::KeepOnScreen()
{
    if (fullscreen)
        return;
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(sdlWindow);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(sdlWindow, &top, &left, &bottom, &right);
    const int roomW = std::max(usable.w - left - right, 1);
    const int roomH = std::max(usable.h - top - bottom, 1);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    if (w <= roomW && h <= roomH)
        return;
    w = std::min(w, roomW);
    h = std::min(h, roomH);
    SDL_SetWindowSize(sdlWindow, w, h);
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdlWindow, &x, &y);
    SDL_SetWindowPosition(sdlWindow, std::clamp(x, usable.x + left, usable.x + left + roomW - w),
                          std::clamp(y, usable.y + top, usable.y + top + roomH - h));
}

// ---- Drawing ---------------------------------------------------------------

Letterbox WindowClient::CurrentLetterbox() const
{
    int w = 1;
    int h = 1;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return Letterbox(static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height()),
                     static_cast<float>(w), static_cast<float>(h));
}

bool WindowClient::CaretOn() const
{
    return std::fmod(std::max(0.0, Now() - caretSince), 2.0 * CaretBlink) < CaretBlink;
}

// The draw callback (step 6 of a frame): the scene, then toasts, then the
// prompt, drawn only when the list differs from the last frame's.
void WindowClient::Draw()
{
    if (minimized)
        return;
    const Letterbox box = CurrentLetterbox();
    const bool caret = CaretOn();
    DrawList items = SceneCollector::Collect(box, {focusedField.Get(), caret});
    toastOverlay->Collect(Now(), box, *glyphs, items);
    pathPrompt->Collect(box, caret, items);
    if (!dirty && items == lastItems)
        return;
    RenderFrame(items);
    lastItems = std::move(items);
}

std::vector<PixelRect> WindowClient::BoundsOf(const DrawList& items)
{
    // Items equal to the last frame's at the same place from either end
    // keep their bounds; laying out a label again costs more than comparing.
    std::vector<PixelRect> bounds(items.size());
    std::vector<bool> known(items.size(), false);
    const size_t reusable = lastBounds.size() == lastItems.size() ? lastItems.size() : 0;
    for (size_t i = 0; i < items.size() && i < reusable && items[i] == lastItems[i]; ++i) {
        bounds[i] = lastBounds[i];
        known[i] = true;
    }
    for (size_t k = 0; k < items.size() && k < reusable; ++k) {
        const size_t i = items.size() - 1 - k;
        const size_t j = reusable - 1 - k;
        if (known[i] || !(items[i] == lastItems[j]))
            break;
        bounds[i] = lastBounds[j];
        known[i] = true;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (!known[i])
            bounds[i] = itemRenderer->Bounds(items[i]);
    }
    return bounds;
}

void WindowClient::RenderFrame(const DrawList& items)
{
    int w = 1;
    int h = 1;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    bool whole = dirty || !targetsWork;
    if (targetsWork && (!target || w != targetWidth || h != targetHeight)) {
        if (target)
            SDL_DestroyTexture(target);
        target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        targetWidth = w;
        targetHeight = h;
        targetsWork = target != nullptr;
        whole = true;
    }
    const PixelRect screen{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    std::vector<PixelRect> bounds = BoundsOf(items);
    // The target keeps the last frame: only what changed is drawn again
    // (without a target, the back buffer is redrawn whole every time).
    std::vector<PixelRect> regions =
        whole ? std::vector<PixelRect>{screen} : DirtyRegion::Between(lastItems, lastBounds, items, bounds, screen);
    if (!whole)
        DirtyRegion::Expand(
            regions, bounds, [&](size_t i) { return itemRenderer->ClipExact(items[i]); }, screen);
    SDL_SetRenderTarget(renderer, target);
    for (const PixelRect& region : regions) {
        const SDL_Rect area{static_cast<int>(region.x), static_cast<int>(region.y), static_cast<int>(region.w),
                            static_cast<int>(region.h)};
        SDL_RenderSetClipRect(renderer, &area);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, BarColour.r, BarColour.g, BarColour.b, BarColour.a);
        SDL_RenderFillRect(renderer, &area);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        itemRenderer->Render(items, bounds, region);
        redrawnPixels += static_cast<uint64_t>(area.w) * static_cast<uint64_t>(area.h);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    lastBounds = std::move(bounds);
    // A picture drawn from a stand-in size is drawn again once the sharp
    // version is made.
    dirty = textures->NeedsRedraw();
    textures->EndFrame();
    glyphs->EndFrame();
    if (regions.empty())
        return;
    ++drawnFrames;
    presentPending = true;
}

void WindowClient::Present()
{
    if (!presentPending)
        return;
    presentPending = false;
    if (target) {
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
}

Engine::Image WindowClient::ReadFrame()
{
    Engine::Image frame;
    if (drawnFrames == 0)
        return frame;
    if (!target) {
        // Without a render target the back buffer is all there is: draw the
        // last frame into it again and show it once more afterwards.
        RenderFrame(lastItems);
    }
    const PixelRect area = CurrentLetterbox().content();
    SDL_Rect rect{static_cast<int>(std::lround(area.x)), static_cast<int>(std::lround(area.y)),
                  static_cast<int>(std::lround(area.w)), static_cast<int>(std::lround(area.h))};
    int outputW = 0;
    int outputH = 0;
    SDL_GetRendererOutputSize(renderer, &outputW, &outputH);
    rect.w = std::min(rect.w, outputW - rect.x);
    rect.h = std::min(rect.h, outputH - rect.y);
    if (rect.w <= 0 || rect.h <= 0)
        return frame;
    SDL_SetRenderTarget(renderer, target);
    frame.width = rect.w;
    frame.height = rect.h;
    frame.rgba.resize(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h) * 4u);
    if (SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGBA32, frame.rgba.data(), rect.w * 4) != 0) {
        Engine::Log::Line(std::string("Cannot read the frame: ") + SDL_GetError());
        frame = {};
    }
    if (target)
        SDL_SetRenderTarget(renderer, nullptr);
    return frame;
}

} // namespace Frontend
