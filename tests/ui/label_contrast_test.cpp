// Every label drawn on a picture — buttons, the title's pills, the messages, the hint's band, the
// guides' arrows, the menus' cards and cells — reads clearly: its colour against the picture
// under it (the most common opaque colour of the picture, as the art pipeline drew it, within
// the label's rectangle, times the image's tint; a see-through backdrop is laid over white, the
// lightest thing the game shows behind it) has a contrast ratio of at least 4.5:1, as measured
// for text on screens.
#ifdef POURPAW_HAS_WINDOW
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "app/gl/image_file.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using engine::Color;
using engine::GameObject;

float Channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(Color c) { return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b); }
float Contrast(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
Color Over(Color top, Color below) {
    return {top.r * top.a + below.r * (1 - top.a), top.g * top.a + below.g * (1 - top.a),
            top.b * top.a + below.b * (1 - top.a), 1};
}

// An object's rectangle in canvas units on the reference screen, whether or not it is shown.
engine::Rect LayoutRect(const GameObject* go) {
    const engine::Transform* parent = go->transform()->parent();
    if (go->GetComponent<engine::Canvas>() || !parent) return {0, 0, 750, 1334};
    const engine::Rect outer = LayoutRect(parent->gameObject());
    const auto* rect = go->GetComponent<engine::RectTransform>();
    return rect ? rect->RectIn(outer) : outer;
}

// The colour most of a picture's opaque pixels within `part` (fractions of the picture) have.
Color BodyColour(const std::string& sprite, const engine::Rect& part) {
    static std::map<std::string, gl::ImageRgba> images;
    gl::ImageRgba& image = images[sprite];
    std::string error;
    if (image.empty() && !gl::ReadPng(std::string(POURPAW_GENERATED_ART_DIR) + "/" + sprite + ".png", image, error)) {
        ADD_FAILURE() << sprite << ": " << error;
        return Color::clear();
    }
    auto column = [&](float f) { return std::clamp(static_cast<int>(f * image.width), 0, image.width); };
    auto row = [&](float f) { return std::clamp(static_cast<int>(f * image.height), 0, image.height); };
    std::map<std::uint32_t, int> counts;
    for (int y = row(part.y); y < row(part.y + part.height); ++y)
        for (int x = column(part.x); x < column(part.x + part.width); ++x) {
            const std::uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            if (p[3] == 255) ++counts[p[0] << 16 | p[1] << 8 | p[2]];
        }
    std::uint32_t best = 0;
    int most = 0;
    for (const auto& [rgb, n] : counts)
        if (n > most) best = rgb, most = n;
    if (most == 0) ADD_FAILURE() << sprite << " has no opaque pixel under the label";
    return {(best >> 16 & 255) / 255.0f, (best >> 8 & 255) / 255.0f, (best & 255) / 255.0f, most ? 1.0f : 0.0f};
}

std::string PathOf(const engine::GameObject* go) {
    std::string path;
    for (const engine::Transform* t = go->transform(); t; t = t->parent()) path = "/" + t->gameObject()->name + path;
    return path;
}

TEST(LabelContrast, EveryLabelOnAPictureReadsAtLeastFourAndAHalfToOne) {
    for (const char* scene : {"GameScene", "Sandbox"}) {
        SCOPED_TRACE(scene);
        test::TestWorld w;
        w.LoadScene(scene);
        w.Step();
        int checked = 0;
        for (const auto& go : w.engine().objects()) {
            const auto* text = go->GetComponent<engine::Text>();
            if (!text) continue;
            // The picture the label is drawn on: its own, or the nearest one above it.
            const engine::Image* backdrop = nullptr;
            for (const engine::Transform* t = go->transform(); t && !backdrop; t = t->parent())
                backdrop = t->gameObject()->GetComponent<engine::Image>();
            if (!backdrop) continue;  // a label on the world itself
            Color back = backdrop->color;
            if (!backdrop->sprite.empty()) {
                const engine::Rect label = LayoutRect(go.get()), picture = LayoutRect(backdrop->gameObject());
                const Color body = BodyColour(backdrop->sprite.name,
                                              {(label.x - picture.x) / picture.width, (label.y - picture.y) / picture.height,
                                               label.width / picture.width, label.height / picture.height});
                back = {body.r * back.r, body.g * back.g, body.b * back.b, body.a * back.a};
            }
            back = Over(back, Color::white());
            const Color ink = Over(text->color, back);
            EXPECT_GE(Contrast(ink, back), 4.5f)
                << PathOf(go.get()) << " on " << (backdrop->sprite.empty() ? "a plain colour" : backdrop->sprite.name);
            ++checked;
        }
        EXPECT_GT(checked, 10);
    }
}

}  // namespace
}  // namespace pourpaw
#endif
