// A hidden window with a GL context for the renderer's tests. Without a display (no
// DISPLAY, as on a plain CI shell) the tests that need one are skipped; CI runs them again
// under Xvfb.
#pragma once

#include "app/gl/gl_api.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdlib>

namespace pourpaw::test {

// Null when no context of that kind can be made here.
inline GLFWwindow* MakeHiddenGlWindow(bool es, int width = 64, int height = 64) {
    if (!std::getenv("DISPLAY") || !glfwInit()) return nullptr;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    if (es) {
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    } else {
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    GLFWwindow* w = glfwCreateWindow(width, height, "test", nullptr, nullptr);
    if (w) glfwMakeContextCurrent(w);
    return w;
}

}  // namespace pourpaw::test
