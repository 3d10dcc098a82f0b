# The GLFW / OpenGL 3.3 window back end and the art step. Included when POURPAW_WINDOW is ON.
find_package(OpenGL REQUIRED)
pkg_check_modules(GLFW3 REQUIRED IMPORTED_TARGET glfw3)

file(GLOB GL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/gl/*.cpp)
target_sources(pourpaw_app PRIVATE ${GL_SOURCES})
target_include_directories(pourpaw_app SYSTEM PUBLIC /usr/include/stb)
target_compile_definitions(pourpaw_app PUBLIC POURPAW_HAS_WINDOW=1)
target_link_libraries(pourpaw_app PUBLIC PkgConfig::GLFW3 OpenGL::GL)

# Art: every assets/art/*.svg becomes a PNG in the generated art directory.
find_program(RSVG_CONVERT rsvg-convert)
file(GLOB ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/*.svg)
set(ART_OUTPUTS "")
if(RSVG_CONVERT)
  foreach(svg ${ART_SOURCES})
    get_filename_component(stem ${svg} NAME_WE)
    set(png ${POURPAW_GENERATED_ART_DIR}/${stem}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${POURPAW_GENERATED_ART_DIR}
      COMMAND ${RSVG_CONVERT} --format=png --output=${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Art ${stem}.png"
      VERBATIM)
    list(APPEND ART_OUTPUTS ${png})
  endforeach()
else()
  message(WARNING "rsvg-convert not found: the window will draw without pictures (scripts/install-deps)")
endif()
add_custom_target(pourpaw_art ALL DEPENDS ${ART_OUTPUTS})
add_dependencies(pourpaw pourpaw_art)
