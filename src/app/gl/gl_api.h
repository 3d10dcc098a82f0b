// The OpenGL 3.3 core entry points, or OpenGL ES 3.0 (WebGL2) in the browser build. Mesa's
// libGL exports every core function, so they are called directly; shaders are written in the
// common subset of GLSL 3.30 and GLSL ES 3.00.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
