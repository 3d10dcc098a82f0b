/*
 * Turns GLSL text into a linked program that a Shader object owns until it is rebuilt or
 * destroyed. Build prefixes each source with its version, compiles both stages, links them and
 * only then replaces the program held before. A compile or link error frees the GL objects made so
 * far and throws, so an earlier program stays usable.
 */
#include "app/gl/shader.h"

#include <stdexcept>
#include <vector>

namespace pourpaw::gl {

std::string WithVersion(GlslDialect dialect, std::string_view body) {
    // GLSL accepts only blanks and comments before #version, so it goes first.
    std::string s = dialect == GlslDialect::Es300 ? "#version 300 es\n" : "#version 330 core\n";
    s += "precision highp float;\nprecision highp sampler2D;\n";
    s += body;
    return s;
}

namespace {
GLuint Compile(std::string_view name, GLenum kind, const std::string& src) {
    GLuint s = glCreateShader(kind);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte keeps data() a valid empty string when GL reports no log.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error("shader '" + std::string(name) + "' (" +
                                 (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + "): " + log.data());
    }
    return s;
}
}  // namespace

void Shader::Build(std::string_view name, GlslDialect dialect, std::string_view vertex, std::string_view fragment) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, WithVersion(dialect, vertex));
    GLuint fs = 0;
    try {
        fs = Compile(name, GL_FRAGMENT_SHADER, WithVersion(dialect, fragment));
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Bindings take effect at linking. The same slots in every program let one vertex layout serve
    // several.
    glBindAttribLocation(p, 0, "aPosition");
    glBindAttribLocation(p, 1, "aNormal");
    glBindAttribLocation(p, 2, "aUv");
    glBindAttribLocation(p, 3, "aColor");
    glLinkProgram(p);
    // Attached shaders are only marked here and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        glDeleteProgram(p);
        throw std::runtime_error("shader '" + std::string(name) + "' (link): " + log.data());
    }
    if (_program) glDeleteProgram(_program);
    _program = p;
}

Shader::~Shader() {
    if (_program) glDeleteProgram(_program);
}

}  // namespace pourpaw::gl
