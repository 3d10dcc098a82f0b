// Counts down from a set number of seconds of game time, shows the remaining time as text and
// as a shrinking bar, and raises one event when a set fraction of the time is left and another
// when the time is up.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/event.h"

namespace engine {
class Image;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

// One of the timer's events: calls bound in scene content ({"calls": [bindings]}) and
// listeners added in code, raised in that order (listeners in the order of adding). A
// listener that throws is reported and the rest still run.
class TimerEvent {
public:
    using ListenerId = int;
    ListenerId Add(std::function<void()> listener);  // the id removes it again
    bool Remove(ListenerId id);                      // false when no such listener is left
    void Raise() const;
    int ListenerCount() const { return _calls.ListenerCount() + static_cast<int>(_listeners.size()); }

    static void Describe(engine::TypeBuilder<TimerEvent>& t);

private:
    engine::Event _calls;
    std::vector<std::pair<ListenerId, std::function<void()>>> _listeners;
    ListenerId _nextId = 1;
};

class CountDownTimer : public engine::Component {
public:
    engine::Text* textTimer = nullptr;        // shows the remaining seconds
    engine::Image* progressBarMem = nullptr;  // fill amount: remaining ÷ total
    TimerEvent TimerTimeUpHandler;            // once when the time is up
    TimerEvent TimerSpecificTimeUpHandler;    // once per run, when the remaining fraction drops below the threshold

    // The timer created last (null once it is destroyed).
    static CountDownTimer* Instance() { return _instance; }

    // Stores the run's settings; neither resets nor starts. maxsec must be positive.
    void SetTimer(float maxsec, bool isShowProgressBar, bool isShowTimer, int decimalPlaces);
    // The early event's threshold as a fraction of the total; 0 or less: no early event.
    void SetSpecificTimePer(float per);
    void StartTimer();  // restarts from the total and re-arms the early event
    void StopTimer();   // raises nothing; time and displays stay
    void ResetTimer();
    // The text: sec with 0, 1 or 2 decimals, rounded half away from zero; any other number of
    // decimals leaves the text as it is.
    void SetTimerText(float sec);
    void SetTimerTextVisible(bool b);

    // Read-only views for tools and tests.
    float remainingTime() const { return _accumulateTime; }
    bool timerEnabled() const { return _timerEnabled; }

    // The text SetTimerText shows for sec, or false when decimalPlaces is not 0, 1 or 2.
    static bool FormatSeconds(float sec, int decimalPlaces, std::string& out);

    static void Describe(engine::TypeBuilder<CountDownTimer>& t);

protected:
    void OnCreate() override;
    void OnUpdate() override { UpdateTimer(); }
    void OnDestroy() override;

private:
    void UpdateTimer();
    void ResetProgressBar();
    void UpdateProgressBar(float sec);
    engine::Text& RequireText() const;
    engine::Image& RequireBar() const;

    float _accumulateTime = 0;
    float _maxSec = 0;
    bool _timerEnabled = false;
    bool _isShowTimer = false;
    bool _isShowProgressBar = false;
    int _decimalPlaces = 0;
    float _specificPer = 0;
    bool _isAnnouncedspecificPer = false;

    static inline CountDownTimer* _instance = nullptr;
};

}  // namespace pourpaw
