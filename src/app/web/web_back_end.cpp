// The browser back end: a WebGL2 context on the page's canvas, drawn by the same renderer as
// the desktop (GLSL ES 3.00). Touches are the game's touches (every finger, with cancel);
// the mouse is the primary touch on a laptop; the device's motion sensor gives the gravity
// vector of gyro mode (the arrow keys stand in where no sensor reports). While the page is
// hidden no frames run, as with a window that lost focus on the desktop. The canvas fills
// the page at the device pixel ratio, capped so a frame stays in budget.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "app/back_end.h"
#include "app/gl/desktop_input.h"
#include "app/gl/frame_pacer.h"
#include "app/gl/gl_api.h"
#include "app/gl/renderer.h"
#include "app/median.h"
#include "app/web/web_page.h"
#include "platform/audio/openal_device.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace pourpaw {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kMaxPixelRatio = 2.0;    // sharper than this costs fill time a phone lacks
constexpr double kMaxPixels = 1.5e6;      // and never more pixels than this in all

// The fingers on the canvas as the browser reports them between two frames.
struct Finger {
    int id = 0;           // the browser's identifier
    engine::Vector2 position, last;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    bool reported = false;  // went out in a frame at least once
    bool lifted = false;    // ended or cancelled, not yet reported as such
    bool cancelled = false;
};

class WebBackEnd final : public BackEnd {
public:
    int Start(engine::Engine& engine, const Options& options) override;
    bool Frame(engine::Engine& engine) override;
    int Stop(engine::Engine& engine) override;

private:
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL OnMotion(int type, const EmscriptenDeviceMotionEvent* e, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);

    void ResizeCanvas();
    engine::Vector2 ToPixels(double cssX, double cssY) const;
    void WriteTouches(engine::InputState& in);

    Options _options;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context = 0;
    std::unique_ptr<gl::Renderer> _renderer;
    gl::FramePacer _pacer;
    gl::DesktopInput _desktop;  // the mouse and the arrow keys
    std::vector<Finger> _fingers;
    gl::RawPointer _mouse;
    bool _keys[4] = {false, false, false, false};  // right, left, up, down
    bool _motionSeen = false;
    engine::Vector3 _gravity{0, 0, -1};
    bool _hidden = false;
    int _width = 1, _height = 1;  // canvas pixels
    double _cssWidth = 1, _cssHeight = 1;
    double _gameTime = 0;
    bool _firstFrameLogged = false;
    bool _stats = false;
    std::vector<double> _simMs, _renderMs;
};

int WebBackEnd::Start(engine::Engine& engine, const Options& options) {
    _options = options;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;     // the scene draws into a target of its own, then one blit
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;  // a blit needs a single-sampled canvas
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    _context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (_context <= 0) {
        std::fprintf(stderr, "pourpaw: this browser gives no WebGL2 context\n");
        web::ShowPageError("This browser cannot show the game: it has no WebGL 2. "
                           "Try a current Chrome, Firefox or Safari.");
        return 1;
    }
    emscripten_webgl_make_context_current(_context);
    // Float colour targets keep the liquid's edge smooth; the renderer falls back without.
    if (!emscripten_webgl_enable_extension(_context, "EXT_color_buffer_float"))
        engine::Debug::Log("pourpaw: no float colour targets here (EXT_color_buffer_float); the liquid uses 8 bits");
    try {
        _renderer = std::make_unique<gl::Renderer>(web::kArtDir, gl::GlslDialect::Es300);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pourpaw: %s\n", e.what());
        web::ShowPageError("The game could not start its renderer in this browser.");
        return 1;
    }

    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
    // Moves and the release anywhere on the page, so a drag that leaves the canvas ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnKey);
    emscripten_set_devicemotion_callback(this, EM_TRUE, OnMotion);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    EmscriptenVisibilityChangeEvent vis;
    if (emscripten_get_visibility_status(&vis) == EMSCRIPTEN_RESULT_SUCCESS) _hidden = vis.hidden;

    // The scene was laid out for the requested size; lay it out again for the page's.
    ResizeCanvas();
    if (_width != engine.screen().width || _height != engine.screen().height) {
        engine.screen().width = _width;
        engine.screen().height = _height;
        try {
            engine.LoadSceneNow(engine.sceneName());
        } catch (const std::exception& e) {
            engine::Debug::LogError(e.what());
        }
    }
    _pacer = gl::FramePacer(options.seconds ? std::optional<double>(1.0 / std::max(1, options.fps)) : std::nullopt);
    _stats = std::getenv("POURPAW_FRAME_STATS") != nullptr;
    return 0;
}

void WebBackEnd::ResizeCanvas() {
    emscripten_get_element_css_size(kCanvas, &_cssWidth, &_cssHeight);
    _cssWidth = std::max(1.0, _cssWidth);
    _cssHeight = std::max(1.0, _cssHeight);
    double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    ratio = std::min(ratio, std::sqrt(kMaxPixels / (_cssWidth * _cssHeight)));
    const int w = std::max(1, static_cast<int>(std::lround(_cssWidth * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(_cssHeight * ratio)));
    if (w != _width || h != _height) {
        _width = w;
        _height = h;
        emscripten_set_canvas_element_size(kCanvas, w, h);
    }
}

engine::Vector2 WebBackEnd::ToPixels(double cssX, double cssY) const {
    // Page coordinates run down from the top left; the game's up from the bottom left.
    return {static_cast<float>(cssX * _width / _cssWidth), static_cast<float>(_height - cssY * _height / _cssHeight)};
}

EM_BOOL WebBackEnd::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* b = static_cast<WebBackEnd*>(self);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const engine::Vector2 at = b->ToPixels(t.targetX, t.targetY);
        auto f = std::find_if(b->_fingers.begin(), b->_fingers.end(),
                              [&](const Finger& x) { return x.id == t.identifier && !x.lifted; });
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (f != b->_fingers.end()) continue;
            Finger n;
            n.id = static_cast<int>(t.identifier);
            n.position = n.last = at;
            b->_fingers.push_back(n);
        } else if (f != b->_fingers.end()) {
            f->position = at;
            if (type != EMSCRIPTEN_EVENT_TOUCHMOVE) {
                f->lifted = true;
                f->cancelled = type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
            }
        }
    }
    return EM_TRUE;  // no scrolling, no zoom, no mouse events made up from the touch
}

void WebBackEnd::WriteTouches(engine::InputState& in) {
    in.touches.clear();
    // The game numbers fingers from 0 in the order they came down, as the phone does.
    int index = 0;
    for (Finger& f : _fingers) {
        engine::Touch t;
        t.fingerId = index++;
        t.position = f.position;
        t.deltaPosition = f.reported ? f.position - f.last : engine::Vector2::zero();
        if (!f.reported) t.phase = engine::TouchPhase::Began;
        else if (f.lifted) t.phase = f.cancelled ? engine::TouchPhase::Canceled : engine::TouchPhase::Ended;
        else if (t.deltaPosition.x != 0 || t.deltaPosition.y != 0) t.phase = engine::TouchPhase::Moved;
        else t.phase = engine::TouchPhase::Stationary;
        in.touches.push_back(t);
        f.last = f.position;
        f.reported = true;
        f.phase = t.phase;
    }
    // A finger lifted after it was seen down goes once its end went out.
    std::erase_if(_fingers, [](const Finger& f) {
        return f.phase == engine::TouchPhase::Ended || f.phase == engine::TouchPhase::Canceled;
    });
}

EM_BOOL WebBackEnd::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* b = static_cast<WebBackEnd*>(self);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    // Positions relative to the canvas, also for events caught on the document.
    double x = static_cast<double>(e->targetX);
    double y = static_cast<double>(e->targetY);
    if (type != EMSCRIPTEN_EVENT_MOUSEDOWN) {
        double left = 0, top = 0;
        web::CanvasOrigin(left, top);
        x = e->clientX - left;
        y = e->clientY - top;
    }
    b->_mouse.position = b->ToPixels(x, y);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) b->_mouse.held = true;
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) b->_mouse.held = false;
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

EM_BOOL WebBackEnd::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto* b = static_cast<WebBackEnd*>(self);
    const char* names[] = {"ArrowRight", "ArrowLeft", "ArrowUp", "ArrowDown"};
    for (int i = 0; i < 4; ++i) {
        if (std::string_view(e->key) == names[i]) {
            b->_keys[i] = type == EMSCRIPTEN_EVENT_KEYDOWN;
            return EM_TRUE;
        }
    }
    return EM_FALSE;
}

EM_BOOL WebBackEnd::OnMotion(int, const EmscriptenDeviceMotionEvent* e, void* self) {
    auto* b = static_cast<WebBackEnd*>(self);
    // The sensor reports the push against gravity; the game wants gravity, unit length.
    const double x = e->accelerationIncludingGravityX, y = e->accelerationIncludingGravityY,
                 z = e->accelerationIncludingGravityZ;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.5) || !std::isfinite(length)) return EM_FALSE;  // an empty reading (no sensor)
    b->_gravity = {static_cast<float>(-x / length), static_cast<float>(-y / length), static_cast<float>(-z / length)};
    b->_motionSeen = true;
    return EM_FALSE;
}

EM_BOOL WebBackEnd::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* b = static_cast<WebBackEnd*>(self);
    b->_hidden = e->hidden;
    if (e->hidden) engine::Debug::Log("pourpaw: page hidden, the game pauses");
    // The same path as a desktop window losing focus: the game opens its pause menu, and a
    // player coming back finds it waiting there.
    engine::Engine::Get().SetFocused(!e->hidden);
    return EM_FALSE;
}

bool WebBackEnd::Frame(engine::Engine& engine) {
    _pacer.SetPaused(_hidden);
    std::optional<double> step = _pacer.Next(emscripten_get_now() / 1000.0);
    if (!step) return true;  // the browser calls again with the next animation frame
    const double dt = *step;

    ResizeCanvas();
    engine.screen().width = _width;
    engine.screen().height = _height;
    if (!_fingers.empty()) {
        _mouse.held = false;  // a finger takes over from a held mouse
        _desktop.UpdatePointer(engine.input(), _mouse);
        WriteTouches(engine.input());
    } else {
        _desktop.UpdatePointer(engine.input(), _mouse);
    }
    if (_motionSeen) {
        engine.input().gravity = _gravity;
    } else {
        const float tx = (_keys[0] ? 1.0f : 0.0f) - (_keys[1] ? 1.0f : 0.0f);
        const float ty = (_keys[2] ? 1.0f : 0.0f) - (_keys[3] ? 1.0f : 0.0f);
        _desktop.UpdateTilt(engine.input(), tx, ty, static_cast<float>(dt));
    }

    const double t0 = emscripten_get_now();
    engine.Frame(static_cast<float>(dt));
    const double t1 = emscripten_get_now();
    try {
        _renderer->Draw(engine, _width, _height);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pourpaw: %s\n", e.what());
        web::ShowPageError("The game stopped: drawing failed.");
        return false;
    }
    const double t2 = emscripten_get_now();
    if (!_firstFrameLogged) {
        _firstFrameLogged = true;
        // The page's clock starts at navigation, so this is the time to the first frame.
        std::printf("pourpaw: first frame %.0f ms after navigation (%d x %d canvas)\n", t2, _width, _height);
        // Sound comes after the first picture: making the sounds must not delay it.
        engine.audio().SetDevice(engine::OpenDefaultAudioDevice(engine.assetDir));
    }
    if (_stats) {
        _simMs.push_back(t1 - t0);
        _renderMs.push_back(t2 - t1);
        if (_simMs.size() == 300) {
            std::printf("pourpaw: 300 frames at %d x %d: simulation median %.2f ms, rendering median %.2f ms\n",
                        _width, _height, Median(_simMs), Median(_renderMs));
            _simMs.clear();
            _renderMs.clear();
        }
    }
    _gameTime += dt;
    if (engine.quitRequested()) return false;
    if (_options.seconds && _gameTime + 1e-9 >= *_options.seconds) return false;
    return true;
}

int WebBackEnd::Stop(engine::Engine& engine) {
    engine.audio().SetDevice(nullptr);
    _renderer.reset();
    if (_context > 0) emscripten_webgl_destroy_context(_context);
    _context = 0;
    return 0;
}

}  // namespace

std::unique_ptr<BackEnd> MakeWindowBackEnd() { return std::make_unique<WebBackEnd>(); }

}  // namespace pourpaw
