// Text drawing data: a font found through fontconfig (one that covers Japanese), glyphs
// rasterised on demand into one mipmapped coverage atlas and scaled to the size drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/gl/gl_api.h"

namespace pourpaw::gl {

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // box relative to the pen, in raster pixels, y up
    float advance = 0;                     // raster pixels
    bool visible = false;
};

class Font {
public:
    static constexpr float kRasterSize = 48;  // em height the glyphs are rasterised at

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Loads the first font fontconfig offers for Japanese (else any sans). False when none.
    bool Load(std::string& error);
    bool LoadFile(const std::string& path, std::string& error);
    const std::string& path() const { return _path; }

    const Glyph& Get(char32_t codepoint);
    float ascent() const { return _ascent; }   // raster pixels above the baseline
    float descent() const { return _descent; } // below (positive)
    float lineGap() const { return _lineGap; }
    float Kern(char32_t a, char32_t b) const;
    // The width of one line in raster pixels.
    float LineWidth(std::u32string_view line);

    GLuint texture() const { return _texture; }
    // Uploads glyphs added since the last call.
    void Flush();

private:
    void Unmap();

    struct Impl;
    Impl* _impl = nullptr;
    std::string _path;
    const unsigned char* _data = nullptr;  // the font file, mapped
    size_t _size = 0;
    std::unordered_map<char32_t, Glyph> _glyphs;
    std::vector<unsigned char> _atlas;
    int _atlasSize = 1024;
    int _penX = 1, _penY = 1, _rowHeight = 0;
    bool _dirty = false;
    GLuint _texture = 0;
    float _scale = 1, _ascent = 0, _descent = 0, _lineGap = 0;
};

// UTF-8 to code points, replacing `out`; malformed bytes become U+FFFD.
void DecodeUtf8(std::string_view text, std::u32string& out);

}  // namespace pourpaw::gl
