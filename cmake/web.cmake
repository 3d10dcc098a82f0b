# The browser build (emscripten; `make web`). Included from the top CMakeLists when the
# compiler is emscripten's. The libraries the desktop finds on the system come from
# elsewhere: zlib and mbed TLS's crypto library built for WebAssembly from Debian's source
# packages (scripts/build-web-libs), the JSON library's headers by themselves. Programs:
#   pourpaw        the page: pourpaw.js, .wasm and .data beside index.html in web/site
#   pourpaw_node   the headless program under Node, with the machine's files
#   pourpaw_tests  the unit tests under Node (ctest runs them through node)

set(POURPAW_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
  "zlib and mbed TLS built for WebAssembly (scripts/build-web-libs)")
foreach(lib z mbedcrypto)
  if(NOT EXISTS "${POURPAW_WEB_DEPS}/lib/lib${lib}.a")
    message(FATAL_ERROR "${POURPAW_WEB_DEPS}/lib/lib${lib}.a is missing: run scripts/build-web-libs")
  endif()
  add_library(pourpaw_web_${lib} STATIC IMPORTED)
  set_target_properties(pourpaw_web_${lib} PROPERTIES
    IMPORTED_LOCATION "${POURPAW_WEB_DEPS}/lib/lib${lib}.a"
    INTERFACE_INCLUDE_DIRECTORIES "${POURPAW_WEB_DEPS}/include")
endforeach()

# The JSON headers through a folder of their own: the whole system include folder would
# shadow emscripten's C library headers.
set(_json_include "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${_json_include}")
if(NOT EXISTS "${_json_include}/nlohmann")
  file(CREATE_LINK /usr/include/nlohmann "${_json_include}/nlohmann" SYMBOLIC)
endif()
add_library(pourpaw_web_json INTERFACE)
target_include_directories(pourpaw_web_json SYSTEM INTERFACE "${_json_include}")

set(POURPAW_SYSTEM_LIBS pourpaw_web_json pourpaw_web_z pourpaw_web_mbedcrypto)
add_compile_definitions(POURPAW_AES_MBEDTLS=1)
# Exceptions as WebAssembly exceptions (smaller and faster than the JavaScript ones); the
# fluid solver's SSE path through wasm SIMD. One thread: no -pthread.
add_compile_options(-fwasm-exceptions -msimd128 -msse2)
# The toolchain's library has only <experimental/coroutine> (see platform/compat/coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
# Sound through the browser's own OpenAL (on Web Audio).
add_link_options(-lopenal)
# ctest and the test discovery run WebAssembly programs through Node.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)

set(POURPAW_NODE_LINK_OPTIONS -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1)

function(pourpaw_web_programs)
  set(src ${CMAKE_SOURCE_DIR}/src)
  add_executable(pourpaw_node ${src}/app/main/main.cpp ${src}/app/no_window.cpp)
  target_link_libraries(pourpaw_node PRIVATE pourpaw_app pourpaw_game pourpaw_platform)
  target_link_options(pourpaw_node PRIVATE ${POURPAW_NODE_LINK_OPTIONS})

  include(${CMAKE_SOURCE_DIR}/cmake/art.cmake)
  include(${CMAKE_SOURCE_DIR}/cmake/web_font.cmake)

  file(GLOB web_sources CONFIGURE_DEPENDS ${src}/app/web/*.cpp)
  set(gl_sources font gpu_pass_timer image_file mip_levels renderer renderer_ui shader textures view_layer_cache frame_pacer desktop_input)
  list(TRANSFORM gl_sources PREPEND ${src}/app/gl/)
  list(TRANSFORM gl_sources APPEND .cpp)
  add_executable(pourpaw ${web_sources} ${gl_sources})
  target_link_libraries(pourpaw PRIVATE pourpaw_app pourpaw_game pourpaw_platform)
  target_include_directories(pourpaw SYSTEM PRIVATE /usr/include/stb)
  target_compile_definitions(pourpaw PRIVATE POURPAW_WEB_PAGE=1 POURPAW_FONT_FILE="/font/ui.ttf")
  set(site ${CMAKE_BINARY_DIR}/site)
  set_target_properties(pourpaw PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX .js)
  # The page's files: scenes, the art as PNGs and the font cut to the characters in use, in
  # one preloaded package (fetched in parallel with the module, before the game starts).
  target_link_options(pourpaw PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,addRunDependency,removeRunDependency,ccall
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/scenes@/assets/scenes"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/sound@/assets/sound"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/text@/assets/text"
    "SHELL:--preload-file ${POURPAW_GENERATED_ART_DIR}@/art"
    "SHELL:--preload-file ${POURPAW_WEB_FONT}@/font/ui.ttf")
  add_dependencies(pourpaw pourpaw_art pourpaw_web_font)
  set_property(TARGET pourpaw APPEND PROPERTY LINK_DEPENDS ${POURPAW_WEB_FONT} ${ART_OUTPUTS})
  file(GLOB scene_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/scenes/*.json
    ${CMAKE_SOURCE_DIR}/assets/scenes/*/*.json ${CMAKE_SOURCE_DIR}/assets/sound/* ${CMAKE_SOURCE_DIR}/assets/text/*)
  set_property(TARGET pourpaw APPEND PROPERTY LINK_DEPENDS ${scene_files})

  # The page itself and its script, copied beside the program.
  file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/page/*)
  set(page_outputs "")
  foreach(f ${page_files})
    get_filename_component(name ${f} NAME)
    add_custom_command(OUTPUT ${site}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${site}/${name}
      DEPENDS ${f} VERBATIM)
    list(APPEND page_outputs ${site}/${name})
  endforeach()
  add_custom_target(pourpaw_page ALL DEPENDS ${page_outputs})
endfunction()
