#include "ui/fps_counter.h"

#include <cstdio>

#include "platform/engine.h"
#include "platform/type_registry.h"
#include "platform/ui.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(FPSCounter)

void FPSCounter::Describe(engine::TypeBuilder<FPSCounter>&) {}

void FPSCounter::OnUpdate() {
    Measure();
    DrawLabel();
}

void FPSCounter::Measure() {
    const float dt = engine::Time::deltaTime();
    // A frame of stopped game time (time scale 0) has no rate; it is left out.
    if (!(dt > 0)) return;
    _timeleft -= dt;
    _accum += engine::Time::timeScale() / dt;
    ++_frames;
    if (_timeleft > 0) return;
    _fps = _accum / static_cast<float>(_frames);
    _timeleft = _updateInterval;
    _accum = 0;
    _frames = 0;
}

void FPSCounter::DrawLabel() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "FPS: %.2f", static_cast<double>(_fps));
    engine::Gui::Label({10, 10, 300, 50}, buf, 40);
}

}  // namespace pourpaw
