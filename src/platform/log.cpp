/*
 * Sends each log line to one process-wide sink, or to the standard streams when that sink is
 * empty. LogCapture temporarily replaces the sink and restores the previous one on destruction, so
 * nested captures must end in reverse order. The number formatters at the end are independent of
 * the sink.
 */
#include "platform/log.h"

#include <cstdio>

#include "platform/compat/number_text.h"

namespace engine {

namespace {
LogSink& CurrentSink() {
    // A function-local static is built on first use, so logging works even during static
    // initialization elsewhere.
    static LogSink sink;
    return sink;
}
}  // namespace

void WriteToStandardStreams(LogLevel level, std::string_view text) {
    FILE* out = level == LogLevel::Info ? stdout : stderr;
    // Written by length, since a string_view need not end in a zero byte.
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

static void Write(LogLevel level, std::string_view text) {
    if (auto& sink = CurrentSink()) {
        sink(level, text);
    } else {
        WriteToStandardStreams(level, text);
    }
}

void Debug::Log(std::string_view text) { Write(LogLevel::Info, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }

void SetLogSink(LogSink sink) { CurrentSink() = std::move(sink); }

LogCapture::LogCapture(bool echo) : _previous(CurrentSink()), _echo(echo) {
    // The sink holds a pointer to this capture, which is why the class cannot be copied.
    CurrentSink() = [this](LogLevel level, std::string_view text) {
        _lines.push_back({level, std::string(text)});
        if (_echo) {
            if (_previous) _previous(level, text);
            else WriteToStandardStreams(level, text);
        }
    };
}

LogCapture::~LogCapture() { CurrentSink() = std::move(_previous); }

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : _lines)
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& l : _lines) n += l.text == text;
    return n;
}

std::string ToString(float v) {
    char buf[64];
    auto r = engine::ToChars(buf, buf + sizeof buf, v);
    // ToChars adds no terminator; r.ptr marks the end.
    return std::string(buf, r.ptr);
}

std::string ToString(double v) {
    char buf[64];
    auto r = engine::ToChars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace engine
