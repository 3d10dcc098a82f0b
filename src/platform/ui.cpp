/*
 * Registers the interface components, works out where their objects lie on screen, turns touches
 * into button clicks, copies interface subtrees and collects text labels. Positions come from
 * CanvasRect, which climbs to the canvas and lays out each object on the way back down;
 * Ui::ScreenRect turns the result into pixels for both hit tests. Rects are worked out afresh on
 * each query, so a moved object or a resized screen needs no update call. A click spans two touch
 * phases, and g_pressed carries the button from one to the other.
 */
#include "platform/ui.h"

#include <cmath>

#include "platform/component_lookup.h"
#include "platform/engine.h"
#include "platform/type_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas)
ENGINE_REGISTER_COMPONENT(CanvasScaler)
ENGINE_REGISTER_COMPONENT(RectTransform)
ENGINE_REGISTER_COMPONENT(CanvasGroup)
ENGINE_REGISTER_COMPONENT(Image)
ENGINE_REGISTER_COMPONENT(Text)
ENGINE_REGISTER_COMPONENT(Button)

void Canvas::Describe(TypeBuilder<Canvas>& t) { t.Field("sortingOrder", &Canvas::sortingOrder); }

// The quoted strings here and in the other Describe methods are the keys used in scene JSON. A
// member can be renamed freely, but changing its string breaks content that uses the old key.
void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& t) {
    t.Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

// Blends the width and height ratios as powers of two, so that doubling one and halving the other
// cancel out. With a 1000 x 1000 reference, a 2000 x 500 screen and a match of 0.5, the logs 1 and
// -1 blend to 0 and the scale is 1, where a plain average would give 1.25. A match of 0 follows
// the width alone, 1 the height alone.
float CanvasScaler::ScaleFactor(int w, int h) const {
    // The logarithms need positive ratios, and callers divide by the result, so a missing size
    // falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
    float lw = Mathf::Log2(static_cast<float>(w) / referenceResolution.x);
    float lh = Mathf::Log2(static_cast<float>(h) / referenceResolution.y);
    return Mathf::Pow(2.0f, Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(matchWidthOrHeight)));
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

// sizeDelta is added to the span between the anchors: it is the whole size when they coincide and
// an inset or outset when they stretch. In a parent 100 wide at x 0, with anchors 0 and 1, pivot
// 0.5, no offset and a sizeDelta of -20, the width is 80, the reference point 50 and the left edge
// 10.
Rect RectTransform::RectIn(const Rect& p) const {
    float ax0 = p.x + p.width * anchorMin.x, ax1 = p.x + p.width * anchorMax.x;
    float ay0 = p.y + p.height * anchorMin.y, ay1 = p.y + p.height * anchorMax.y;
    float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
    // The pivot sits at the anchor reference point plus the anchored position.
    float refX = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float refY = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    return {refX - w * pivot.x, refY - h * pivot.y, w, h};
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

void Image::Describe(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("raycastTarget", &Image::raycastTarget);
}

void Text::Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("color", &Text::color)
        .Field("alignment", &Text::alignment)
        .Field("bold", &Text::bold)
        .Field("raycastTarget", &Text::raycastTarget);
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Field("clickSound", &Button::clickSound);
}

// --- layout and hit test ----------------------------------------------------------------------

namespace {

// Canvas-unit rect of an object under its canvas, the canvas's scale factor, and the scale its
// content is drawn at: an object's local scale shrinks or grows it and everything under it
// about its pivot (a scaled card scales its buttons and texts with it).
bool CanvasRect(const GameObject* go, Rect& out, float& scale, Vector2& content) {
    if (!go->activeInHierarchy()) return false;
    // The climb ends at the nearest canvas, whose rect is the screen in canvas units: 2000 pixels
    // at a scale of 2 are 1000 units. The canvas object's own transform plays no part.
    if (FindComponent<Canvas>(go)) {
        int w = Screen::width(), h = Screen::height();
        auto* scaler = go->GetComponent<CanvasScaler>();
        scale = scaler ? scaler->ScaleFactor(w, h) : 1.0f;
        out = {0, 0, static_cast<float>(w) / scale, static_cast<float>(h) / scale};
        content = {1, 1};
        return true;
    }
    const Transform* parent = go->transform()->parent();
    if (!parent) return false;
    Rect p;
    // The parent comes first, since its rect and accumulated content scale are the inputs for this
    // object. A chain that ends without a canvas, or passes an inactive object, fails as a whole.
    if (!CanvasRect(parent->gameObject(), p, scale, content)) return false;
    auto* rt = FindComponent<RectTransform>(go);
    if (content.x == 1 && content.y == 1) {
        // An object without a RectTransform takes over its parent's rect, so plain grouping
        // objects do not disturb the layout.
        out = rt ? rt->RectIn(p) : p;
    } else {
        // Laid out in the parent's own (unscaled) units, then scaled with it.
        const Rect local = rt ? rt->RectIn({0, 0, p.width / content.x, p.height / content.y})
                              : Rect{0, 0, p.width / content.x, p.height / content.y};
        // For a parent shown 100 wide at content scale 0.5, the child is laid out in 200 units,
        // and its offset and size are then halved. Using the 100 directly would shrink the
        // anchored spans but leave sizeDelta and anchoredPosition at full size.
        out = {p.x + local.x * content.x, p.y + local.y * content.y, local.width * content.x,
               local.height * content.y};
    }
    Vector3 s = go->transform()->localScale();
    if (s.x != 1 || s.y != 1) {
        Vector2 piv = rt ? rt->pivot : Vector2{0.5f, 0.5f};
        float px = out.x + out.width * piv.x, py = out.y + out.height * piv.y;
        // The pivot point stays put while the edges move towards or away from it: x 0, width 100,
        // pivot 0.5 and scale 0.5 give x 25 and width 50.
        out = {px - (px - out.x) * s.x, py - (py - out.y) * s.y, out.width * s.x, out.height * s.y};
        // Passed on to the children, so nested scales multiply.
        content = {content.x * s.x, content.y * s.y};
    }
    return true;
}

// One group with the flag off, on the object itself or on any ancestor, decides the answer; a
// group further down cannot turn it back on.
bool BlocksRaycasts(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (auto* g = FindComponent<CanvasGroup>(t->gameObject()); g && !g->blocksRaycasts) return false;
    return true;
}

bool Interactable(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (auto* g = FindComponent<CanvasGroup>(t->gameObject()); g && !g->interactable) return false;
    return true;
}

// A disabled Image or one that is no raycast target does not settle the matter, as a Text on the
// same object may still take the hit.
bool TakesHits(const GameObject* go) {
    if (auto* i = FindComponent<Image>(go); i && i->isActiveAndEnabled() && i->raycastTarget) return true;
    if (auto* t = FindComponent<Text>(go); t && t->isActiveAndEnabled() && t->raycastTarget) return true;
    return false;
}

// Buttons that cannot be used are skipped rather than allowed to block, so a usable one beneath
// them is found. The result depends on the order of the engine's object list, later entries
// replacing earlier ones.
Button* TopButtonAt(Vector2 p) {
    Button* hit = nullptr;  // the last drawn (topmost) wins
    for (const auto& go : Engine::Get().objects()) {
        auto* b = FindComponent<Button>(go.get());
        if (!b || !b->isActiveAndEnabled() || !b->interactable || !Interactable(go.get()) || !BlocksRaycasts(go.get()))
            continue;
        Rect r;
        if (Ui::ScreenRect(go.get(), r) && r.Contains(p)) hit = b;
    }
    return hit;
}

// The button held down since the touch began, or null. It may outlast several calls of
// ProcessPointer, so each use goes through get() and a null check.
Ref<Button> g_pressed;

}  // namespace

// Returns false and leaves out and pixelsPerUnit untouched when the object has no place on an
// active canvas.
bool Ui::ScreenRect(const GameObject* go, Rect& out, float* pixelsPerUnit) {
    Rect r;
    float scale = 1;
    Vector2 content;
    if (!CanvasRect(go, r, scale, content)) return false;
    out = {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
    // Includes the scales of the object and its ancestors, taken from the vertical axis: a canvas
    // scale of 2 with a card scaled to 0.5 gives 1 pixel per unit.
    if (pixelsPerUnit) *pixelsPerUnit = scale * content.y;
    return true;
}

// Alphas multiply up the whole chain, the object's own group included: 0.5 inside 0.5 gives 0.25.
// Without any group the result is 1.
float Ui::GroupAlpha(const GameObject* go) {
    float a = 1;
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>()) a *= g->alpha;
    return a;
}

Button* Ui::ButtonAt(Vector2 p) { return TopButtonAt(p); }

// Unlike ButtonAt this ignores interactable, so the image of a disabled button still counts as
// being under the pointer. One hit is enough, so the drawing order does not matter.
bool Ui::IsPointerOverElement(Vector2 p) {
    for (const auto& go : Engine::Get().objects()) {
        if (!go->activeInHierarchy() || !TakesHits(go.get()) || !BlocksRaycasts(go.get())) continue;
        Rect r;
        if (ScreenRect(go.get(), r) && r.Contains(p)) return true;
    }
    return false;
}

// Follows only the first touch in the list. Phases other than began, ended and cancelled leave the
// held button as it is, so sliding off and back on before release still clicks.
void Ui::ProcessPointer() {
    auto& in = Engine::Get().input();
    if (in.touches.empty()) return;
    const Touch& t = in.touches[0];
    if (t.phase == TouchPhase::Began) {
        // A press whose end was never seen would otherwise leave its button looking pressed.
        if (Button* old = g_pressed.get()) old->SetPressed(false);
        Button* b = TopButtonAt(t.position);
        g_pressed = b;
        if (b) b->SetPressed(true);
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        Button* b = g_pressed.get();
        // Cleared before the callbacks run, so whatever they do finds no button held.
        g_pressed = nullptr;
        if (!b) return;
        b->SetPressed(false);
        // A click needs the release to land on the same button, and the fresh lookup also drops it
        // if the button was disabled or covered by another in the meantime. A cancelled touch only
        // releases.
        if (t.phase == TouchPhase::Ended && TopButtonAt(t.position) == b) {
            // The sound name is read before the callbacks run, and b is not used after them.
            if (!b->clickSound.empty()) Engine::Get().audio().Play(b->clickSound);
            b->onClick.Invoke();
        }
    }
}

namespace {

// Adds a T to the target only when the source has one. The callbacks name each field, so a new
// component field has to be added to its callback in Duplicate or copies keep the default.
template <class T, class Copy>
void CopyComponent(const GameObject* from, GameObject* to, Copy copy) {
    if (const T* src = from->GetComponent<T>()) copy(*src, *to->AddComponent<T>());
}

}  // namespace

// Copies name, tag, active flag, local position and scale, and the five component types below,
// then does the same for the children; other components are not carried over. The parent must lie
// outside the original's own tree, or the copy would join the children being walked.
GameObject* Ui::Duplicate(const GameObject* original, Transform* parent) {
    GameObject* go = Engine::Get().CreateObject(original->name, parent);
    go->tag = original->tag;
    go->SetActive(original->activeSelf());
    go->transform()->SetLocalPosition(original->transform()->localPosition());
    go->transform()->SetLocalScale(original->transform()->localScale());
    CopyComponent<RectTransform>(original, go, [](const RectTransform& a, RectTransform& b) {
        b.anchorMin = a.anchorMin;
        b.anchorMax = a.anchorMax;
        b.pivot = a.pivot;
        b.anchoredPosition = a.anchoredPosition;
        b.sizeDelta = a.sizeDelta;
    });
    CopyComponent<CanvasGroup>(original, go, [](const CanvasGroup& a, CanvasGroup& b) {
        b.alpha = a.alpha;
        b.interactable = a.interactable;
        b.blocksRaycasts = a.blocksRaycasts;
    });
    CopyComponent<Image>(original, go, [](const Image& a, Image& b) {
        b.sprite = a.sprite;
        b.color = a.color;
        b.fillMethod = a.fillMethod;
        b.fillAmount = a.fillAmount;
        b.preserveAspect = a.preserveAspect;
        b.raycastTarget = a.raycastTarget;
    });
    CopyComponent<Text>(original, go, [](const Text& a, Text& b) {
        b.text = a.text;
        b.fontSize = a.fontSize;
        b.color = a.color;
        b.alignment = a.alignment;
        b.bold = a.bold;
        b.raycastTarget = a.raycastTarget;
    });
    // onClick is left out, so the copy does not fire the original's actions and the caller has to
    // bind its own.
    CopyComponent<Button>(original, go, [](const Button& a, Button& b) {
        b.interactable = a.interactable;
        b.clickSound = a.clickSound;
    });
    // The children come last because each needs the new object's transform as its parent.
    for (const Transform* child : original->transform()->children()) Duplicate(child->gameObject(), go->transform());
    return go;
}

// --- labels -----------------------------------------------------------------------------------

namespace {
std::vector<GuiLabel>& LabelList() {
    static std::vector<GuiLabel> labels;
    return labels;
}
}  // namespace

// Labels pile up in call order until ClearLabels, so text that should stay has to be added again
// after each clear.
void Gui::Label(Rect rect, std::string text, int fontSize, Color color) {
    LabelList().push_back({rect, std::move(text), fontSize, color});
}
// This is the live list, not a copy: a later Label or ClearLabels call can invalidate references
// to its elements.
const std::vector<GuiLabel>& Gui::Labels() { return LabelList(); }
void Gui::ClearLabels() { LabelList().clear(); }

}  // namespace engine
