/*
 * Adds up per-frame rates until an interval of game time has run out, then turns them into a mean,
 * a slow average and a median estimate, and writes one of the results to the Text. The average
 * sets how far the median may move, so it is updated first.
 */
#include "ui/qo_fps_display.h"

#include <cmath>
#include <cstdio>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/type_registry.h"
#include "platform/ui.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(QoFPSDisplay)

void QoFPSDisplay::Describe(engine::TypeBuilder<QoFPSDisplay>& t) {
    t.Field("updateInterval", &QoFPSDisplay::updateInterval)
        .Field("showMedian", &QoFPSDisplay::showMedian)
        .Field("medianLearnrate", &QoFPSDisplay::medianLearnrate)
        .Method("ResetMedianAndAverage", &QoFPSDisplay::ResetMedianAndAverage);
}

void QoFPSDisplay::ResetMedianAndAverage() {
    median = 0;
    average = 0;
}

void QoFPSDisplay::OnStart() {
    fpsText = GetComponent<engine::Text>();
    if (!fpsText)
        engine::Debug::LogError("QoFPSDisplay on '" + gameObject()->name +
                                "': the object has no Text; the frame rate is measured but not shown");
    timeleft = updateInterval;
}

void QoFPSDisplay::OnUpdate() {
    const float dt = engine::Time::deltaTime();
    // While game time stands still (time scale 0) a frame has no rate; such frames are left
    // out rather than divided by zero, and the interval waits for time to run again.
    if (!(dt > 0)) return;
    timeleft -= dt;
    // dt is scaled time, so the scale cancels out: at scale 0.5 a dt of 0.01 s counts as 50 frames
    // per second.
    accum += engine::Time::timeScale() / dt;
    ++frames;
    if (timeleft > 0) return;

    currentFPS = accum / static_cast<float>(frames);
    average = average + (std::fabs(currentFPS) - average) * 0.1f;
    const float diff = currentFPS - median;
    // The median moves by a limited step and never overshoots: with average 60 and rate 0.05 the
    // limit is 3, so 50 goes to 53 towards 60, while a gap of 1 is closed exactly.
    const float step = std::fmin(average * medianLearnrate, std::fabs(diff));
    median = median + (diff >= 0 ? step : -step);

    if (fpsText) {
        const float v = showMedian ? median : currentFPS;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f FPS (%.1f ms)", static_cast<double>(v), 1000.0 / static_cast<double>(v));
        fpsText->text = buf;
    }
    accum = 0;
    frames = 0;
    // Starts a full interval; time overrun in the last one is not carried over.
    timeleft = updateInterval;
}

}  // namespace pourpaw
