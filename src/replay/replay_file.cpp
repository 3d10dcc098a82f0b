/*
 * Turns a recorded run into text and back, with each frame line saying only what changed since the
 * line before. Encoding puts the header first, passes the stored changes through one line writer
 * and compresses the result; decoding checks the GZip mark, expands the bytes, reads the header up
 * to its frame count, then applies each line to one running input and stores a full copy. Writer
 * and reader must stay in step: the shorthand for a moving finger or a mouse on a finger holds
 * only if both have the same previous state and take touches before the mouse. Failures in reading
 * or writing files and in the decoding surface as ReplayError, with the line number or the path
 * added where it is known.
 */
#include "replay/replay_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

#include "platform/services/file_io.h"
#include "save/data_compressor.h"

namespace pourpaw {

using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// --- frame input ------------------------------------------------------------------------------

namespace {
// Button 0 is the lowest bit: buttons 0 and 2 held give 1 + 4 = 5, and SetBits turns 5 back into
// true, false, true.
int Bits(const bool (&b)[3]) { return (b[0] ? 1 : 0) | (b[1] ? 2 : 0) | (b[2] ? 4 : 0); }
void SetBits(bool (&b)[3], int v) {
    for (int i = 0; i < 3; ++i) b[i] = (v >> i) & 1;
}
// Compares floats exactly, with no tolerance: a replay must give back the very same values, so the
// smallest movement counts as a change.
bool SameTouch(const Touch& a, const Touch& b) {
    return a.fingerId == b.fingerId && a.phase == b.phase && a.position.x == b.position.x &&
           a.position.y == b.position.y && a.deltaPosition.x == b.deltaPosition.x &&
           a.deltaPosition.y == b.deltaPosition.y;
}
bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

void FrameInput::Read(const engine::InputState& in, const engine::ScreenState& screen) {
    width = screen.width;
    height = screen.height;
    gravity = in.gravity;
    mousePosition = in.mousePosition;
    mouseHeld = Bits(in.mouseHeld);
    mouseDown = Bits(in.mouseDown);
    mouseUp = Bits(in.mouseUp);
    // Assigning to the existing vectors lets them keep their storage when an input is read again
    // frame after frame.
    touches = in.touches;
    keys = in.keysDown;
    focusChanges = in.focusChanges;
}

void FrameInput::ApplyTo(engine::InputState& in, engine::ScreenState& screen) const {
    screen.width = width;
    screen.height = height;
    in.gravity = gravity;
    in.mousePosition = mousePosition;
    SetBits(in.mouseHeld, mouseHeld);
    SetBits(in.mouseDown, mouseDown);
    SetBits(in.mouseUp, mouseUp);
    in.touches = touches;
    in.keysDown = keys;
}

// Lists are compared in order, so the same two fingers in swapped places count as different. A
// caller that also cares about the frame length must compare ticks itself.
bool FrameInput::SameInput(const FrameInput& o) const {
    if (width != o.width || height != o.height || !Same(gravity, o.gravity) ||
        mousePosition.x != o.mousePosition.x || mousePosition.y != o.mousePosition.y || mouseHeld != o.mouseHeld ||
        mouseDown != o.mouseDown || mouseUp != o.mouseUp || touches.size() != o.touches.size() || keys != o.keys ||
        focusChanges != o.focusChanges)
        return false;
    // The touch counts were found equal above, so one index fits both lists.
    for (size_t i = 0; i < touches.size(); ++i)
        if (!SameTouch(touches[i], o.touches[i])) return false;
    return true;
}

// A strict comparison: with equal outcome, stars and seconds neither attempt is better than the
// other. For example, a clear with 1 star beats any fall, and of two clears with 3 stars one of
// 41.2 s beats one of 43 s.
bool ReplayAttempt::BetterThan(const ReplayAttempt& o) const {
    const bool cleared = outcome == "cleared", otherCleared = o.outcome == "cleared";
    // The outcomes differ here, so this attempt wins exactly when it is the cleared one.
    if (cleared != otherCleared) return cleared;
    if (stars != o.stars) return stars > o.stars;
    return seconds < o.seconds;
}

// --- text -------------------------------------------------------------------------------------

namespace {

constexpr const char* kMagic = "pourpaw-replay";

// Keys by name, so that a file reads the same whatever order the engine's key list takes.
constexpr std::pair<engine::KeyCode, const char*> kKeyNames[] = {{engine::KeyCode::Escape, "Escape"},
                                                                  {engine::KeyCode::P, "P"}};

// The decoder looks names up in the same table, so a key needs an entry there to be read back; "?"
// is not among the names it accepts.
const char* KeyName(engine::KeyCode key) {
    for (const auto& k : kKeyNames)
        if (k.first == key) return k.second;
    return "?";
}

// Floats are written with nine significant digits, which read back to the very same float.
std::string F(float v) {
    // Nine digits with sign, point and exponent take about 15 characters, well within the buffer.
    // 0.1f, for instance, comes out as 0.100000001.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// The finger of the previous frame with this id, if any.
const Touch* Previous(const std::vector<Touch>* prev, int fingerId) {
    // There is no previous frame for the first line of a run, so no finger can be written as a
    // movement there.
    if (!prev) return nullptr;
    for (const Touch& t : *prev)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// A moving finger is written as its movement when that adds up to its new position exactly
// ("~"), and the mouse as "~" when it is where the first finger is: the common case of a
// drag then takes a few bytes a frame.
void WriteChange(std::string& out, long long gap, const FrameInput& f, const FrameInput* prev) {
    // The line opens with the distance from the last change, then one word per differing field.
    // Without a previous input all the lasting fields are written, so the decoder starts from a
    // full state: "0 d80 s750,1334 g0,0,-1 t0 m0,0,0,0,0" is a first line with no touches and the
    // mouse at 0,0.
    std::string line = std::to_string(gap);
    if (!prev || f.ticks != prev->ticks) line += " d" + std::to_string(f.ticks);
    if (!prev || f.width != prev->width || f.height != prev->height)
        line += " s" + std::to_string(f.width) + "," + std::to_string(f.height);
    if (!prev || !Same(f.gravity, prev->gravity))
        line += " g" + F(f.gravity.x) + "," + F(f.gravity.y) + "," + F(f.gravity.z);
    // Touches are written as a whole list or not at all: if one finger differs, the others are
    // repeated with it. A differing count settles the question before the loop, which keeps the
    // index within both lists.
    bool touchesDiffer = !prev || f.touches.size() != prev->touches.size();
    for (size_t i = 0; !touchesDiffer && i < f.touches.size(); ++i)
        touchesDiffer = !SameTouch(f.touches[i], prev->touches[i]);
    if (touchesDiffer) {
        line += " t" + std::to_string(f.touches.size());
        for (const Touch& t : f.touches) {
            line += " " + std::to_string(t.fingerId) + "," + std::to_string(static_cast<int>(t.phase)) + ",";
            // The earlier finger is found by id, not by place, since fingers may come and go
            // between two changes.
            const Touch* before = Previous(prev ? &prev->touches : nullptr, t.fingerId);
            // This is the same sum the decoder will form, so testing it for exact equality shows
            // whether "~" would restore the position bit for bit. A finger last at 100,200 that
            // moves by 5,-3 to 105,197 is written "0,1,~,5,-3" (id 0, phase 1); if rounding made
            // the sum miss, the coordinates are written out.
            const Vector2 moved = before ? before->position + t.deltaPosition : Vector2{};
            if (before && moved.x == t.position.x && moved.y == t.position.y) line += "~";
            else line += F(t.position.x) + "," + F(t.position.y);
            line += "," + F(t.deltaPosition.x) + "," + F(t.deltaPosition.y);
        }
    }
    if (!prev || f.mousePosition.x != prev->mousePosition.x || f.mousePosition.y != prev->mousePosition.y ||
        f.mouseHeld != prev->mouseHeld || f.mouseDown != prev->mouseDown || f.mouseUp != prev->mouseUp) {
        // Refers to the first touch of this frame, not of the previous one, which is why the
        // touches must come earlier on the line than the mouse.
        const bool onFinger = !f.touches.empty() && f.touches[0].position.x == f.mousePosition.x &&
                              f.touches[0].position.y == f.mousePosition.y;
        line += " m" + (onFinger ? std::string("~") : F(f.mousePosition.x) + "," + F(f.mousePosition.y)) + "," +
                std::to_string(f.mouseHeld) + "," + std::to_string(f.mouseDown) + "," + std::to_string(f.mouseUp);
    }
    // Keys and focus changes are not compared with the previous input: the decoder empties both at
    // each line, so a key pressed on two successive lines has to be written twice.
    if (!f.keys.empty()) {
        line += " k";
        for (size_t i = 0; i < f.keys.size(); ++i) line += (i ? "," : "") + std::string(KeyName(f.keys[i]));
    }
    if (!f.focusChanges.empty()) {
        line += " f";
        // One digit per change in the order they happened: "f01" is focus lost, then regained.
        for (bool focused : f.focusChanges) line += focused ? '1' : '0';
    }
    out += line;
    out += '\n';
}

// Reads one line's numbers; every failure names the line.
class LineReader {
public:
    explicit LineReader(int number) : _number(number) {}

    // Being noreturn, it lets callers go on after a failed check as if the check had held, for
    // example by using an iterator just tested against the end.
    [[noreturn]] void Fail(const std::string& why) const {
        throw ReplayError("line " + std::to_string(_number) + ": " + why);
    }
    // The whole text must be a number, so "12x" and an empty string fail. Both bounds are
    // inclusive, and callers choose them so that the result fits the type they cast it to.
    long long Int(std::string_view s, long long lo, long long hi, const char* what) const {
        long long v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // A number too large for long long also ends here, as "bad" rather than "out of range".
        if (ec != std::errc() || p != s.data() + s.size()) Fail(std::string("bad ") + what + " '" + std::string(s) + "'");
        if (v < lo || v > hi) Fail(std::string(what) + " " + std::to_string(v) + " is out of range");
        return v;
    }
    float Float(std::string_view s, const char* what) const {
        std::string copy(s);  // strtof needs a terminated string
        char* end = nullptr;
        float v = std::strtof(copy.c_str(), &end);
        // Empty text needs its own test, because strtof then stops at the start, which is also the
        // end. The finite test turns away "inf", "nan" and figures too large for a float.
        if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(v))
            Fail(std::string("bad ") + what + " '" + copy + "'");
        return v;
    }
    // Splits s at commas into exactly n parts (any number when n is 0).
    std::vector<std::string_view> Parts(std::string_view s, size_t n, const char* what) const {
        // The parts are views into s, so the text behind it must outlive them. Empty parts are
        // kept: "1,,2" gives three, and the number readers then reject the middle one.
        std::vector<std::string_view> parts;
        size_t start = 0;
        for (;;) {
            size_t comma = s.find(',', start);
            parts.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        if (n != 0 && parts.size() != n) Fail(std::string(what) + " needs " + std::to_string(n) + " values");
        return parts;
    }
    // A position written as x,y or as "~" (then one part fewer): returns the parts with "~"
    // standing in for both coordinates.
    std::vector<std::string_view> PartsWithTilde(std::string_view s, size_t n, size_t at, const char* what) const {
        // `at` is the index of the x coordinate and n the count with both coordinates written. For
        // a touch (n 6, at 2) "0,1,~,5,-3" has five parts and becomes 0, 1, ~, ~, 5, -3, so the
        // movement is at indices 4 and 5 in either form.
        size_t count = 1;
        for (char c : s) count += c == ',' ? 1 : 0;
        // A count other than n - 1 is checked against n, so the error message names the full form.
        std::vector<std::string_view> parts = Parts(s, count == n - 1 ? n - 1 : n, what);
        if (parts.size() == n - 1) {
            if (parts[at] != "~") Fail(std::string(what) + " needs " + std::to_string(n) + " values");
            parts.insert(parts.begin() + static_cast<long>(at), "~");
        }
        return parts;
    }

private:
    int _number;
};

// Splits at spaces, taking a run of them as one, and never returns an empty word. The words are
// views into the line and become invalid once the next line is read into the same string.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        // Spaces at the end of the line leave i and j equal, and no word is added.
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

}  // namespace

// Frames must rise from call to call, as the decoder refuses a gap of 0 after the first line.
// Changes at frames 0, 7 and 12 are written with the gaps 0, 7 and 5.
void ReplayLineWriter::Write(std::string& out, long long frame, const FrameInput& input) {
    WriteChange(out, frame - _lastFrame, input, last());
    // Stored only after the line is written, because last() must still give the previous input, or
    // null on the first call, while the differences are worked out.
    _last = input;
    _lastFrame = frame;
    _started = true;
}

// "frames" has to stay the last header line: the decoder takes whatever follows it as input.
std::string ReplayFile::HeaderText() const {
    std::string out = std::string(kMagic) + " " + std::to_string(VERSION) + "\n";
    out += "seed " + std::to_string(seed) + "\n";
    out += "scene " + scene + "\n";
    out += "tick " + std::to_string(TICKS_PER_SECOND) + "\n";
    if (attempt) {
        char secs[32];
        std::snprintf(secs, sizeof secs, "%.2f", attempt->seconds);
        // These are the key and five values, the six words the decoder asks for; the outcome must
        // be a single word for that count to hold.
        out += "attempt " + std::to_string(attempt->stage) + " " + std::to_string(attempt->firstFrame) + " " +
               attempt->outcome + " " + std::to_string(attempt->stars) + " " + secs + "\n";
    }
    out += "frames " + std::to_string(frames) + "\n";
    return out;
}

std::string ReplayFile::EncodeText() const {
    std::string out = HeaderText();
    // A fresh writer for each call makes the first line a full one again.
    ReplayLineWriter lines;
    for (const Change& c : changes) lines.Write(out, c.frame, c.input);
    return out;
}

// Runs in two stages: header lines, in any order after the first, until "frames" is met, then the
// change lines. The limits are checked while reading, and a failure throws, so a partly filled
// replay is never returned.
ReplayFile ReplayFile::DecodeText(const std::string& text) {
    ReplayFile r;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Counts lines from 1 as they are read, blank ones included, so that error messages match what
    // a text editor shows.
    auto next = [&]() -> bool {
        if (!std::getline(in, line)) return false;
        ++number;
        return true;
    };
    // Searching backwards from position 0 can match only at the very start of the line, which
    // makes this a prefix test.
    if (!next() || line.rfind(std::string(kMagic) + " ", 0) != 0) throw ReplayError("not a Pourpaw replay");
    long long version = 0;
    {
        LineReader lr(number);
        version = lr.Int(std::string_view(line).substr(std::string(kMagic).size() + 1), 0, 1 << 30, "format version");
        if (version < OLDEST_VERSION || version > VERSION)
            throw ReplayError("format version " + std::to_string(version) + " is not supported (this build reads " +
                              std::to_string(OLDEST_VERSION) + " to " + std::to_string(VERSION) + ")");
    }
    // The attempt has no flag because it is optional, and "frames" is checked by the loop itself,
    // which cannot end normally without it.
    bool haveSeed = false, haveScene = false, haveFrames = false;
    while (!haveFrames) {
        // The counter did not advance at the end of the text, so + 1 names the line where more was
        // expected.
        if (!next()) throw ReplayError("line " + std::to_string(number + 1) + ": the header ends without 'frames'");
        LineReader lr(number);
        const std::vector<std::string_view> w = Words(line);
        if (w.empty()) lr.Fail("empty header line");
        // The word count is part of each test: a known key with a missing or extra value falls
        // through to the unknown header line.
        if (w[0] == "seed" && w.size() == 2) {
            // Read directly rather than through Int, whose long long cannot hold the upper half of
            // the 64-bit unsigned seeds.
            std::uint64_t v = 0;
            auto [p, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), v);
            if (ec != std::errc() || p != w[1].data() + w[1].size()) lr.Fail("bad seed");
            r.seed = v;
            haveSeed = true;
        } else if (w[0] == "scene" && w.size() == 2) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char may have.
            for (char c : w[1])
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') lr.Fail("bad scene name");
            r.scene = std::string(w[1]);
            haveScene = true;
        } else if (w[0] == "tick" && w.size() == 2) {
            // Frame lengths are stored as bare ticks and are not converted, so another tick rate
            // would change the speed of the run.
            if (lr.Int(w[1], 1, 1 << 30, "tick") != TICKS_PER_SECOND) lr.Fail("tick must be " + std::to_string(TICKS_PER_SECOND));
        } else if (w[0] == "attempt" && w.size() == 6) {
            ReplayAttempt a;
            a.stage = static_cast<int>(lr.Int(w[1], 1, 1000, "stage"));
            a.firstFrame = lr.Int(w[2], 0, MAX_FRAMES, "first frame");
            if (w[3] != "cleared" && w[3] != "fell") lr.Fail("unknown outcome '" + std::string(w[3]) + "'");
            a.outcome = std::string(w[3]);
            a.stars = static_cast<int>(lr.Int(w[4], 0, 1000, "stars"));
            a.seconds = lr.Float(w[5], "seconds");
            // No attempt outlasts the longest replay; a larger figure would not even print back whole.
            if (a.seconds < 0 || a.seconds > MAX_ATTEMPT_SECONDS) lr.Fail("attempt seconds out of range");
            r.attempt = a;
        } else if (w[0] == "frames" && w.size() == 2) {
            r.frames = lr.Int(w[1], 0, MAX_FRAMES, "frame count");
            haveFrames = true;
        } else {
            lr.Fail("unknown header line '" + line.substr(0, 40) + "'");
        }
    }
    if (!haveSeed || !haveScene) throw ReplayError("the header lacks its " + std::string(haveSeed ? "scene" : "seed"));
    if (r.attempt && r.attempt->firstFrame > r.frames) throw ReplayError("the attempt starts after the last frame");

    // Carries the state from line to line: a field missing from a line keeps the value it had on
    // the one before.
    FrameInput current;
    long long frame = 0;
    while (next()) {
        LineReader lr(number);
        const std::vector<std::string_view> w = Words(line);
        if (w.empty()) continue;  // a blank line
        const long long gap = lr.Int(w[0], 0, MAX_FRAMES, "frame gap");
        // The first change must give the state for frame 0, so only there is a gap of 0 allowed;
        // afterwards it would put two inputs on one frame.
        if (r.changes.empty() ? gap != 0 : gap == 0) lr.Fail(r.changes.empty() ? "the first change must be at frame 0" : "two changes at one frame");
        frame += gap;
        // Frames count from 0, so a replay of 100 frames can have its last change at frame 99.
        if (frame >= r.frames) lr.Fail("change at frame " + std::to_string(frame) + " beyond the last frame");
        current.keys.clear();  // keys and focus changes belong to their frame alone
        current.focusChanges.clear();
        for (size_t i = 1; i < w.size(); ++i) {
            const std::string_view tok = w[i];
            // Words returns no empty words, so there is always a first character to switch on;
            // what follows it may be empty.
            const std::string_view rest = tok.substr(1);
            const bool momentary = tok[0] == 'k' || tok[0] == 'f';
            // Version 1 has neither field, so in such a file they are reported like any other
            // unknown letter.
            if (momentary && version < 2) lr.Fail("unknown field '" + std::string(tok.substr(0, 20)) + "'");
            switch (tok[0]) {
                case 'k': {
                    if (rest.empty()) lr.Fail("keys needs at least one key");
                    for (std::string_view name : lr.Parts(rest, 0, "keys")) {
                        auto it = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                               [&](const auto& k) { return name == k.second; });
                        if (it == std::end(kKeyNames)) lr.Fail("unknown key '" + std::string(name.substr(0, 20)) + "'");
                        current.keys.push_back(it->first);
                    }
                    // Checked on the collected list rather than on this word, so several key words
                    // on one line share the limit.
                    if (current.keys.size() > MAX_KEYS) lr.Fail("more than " + std::to_string(MAX_KEYS) + " keys");
                    break;
                }
                case 'f': {
                    if (rest.empty() || rest.size() > MAX_KEYS) lr.Fail("focus needs 1 to " + std::to_string(MAX_KEYS) + " changes");
                    for (char c : rest) {
                        if (c != '0' && c != '1') lr.Fail("bad focus change '" + std::string(1, c) + "'");
                        current.focusChanges.push_back(c == '1');
                    }
                    break;
                }
                // 80 ticks are 1/60 s, and the upper bound of 48000 is 10 s.
                case 'd': current.ticks = static_cast<int>(lr.Int(rest, 0, TICKS_PER_SECOND * 10, "frame length")); break;
                case 's': {
                    auto p = lr.Parts(rest, 2, "screen");
                    current.width = static_cast<int>(lr.Int(p[0], 1, 100000, "screen width"));
                    current.height = static_cast<int>(lr.Int(p[1], 1, 100000, "screen height"));
                    break;
                }
                case 'g': {
                    auto p = lr.Parts(rest, 3, "gravity");
                    current.gravity = {lr.Float(p[0], "gravity"), lr.Float(p[1], "gravity"), lr.Float(p[2], "gravity")};
                    break;
                }
                case 'm': {
                    // With "~" the position fills the first two parts, so the button masks are at
                    // indices 2 to 4 in both forms.
                    auto p = lr.PartsWithTilde(rest, 5, 0, "mouse");
                    if (p[0] == "~") {
                        // The position is copied from the touches as they stand now, so a "t" word
                        // on the same line must already have been read. Later lines keep these
                        // coordinates until another mouse word replaces them.
                        if (current.touches.empty()) lr.Fail("the mouse is on a finger, but there is none");
                        current.mousePosition = current.touches[0].position;
                    } else {
                        current.mousePosition = {lr.Float(p[0], "mouse x"), lr.Float(p[1], "mouse y")};
                    }
                    // Three buttons at one bit each give 0 to 7.
                    current.mouseHeld = static_cast<int>(lr.Int(p[2], 0, 7, "mouse buttons"));
                    current.mouseDown = static_cast<int>(lr.Int(p[3], 0, 7, "mouse buttons"));
                    current.mouseUp = static_cast<int>(lr.Int(p[4], 0, 7, "mouse buttons"));
                    break;
                }
                case 't': {
                    const long long n = lr.Int(rest, 0, MAX_TOUCHES, "touch count");
                    // The touches are the next n words, so the last is at i + n: with the count at
                    // index 3 and two touches, the line needs at least six words.
                    if (i + static_cast<size_t>(n) >= w.size())
                        lr.Fail("fewer touches than the count says");
                    // The old list is set aside because "~" refers to where a finger was before
                    // this line, while the new list is being filled. The clear gives the
                    // moved-from vector a known, empty state.
                    const std::vector<Touch> before = std::move(current.touches);
                    current.touches.clear();
                    for (long long k = 0; k < n; ++k) {
                        // Advancing i here consumes the touch words, so the outer loop resumes at
                        // the field after them.
                        auto p = lr.PartsWithTilde(w[++i], 6, 2, "touch");
                        Touch t;
                        t.fingerId = static_cast<int>(lr.Int(p[0], 0, 1 << 20, "finger id"));
                        t.phase = static_cast<TouchPhase>(lr.Int(p[1], 0, 4, "touch phase"));
                        // Read before the position, which is worked out from it when the finger is
                        // written as "~".
                        t.deltaPosition = {lr.Float(p[4], "touch dx"), lr.Float(p[5], "touch dy")};
                        if (p[2] == "~") {
                            const Touch* last = Previous(&before, t.fingerId);
                            if (!last) lr.Fail("finger " + std::to_string(t.fingerId) + " moves, but was not down");
                            t.position = last->position + t.deltaPosition;
                        } else {
                            t.position = {lr.Float(p[2], "touch x"), lr.Float(p[3], "touch y")};
                        }
                        current.touches.push_back(t);
                    }
                    break;
                }
                default: lr.Fail("unknown field '" + std::string(tok.substr(0, 20)) + "'");
            }
        }
        // A screen word cannot set a size below 1, so a 0 here means that the first line had none.
        if (r.changes.empty() && (current.width == 0 || current.height == 0)) lr.Fail("the first change lacks the screen size");
        // Stores a copy of the full state, not the difference, so each change can be used without
        // looking at those before it.
        r.changes.push_back({frame, current});
    }
    // A replay of no frames may have no changes; any other needs at least the one at frame 0.
    if (r.frames > 0 && r.changes.empty()) throw ReplayError("no input for " + std::to_string(r.frames) + " frames");
    return r;
}

Bytes ReplayFile::Encode() const {
    const std::string text = EncodeText();
    return DataCompressor::Compress(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

ReplayFile ReplayFile::Decode(const Bytes& bytes) {
    // These two bytes open every GZip file. The size is tested first so that both can be read, and
    // other data is turned away before any expanding.
    if (bytes.size() < 2 || bytes[0] != 0x1f || bytes[1] != 0x8b) throw ReplayError("not a Pourpaw replay");
    Bytes text;
    try {
        text = DataCompressor::Decompress(bytes);
    } catch (const DataFormatError& e) {
        // Rethrown as ReplayError, so that callers have one type to catch for damaged data and for
        // bad text alike.
        throw ReplayError(std::string("damaged: ") + e.what());
    }
    return DecodeText(std::string(text.begin(), text.end()));
}

void ReplayFile::Save(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Written whole, then renamed over the old one: a crash mid-write leaves the old file.
    try {
        engine::WriteFileAtomically(path, bytes);
    } catch (const engine::FileError& e) {
        throw ReplayError(std::string("replay: ") + e.what());
    }
}

ReplayFile ReplayFile::Load(const std::string& path) {
    // Never waits on a FIFO or a device, and refuses a folder or an oversized file by name.
    std::optional<Bytes> read;
    try {
        read = engine::ReadWholeFile(path, MAX_FILE_BYTES);
    } catch (const engine::FileError& e) {
        throw ReplayError(std::string("replay: ") + e.what());
    }
    // An empty result stands for a missing file, unlike the read failures above, which arrive as
    // exceptions.
    if (!read) throw ReplayError("replay " + path + ": there is no such file");
    const Bytes& bytes = *read;
    try {
        return Decode(bytes);
    } catch (const ReplayError& e) {
        throw ReplayError("replay " + path + ": " + e.what());
    }
}

}  // namespace pourpaw
