// A headless world for scene tests: an engine with a scene loaded from JSON text or from a
// scene file, stepped at 60 frames per second, with an injected primary touch and device
// gravity, and every log line captured.
//
//   TestWorld w;
//   w.LoadText(R"({"objects": [ ... ]})");
//   w.TouchDown({540, 900});
//   w.Step(10);
//   w.TouchMove({660, 900});
//   w.StepSeconds(0.5f);
//   EXPECT_TRUE(w.log().Contains("Goal!"));
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/log.h"

namespace pourpaw::test {

class TestWorld {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit TestWorld(bool echoLog = false);
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    engine::Engine& engine() { return _engine; }
    engine::LogCapture& log() { return _log; }

    // Loads a scene from JSON text (prefabs come from the game's scene folder) and creates
    // its components; throws SceneLoadError on bad content.
    void LoadText(std::string_view json, const std::string& name = "TestScene");
    // Loads assets/scenes/NAME.json of the game.
    void LoadScene(const std::string& name);
    void LoadFile(const std::filesystem::path& file);

    // Runs frames of 1/60 s each; the injected touch advances its phase after every frame
    // (Began and Moved become Stationary, Ended and Canceled go away).
    void Step(int frames = 1);
    // Runs the frames that make up `seconds` (rounded to whole frames).
    void StepSeconds(float seconds);
    // Runs frames until pred() holds, at most maxFrames; returns whether it held.
    template <class Pred>
    bool StepUntil(Pred pred, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }

    double time() { return _engine.time().sinceStart; }
    std::uint64_t frame() { return _engine.time().frameCount; }

    // An object by path ("/Main", "/Stage1/Floor1/Obstacles/Item"); throws when absent.
    engine::GameObject* Find(std::string_view path) const;
    template <class T>
    T* Get(std::string_view path) const {
        T* c = Find(path)->GetComponent<T>();
        if (!c) throw std::runtime_error("TestWorld: no such component on " + std::string(path));
        return c;
    }

    // --- input --------------------------------------------------------------------------
    void TouchDown(engine::Vector2 p, int fingerId = 0);
    void TouchMove(engine::Vector2 p);  // Moved in the next frame
    void TouchUp();                     // Ended in the next frame, at the last position
    void TouchCancel();                 // Canceled in the next frame
    bool touching() const { return _touching; }
    void SetGravity(engine::Vector3 g) { _engine.input().gravity = g; }
    // A key pressed before the next frame.
    void PressKey(engine::KeyCode key) { _engine.input().keysDown.push_back(key); }
    void SetScreen(int width, int height);

  private:
    void AfterFrame();

    engine::LogCapture _log;
    engine::Engine _engine;
    bool _touching = false;
};

}  // namespace pourpaw::test
