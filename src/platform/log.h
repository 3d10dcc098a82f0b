// The engine's log: one line per message, info to stdout, warnings and errors to stderr, the text
// exactly as given. Tests swap the sink to capture lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Debug {
void Log(std::string_view text);         // info level
void LogWarning(std::string_view text);  // warning level (to stderr, like errors)
void LogError(std::string_view text);    // error level
}  // namespace Debug

// Where log lines go. The default writes to stdout/stderr.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void SetLogSink(LogSink sink);  // an empty sink restores the default
void WriteToStandardStreams(LogLevel level, std::string_view text);

// Collects every line while alive (and still passes them on when `echo` is set).
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return _lines; }
    std::vector<std::string> Texts(LogLevel level) const;
    std::vector<std::string> Infos() const { return Texts(LogLevel::Info); }
    std::vector<std::string> Errors() const { return Texts(LogLevel::Error); }
    bool Contains(std::string_view text) const;  // any line equal to text
    int Count(std::string_view text) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<LogLine> _lines;
    LogSink _previous;
    bool _echo;
};

// Shortest decimal text that reads back as the same float ("0.1", "3", "-2.5").
std::string ToString(float v);
std::string ToString(double v);
inline std::string ToString(int v) { return std::to_string(v); }

}  // namespace engine
