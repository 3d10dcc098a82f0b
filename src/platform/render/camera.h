// A perspective camera looking along its transform's forward (+z), with a vertical field of
// view in degrees. The camera tagged "MainCamera" (else the first active one) is the one the
// game's view is drawn with.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

template <class T>
class TypeBuilder;

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.98f, 0.93f, 0.84f, 1};
    Color ambientColor{0.45f, 0.45f, 0.5f, 1};  // light that reaches every surface
    int depth = 0;                               // among several cameras: higher drawn later

    // The active camera tagged "MainCamera", else the first active camera; null if none.
    static Camera* main();

    // World → camera space (left-handed, z forward); camera → clip space for the aspect.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix(float aspect) const;
    // Pixels from the bottom-left corner of a screen of that size; z is the distance along
    // the view direction (negative behind the camera).
    Vector3 WorldToScreenPoint(Vector3 world, int screenWidth, int screenHeight) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;  // on the engine's screen
    // The inverse: the world point at pixels (x, y) from the bottom-left, `z` along the view.
    Vector3 ScreenToWorldPoint(Vector3 screen, int screenWidth, int screenHeight) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

    static void Describe(TypeBuilder<Camera>& t);
};

}  // namespace engine
