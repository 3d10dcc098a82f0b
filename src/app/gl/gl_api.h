// The OpenGL 3.3 core entry points. Mesa's libGL exports every core function, so they are
// called directly; shaders are written in the common subset of GLSL 3.30 and GLSL ES 3.00.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
