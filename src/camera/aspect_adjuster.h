// Adapts a scene laid out for the 750 × 1334 portrait reference to the real screen: canvases
// keep their layout by width on screens at least as tall as the reference and by height on
// wider ones (so the whole reference layout is always on the screen), and the cameras'
// vertical field of view widens from 60° to 70° between the reference shape and the tall
// 1125 × 2436 shape. It adapts when created, and again whenever the screen changes size
// afterwards (a resized window, a browser page rotated or its toolbar shown), also while the
// game is paused; a screen without a usable size (a minimised window) keeps the last shape.
#pragma once

#include <vector>

#include "platform/component.h"

namespace engine {
class Camera;
class Canvas;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class AspectAdjuster : public engine::Component {
public:
    std::vector<engine::Camera*> cameraList;  // cameras whose field of view is set
    std::vector<engine::Canvas*> canvasList;  // canvases whose scaler is switched

    // Fixed shapes, not settings of the scene content.
    float widthThreshold = 750;   // kept for the layout tools; no operation reads it
    float heightThreshold = 1479; // kept for the layout tools; no operation reads it
    float widthX = 1125;          // the tall reference screen
    float heightX = 2436;
    float width8 = 750;  // the base reference screen
    float height8 = 1334;

    static void Describe(engine::TypeBuilder<AspectAdjuster>& t);

protected:
    void OnCreate() override;
    void OnUpdate() override;
    bool UpdatesWhilePaused() const override { return true; }

private:
    void Adjust();
    void AdjustCanvas();
    void AdjustCamera();
    void SetAllCameraFieldOfView(float fov);
    // The screen's height ÷ width; the base shape when the screen has no usable size.
    float Aspect() const;
    static bool ScreenUsable();

    int _adjustedWidth = 0, _adjustedHeight = 0;  // the screen size the scene was last adapted to
};

}  // namespace pourpaw
