# Art: every assets/art/*.svg becomes a PNG in the generated art directory at build time
# (the window and the browser build draw them).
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
