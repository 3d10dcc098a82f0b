/*
 * Runs a countdown frame by frame and shows it as text and a bar. SetTimer stores the settings,
 * StartTimer refills the time and enables the run, and UpdateTimer then subtracts each frame's
 * time, redraws, and raises the early event before the final one. SetTimer has to come first:
 * without it the total is 0 and the first update already ends the run.
 */
#include "ui/count_down_timer.h"

#include <cmath>
#include <stdexcept>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "platform/compat/number_text.h"

namespace pourpaw {

using engine::TypeBuilder;

// --- TimerEvent ---------------------------------------------------------------------------

ENGINE_REGISTER_STRUCT(TimerEvent)

void TimerEvent::Describe(TypeBuilder<TimerEvent>& t) { t.Field("calls", &TimerEvent::_calls); }

TimerEvent::ListenerId TimerEvent::Add(std::function<void()> listener) {
    // Ids count up and are not given out again after a removal, so an old id cannot remove a newer
    // listener.
    ListenerId id = _nextId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

bool TimerEvent::Remove(ListenerId id) {
    for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
        if (it->first == id) {
            _listeners.erase(it);
            return true;
        }
    }
    return false;
}

void TimerEvent::Raise() const {
    _calls.Invoke();
    if (_listeners.empty()) return;
    // A copy: a listener may add or remove listeners (or start a new run) while we go.
    auto listeners = _listeners;
    // The copy is taken after the scene-bound calls, so listeners they add or remove already
    // count. Within this loop, a listener removed by another still runs this once, and one added
    // waits for the next raise.
    for (const auto& l : listeners) engine::Engine::Guarded(nullptr, "a CountDownTimer listener", l.second);
}

// --- CountDownTimer -------------------------------------------------------------------------

ENGINE_REGISTER_COMPONENT(CountDownTimer)

void CountDownTimer::Describe(TypeBuilder<CountDownTimer>& t) {
    t.Field("textTimer", &CountDownTimer::textTimer)
        .Field("progressBarMem", &CountDownTimer::progressBarMem)
        .Field("TimerTimeUpHandler", &CountDownTimer::TimerTimeUpHandler)
        .Field("TimerSpecificTimeUpHandler", &CountDownTimer::TimerSpecificTimeUpHandler)
        .Method("StartTimer", &CountDownTimer::StartTimer)
        .Method("StopTimer", &CountDownTimer::StopTimer)
        .Method("ResetTimer", &CountDownTimer::ResetTimer)
        .Method("SetSpecificTimePer", &CountDownTimer::SetSpecificTimePer)
        .Method("SetTimerTextVisible", &CountDownTimer::SetTimerTextVisible);
}

void CountDownTimer::OnCreate() { _instance = this; }

void CountDownTimer::OnDestroy() {
    // Without this the static would point at freed memory once the timer's scene is gone.
    if (_instance == this) _instance = nullptr;
}

void CountDownTimer::SetTimer(float maxsec, bool isShowProgressBar, bool isShowTimer, int decimalPlaces) {
    // A total of 0 or less would make the bar fraction and the early-event test meaningless.
    if (!(maxsec > 0) || !std::isfinite(maxsec))
        throw std::invalid_argument("CountDownTimer.SetTimer on '" + gameObject()->name +
                                    "': maxsec must be a positive number of seconds, got " + engine::ToString(maxsec));
    // The remaining time is left alone until the next reset: with 5 s left of 10, a new total of
    // 20 drops the bar from 0.5 to about 0.25.
    _maxSec = maxsec;
    _isShowProgressBar = isShowProgressBar;
    _isShowTimer = isShowTimer;
    _decimalPlaces = decimalPlaces;
}

void CountDownTimer::SetSpecificTimePer(float per) { _specificPer = per; }

void CountDownTimer::StartTimer() {
    // Comes first because it throws when a needed display is missing; the run's flags then stay as
    // they were.
    ResetTimer();
    _timerEnabled = true;
    _isAnnouncedspecificPer = false;
    if (_isShowTimer) SetTimerTextVisible(true);
}

void CountDownTimer::StopTimer() { _timerEnabled = false; }

// Leaves the enabled flag and the early event's flag alone: a running timer goes on from the full
// time, a stopped one stays stopped.
void CountDownTimer::ResetTimer() {
    // Check both displays first so that a missing one changes nothing.
    if (_isShowTimer) RequireText();
    if (_isShowProgressBar) RequireBar();
    _accumulateTime = _maxSec;
    if (_isShowTimer) SetTimerText(_maxSec);
    if (_isShowProgressBar) ResetProgressBar();
}

void CountDownTimer::UpdateTimer() {
    if (!_timerEnabled) return;
    // t may fall below zero and decides the end of the run; the stored time is held at 0, so the
    // displays do not go negative.
    const float t = _accumulateTime - engine::Time::deltaTime();
    _accumulateTime = t > 0 ? t : 0;
    if (_isShowTimer) SetTimerText(_accumulateTime);
    if (_isShowProgressBar) UpdateProgressBar(_accumulateTime);
    // Strictly below: with a total of 10 and a threshold of 0.5, the event waits until less than 5
    // s are left.
    if (_specificPer > 0 && _accumulateTime / _maxSec < _specificPer && !_isAnnouncedspecificPer) {
        // Set before the raise, so that a listener calling StartTimer leaves the event armed for
        // the new run.
        _isAnnouncedspecificPer = true;
        TimerSpecificTimeUpHandler.Raise();
    }
    if (t <= 0) {
        // Stopped before the listeners run, so that one of them may start a new run.
        _timerEnabled = false;
        TimerTimeUpHandler.Raise();
    }
}

void CountDownTimer::SetTimerText(float sec) {
    std::string text;
    if (!FormatSeconds(sec, _decimalPlaces, text)) return;
    RequireText().text = std::move(text);
}

void CountDownTimer::SetTimerTextVisible(bool b) { RequireText().gameObject()->SetActive(b); }

void CountDownTimer::ResetProgressBar() { RequireBar().fillAmount = 1; }

// The division is sound because the bar is switched on only by SetTimer, which rejects totals that
// are not positive.
void CountDownTimer::UpdateProgressBar(float sec) { RequireBar().fillAmount = sec / _maxSec; }

engine::Text& CountDownTimer::RequireText() const {
    if (!textTimer) throw std::runtime_error("CountDownTimer on '" + gameObject()->name + "': textTimer is not set");
    return *textTimer;
}

engine::Image& CountDownTimer::RequireBar() const {
    if (!progressBarMem)
        throw std::runtime_error("CountDownTimer on '" + gameObject()->name + "': progressBarMem is not set");
    return *progressBarMem;
}

// Works on the digits as text: cut to the wanted places, then carry by hand. For 9.96 with one
// place, "99" is kept and the dropped 6 rounds up; both nines turn to 0, a 1 goes in front, and
// "100" reads "10.0".
bool CountDownTimer::FormatSeconds(float sec, int decimalPlaces, std::string& out) {
    if (decimalPlaces < 0 || decimalPlaces > 2) return false;
    // Round the shortest decimal text of the float, the digits a reader sees (1.25 → "1.3",
    // 0.35 → "0.4"), rather than its binary value, which may lie just below the half.
    char buf[64];
    auto res = engine::ToChars(buf, buf + sizeof buf, sec, true);
    std::string s(buf, res.ptr);
    // Infinity and NaN have no digits to round, so their text is passed on unchanged.
    if (!std::isfinite(sec)) {
        out = s;
        return true;
    }
    // With the sign set aside, rounding acts on the magnitude: -1.25 becomes -1.3 with one place.
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    size_t dot = s.find('.');
    std::string whole = dot == std::string::npos ? s : s.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    const auto places = static_cast<size_t>(decimalPlaces);
    // Must be read before the resize, which cuts this digit off or pads a short fraction with
    // zeros.
    bool roundUp = frac.size() > places && frac[places] >= '5';
    frac.resize(places, '0');
    // Whole part and fraction are joined without the dot, so a carry can pass from one into the
    // other.
    std::string digits = whole + frac;
    if (roundUp) {
        size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            // Reached only after a 9 turned to 0, so at the first digit the carry needs a new
            // place.
            if (i == 0) digits.insert(digits.begin(), '1');
        }
    }
    // The dot's place is counted from the end, since a carry may have added a digit in front.
    std::string result = digits.substr(0, digits.size() - places);
    if (places > 0) result += "." + digits.substr(digits.size() - places);
    // A value that rounds to zero reads "0.0", not "-0.0".
    if (negative && digits.find_first_not_of('0') != std::string::npos) result.insert(result.begin(), '-');
    out = std::move(result);
    return true;
}

}  // namespace pourpaw
