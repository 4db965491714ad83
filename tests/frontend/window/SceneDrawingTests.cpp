// Drawing the UI model with the software renderer into a picture in memory:
// no display needed. The scene is 1080 x 1920 reference pixels drawn at half
// size (540 x 960), so a reference point (x, y) lands on pixel
// (x / 2, (1920 - y) / 2).

#include <memory>

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/ui/CanvasGroup.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Text.h"
#include "frontend/window/GlyphCache.h"
#include "frontend/window/ItemRenderer.h"
#include "frontend/window/SceneCollector.h"
#include "frontend/window/TextureCache.h"
#include "frontend/window/WindowClient.h"

using namespace Frontend;
using WindowTest::PixelAt;
using WindowTest::Rgba;
using WindowTest::ShareOf;

namespace {

bool IsRed(Rgba p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool IsGreen(Rgba p) { return p.g > 200 && p.r < 60 && p.b < 60; }
bool IsBlue(Rgba p) { return p.b > 200 && p.r < 60 && p.g < 60; }
bool IsBlack(Rgba p) { return p.r < 16 && p.g < 16 && p.b < 16; }
bool IsBright(Rgba p) { return p.r > 128 && p.g > 128 && p.b > 128; }

class SceneDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(TTF_Init(), 0);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        textures = std::make_unique<TextureCache>(renderer, std::string(ZOREL_SOURCE_DIR) + "/assets");
        glyphs = std::make_unique<GlyphCache>(renderer, FindFontDir());
        drawer = std::make_unique<ItemRenderer>(renderer, *textures, *glyphs);
    }

    void TearDown() override
    {
        drawer.reset();
        glyphs.reset();
        textures.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        TTF_Quit();
    }

    // Draws the scene as the window does and returns the pixels.
    Engine::Image Draw()
    {
        Letterbox box(1080, 1920, 540, 960);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        drawer->Render(SceneCollector::Collect(box));
        textures->EndFrame();
        glyphs->EndFrame();
        Engine::Image image;
        image.width = 540;
        image.height = 960;
        image.rgba.resize(540u * 960u * 4u);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), 540 * 4);
        return image;
    }

    Engine::GameObject* Box(const char* name, Engine::Vector2 centre, Engine::Vector2 size, Engine::Color color,
                            Engine::GameObject* parent = nullptr, std::string sprite = {})
    {
        auto* object = Engine::GameObject::Create(name, parent);
        object->transform().localPosition = {centre.x, centre.y, 0};
        object->transform().size = size;
        auto* image = object->AddComponent<Engine::UI::Image>();
        image->color = color;
        image->sprite = std::move(sprite);
        return object;
    }

    uint64_t Uploads() const { return textures->uploads() + glyphs->uploads(); }

    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<GlyphCache> glyphs;
    std::unique_ptr<ItemRenderer> drawer;
};

constexpr Engine::Color Red{1, 0, 0, 1};
constexpr Engine::Color Green{0, 1, 0, 1};
constexpr Engine::Color Blue{0, 0, 1, 1};

} // namespace

TEST_F(SceneDrawing, PicturesAndTextLandInTheirRectangles)
{
    Box("plain", {270, 1500}, {200, 200}, Red);
    Box("chip", {810, 1500}, {200, 200}, Engine::Color::White(), nullptr, "chip_100");
    auto* label = Engine::GameObject::Create("balanceTxt");
    label->transform().localPosition = {540, 600, 0};
    label->transform().size = {600, 160};
    auto* text = label->AddComponent<Engine::UI::Text>();
    text->text = "88888";
    text->fontSize = 120;
    text->color = Engine::Color::White();
    text->bold = true;

    auto frame = Draw();
    // The red square covers pixels 85..185 x 160..260.
    EXPECT_GT(ShareOf(frame, 90, 165, 180, 255, IsRed), 0.99);
    EXPECT_TRUE(IsBlack(PixelAt(frame, 270, 210)));
    // The chip picture (a red disc at this size) fills most of its square
    // and nothing outside it.
    EXPECT_GT(ShareOf(frame, 370, 175, 440, 245, [](Rgba p) { return !IsBlack(p); }), 0.9);
    EXPECT_EQ(ShareOf(frame, 300, 150, 350, 270, [](Rgba p) { return !IsBlack(p); }), 0.0);
    // The text's ink lies inside its rectangle (120..420 x 620..700) only.
    EXPECT_GT(ShareOf(frame, 120, 620, 420, 700, IsBright), 0.05);
    EXPECT_EQ(ShareOf(frame, 0, 700, 540, 960, IsBright), 0.0);
}

TEST_F(SceneDrawing, RotationOrderOpacityFillAndClipping)
{
    // A bar turned a quarter about the screen axis stands upright.
    auto* bar = Box("needle", {540, 960}, {400, 40}, Green);
    bar->transform().localEulerAngles = {0, 0, 90};
    // Later siblings are drawn over earlier ones, children over parents.
    auto* under = Box("under", {270, 1600}, {200, 200}, Red);
    Box("over", {270, 1600}, {100, 100}, Blue);
    Box("child", {70, 70}, {40, 40}, Green, under);
    // A faded group hides its subtree; a half-filled image shows its left half.
    auto* hidden = Box("hidden", {810, 1600}, {200, 200}, Red);
    hidden->AddComponent<Engine::UI::CanvasGroup>()->alpha = 0.0f;
    auto* half = Box("half", {810, 400}, {200, 100}, Blue);
    auto* image = half->GetComponent<Engine::UI::Image>();
    image->type = Engine::UI::ImageType::Filled;
    image->fillAmount = 0.5f;
    // A scroll area clips what lies outside it.
    auto* view = Engine::GameObject::Create("scrollRect");
    view->transform().localPosition = {270, 400, 0};
    view->transform().size = {200, 100};
    view->AddComponent<Engine::UI::ScrollRect>();
    Box("row", {0, 0}, {200, 400}, Red, view);

    auto frame = Draw();
    EXPECT_TRUE(IsGreen(PixelAt(frame, 270, 400)));
    EXPECT_TRUE(IsGreen(PixelAt(frame, 270, 560)));
    EXPECT_TRUE(IsBlack(PixelAt(frame, 350, 480)));

    EXPECT_TRUE(IsRed(PixelAt(frame, 95, 200)));
    EXPECT_TRUE(IsBlue(PixelAt(frame, 135, 160)));
    EXPECT_TRUE(IsGreen(PixelAt(frame, 170, 125)));

    EXPECT_EQ(ShareOf(frame, 360, 120, 450, 200, [](Rgba p) { return !IsBlack(p); }), 0.0);

    EXPECT_GT(ShareOf(frame, 360, 740, 400, 780, IsBlue), 0.99);
    EXPECT_EQ(ShareOf(frame, 410, 740, 450, 780, IsBlue), 0.0);

    EXPECT_GT(ShareOf(frame, 90, 740, 180, 780, IsRed), 0.99);
    EXPECT_EQ(ShareOf(frame, 90, 700, 180, 730, IsRed), 0.0); // above the area
    EXPECT_EQ(ShareOf(frame, 90, 790, 180, 830, IsRed), 0.0); // below it
}

TEST_F(SceneDrawing, ASteadyFrameUploadsNothing)
{
    auto* chip = Box("chip", {300, 300}, {150, 150}, Engine::Color::White(), nullptr, "chip_1000");
    auto* label = Engine::GameObject::Create("countdownTxt");
    label->transform().localPosition = {540, 1200, 0};
    label->transform().size = {400, 120};
    auto* text = label->AddComponent<Engine::UI::Text>();
    text->text = "29";
    text->fontSize = 90;

    Draw();
    const uint64_t warm = Uploads();
    EXPECT_GT(warm, 0u);
    for (int i = 0; i < 5; ++i)
        Draw();
    EXPECT_EQ(Uploads(), warm);
    // Digits already seen reuse their glyphs; a picture drawn at another
    // size is made once at that size, so it is still drawn one to one.
    text->text = "92";
    chip->transform().size = {155, 155};
    Draw();
    EXPECT_EQ(Uploads(), warm + 1);
    Draw();
    EXPECT_EQ(Uploads(), warm + 1);
    // A new digit is one glyph more.
    text->text = "27";
    Draw();
    EXPECT_EQ(Uploads(), warm + 2);
}
