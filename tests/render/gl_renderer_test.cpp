// The renderer on a real GL context: what reaches the pixels.
// Built with the window back end only.
#ifdef POURPAW_HAS_WINDOW
#include "app/gl/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "gl_context.h"
#include "platform/render/fluid_renderer.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/ui.h"
#include "support/test_world.h"

namespace {

using pourpaw::gl::ImageRgba;
using pourpaw::gl::Renderer;

struct Rgb {
    int r, g, b;
};

// Reads the pixel at column x and row y, four bytes per pixel, leaving out alpha. Row 0 is the
// bottom of the picture: the interface tests find the lower half of the canvas at small y. The
// coordinates are not checked, so callers stay inside the image.
Rgb At(const ImageRgba& img, int x, int y) {
    const auto* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// The tolerance applies to each channel by itself, so one channel that is too far off fails the
// match however close the others are.
bool NearTol(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
// EXPECT_PRED2 takes a predicate of two arguments, so the usual tolerance is fixed here; tests
// that need another one call NearTol through EXPECT_PRED3.
bool Near(Rgb a, Rgb b) { return NearTol(a, b, 6); }

// Lets a failed expectation print its colours as numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// The sample positions in the tests follow from this size and the camera. At distance 5 with a 60
// degree view, half the picture spans 5 × tan 30° ≈ 2.89 units over 32 pixels, so one unit at z 0
// is about 11 pixels. Changing the size or the camera moves what the fixed offsets hit.
constexpr int kSize = 64;
constexpr Rgb kBackground{0, 0, 0};

// A camera 5 units in front of the origin looking at it, a black background.
constexpr const char* kCamera = R"(
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -5],
     "components": {"Camera": {"fieldOfView": 60, "backgroundColor": [0, 0, 0, 1]}}})";

// One hidden window and its context serve the whole suite, while each test gets its own world and
// renderer. A test loads a scene, changes components if it wants to, and reads back pixels with
// Draw.
class GlRender : public testing::Test {
protected:
    static void SetUpTestSuite() { window_ = pourpaw::test::MakeHiddenGlWindow(false); }
    static void TearDownTestSuite() {
        if (window_) glfwDestroyWindow(window_);
        window_ = nullptr;
    }
    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs; resetting the
        // two empty pointers there does nothing.
        if (!window_) GTEST_SKIP() << "no display for a GL context";
        // Comes before the renderer is built, because GL calls act on whichever context is current
        // on the thread.
        glfwMakeContextCurrent(window_);
        world_ = std::make_unique<pourpaw::test::TestWorld>();
        world_->SetScreen(kSize, kSize);
        renderer_ = std::make_unique<Renderer>(POURPAW_GENERATED_ART_DIR);
    }
    void TearDown() override {
        // The renderer goes first, while the world it drew and the suite's context still exist.
        renderer_.reset();
        world_.reset();
    }
    // Takes one or more JSON objects separated by commas, without the enclosing brackets; the
    // camera is put in front of them. The single step lets the scene run a frame before it is
    // drawn.
    void Load(const std::string& objects) {
        world_->LoadText(std::string(R"({"objects": [)") + kCamera + "," + objects + "]}");
        world_->Step();
    }
    // Does not step the world, so a second call shows exactly what the test changed in between,
    // with no game time passed.
    ImageRgba Draw() {
        renderer_->Draw(world_->engine(), kSize, kSize);
        return renderer_->ReadFrame();
    }
    pourpaw::test::TestWorld& w() { return *world_; }

    static GLFWwindow* window_;
    std::unique_ptr<pourpaw::test::TestWorld> world_;
    std::unique_ptr<Renderer> renderer_;
};
GLFWwindow* GlRender::window_ = nullptr;

TEST_F(GlRender, MeshesShowTheirFrontFacesOnly) {
    // Two quads facing the camera's way on the left, one turned away on the right.
    Load(R"(
        {"name": "Front", "position": [-1, 0, 0], "components": {
            "MeshFilter": {"shape": "Quad", "size": [1.5, 1.5, 1]},
            "MeshRenderer": {"material": {"color": "#ff0000", "unlit": true}}}},
        {"name": "Away", "position": [1, 0, 0], "rotation": [0, 180, 0], "components": {
            "MeshFilter": {"shape": "Quad", "size": [1.5, 1.5, 1]},
            "MeshRenderer": {"material": {"color": "#00ff00", "unlit": true}}}})");
    ImageRgba img = Draw();
    ASSERT_EQ(img.width, kSize);
    // The quads' centres lie one unit to either side, which is 11 pixels from the middle. Each is
    // 1.5 units wide, about 17 pixels, so the samples fall well inside them. Unlit materials make
    // the expected colours exact without any light in the scene.
    EXPECT_PRED2(Near, At(img, kSize / 2 - 11, kSize / 2), (Rgb{255, 0, 0}));
    EXPECT_PRED2(Near, At(img, kSize / 2 + 11, kSize / 2), kBackground);
    EXPECT_PRED2(Near, At(img, 2, 2), kBackground);
    // Inactive objects and disabled renderers are not drawn.
    w().Find("/Front")->SetActive(false);
    EXPECT_PRED2(Near, At(Draw(), kSize / 2 - 11, kSize / 2), kBackground);
}

TEST_F(GlRender, LightingShadesTowardsTheLight) {
    Load(R"(
        {"name": "Sun", "rotation": [0, 90, 0], "components": {"Light": {"intensity": 1}}},
        {"name": "Ball", "components": {
            "MeshFilter": {"shape": "Sphere", "radius": 1.5, "segments": 48},
            "MeshRenderer": {"material": {"color": "#ffffff", "smoothness": 0}}}})");
    // The light shines towards +x: the ball's left side (−x) is lit, its right side dark.
    ImageRgba img = Draw();
    // The ball's radius of 1.5 units covers more than 16 pixels, so samples 12 pixels out still
    // hit it, on surfaces turned well to the left and right. The ball is white, so comparing one
    // channel is enough.
    Rgb left = At(img, kSize / 2 - 12, kSize / 2), right = At(img, kSize / 2 + 12, kSize / 2);
    EXPECT_GT(left.r, right.r + 60) << left << " vs " << right;
    EXPECT_GT(right.r, 20) << "the ambient light reaches the far side";
}

TEST_F(GlRender, RewrittenTextureCoordinatesReachTheScreen) {
    // The atlas's lower rows hold flat colours: left cell orange, right cell blue-grey.
    Load(R"(
        {"name": "Part", "components": {
            "MeshFilter": {"shape": "Quad", "size": [4, 4, 1]},
            "MeshRenderer": {"material": {"texture": "cat_skin", "unlit": true}}}})");
    engine::Mesh* mesh = w().Get<engine::MeshFilter>("/Part")->mesh();
    // Giving all four corners the same coordinate makes the whole quad show a single spot of the
    // atlas, so the centre pixel is that spot's colour whatever the quad's size on screen.
    mesh->SetUv(std::vector<engine::Vector2>(4, {0.25f, 0.45f}));
    Rgb before = At(Draw(), kSize / 2, kSize / 2);
    EXPECT_PRED3(NearTol, before, (Rgb{0xff, 0xb3, 0x47}), 10);
    // The mesh has already been drawn once by now. A renderer that went on using the coordinates
    // from the first draw would show orange again.
    mesh->SetUv(std::vector<engine::Vector2>(4, {0.75f, 0.45f}));  // the skin switch's half-cell shift
    Rgb after = At(Draw(), kSize / 2, kSize / 2);
    EXPECT_PRED3(NearTol, after, (Rgb{0x8e, 0x9a, 0xab}), 10);
}

// The rim has the body's own colour, the highlight is off and the opacity is full, so green has to
// dominate at the centre. The body's shape is then measured in covered pixels, before and after
// the look is scaled.
TEST_F(GlRender, FluidBodyIsDrawnAsOneSurfaceInItsColour) {
    Load(R"(
        {"name": "Solver", "components": {"FluidSolver": {"gravity": [0, 0, 0]}}, "children": [
            {"name": "Body", "components": {
                "FluidActor": {"blobShape": "sphere", "blobSize": [0.8, 0.8, 0.8]},
                "FluidRenderer": {"color": "#20c040", "rimColor": "#20c040", "highlight": 0, "opacity": 1}}}]})");
    ImageRgba img = Draw();
    Rgb centre = At(img, kSize / 2, kSize / 2);
    EXPECT_GT(centre.g, centre.r + 60) << centre;
    EXPECT_GT(centre.g, centre.b + 60) << centre;
    // Between particles there are no holes: a row through the middle is covered throughout
    // the body's inner width.
    for (int x = kSize / 2 - 5; x <= kSize / 2 + 5; ++x)
        EXPECT_GT(At(img, x, kSize / 2).g, 60) << "hole at x " << x;
    EXPECT_PRED2(Near, At(img, 2, 2), kBackground);
    EXPECT_GT(renderer_->stats().fluidParticles, 50);
    // A landing's squash is drawn: flatter and wider about the pivot, the particles untouched.
    auto covered = [&](const ImageRgba& im, bool across) {
        int n = 0;
        // Walks the middle row when across is true and the middle column otherwise, adding one for
        // each pixel whose green is above 60.
        for (int i = 0; i < kSize; ++i) n += At(im, across ? i : kSize / 2, across ? kSize / 2 : i).g > 60;
        return n;
    };
    // Measured before the scale changes, as the baseline for both comparisons below.
    const int tall = covered(img, false), wide = covered(img, true);
    auto* look = w().Get<engine::FluidRenderer>("/Solver/Body");
    look->shapeScale = {1.5f, 0.55f, 1.5f};
    look->shapePivot = {0, 0, 0};
    ImageRgba squashed = Draw();
    // The height is scaled by 0.55 and the width by 1.5, but the limits are 0.8 and 1.2. At this
    // size the body is few pixels across, so rounding to whole pixels shifts the ratios
    // noticeably.
    EXPECT_LT(covered(squashed, false), tall * 0.8) << "flatter";
    EXPECT_GT(covered(squashed, true), wide * 1.2) << "wider";
    // A disabled look hides the body.
    look->SetEnabled(false);
    EXPECT_PRED2(Near, At(Draw(), kSize / 2, kSize / 2), kBackground);
}

// The wall is a child of the camera, so its place in the view stays the same while the camera
// moves. The test checks that a repeated frame equals the first, depth included, and that changes
// to the wall's colour, place or active state show in the next draw.
TEST_F(GlRender, PicturesRidingWithTheCameraAreKeptAndRedrawnWhenTheyChange) {
    // A red wall under the camera, 10 ahead (world z 5); a green quad in front of it on the
    // left, a blue one behind it on the right. The wall is drawn once and copied in after.
    w().LoadText(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -5],
         "components": {"Camera": {"fieldOfView": 60, "backgroundColor": [0, 0, 0, 1]}},
         "children": [{"name": "Wall", "position": [0, 0, 10], "components": {
             "MeshFilter": {"shape": "Quad", "size": [20, 20, 1]},
             "MeshRenderer": {"material": {"color": "#ff0000", "unlit": true}}}}]},
        {"name": "Front", "position": [-1, 0, 0], "components": {
            "MeshFilter": {"shape": "Quad", "size": [1, 1, 1]},
            "MeshRenderer": {"material": {"color": "#00ff00", "unlit": true}}}},
        {"name": "Behind", "position": [3, 0, 10], "components": {
            "MeshFilter": {"shape": "Quad", "size": [4, 4, 1]},
            "MeshRenderer": {"material": {"color": "#0000ff", "unlit": true}}}}]})");
    // The scene is loaded without Load, since the wall has to be the camera's child, so the step
    // is made here.
    w().Step();
    // The blue quad is 15 units from the camera, where one unit is about 3.7 pixels. It spans x 1
    // to 5, roughly 4 to 18 pixels right of the middle, so 13 lands inside it. The green quad is 5
    // units away and centred 11 pixels to the left.
    const int left = kSize / 2 - 11, right = kSize / 2 + 13, mid = kSize / 2;
    for (int frame = 0; frame < 2; ++frame) {  // drawn, then copied
        ImageRgba img = Draw();
        EXPECT_PRED2(Near, At(img, left, mid), (Rgb{0, 255, 0})) << "frame " << frame;
        // The copied wall must still hide what lies behind it. If only its colours were brought
        // back and not its depth, the blue quad would show here in the second frame.
        EXPECT_PRED2(Near, At(img, right, mid), (Rgb{255, 0, 0})) << "the quad behind the wall shows, frame " << frame;
        EXPECT_PRED2(Near, At(img, 2, 2), (Rgb{255, 0, 0})) << "frame " << frame;
    }
    // The camera moves and takes the wall along: the green quad leaves the view.
    w().Find("/Cam")->transform()->SetPosition({-30, 0, -5});
    // The view at the green quad's distance reaches about 2.9 units to each side, and the quad is
    // now 29 units off. Red here also shows that nothing of the green quad was kept in the wall's
    // picture.
    EXPECT_PRED2(Near, At(Draw(), left, mid), (Rgb{255, 0, 0}));
    // Back to the first position, so that the blue quad lies under the right sample again for the
    // depth check below.
    w().Find("/Cam")->transform()->SetPosition({0, 0, -5});
    // A new colour and a new place are drawn: the wall moves back past the blue quad.
    w().Get<engine::MeshRenderer>("/Cam/Wall")->material.color = {1, 1, 0, 1};
    EXPECT_PRED2(Near, At(Draw(), 2, 2), (Rgb{255, 255, 0}));
    // The wall moves from 10 to 20 units ahead of the camera, past the blue quad at 15.
    w().Find("/Cam/Wall")->transform()->SetLocalPosition({0, 0, 20});
    EXPECT_PRED2(Near, At(Draw(), right, mid), (Rgb{0, 0, 255})) << "the blue quad is in front of the wall now";
    // Without the wall, the background.
    w().Find("/Cam/Wall")->SetActive(false);
    EXPECT_PRED2(Near, At(Draw(), 2, 2), kBackground);
}

TEST_F(GlRender, ConfettiShowsItsPaletteColours) {
    Load(R"(
        {"name": "Confetti", "components": {"ParticleEffect": {
            "count": 60, "speed": 1.2, "gravity": [0, 0, 0], "size": 0.35, "endSize": 0.35, "spin": 300,
            "aspect": 0.6, "lifetime": 5, "sprite": "confetti", "palette": ["#ff0000", "#0000ff"],
            "endColor": "#ffffff00"}}})");
    w().Get<engine::ParticleEffect>("/Confetti")->Play();
    // Gives the burst time to spread while the pieces are still early in their life of 5 seconds,
    // before the fade to a transparent end colour takes much away.
    w().StepSeconds(0.5f);
    ImageRgba img = Draw();
    int red = 0, blue = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Rgb c = At(img, x, y);
            // A pixel counts only if its own channel is strong and the other two are weak, so
            // white or mixed pixels add to neither colour. The limit of 120 leaves room for pieces
            // that are partly faded.
            red += c.r > 120 && c.g < 40 && c.b < 40;
            blue += c.b > 120 && c.r < 40 && c.g < 40;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
    EXPECT_GT(renderer_->stats().effectParticles, 50);
}

// The bar takes the lower half of the canvas and the button's image the upper half, so samples 8
// pixels from the edges hit one of them only. The group's alpha has to reach the image of its
// child.
TEST_F(GlRender, InterfaceImagesFillsGroupsAndButtons) {
    Load(R"(
        {"name": "Canvas", "components": {"Canvas": {}}, "children": [
            {"name": "Bar", "components": {
                "RectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [0, 0]},
                "Image": {"color": "#0000ff", "fillMethod": 1, "fillAmount": 0.5}}},
            {"name": "Group", "components": {"CanvasGroup": {"alpha": 0.5}}, "children": [
                {"name": "Top", "components": {
                    "RectTransform": {"anchorMin": [0, 0.5], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    "Image": {"color": "#ffffff"}, "Button": {}}}]}]})");
    ImageRgba img = Draw();
    EXPECT_PRED2(Near, At(img, 8, 8), (Rgb{0, 0, 255}));         // filled half of the bar
    // Half of the 64 pixel width is 32, so x 8 is inside the fill and x 56 outside it.
    EXPECT_PRED2(Near, At(img, kSize - 8, 8), kBackground);      // the unfilled half
    EXPECT_PRED3(NearTol, At(img, 8, kSize - 8), (Rgb{128, 128, 128}), 4);  // white at half alpha
    w().Get<engine::Button>("/Canvas/Group/Top")->SetPressed(true);
    Rgb pressed = At(Draw(), 8, kSize - 8);
    // Unpressed, the image is 255 × 0.5 ≈ 128 with a tolerance of 4, so a value below 120 cannot
    // be the unpressed look.
    EXPECT_LT(pressed.r, 120) << "a pressed button is drawn darker";
    w().Get<engine::CanvasGroup>("/Canvas/Group")->alpha = 0;
    EXPECT_PRED2(Near, At(Draw(), 8, kSize - 8), kBackground);
}

// Pixels inside a box that differ from the background.
int Ink(const ImageRgba& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    // The box is half open: x1 and y1 are not counted, so passing kSize covers the image to its
    // edge.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!NearTol(At(img, x, y), kBackground, 40)) ++n;
    return n;
}

TEST_F(GlRender, JapaneseTextAndLabelsAreDrawnWhereTheyBelong) {
    if (!renderer_->hasFont()) GTEST_SKIP() << "no font installed";
    Load(R"(
        {"name": "Canvas", "components": {"Canvas": {}}, "children": [
            {"name": "Label", "components": {
                "RectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [0, 0]},
                "Text": {"text": "最大", "fontSize": 24, "color": "#ffffff", "alignment": 4}}}]})");
    ImageRgba img = Draw();
    EXPECT_GT(Ink(img, 0, 0, kSize, kSize / 2), 40) << "the text shows in the lower half";
    // Starts four rows above the rectangle's upper edge at row 32, which leaves a little room for
    // glyph edges.
    EXPECT_EQ(Ink(img, 0, kSize / 2 + 4, kSize, kSize), 0) << "nothing outside its rectangle";
    // A code-drawn label, placed from the top-left corner.
    engine::Gui::Label({2, 2, 60, 20}, "傾き", 16, engine::Color::white());
    img = Draw();
    // The label's rectangle is measured from the top, 2 to 22 pixels down, which is rows 42 to 62
    // counted from the bottom. The box starts at 64 − 22 = 42, so the canvas text in the lower
    // half adds nothing to the count.
    EXPECT_GT(Ink(img, 0, kSize - 22, kSize, kSize), 20) << "the label shows at the top";
}

// Stands outside the fixture because it needs an ES context of its own. Constructing the renderer
// with the ES dialect is the whole test.
TEST(GlRenderEs, ShadersCompileAsGlslEs300) {
    GLFWwindow* window = pourpaw::test::MakeHiddenGlWindow(true);
    if (!window) GTEST_SKIP() << "no OpenGL ES 3.0 context here";
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // Confirms that the context really is an ES one; a desktop context would say nothing about the
    // ES shaders.
    ASSERT_NE(std::string(version).find("OpenGL ES"), std::string::npos) << version;
    // The inner braces destroy the renderer before the window, while its context is still current.
    EXPECT_NO_THROW({ Renderer r(POURPAW_GENERATED_ART_DIR, pourpaw::gl::GlslDialect::Es300); });
    glfwDestroyWindow(window);
}

}  // namespace
#endif  // POURPAW_HAS_WINDOW
