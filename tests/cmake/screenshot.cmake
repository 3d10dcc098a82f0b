# The renderer's tests on a real window and GL context, under a virtual display: the GL
# renderer tests and the whole-program screenshot of the game. (Without a display the same
# tests skip themselves in the plain test run.)
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET pourpaw_art)
  add_test(NAME render_under_xvfb
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1200x2600x24"
            $<TARGET_FILE:pourpaw_tests> --gtest_filter=GlRender*:Screenshot*:WindowFocus*)
  set_tests_properties(render_under_xvfb PROPERTIES TIMEOUT 300 LABELS "gl")
endif()
