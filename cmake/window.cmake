# The GLFW / OpenGL 3.3 window back end and the art step. Included when POURPAW_WINDOW is ON.
find_package(OpenGL REQUIRED)
pkg_check_modules(GLFW3 REQUIRED IMPORTED_TARGET glfw3)

file(GLOB GL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/gl/*.cpp)
target_sources(pourpaw_app PRIVATE ${GL_SOURCES})
target_include_directories(pourpaw_app SYSTEM PUBLIC /usr/include/stb)
target_compile_definitions(pourpaw_app PUBLIC POURPAW_HAS_WINDOW=1)
target_link_libraries(pourpaw_app PUBLIC PkgConfig::GLFW3 OpenGL::GL)

include(${CMAKE_SOURCE_DIR}/cmake/art.cmake)
add_dependencies(pourpaw pourpaw_art)
