# The Japanese font cut down to the characters the scenes and the code use (the whole font
# is 6 MB; the cut one a few tens of kilobytes), for the browser build's package. Debian's
# fontTools, for Debian's own Python.
find_program(FC_MATCH fc-match REQUIRED)
execute_process(COMMAND ${FC_MATCH} -f "%{file}" "IPAGothic:lang=ja" OUTPUT_VARIABLE POURPAW_FONT_SOURCE
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${POURPAW_FONT_SOURCE}")
  message(FATAL_ERROR "no Japanese font found (install fonts-ipafont-gothic)")
endif()
set(POURPAW_WEB_FONT ${CMAKE_BINARY_DIR}/font/ui.ttf)
file(GLOB_RECURSE _text_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h
  ${CMAKE_SOURCE_DIR}/assets/scenes/*.json ${CMAKE_SOURCE_DIR}/assets/text/*.json)
add_custom_command(OUTPUT ${POURPAW_WEB_FONT}
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/subset-font ${POURPAW_FONT_SOURCE} ${POURPAW_WEB_FONT}
    ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/assets/scenes ${CMAKE_SOURCE_DIR}/assets/text
  DEPENDS ${_text_sources} ${CMAKE_SOURCE_DIR}/scripts/subset-font
  COMMENT "Font cut to the characters in use"
  VERBATIM)
add_custom_target(pourpaw_web_font DEPENDS ${POURPAW_WEB_FONT})
