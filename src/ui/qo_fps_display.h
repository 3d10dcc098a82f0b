// Shows the frame rate and frame time in the UI text on its own object, measured over
// intervals of game time and optionally smoothed by a running median estimate.
#pragma once

#include "platform/component.h"

namespace engine {
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class QoFPSDisplay : public engine::Component {
public:
    float updateInterval = 0.5f;   // seconds of scaled game time per measurement
    bool showMedian = false;       // show the median estimate instead of the interval's rate
    float medianLearnrate = 0.05f; // the median's step, as a fraction of the average
    float accum = 0;               // sum of per-frame rates in the current interval
    int frames = 0;                // frames in the current interval
    float timeleft = 0;            // time left in the current interval
    float currentFPS = 0;          // rate of the last finished interval
    float median = 0;
    float average = 0;             // exponential, factor 0.1
    engine::Text* fpsText = nullptr;  // the text on this object, found at start

    float CurrentFPS() const { return currentFPS; }
    float FPSMedian() const { return median; }
    float FPSAverage() const { return average; }
    void ResetMedianAndAverage();

    static void Describe(engine::TypeBuilder<QoFPSDisplay>& t);

protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace pourpaw
