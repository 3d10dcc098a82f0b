/*
 * Fits a scene to the screen's height-to-width ratio by switching canvas scalers between width and
 * height matching and by setting one field of view on the listed cameras. Creation adapts once in
 * any case; after that, each update compares the screen size with the one last adapted to, and
 * adapts again when it differs and is usable. Canvases and cameras both take the ratio from
 * Aspect, so they follow the same shape.
 */
#include "camera/aspect_adjuster.h"

#include <cmath>
#include <string>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "util/qo_util.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(AspectAdjuster)

void AspectAdjuster::Describe(engine::TypeBuilder<AspectAdjuster>& t) {
    t.Field("cameraList", &AspectAdjuster::cameraList).Field("canvasList", &AspectAdjuster::canvasList);
}

void AspectAdjuster::OnCreate() {
    // An unusable size is only reported here: Adjust still runs and, through Aspect, applies the
    // base shape, which gives width matching and 60 degrees.
    if (!ScreenUsable())
        engine::Debug::LogError("AspectAdjuster on '" + gameObject()->name + "': the screen size " +
                                std::to_string(engine::Screen::width()) + " x " +
                                std::to_string(engine::Screen::height()) +
                                " has no usable shape; keeping the reference layout");
    Adjust();
}

void AspectAdjuster::OnUpdate() {
    if (engine::Screen::width() == _adjustedWidth && engine::Screen::height() == _adjustedHeight) return;
    // An unusable size is not recorded, so the check repeats each frame until the size is usable
    // or back to the recorded one.
    if (ScreenUsable()) Adjust();
}

void AspectAdjuster::Adjust() {
    AdjustCanvas();
    AdjustCamera();
    _adjustedWidth = engine::Screen::width();
    _adjustedHeight = engine::Screen::height();
}

bool AspectAdjuster::ScreenUsable() {
    // isfinite rejects the infinity or NaN of a zero width, and the second test rejects a zero
    // height.
    float a = QoUtil::ScreenAspect();
    return std::isfinite(a) && a > 0;
}

float AspectAdjuster::Aspect() const {
    // A zero-sized screen (a minimised window) would give an infinite or undefined shape and
    // with it an undefined field of view; it is treated as the base shape.
    return ScreenUsable() ? QoUtil::ScreenAspect() : height8 / width8;
}

void AspectAdjuster::AdjustCanvas() {
    const float a = Aspect();
    const float r8 = height8 / width8;
    // Wider than the reference: fit the height, so nothing is pushed off the top or bottom.
    const float match = r8 > a ? 1.0f : 0.0f;
    for (size_t i = 0; i < canvasList.size(); ++i) {
        engine::Canvas* canvas = canvasList[i];
        engine::CanvasScaler* scaler = canvas ? canvas->GetComponent<engine::CanvasScaler>() : nullptr;
        if (!scaler) {
            engine::Debug::LogError("AspectAdjuster on '" + gameObject()->name + "': canvasList[" +
                                    std::to_string(i) + "] " +
                                    (canvas ? "'" + canvas->gameObject()->name + "' has no CanvasScaler" : "is not set") +
                                    "; skipped");
            continue;
        }
        scaler->matchWidthOrHeight = match;
    }
}

void AspectAdjuster::AdjustCamera() {
    const float a = Aspect();
    const float r8 = height8 / width8;
    const float rX = heightX / widthX;
    float fov;
    if (r8 >= a) {
        fov = 60;
    } else if (rX <= a) {
        fov = 70;
    } else {
        // Linear between the two shapes: a ratio of 2.0 lies 0.2213 into the 0.3867 between 1.7787
        // and 2.1653, which gives about 65.7 degrees.
        fov = (a - r8) / (rX - r8) * 10 + 60;
    }
    SetAllCameraFieldOfView(fov);
}

void AspectAdjuster::SetAllCameraFieldOfView(float fov) {
    for (size_t i = 0; i < cameraList.size(); ++i) {
        if (!cameraList[i]) {
            engine::Debug::LogError("AspectAdjuster on '" + gameObject()->name + "': cameraList[" +
                                    std::to_string(i) + "] is not set; skipped");
            continue;
        }
        cameraList[i]->fieldOfView = fov;
    }
}

}  // namespace pourpaw
