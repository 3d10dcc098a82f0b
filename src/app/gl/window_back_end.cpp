// The window back end: a portrait GLFW window with an OpenGL 3.3 core context, vsync, the
// mouse as the primary touch and the arrow keys or a gamepad stick as the device tilt.
// While the window is minimised or has lost focus no frames run, so game time stands still
// and picks up where it was (the time scale the game sets is never touched); the engine hears
// of the focus change, and the game opens its pause menu. Escape and P go to the game; an
// Escape that no scene used (one without a pause menu) closes the window.
#include "app/gl/gl_api.h"  // before GLFW, which must not pull in its own GL header
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/back_end.h"
#include "app/gl/desktop_input.h"
#include "app/gl/frame_pacer.h"
#include "app/gl/renderer.h"
#include "app/median.h"
#include "app/startup_steps.h"
#include "platform/audio/openal_device.h"
#include "platform/log.h"
#include "replay/replay_player.h"

namespace pourpaw {

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct WindowState {
    engine::Engine* engine = nullptr;
    bool reportFocus = true;  // not in a screenshot run: a virtual display may never give focus
    bool paused = false;      // minimised or focus lost
    bool iconified = false;
    bool unfocused = false;
    int presses = 0;  // left-button presses since the last frame
    ReplayPlayer* replay = nullptr;
    std::vector<engine::KeyCode> keys;  // pressed since the last frame
};

// Called once the window's events are read: what counts is where focus ended up. A window
// system may take focus away and give it back within one batch of events (an X server with no
// window manager does as the window opens), which must not open the pause menu.
void UpdatePaused(WindowState* s) {
    s->paused = s->iconified || s->unfocused;
    if (s->reportFocus) s->engine->SetFocused(!s->paused);
}

void OnFocus(GLFWwindow* w, int focused) {
    static_cast<WindowState*>(glfwGetWindowUserPointer(w))->unfocused = !focused;
}

void OnIconify(GLFWwindow* w, int iconified) {
    static_cast<WindowState*>(glfwGetWindowUserPointer(w))->iconified = iconified != 0;
}

void OnMouseButton(GLFWwindow* w, int button, int action, int) {
    auto* s = static_cast<WindowState*>(glfwGetWindowUserPointer(w));
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS) ++s->presses;
}

// The shortest frame: the display's refresh period (60 Hz where the window system does not
// say), a little under it so that a vsync'd swap is never missed because of the cap.
double DisplayInterval() {
    const GLFWvidmode* mode = glfwGetPrimaryMonitor() ? glfwGetVideoMode(glfwGetPrimaryMonitor()) : nullptr;
    return 0.95 / (mode && mode->refreshRate > 0 ? mode->refreshRate : 60);
}

// The window's title tells how a replay plays.
void ShowReplayState(GLFWwindow* w, const ReplayPlayer& r) {
    std::string title = "Pourpaw — replay " + std::to_string(r.speed()) + "×";
    if (r.ended()) title += " (end)";
    else if (r.skipping()) title += " (skipping to the attempt)";
    else if (r.paused()) title += " (paused: space plays, → steps)";
    glfwSetWindowTitle(w, title.c_str());
}

void OnKey(GLFWwindow* w, int key, int, int action, int) {
    auto* s = static_cast<WindowState*>(glfwGetWindowUserPointer(w));
    if (!s->replay) {
        if (action != GLFW_PRESS) return;
        if (key == GLFW_KEY_ESCAPE) s->keys.push_back(engine::KeyCode::Escape);
        if (key == GLFW_KEY_P) s->keys.push_back(engine::KeyCode::P);
        return;
    }
    // A replay plays what was recorded: no key reaches the game, and Escape closes the window.
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(w, GLFW_TRUE);
    if (action == GLFW_RELEASE) return;
    // A replay's controls: 1, 2, 4 set the speed, space pauses, → (or .) steps one frame.
    switch (key) {
        case GLFW_KEY_1: s->replay->SetSpeed(1); break;
        case GLFW_KEY_2: s->replay->SetSpeed(2); break;
        case GLFW_KEY_4: s->replay->SetSpeed(4); break;
        case GLFW_KEY_SPACE:
            if (action == GLFW_PRESS) s->replay->TogglePause();
            break;
        case GLFW_KEY_RIGHT:
        case GLFW_KEY_PERIOD: s->replay->Step(); break;
        default: return;
    }
    ShowReplayState(w, *s->replay);
}

void OnGlfwError(int code, const char* text) { std::fprintf(stderr, "pourpaw: window: %s (%d)\n", text, code); }

float StickAxis(float v) { return std::abs(v) < 0.15f ? 0.0f : v; }

class WindowBackEnd final : public BackEnd {
public:
    int Start(engine::Engine& engine, const Options& options) override;
    bool Frame(engine::Engine& engine) override;
    int Stop(engine::Engine& engine) override;

private:
    Options _options;
    GLFWwindow* _window = nullptr;
    WindowState _state;
    std::unique_ptr<gl::Renderer> _renderer;
    gl::FramePacer _pacer;
    gl::DesktopInput _input;
    bool _stats = false;
    std::vector<double> _simMs, _renderMs;
    double _windowMs = 0, _rendererMs = 0, _firstFrameMs = -1;
    double _gameTime = 0;
    int _fbw = 0, _fbh = 0;
    int _exitCode = 0;
};

int WindowBackEnd::Start(engine::Engine& engine, const Options& options) {
    _options = options;
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        std::fprintf(stderr, "pourpaw: no window system (is DISPLAY set?); run with --headless\n");
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_FALSE);
    _window = glfwCreateWindow(options.width, options.height, "Pourpaw", nullptr, nullptr);
    if (!_window) {
        std::fprintf(stderr, "pourpaw: cannot open a %d x %d window with OpenGL 3.3\n", options.width,
                     options.height);
        glfwTerminate();
        return 1;
    }
    _state.replay = _replay;
    _state.engine = &engine;
    _state.reportFocus = !options.screenshot && !_replay;
    glfwSetWindowUserPointer(_window, &_state);
    if (_replay) ShowReplayState(_window, *_replay);
    glfwSetWindowFocusCallback(_window, OnFocus);
    glfwSetWindowIconifyCallback(_window, OnIconify);
    glfwSetKeyCallback(_window, OnKey);
    glfwSetMouseButtonCallback(_window, OnMouseButton);
    glfwMakeContextCurrent(_window);
    glfwSwapInterval(1);
    _windowMs = startup_steps::SinceStartMs();
    startup_steps::Mark("window");

    try {
        _renderer = std::make_unique<gl::Renderer>(POURPAW_GENERATED_ART_DIR);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pourpaw: %s\n", e.what());
        glfwDestroyWindow(_window);
        glfwTerminate();
        _window = nullptr;
        return 1;
    }
    _rendererMs = startup_steps::SinceStartMs();
    startup_steps::Part("shaders", _renderer->shaderMs());
    startup_steps::Part("font", _renderer->fontMs());
    startup_steps::Mark("renderer");

    // The scene was laid out for the requested size; if the window system gave another,
    // start the scene again so that its layout sees the real screen.
    glfwGetFramebufferSize(_window, &_fbw, &_fbh);
    if (_fbw > 0 && _fbh > 0 && (_fbw != engine.screen().width || _fbh != engine.screen().height)) {
        engine.screen().width = _fbw;
        engine.screen().height = _fbh;
        try {
            engine.LoadSceneNow(engine.sceneName());
        } catch (const std::exception& e) {
            engine::Debug::LogError(e.what());
        }
        startup_steps::Mark("scene again");
    }

    // A run measured in game time steps at the frame rate, so it plays the same as headless.
    _pacer = gl::FramePacer(options.seconds ? std::optional<double>(1.0 / std::max(1, options.fps)) : std::nullopt);
    _pacer.SetMinimumInterval(DisplayInterval());
    // POURPAW_FRAME_STATS=finish times the passes by waiting for each (for a software GL).
    const char* stats = std::getenv("POURPAW_FRAME_STATS");
    _stats = stats != nullptr;
    if (_stats)
        _renderer->EnablePassTiming(std::string(stats) == "finish" ? gl::GpuPassTimer::Mode::Finish
                                                                   : gl::GpuPassTimer::Mode::Queries);
    return 0;
}

bool WindowBackEnd::Frame(engine::Engine& engine) {
    if (glfwWindowShouldClose(_window)) return false;
    glfwPollEvents();
    UpdatePaused(&_state);
    // A screenshot run goes on regardless: a virtual display may never give focus.
    _pacer.SetPaused(_state.paused && !_options.screenshot);
    const double now = startup_steps::SinceStartMs() / 1000;
    if (double wait = _pacer.WaitBefore(now); wait > 0) {
        glfwWaitEventsTimeout(wait);
        return true;
    }
    std::optional<double> step = _pacer.Next(now);
    if (!step) {
        glfwWaitEventsTimeout(0.25);
        return true;
    }
    const double dt = *step;

    glfwGetFramebufferSize(_window, &_fbw, &_fbh);
    if (_fbw <= 0 || _fbh <= 0) return true;
    int ww = 1, wh = 1;
    glfwGetWindowSize(_window, &ww, &wh);
    double cx = 0, cy = 0;
    glfwGetCursorPos(_window, &cx, &cy);
    gl::RawPointer pointer;
    pointer.held = glfwGetMouseButton(_window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    pointer.presses = std::exchange(_state.presses, 0);
    pointer.position = {static_cast<float>(cx * _fbw / std::max(1, ww)),
                        static_cast<float>(_fbh - cy * _fbh / std::max(1, wh))};
    float tx = 0, ty = 0;
    if (glfwGetKey(_window, GLFW_KEY_RIGHT) == GLFW_PRESS) tx += 1;
    if (glfwGetKey(_window, GLFW_KEY_LEFT) == GLFW_PRESS) tx -= 1;
    if (glfwGetKey(_window, GLFW_KEY_UP) == GLFW_PRESS) ty += 1;
    if (glfwGetKey(_window, GLFW_KEY_DOWN) == GLFW_PRESS) ty -= 1;
    GLFWgamepadstate pad;
    if (glfwJoystickIsGamepad(GLFW_JOYSTICK_1) && glfwGetGamepadState(GLFW_JOYSTICK_1, &pad)) {
        tx += StickAxis(pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X]);
        ty -= StickAxis(pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]);  // the stick reads down as +
    }
    engine.screen().width = _fbw;
    engine.screen().height = _fbh;
    _input.UpdatePointer(engine.input(), pointer);
    _input.UpdateTilt(engine.input(), tx, ty, static_cast<float>(dt));
    engine.input().keysDown.swap(_state.keys);
    _state.keys.clear();

    Clock::time_point t0 = Clock::now();
    if (!_replay) {
        engine.Frame(static_cast<float>(dt));
    } else {
        // A replay runs its own frame lengths, as many frames as its speed asks (none while
        // paused); the run before an attempt goes by as fast as a smooth window allows.
        const bool skipping = _replay->skipping(), ended = _replay->ended();
        const int runs = _replay->FramesThisTick();
        for (int i = 0; i < runs; ++i) {
            engine.Frame(static_cast<float>(dt));
            if (skipping && (!_replay->skipping() || Ms(Clock::now() - t0) > 25)) break;
        }
        if (skipping != _replay->skipping() || ended != _replay->ended()) ShowReplayState(_window, *_replay);
    }
    Clock::time_point t1 = Clock::now();
    const bool first = _firstFrameMs < 0;
    if (first) startup_steps::Mark("first game frame");
    // Escape that the game did not take closes the window (a replay's recorded keys aside).
    if (!_replay && engine::Input::GetKeyDown(engine::KeyCode::Escape)) glfwSetWindowShouldClose(_window, GLFW_TRUE);
    engine.input().keysDown.clear();
    try {
        _renderer->Draw(engine, _fbw, _fbh);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pourpaw: %s\n", e.what());
        _exitCode = 1;
        return false;
    }
    if (_stats) glFinish();
    Clock::time_point t2 = Clock::now();
    if (first) {
        _firstFrameMs = startup_steps::SinceStartMs();
        startup_steps::Part("pictures", _renderer->picturesMs());
        startup_steps::Mark("first drawing");
        // Sound comes after the first picture: opening the device must not delay it.
        engine.audio().SetDevice(engine::OpenDefaultAudioDevice(engine.assetDir));
        startup_steps::Mark("then audio");
    }
    _simMs.push_back(Ms(t1 - t0));
    _renderMs.push_back(Ms(t2 - t1));
    glfwSwapBuffers(_window);

    _gameTime += dt;
    if (engine.quitRequested()) return false;
    // A replay's seconds are its own recorded time (it may run faster, slower or stand still).
    const double ran = _replay ? engine.time().unscaledSinceStart : _gameTime;
    if (_options.seconds && ran + 1e-9 >= *_options.seconds) return false;
    return true;
}

int WindowBackEnd::Stop(engine::Engine& engine) {
    if (!_window) return _exitCode;
    engine.audio().SetDevice(nullptr);
    if (_options.screenshot && _exitCode == 0) {
        std::string error;
        if (!gl::WritePng(*_options.screenshot, _renderer->ReadFrame(), error)) {
            std::fprintf(stderr, "pourpaw: screenshot: %s\n", error.c_str());
            _exitCode = 1;
        }
    }
    if (_stats) {
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::fprintf(stderr,
                     "pourpaw: %zu frames at %d x %d: simulation median %.2f ms, rendering median %.2f ms, "
                     "first frame %.0f ms after start (window %.0f ms, renderer %.0f ms), peak memory %.1f MB\n",
                     _simMs.size(), _fbw, _fbh, Median(_simMs), Median(_renderMs), _firstFrameMs, _windowMs,
                     _rendererMs, static_cast<double>(ru.ru_maxrss) / 1024.0);
        std::fprintf(stderr, "pourpaw: start to first frame, ms: %s\n", startup_steps::Summary().c_str());
        const std::string passes = _renderer->passTimer().Summary();
        if (!passes.empty())
            std::fprintf(stderr, "pourpaw: GPU (%s) median ms per pass over %d frames, %s: %s\n",
                         reinterpret_cast<const char*>(glGetString(GL_RENDERER)), _renderer->passTimer().framesTimed(),
                         _renderer->passTimer().mode() == gl::GpuPassTimer::Mode::Finish ? "each waited for"
                                                                                         : "timer queries",
                         passes.c_str());
    }
    _renderer.reset();
    glfwDestroyWindow(_window);
    glfwTerminate();
    _window = nullptr;
    return _exitCode;
}

}  // namespace

std::unique_ptr<BackEnd> MakeWindowBackEnd() { return std::make_unique<WindowBackEnd>(); }

}  // namespace pourpaw
