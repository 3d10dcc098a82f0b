// Draws the frame rate as a code-drawn label in the top-left corner of the screen.
#pragma once

#include "platform/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class FPSCounter : public engine::Component {
public:
    float shownFPS() const { return _fps; }

    static void Describe(engine::TypeBuilder<FPSCounter>& t);

protected:
    void OnUpdate() override;

private:
    void Measure();
    void DrawLabel() const;

    float _updateInterval = 0.5f;  // seconds of scaled game time
    float _accum = 0;
    int _frames = 0;
    float _timeleft = 0;  // 0: the first frame already finishes an interval
    float _fps = 0;       // the shown value
};

}  // namespace pourpaw
