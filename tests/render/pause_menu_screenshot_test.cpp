// The game screen and its pause menu as a player sees them, drawn by the real renderer in a
// hidden window (Xvfb in CI), in Japanese and in English. The pictures are written to the
// test's temporary folder (kept for a look: the test prints where) and must show the menu's
// card over the dimmed game, and the texts of both in each language.
#ifdef POURPAW_HAS_WINDOW
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/gl/image_file.h"
#include "app/gl/renderer.h"
#include "render/gl_context.h"
#include "support/test_world.h"
#include "ui/localization.h"
#include "ui/pause_menu.h"

namespace {

namespace fs = std::filesystem;
using pourpaw::gl::ImageRgba;

constexpr int kWidth = 450, kHeight = 800;

// How many pixels of a rectangle (from the bottom-left) differ between two pictures.
int Differing(const ImageRgba& a, const ImageRgba& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
            if (std::abs(a.pixels[i] - b.pixels[i]) + std::abs(a.pixels[i + 1] - b.pixels[i + 1]) +
                    std::abs(a.pixels[i + 2] - b.pixels[i + 2]) > 60)
                ++n;
        }
    return n;
}

TEST(ScreenshotPauseMenu, ShowsTheGameAndTheMenuInJapaneseAndInEnglish) {
    GLFWwindow* window = pourpaw::test::MakeHiddenGlWindow(false, kWidth, kHeight);
    if (!window) GTEST_SKIP() << "no display for a GL context (CI runs this under Xvfb)";
    const fs::path dir = fs::temp_directory_path() / ("pourpaw_menu_shots_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const char* languages[] = {"ja", "en"};
    ImageRgba playing[2], menus[2];
    {
        pourpaw::gl::Renderer renderer(POURPAW_GENERATED_ART_DIR);
        pourpaw::test::TestWorld w;
        w.engine().dataDir = dir / "data";
        w.SetScreen(kWidth, kHeight);
        w.LoadScene("GameScene");
        w.StepSeconds(5);
        auto* menu = w.Get<pourpaw::PauseMenu>("/Canvas/PauseMenu");
        const std::string before = pourpaw::Localization::Get().language();
        auto shoot = [&](const std::string& name) {
            renderer.Draw(w.engine(), kWidth, kHeight);
            ImageRgba image = renderer.ReadFrame();
            std::string error;
            EXPECT_TRUE(pourpaw::gl::WritePng(dir / (name + ".png"), image, error)) << error;
            std::printf("%s: %s\n", name.c_str(), (dir / (name + ".png")).string().c_str());
            return image;
        };
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(pourpaw::Localization::Get().SetLanguage(languages[i]));
            w.Step();
            playing[i] = shoot(std::string("playing_") + languages[i]);
            w.PressKey(engine::KeyCode::Escape);
            w.Step();
            ASSERT_TRUE(menu->isPaused());
            menus[i] = shoot(std::string("pause_menu_") + languages[i]);
            menu->OnButtonStages();
            w.Step();
            const ImageRgba stages = shoot(std::string("stages_") + languages[i]);
            EXPECT_GT(Differing(menus[i], stages, 100, 150, 350, 650), 2000) << "the stages list did not show";
            menu->OnButtonStagesBack();
            w.PressKey(engine::KeyCode::Escape);
            w.Step();
        }
        pourpaw::Localization::Get().SetLanguage(before);
    }
    // The menu covers the game: most of the screen changed when it opened.
    EXPECT_GT(Differing(playing[0], menus[0], 0, 0, kWidth, kHeight), kWidth * kHeight / 2);
    // The card's labels (the middle of the screen) read differently in the two languages; the
    // dimmed edges around the card are the same.
    EXPECT_GT(Differing(menus[0], menus[1], 100, 150, 350, 650), 2000);
    EXPECT_EQ(Differing(menus[0], menus[1], 0, 0, 10, kHeight), 0);
    // The game's own texts switch too: the title at the top and the buttons at the bottom.
    EXPECT_GT(Differing(playing[0], playing[1], 60, kHeight - 80, 400, kHeight), 300);
    EXPECT_GT(Differing(playing[0], playing[1], 0, 0, kWidth, 90), 300);
    glfwDestroyWindow(window);
}

}  // namespace
#endif
