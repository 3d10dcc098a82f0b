// The browser program: the same Start / Frame / Stop as the desktop's main, with Frame called
// from the browser's animation frame instead of a loop. The page mounts the data folder on
// IndexedDB and loads it before main runs (web/page/pourpaw-page.js).
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/web/web_page.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/services/file_io.h"

namespace pourpaw::web {

EM_JS(void, ShowPageErrorJs, (const char* text), { PourpawPage.showError(UTF8ToString(text)); });
EM_JS(double, CanvasLeftJs, (), { return Module.canvas.getBoundingClientRect().left; });
EM_JS(double, CanvasTopJs, (), { return Module.canvas.getBoundingClientRect().top; });
EM_JS(void, PersistDataJs, (), { PourpawPage.persist(); });

void ShowPageError(const char* text) { ShowPageErrorJs(text); }
void CanvasOrigin(double& left, double& top) {
    left = CanvasLeftJs();
    top = CanvasTopJs();
}
void PersistData() { PersistDataJs(); }

}  // namespace pourpaw::web

namespace {

// On the heap and never freed: the browser calls frames long after main has returned.
pourpaw::Program* g_program = nullptr;

EM_JS(void, ReportExitJs, (int code), { PourpawPage.exited(code); });

void OneFrame() {
    if (g_program->Frame()) return;
    emscripten_cancel_main_loop();
    ReportExitJs(g_program->Stop());
}

}  // namespace

// Read-outs for the page's tests (and a curious engineer's console): frames run so far, and how
// far an active object named `name` is turned from its rest, in degrees (-1: no such object).
extern "C" EMSCRIPTEN_KEEPALIVE double pourpaw_frame_count() {
    engine::Engine* e = g_program ? g_program->engine() : nullptr;
    return e ? static_cast<double>(e->time().frameCount) : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE double pourpaw_object_turn(const char* name) {
    if (!g_program || !g_program->engine()) return -1;
    engine::GameObject* go = engine::GameObject::Find(name);
    if (!go) return -1;
    return engine::Quaternion::Angle(engine::Quaternion::identity(), go->transform()->localRotation());
}

int main(int argc, char** argv) {
    // The page's folders first; arguments from the page's address may override them.
    std::vector<std::string> args = {"--assets", pourpaw::web::kAssetDir, "--data-dir", pourpaw::web::kDataDir};
    args.insert(args.end(), argv + 1, argv + argc);
    engine::SetAfterWriteHook(&pourpaw::web::PersistData);
    g_program = new pourpaw::Program();
    if (std::optional<int> code = g_program->Start(args)) {
        ReportExitJs(*code);
        return *code;
    }
    // 0 frames per second: the browser's animation frame paces the game; 0: main returns.
    emscripten_set_main_loop(OneFrame, 0, 0);
    return 0;
}
