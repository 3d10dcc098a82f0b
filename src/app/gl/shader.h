// Compiling and linking GLSL programs. Sources are written without a version line; one is
// prepended for the context in use, so the same text serves desktop GL and GLSL ES.
#pragma once

#include <string>
#include <string_view>

#include "app/gl/gl_api.h"

namespace pourpaw::gl {

enum class GlslDialect { Desktop330, Es300 };

// "#version 330 core" or "#version 300 es", then a default float precision.
std::string WithVersion(GlslDialect dialect, std::string_view body);

class Shader {
public:
    Shader() = default;
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Throws std::runtime_error with the compiler's log, naming the program.
    void Build(std::string_view name, GlslDialect dialect, std::string_view vertex, std::string_view fragment);
    void Use() const { glUseProgram(_program); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(_program, name); }
    GLuint id() const { return _program; }

private:
    GLuint _program = 0;
};

}  // namespace pourpaw::gl
