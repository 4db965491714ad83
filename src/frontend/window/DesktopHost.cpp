/*
 * Carries out host requests with desktop means: links and shared files go to xdg-open, the
 * clipboard to SDL, and picture picks to a dialog program or a prompt for a path. The link, share,
 * clipboard and toast methods call HeadlessHost first and then add the desktop action. A pick runs
 * across several calls: PickImage starts it, Poll notices that the dialog ended, and Answer clears
 * the state and defers the game's callback. Without regular calls of Poll a dialog's choice never
 * arrives.
 */
#include "frontend/window/DesktopHost.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/host/HostCall.h"

namespace Frontend {

namespace {

// Longer links are not links a game hands to a browser.
constexpr size_t MaxLinkLength = 8192;

// Only text is lowered, so prefix must be given in lower case: "HTTP" matches the prefix "http",
// but "http" does not match "HTTP".
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// What a file dialog printed or a person typed, made into a path: one line,
// surrounding blanks and quotes gone, a leading "~/" meaning home.
std::optional<std::string> CleanPath(std::string text)
{
    // The steps build on each other: quotes are found only once the outer blanks are gone, and
    // "~/" only once the quotes are. With HOME=/h, a quoted "~/a.png" followed by a blank becomes
    // /h/a.png.
    if (auto newline = text.find('\n'); newline != std::string::npos)
        text.resize(newline);
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && blank(static_cast<unsigned char>(text[start])))
        ++start;
    text.erase(0, start);
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    if (text.rfind("~/", 0) == 0) {
        // substr(1) keeps the slash. Without HOME the "~/" stays as typed.
        if (const char* home = std::getenv("HOME"))
            text = std::string(home) + text.substr(1);
    }
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace

DesktopHost::DesktopHost(Options hostOptions) : options(std::move(hostOptions)) {}

DesktopHost::~DesktopHost() = default;

bool DesktopHost::IsOpenableLink(std::string_view url)
{
    if (url.size() > MaxLinkLength || !(StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "http://")))
        return false;
    // Refuses spaces and ASCII control characters. The cast keeps bytes above 0x7F positive where
    // char is signed; without it they would compare below 0x20 and be refused.
    return std::all_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u != 0x7F;
    });
}

void DesktopHost::Open(std::string_view target, bool isFile)
{
    std::vector<std::string> argv{"xdg-open", std::string(target)};
    // A given openWith replaces xdg-open entirely; its failure is logged and not retried with the
    // system.
    if (options.openWith) {
        if (!options.openWith(argv))
            Engine::Log::Line(isFile ? "Cannot open the file" : "Cannot open the link");
        return;
    }
    std::string error;
    auto opener =
        ExternalProgram::Start(argv, ExternalProgram::Output::Discard, ExternalProgram::OnClose::Leave, &error);
    if (!opener) {
        Engine::Log::Line(std::string(isFile ? "Cannot open the file" : "Cannot open the link") +
                          " with the system (xdg-open: " + error + ")");
        return;
    }
    openers.push_back(std::move(opener));
}

void DesktopHost::OpenURL(std::string_view url)
{
    // The base sees the call before the check, so refused links reach it too.
    HeadlessHost::OpenURL(url);
    if (!IsOpenableLink(url)) {
        Engine::Log::Line("Not opening a link that is not http or https");
        return;
    }
    Open(url, false);
}

// A desktop has no in-app browser: the page opens in the system's.
void DesktopHost::OpenWebView(std::string_view url)
{
    HeadlessHost::OpenWebView(url);
    if (!IsOpenableLink(url)) {
        Engine::Log::Line("Not opening a page that is not http or https");
        return;
    }
    Open(url, false);
}

void DesktopHost::SetClipboard(std::string_view text)
{
    HeadlessHost::SetClipboard(text);
    // SDL's clipboard belongs to its video subsystem, so this step is skipped while that is not
    // running.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(std::string(text).c_str()) != 0)
        Engine::Log::Line(std::string("Cannot set the clipboard: ") + SDL_GetError());
}

// There is no share sheet on a desktop: the shared file opens in the
// system's viewer, from where the player can pass it on.
void DesktopHost::ShareSheet(const Engine::ShareContent& content, Engine::ShareAnswer answer)
{
    HeadlessHost::ShareSheet(content, std::move(answer));
    std::error_code ec;
    if (content.filePath.empty() || !std::filesystem::is_regular_file(content.filePath, ec))
        return;
    // An absolute path never reads as an option of the opener.
    const auto path = std::filesystem::absolute(content.filePath, ec);
    if (!ec)
        Open(path.string(), true);
}

void DesktopHost::OnToast(std::string_view text)
{
    HeadlessHost::OnToast(text);
    if (options.showToast)
        options.showToast(text);
}

void DesktopHost::PickImage(std::string_view title, std::string_view mimeType, Engine::PickAnswer answer)
{
    if (options.scriptedPicks) {
        HeadlessHost::PickImage(title, mimeType, std::move(answer));
        return;
    }
    Report({std::string(Engine::HostCallName::PickImage), {std::string(title), std::string(mimeType)}});
    if (pickPending) {
        // One picker at a time: a second request is cancelled.
        if (answer)
            Defer([answer = std::move(answer)] { answer(std::nullopt); });
        return;
    }
    // Set before a dialog or prompt starts, so that an answer given at once finds its callback in
    // place.
    pickPending = true;
    pickAnswer = std::move(answer);
    if (StartDialog(std::string(title)))
        return;
    if (!options.askPath) {
        Answer(std::nullopt);
        return;
    }
    // The prompt may answer after this host is gone; the weak pointer has then expired and the
    // host is not touched.
    std::weak_ptr<char> living = alive;
    options.askPath(std::string(title), [this, living](std::optional<std::string> path) {
        if (!living.expired())
            Answer(path ? CleanPath(*path) : std::nullopt);
    });
}

bool DesktopHost::StartDialog(const std::string& title)
{
    const std::string shown = title.empty() ? "Choose a picture" : title;
    // Tried in the given order; names other than the two below are passed over, and a program that
    // fails to start leaves the turn to the next.
    for (const auto& name : options.dialogs) {
        if (!ExternalProgram::IsInstalled(name))
            continue;
        std::vector<std::string> argv;
        if (name == "zenity")
            argv = {name, "--file-selection", "--title=" + shown, "--file-filter=Pictures | *.png *.jpg *.jpeg"};
        else if (name == "kdialog")
            argv = {name, "--title", shown, "--getopenfilename", ".", "image/png image/jpeg"};
        else
            continue;
        dialog = ExternalProgram::Start(argv, ExternalProgram::Output::Capture, ExternalProgram::OnClose::Kill);
        if (dialog)
            return true;
    }
    return false;
}

void DesktopHost::Answer(std::optional<std::string> path)
{
    // State is cleared before the callback is deferred, so the callback can start a new pick. A
    // second Answer finds no callback and returns.
    pickPending = false;
    dialog.reset();
    auto answer = std::exchange(pickAnswer, nullptr);
    if (!answer)
        return;
    // The answer reaches the game in the next frame, as the phone's would.
    Defer([answer = std::move(answer), path = std::move(path)] {
        // Exceptions stop here, so a failing callback does not unwind into the code that runs the
        // deferred calls.
        try {
            answer(path);
        } catch (const std::exception& error) {
            Engine::Log::Line(std::string("Host pickImage callback failed: ") + error.what());
        } catch (...) {
            Engine::Log::Line("Host pickImage callback failed");
        }
    });
}

void DesktopHost::Poll()
{
    std::erase_if(openers, [](const auto& opener) { return opener->Poll(); });
    if (!dialog || !dialog->Poll())
        return;
    // A non-zero status, as after a cancel, drops whatever was printed. CleanPath turns blank
    // output into no path as well.
    const bool chosen = dialog->ExitStatus() == 0;
    // The path is a string of its own by the time Answer destroys the dialog.
    Answer(chosen ? CleanPath(dialog->output()) : std::nullopt);
}

} // namespace Frontend
