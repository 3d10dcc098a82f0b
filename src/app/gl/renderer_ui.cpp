// The interface pass of the renderer: canvases in sorting order, each drawn depth first in
// child order (later siblings on top), then the code-drawn labels.
#include <algorithm>
#include <cmath>

#include "app/gl/renderer.h"
#include "app/gl/shaders.h"
#include "platform/ui.h"

namespace pourpaw::gl {

using namespace engine;

// Quads that share a texture and a kind pile up into one draw call; a change of either draws the
// pending ones first, under the old texture and kind. Call this before pushing vertices, which
// carry no texture themselves.
void Renderer::SetBatch(GLuint texture, SpriteKind kind) {
    if (texture == _batchTexture && kind == _batchKind) return;
    FlushBatch();
    _batchTexture = texture;
    _batchKind = kind;
}

void Renderer::FlushBatch() {
    if (_batch.empty()) return;
    const Shader& program = SpriteProgram(_batchKind);
    program.Use();
    glUniformMatrix4fv(program.Uniform("uMatrix"), 1, GL_FALSE, _batchMatrix.m);
    glUniform1i(program.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _batchTexture);
    glBindVertexArray(_spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_batch.size() * sizeof(SpriteVertex)), _batch.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_batch.size()));
    glBindVertexArray(0);
    _batch.clear();
}

// y grows upwards here, and v0 belongs to the lower edge y0. The two triangles share the diagonal
// from (x0, y0) to (x1, y1).
void Renderer::PushQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c) {
    _batch.push_back({x0, y0, 0, u0, v0, c.r, c.g, c.b, c.a});
    _batch.push_back({x1, y0, 0, u1, v0, c.r, c.g, c.b, c.a});
    _batch.push_back({x1, y1, 0, u1, v1, c.r, c.g, c.b, c.a});
    _batch.push_back({x0, y0, 0, u0, v0, c.r, c.g, c.b, c.a});
    _batch.push_back({x1, y1, 0, u1, v1, c.r, c.g, c.b, c.a});
    _batch.push_back({x0, y1, 0, u0, v1, c.r, c.g, c.b, c.a});
    ++_stats.uiQuads;
}

void Renderer::DrawInterface(Engine& engine) {
    const int w = engine.screen().width, h = engine.screen().height;
    _batchMatrix = Matrix4x4::Orthographic(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 ×
    // 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Canvases with equal sortingOrder keep the order they had in the list. Each entry needs a
    // Canvas, as the comparison reads it unchecked.
    std::stable_sort(_canvases.begin(), _canvases.end(), [](GameObject* a, GameObject* b) {
        return a->GetComponent<Canvas>()->sortingOrder < b->GetComponent<Canvas>()->sortingOrder;
    });
    for (GameObject* canvas : _canvases) DrawUiObject(canvas, 1.0f);
    for (const GuiLabel& label : Gui::Labels()) {
        // Label rectangles count y from the top of the screen: with h = 1080, y = 10 and height
        // 20, the lower edge lands at 1050.
        Rect r{label.rect.x, static_cast<float>(h) - label.rect.y - label.rect.height, label.rect.width,
               label.rect.height};
        DrawText(label.text, r, static_cast<int>(TextAnchor::UpperLeft), static_cast<float>(label.fontSize),
                 label.color, false);
    }
    // The last batch has no later SetBatch to push it out, and it must go while blending is still
    // on.
    FlushBatch();
    glDisable(GL_BLEND);
}

// Alpha multiplies down the tree, so a group at 0.5 inside another at 0.5 draws at 0.25. An
// inactive object drops its whole subtree, while one without a screen rectangle skips only its own
// picture and text.
void Renderer::DrawUiObject(GameObject* go, float alpha) {
    if (!go->activeInHierarchy()) return;
    if (auto* group = go->GetComponent<CanvasGroup>()) alpha *= group->alpha;
    if (alpha > 0.001f) {
        Rect r;
        float pixelsPerUnit = 1;
        if (Ui::ScreenRect(go, r, &pixelsPerUnit)) {
            if (auto* img = go->GetComponent<Image>(); img && img->enabled()) DrawImage(go, r, alpha);
            if (auto* text = go->GetComponent<Text>(); text && text->enabled() && !text->text.empty()) {
                Color c = text->color;
                c.a *= alpha;
                DrawText(text->text, r, static_cast<int>(text->alignment),
                         static_cast<float>(text->fontSize) * pixelsPerUnit, c, text->bold);
            }
        }
    }
    for (Transform* child : go->transform()->children()) DrawUiObject(child->gameObject(), alpha);
}

void Renderer::DrawImage(GameObject* go, const Rect& rect, float alpha) {
    auto* img = go->GetComponent<Image>();
    Color c = img->color;
    c.a *= alpha;
    // Not being interactable wins over the pressed look, which darkens the colour and leaves alpha
    // alone.
    if (auto* button = go->GetComponent<Button>(); button && button->enabled()) {
        if (!button->interactable) c.a *= 0.5f;
        else if (button->pressed()) c = {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a};
    }
    if (c.a <= 0.001f) return;
    const TextureInfo& tex = _textures.Get(img->sprite.name);
    SetBatch(tex.id, SpriteKind::Picture);
    Rect r = rect;
    // Fits the picture inside the rectangle and centres it: a square one in 200 × 100 has aspect 1
    // against 2, so it becomes 100 wide and moves right by 50.
    if (img->preserveAspect && !img->sprite.empty() && tex.height > 0 && r.height > 0) {
        float aspect = static_cast<float>(tex.width) / static_cast<float>(tex.height);
        if (r.width / r.height > aspect) {
            float nw = r.height * aspect;
            r.x += (r.width - nw) * 0.5f;
            r.width = nw;
        } else {
            float nh = r.width / aspect;
            r.y += (r.height - nh) * 0.5f;
            r.height = nh;
        }
    }
    float fill = img->fillAmount < 0 ? 0 : (img->fillAmount > 1 ? 1 : img->fillAmount);
    switch (img->fillMethod) {
        case ImageFill::Horizontal:
            // The picture is cropped, not squeezed: fill 0.25 on 200 pixels shows its left quarter
            // in the left 50.
            if (fill > 0) PushQuad(r.x, r.y, r.x + r.width * fill, r.y + r.height, 0, 0, fill, 1, c);
            break;
        case ImageFill::Vertical:
            if (fill > 0) PushQuad(r.x, r.y, r.x + r.width, r.y + r.height * fill, 0, 0, 1, fill, c);
            break;
        case ImageFill::Radial360: {
            // A pie from twelve o'clock, clockwise, cut to the rectangle.
            if (fill <= 0) break;
            float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
            // Stretches the direction until it meets the nearest side of a unit square around the
            // centre. At 45° both parts are 0.707, so t = 0.707 and u = v = 1, the corner. 1e6
            // stands for a side the ray never reaches, so min picks the other.
            auto edge = [&](float angle, float& x, float& y, float& u, float& v) {
                float dx = Mathf::Sin(angle), dy = Mathf::Cos(angle);
                float t = std::min(std::abs(dx) > 1e-6f ? 0.5f / std::abs(dx) : 1e6f,
                                   std::abs(dy) > 1e-6f ? 0.5f / std::abs(dy) : 1e6f);
                u = 0.5f + dx * t;
                v = 0.5f + dy * t;
                x = r.x + u * r.width;
                y = r.y + v * r.height;
            };
            // 3° divides 45° evenly, so wedge edges fall on the rectangle's corners; a step that
            // missed them would cut the corners off.
            const float total = fill * 2 * Mathf::PI, step = 3 * Mathf::Deg2Rad;
            float a0 = 0, x0, y0, u0, v0;
            edge(a0, x0, y0, u0, v0);
            while (a0 < total) {
                float a1 = std::min(total, a0 + step), x1, y1, u1, v1;
                edge(a1, x1, y1, u1, v1);
                _batch.push_back({cx, cy, 0, 0.5f, 0.5f, c.r, c.g, c.b, c.a});
                _batch.push_back({x0, y0, 0, u0, v0, c.r, c.g, c.b, c.a});
                _batch.push_back({x1, y1, 0, u1, v1, c.r, c.g, c.b, c.a});
                a0 = a1, x0 = x1, y0 = y1, u0 = u1, v0 = v1;
            }
            ++_stats.uiQuads;
            break;
        }
        case ImageFill::None:
        default:
            PushQuad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, c);
            break;
    }
}

void Renderer::DrawText(const std::string& text, const Rect& r, int anchor, float pixelSize, Color color, bool bold) {
    if (!_fontLoaded || pixelSize <= 0 || color.a <= 0.001f) return;
    DecodeUtf8(text, _codepoints);
    const float k = pixelSize / Font::kRasterSize;
    const float lineHeight = (_font.ascent() + _font.descent() + _font.lineGap()) * k;
    // Lines: [start, width in pixels].
    _lineBreaks.clear();
    size_t start = 0;
    for (size_t i = 0; i <= _codepoints.size(); ++i) {
        // Running one past the end closes the last line, which has no newline: "a\nb" yields
        // starts 0 and 2. Empty text gives one empty line.
        if (i == _codepoints.size() || _codepoints[i] == U'\n') {
            std::u32string_view line(_codepoints.data() + start, i - start);
            _lineBreaks.emplace_back(start, _font.LineWidth(line) * k);
            start = i + 1;
        }
    }
    // Anchors run row by row from the top left: 5 gives column 2, row 1, the middle right.
    const int col = anchor % 3, row = anchor / 3;
    const float blockHeight = static_cast<float>(_lineBreaks.size()) * lineHeight;
    // The top edge of the whole text block. Centred, y = 0, height 100 and block 40 give 70,
    // leaving 30 above and below.
    float top = row == 0 ? r.y + r.height : (row == 1 ? r.y + (r.height + blockHeight) * 0.5f : r.y + blockHeight);
    _font.Flush();  // glyphs measured above are in the atlas now
    SetBatch(_font.texture(), SpriteKind::Text);
    // At least one pixel, or small bold text would barely thicken: size 20 gives 0.8, raised to 1,
    // and size 50 gives 2.
    const float emBold = std::max(1.0f, pixelSize * 0.04f);
    for (size_t li = 0; li < _lineBreaks.size(); ++li) {
        size_t begin = _lineBreaks[li].first;
        // The next line starts just past the newline, so one less leaves the newline out.
        size_t end = li + 1 < _lineBreaks.size() ? _lineBreaks[li + 1].first - 1 : _codepoints.size();
        float width = _lineBreaks[li].second;
        float x = col == 0 ? r.x : (col == 1 ? r.x + (r.width - width) * 0.5f : r.x + r.width - width);
        float baseline = top - static_cast<float>(li) * lineHeight - _font.ascent() * k;
        for (size_t i = begin; i < end; ++i) {
            Glyph g = _font.Get(_codepoints[i]);
            if (g.visible) {
                // v1 goes to the lower edge and v0 to the upper, the reverse of how pictures are
                // pushed.
                PushQuad(x + g.x0 * k, baseline + g.y0 * k, x + g.x1 * k, baseline + g.y1 * k, g.u0, g.v1, g.u1, g.v0,
                         color);
                if (bold)  // a second pass a little to the right thickens the strokes
                    PushQuad(x + g.x0 * k + emBold, baseline + g.y0 * k, x + g.x1 * k + emBold, baseline + g.y1 * k,
                             g.u0, g.v1, g.u1, g.v0, color);
            }
            x += g.advance * k;
            if (i + 1 < end) x += _font.Kern(_codepoints[i], _codepoints[i + 1]) * k;
        }
    }
}

}  // namespace pourpaw::gl
