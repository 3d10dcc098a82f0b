/*
 * Implements the headless world that scene tests load, step and touch. Loading reads scene text,
 * applies its settings to the engine and hands the objects over; stepping runs fixed-length
 * frames, with AfterFrame tidying the injected input after each. Touch calls only edit the
 * engine's input, so they take effect in the next Step.
 */
#include "support/test_world.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/scene_loader.h"

namespace pourpaw::test {

using namespace engine;

TestWorld::TestWorld(bool echoLog) : _log(echoLog) {
    _engine.screen().width = 1080;
    _engine.screen().height = 1920;
}

void TestWorld::LoadText(std::string_view json, const std::string& name) {
    LoadedScene scene = LoadSceneText(json, name, _engine.assetDir / "scenes");
    // The settings go in before the objects, so the objects enter an engine that already uses the
    // scene's step and default ease.
    _engine.time().fixedDeltaTime = scene.settings.fixedStep;
    _engine.tweens().defaultEase = scene.settings.defaultEase;
    _engine.Adopt(std::move(scene.objects));
}

void TestWorld::LoadScene(const std::string& name) {
    _engine.LoadSceneNow(name);
}

void TestWorld::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("TestWorld: cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    LoadText(text.str(), file.string());
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        _engine.Frame(kFrame);
        AfterFrame();
    }
}

void TestWorld::StepSeconds(float seconds) {
    // Division by a float frame length may land just under a whole number; truncating would then
    // lose a frame. 0.95 s gives 57 frames, and less than half a frame gives none.
    Step(static_cast<int>(std::lround(seconds / kFrame)));
}

GameObject* TestWorld::Find(std::string_view path) const {
    std::string_view rest = path;
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    std::string_view rootName = rest.substr(0, rest.find('/'));
    // "/Group/Item/Look" splits into root "Group" and the remainder "Item/Look". Without a further
    // slash the root name is the whole rest, and the remainder stays empty.
    std::string_view below =
        rootName.size() < rest.size() ? rest.substr(rootName.size() + 1) : std::string_view{};
    for (GameObject* root : _engine.Roots()) {
        if (root->name != rootName) continue;
        if (below.empty()) return root;
        // Root names may repeat, so a root without the wanted child does not end the search; the
        // next root of that name is tried.
        if (Transform* t = root->transform()->Find(below)) return t->gameObject();
    }
    throw std::runtime_error("TestWorld: no object " + std::string(path));
}

// --- input ------------------------------------------------------------------------------------

void TestWorld::TouchDown(Vector2 p, int fingerId) {
    Touch t;
    t.fingerId = fingerId;
    t.position = p;
    t.phase = TouchPhase::Began;
    _engine.input().touches = {t};
    _touching = true;
}

void TestWorld::TouchMove(Vector2 p) {
    auto& touches = _engine.input().touches;
    if (touches.empty()) throw std::logic_error("TestWorld: TouchMove without a touch");
    // The delta needs the old position, so it is taken before the position is overwritten: from x
    // 540 to 660 it is 120.
    touches[0].deltaPosition = p - touches[0].position;
    touches[0].position = p;
    touches[0].phase = TouchPhase::Moved;
}

void TestWorld::TouchUp() {
    auto& touches = _engine.input().touches;
    if (touches.empty()) throw std::logic_error("TestWorld: TouchUp without a touch");
    touches[0].deltaPosition = {};
    // The touch stays in the list so that the next frame can see its end; AfterFrame then removes
    // it, and touching() stays true until that point.
    touches[0].phase = TouchPhase::Ended;
}

void TestWorld::TouchCancel() {
    auto& touches = _engine.input().touches;
    if (touches.empty()) throw std::logic_error("TestWorld: TouchCancel without a touch");
    touches[0].phase = TouchPhase::Canceled;
}

void TestWorld::SetScreen(int width, int height) {
    _engine.screen().width = width;
    _engine.screen().height = height;
}

// Must run after the engine's frame, never before it, or keys and ended touches would vanish
// unseen. Clearing the delta keeps one move from counting again in later frames.
void TestWorld::AfterFrame() {
    _engine.input().keysDown.clear();
    auto& touches = _engine.input().touches;
    if (touches.empty()) return;
    Touch& t = touches[0];
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        touches.clear();
        _touching = false;
    } else {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

}  // namespace pourpaw::test
