/*
 * Finds and maps a font file, then rasterises its glyphs into a single-channel atlas the first
 * time each is asked for. Loading sets the scale and line metrics and empties the atlas; Get fills
 * it row by row from a pen position and remembers the result per code point. These steps only
 * touch memory and mark the atlas dirty. Flush copies it to the GL texture, so it has to run after
 * the frame's Get calls and before the text is drawn.
 */
#include "app/gl/font.h"

#ifndef POURPAW_FONT_FILE
#include <fontconfig/fontconfig.h>
#endif

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "app/gl/mip_levels.h"

namespace pourpaw::gl {

namespace {
// With the one-pixel step of the pen, two neighbours in a row have 2 + 1 + 2 = 5 empty pixels
// between their boxes.
constexpr int kPad = 2;  // empty pixels around each glyph in the atlas
}  // namespace

struct Font::Impl {
    stbtt_fontinfo info;
};

// Malformed input costs one U+FFFD and one byte, then decoding resumes at the next byte, so a
// valid character after a broken sequence is still read.
void DecodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length; 0 marks a stray continuation byte or an
        // invalid lead.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask drops the length bits. For C3 A9, len is 2 and the mask 0x1F leaves 3; the loop
        // then makes (3 << 6) | 0x29 = 0xE9.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
}

Font::Font() : _impl(new Impl{}) {}

// Deleting the texture needs the GL context that made it, so destroy the font before the context
// closes.
Font::~Font() {
    if (_texture) glDeleteTextures(1, &_texture);
    Unmap();
    delete _impl;
}

void Font::Unmap() {
    if (_data) munmap(const_cast<unsigned char*>(_data), _size);
    _data = nullptr;
    _size = 0;
}

bool Font::Load(std::string& error) {
#ifdef POURPAW_FONT_FILE
    // A build that ships its font (the browser's) knows where it is.
    return LoadFile(POURPAW_FONT_FILE, error);
#else
    if (!FcInit()) {
        error = "fontconfig did not start";
        return false;
    }
    // In order of preference: a named Japanese font, any Japanese sans, then any sans.
    const char* queries[] = {"IPAGothic:lang=ja", "sans-serif:lang=ja", "sans-serif"};
    std::vector<std::string> candidates;
    for (const char* q : queries) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(q));
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        FcPatternDestroy(pat);
        if (!match) continue;
        FcChar8* file = nullptr;
        std::string path;
        // The string belongs to the pattern, so it is copied before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
        FcPatternDestroy(match);
        if (!path.empty()) candidates.push_back(path);
    }
    // Only the file names are needed: fontconfig's caches go (a few megabytes).
    FcFini();
    for (const std::string& path : candidates)
        if (LoadFile(path, error)) return true;
    // An error already set by LoadFile says more about the failure, so it is kept.
    if (error.empty()) error = "fontconfig found no usable font (install fonts-ipafont-gothic)";
    return false;
#endif
}

bool Font::LoadFile(const std::string& path, std::string& error) {
    // Mapped, not read: only the glyphs drawn are ever paged in.
    Unmap();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
        if (fd >= 0) close(fd);
        error = path + ": cannot open";
        return false;
    }
    void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor.
    close(fd);
    if (map == MAP_FAILED) {
        error = path + ": cannot map";
        return false;
    }
    _data = static_cast<const unsigned char*>(map);
    _size = static_cast<size_t>(st.st_size);
    // stb_truetype reads straight from the mapped bytes, so the mapping must stay until another
    // file is loaded or the font is destroyed. Index 0 picks the first font of a collection.
    int offset = stbtt_GetFontOffsetForIndex(_data, 0);
    if (offset < 0 || !stbtt_InitFont(&_impl->info, _data, offset)) {
        error = path + ": not a TrueType font";
        Unmap();
        return false;
    }
    _path = path;
    _scale = stbtt_ScaleForPixelHeight(&_impl->info, kRasterSize);
    int a, d, g;
    stbtt_GetFontVMetrics(&_impl->info, &a, &d, &g);
    _ascent = a * _scale;
    // stb_truetype gives the descent as a negative number below the baseline; the sign is turned
    // to make it a positive distance.
    _descent = -d * _scale;
    _lineGap = g * _scale;
    // Cached boxes and atlas coordinates belong to the previous font and must go together with its
    // pixels.
    _glyphs.clear();
    _atlas.assign(static_cast<size_t>(_atlasSize) * _atlasSize, 0);
    _penX = _penY = 1;
    _rowHeight = 0;
    _dirty = true;
    return true;
}

// Glyphs without an outline, such as a space, are cached too, with an advance but visible left
// false. The reference survives later insertions but not a clearing of the cache, so copy what
// must last beyond the next call.
const Glyph& Font::Get(char32_t cp) {
    auto it = _glyphs.find(cp);
    if (it != _glyphs.end()) return it->second;
    Glyph g;
    if (_data) {
        int index = stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(cp));
        int adv, lsb;
        stbtt_GetGlyphHMetrics(&_impl->info, index, &adv, &lsb);
        g.advance = adv * _scale;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&_impl->info, index, _scale, _scale, &x0, &y0, &x1, &y1);
        // A margin keeps neighbours out of the filtering (and of the smaller mip levels).
        const int w = x1 - x0 + 2 * kPad, h = y1 - y0 + 2 * kPad, xo = x0 - kPad, yo = y0 - kPad;
        if (x1 > x0 && y1 > y0) {
            // Rows are as tall as their tallest glyph; a glyph too wide for the rest of the row
            // starts a new one below it.
            if (_penX + w + 1 > _atlasSize) {
                _penX = 1;
                _penY += _rowHeight + 1;
                _rowHeight = 0;
            }
            if (_penY + h + 1 > _atlasSize) {
                // Full: start over; glyphs of this frame are re-rasterised as asked for.
                _glyphs.clear();
                std::fill(_atlas.begin(), _atlas.end(), 0);
                _penX = _penY = 1;
                _rowHeight = 0;
            }
            stbtt_MakeGlyphBitmap(&_impl->info,
                                  &_atlas[static_cast<size_t>(_penY + kPad) * _atlasSize + _penX + kPad],
                                  w - 2 * kPad, h - 2 * kPad, _atlasSize, _scale, _scale, index);
            float inv = 1.0f / _atlasSize;
            g.u0 = _penX * inv;
            g.u1 = (_penX + w) * inv;
            g.v0 = _penY * inv;  // the top row of the glyph
            g.v1 = (_penY + h) * inv;
            g.x0 = static_cast<float>(xo);
            g.x1 = static_cast<float>(xo + w);
            // The bitmap box has y down. With y0 = -30 and y1 = 2, yo is -32 and h is 36, so the
            // box runs from -4 to 32 with y up, padding included.
            g.y0 = static_cast<float>(-(yo + h));  // y up: bottom edge
            g.y1 = static_cast<float>(-yo);
            g.visible = true;
            _penX += w + 1;
            if (h > _rowHeight) _rowHeight = h;
            _dirty = true;
        }
    }
    return _glyphs.emplace(cp, g).first->second;
}

float Font::Kern(char32_t a, char32_t b) const {
    if (!_data) return 0;
    return stbtt_GetCodepointKernAdvance(&_impl->info, static_cast<int>(a), static_cast<int>(b)) * _scale;
}

// Measuring goes through Get, so it also rasterises glyphs not seen before. Kerning is added
// between pairs only, not after the last character.
float Font::LineWidth(std::u32string_view line) {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        w += Get(line[i]).advance;
        if (i + 1 < line.size()) w += Kern(line[i], line[i + 1]);
    }
    return w;
}

void Font::Flush() {
    if (!_dirty) return;
    // The texture is made on the first upload, so loading and measuring need no GL context.
    if (!_texture) {
        glGenTextures(1, &_texture);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, _texture);
    UploadLevels(GL_R8, GL_RED, _atlasSize, _atlasSize, _atlas.data(), 3);  // glyphs stay apart down to 1/8
    _dirty = false;
}

}  // namespace pourpaw::gl
