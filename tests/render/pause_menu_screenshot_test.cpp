// The pause menu as a player sees it, drawn by the real renderer in a hidden window (Xvfb in
// CI): opened over the game scene in Japanese and in English. The two pictures are written
// to the test's temporary folder (kept for a look: the test prints where) and must show the
// menu's card over the dimmed game with different label texts.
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

TEST(ScreenshotPauseMenu, ShowsTheMenuInJapaneseAndInEnglish) {
    GLFWwindow* window = pourpaw::test::MakeHiddenGlWindow(false, kWidth, kHeight);
    if (!window) GTEST_SKIP() << "no display for a GL context (CI runs this under Xvfb)";
    const fs::path dir = fs::temp_directory_path() / ("pourpaw_menu_shots_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ImageRgba shots[2];
    {
        pourpaw::gl::Renderer renderer(POURPAW_GENERATED_ART_DIR);
        pourpaw::test::TestWorld w;
        w.engine().dataDir = dir / "data";
        w.SetScreen(kWidth, kHeight);
        w.LoadScene("GameScene");
        w.StepSeconds(5);
        auto draw = [&] {
            renderer.Draw(w.engine(), kWidth, kHeight);
            return renderer.ReadFrame();
        };
        const ImageRgba playing = draw();
        std::string error;
        ASSERT_TRUE(pourpaw::gl::WritePng(dir / "playing.png", playing, error)) << error;
        w.PressKey(engine::KeyCode::Escape);
        w.Step();
        ASSERT_TRUE(w.Get<pourpaw::PauseMenu>("/Canvas/PauseMenu")->isPaused());
        const std::string before = pourpaw::Localization::Get().language();
        const char* languages[] = {"ja", "en"};
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(pourpaw::Localization::Get().SetLanguage(languages[i]));
            w.Step();
            shots[i] = draw();
            const fs::path png = dir / (std::string("pause_menu_") + languages[i] + ".png");
            ASSERT_TRUE(pourpaw::gl::WritePng(png, shots[i], error)) << error;
            std::printf("pause menu (%s): %s\n", languages[i], png.string().c_str());
        }
        // The menu covers the game: most of the screen changed when it opened.
        EXPECT_GT(Differing(playing, shots[0], 0, 0, kWidth, kHeight), kWidth * kHeight / 2);
        pourpaw::Localization::Get().SetLanguage(before);
    }
    // The card's labels (the middle of the screen) read differently in the two languages; the
    // dimmed edges around the card are the same.
    EXPECT_GT(Differing(shots[0], shots[1], 100, 150, 350, 650), 2000);
    EXPECT_EQ(Differing(shots[0], shots[1], 0, 0, 20, kHeight), 0);
    glfwDestroyWindow(window);
}

}  // namespace
#endif
