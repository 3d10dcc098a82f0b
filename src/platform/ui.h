// The interface's data: screen-space canvases laid out in reference pixels (750 × 1334,
// portrait) with a scaler that matches width or height, rectangles, images, texts, canvas
// groups and buttons; the pointer hit test; and the code-drawn label pass. The renderer
// reads these; the game only sets them.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/math.h"
#include "platform/sprite.h"

namespace engine {

template <class T>
class TypeBuilder;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: lower-left corner
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
};

// The root of an interface: everything below it is laid out in canvas units.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    static void Describe(TypeBuilder<Canvas>& t);
};

// How canvas units map to screen pixels: scale = lerp in log2 space between the width and
// the height ratio, by matchWidthOrHeight (0 width, 1 height).
class CanvasScaler : public Component {
public:
    Vector2 referenceResolution{750, 1334};
    float matchWidthOrHeight = 0;
    float ScaleFactor(int screenWidth, int screenHeight) const;
    static void Describe(TypeBuilder<CanvasScaler>& t);
};

// A rectangle relative to the parent's: anchors (0 … 1 of the parent), pivot, position of
// the pivot from the anchors, and size beyond the anchors' span.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
    Rect RectIn(const Rect& parent) const;
    static void Describe(TypeBuilder<RectTransform>& t);
};

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    static void Describe(TypeBuilder<CanvasGroup>& t);
};

enum class ImageFill { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };

class Image : public Component {
public:
    Sprite sprite;
    Color color;
    ImageFill fillMethod = ImageFill::None;
    float fillAmount = 1;
    bool preserveAspect = false;
    bool raycastTarget = true;
    static void Describe(TypeBuilder<Image>& t);
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Component {
public:
    std::string text;
    int fontSize = 40;
    Color color = Color::black();
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool raycastTarget = false;
    static void Describe(TypeBuilder<Text>& t);
};

class Button : public Component {
public:
    Event onClick;
    bool interactable = true;
    std::string clickSound = "button";  // the effect played on a click; empty for none
    bool pressed() const { return _pressed; }
    void SetPressed(bool p) { _pressed = p; }
    static void Describe(TypeBuilder<Button>& t);

private:
    bool _pressed = false;
};

namespace Ui {
// The screen rectangle (pixels, origin bottom-left) of a UI object, or false when it is not
// under an active canvas. `pixelsPerUnit`, when given, receives the screen pixels per canvas
// unit its content is drawn at (the canvas's scale times the local scales above and on it: a
// text's font size is in these units).
bool ScreenRect(const GameObject* go, Rect& out, float* pixelsPerUnit = nullptr);
// The effective alpha of the canvas groups above (and on) an object.
float GroupAlpha(const GameObject* go);
// True when the point (pixels) is over an active image, text or button that takes pointer
// hits (raycastTarget), under a canvas group that blocks raycasts.
bool IsPointerOverElement(Vector2 screenPoint);
// The button a tap at the point (pixels) would reach: the topmost active, interactable one.
Button* ButtonAt(Vector2 screenPoint);
// Feeds the primary touch to the buttons: pressed on begin, clicked when released over it.
void ProcessPointer();
// A copy of an interface object and its subtree under `parent` (lists built from a template:
// one cell per stage). Copies the name, the active flag and the interface components
// (RectTransform, Image, Text, CanvasGroup, Button without its bindings); other components
// are left out.
GameObject* Duplicate(const GameObject* original, Transform* parent);
}  // namespace Ui

// The code-drawn label pass: labels added this frame, drawn over everything, in pixels
// from the top-left corner.
struct GuiLabel {
    Rect rect;
    std::string text;
    int fontSize = 24;
    Color color = Color::white();
};
namespace Gui {
void Label(Rect rect, std::string text, int fontSize = 24, Color color = Color::white());
const std::vector<GuiLabel>& Labels();
void ClearLabels();
}  // namespace Gui

}  // namespace engine
