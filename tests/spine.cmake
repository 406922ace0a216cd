am_add_test(tst_records SOURCES tst_records.cpp)
am_add_test(tst_bridge SOURCES tst_bridge.cpp)
am_add_test(tst_catalogue SOURCES tst_catalogue.cpp)
am_add_test(tst_logsignature SOURCES tst_logsignature.cpp)
am_add_test(tst_mainwindow GUI SOURCES tst_mainwindow.cpp)
am_add_test(tst_widget GUI SOURCES tst_widget.cpp)

# The real program in a real X server: its window appears and closing it ends the process with 0.
add_test(NAME smoke_xvfb
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/smoke/xsession.py
          --screenshot ${CMAKE_BINARY_DIR}/smoke_xvfb.png -- $<TARGET_FILE:zelk-app-manager>)
set_tests_properties(smoke_xvfb PROPERTIES TIMEOUT 120 LABELS "xvfb;threads")

# The real program over a fixture tree bound on the system's own folders.
add_test(NAME e2e_namespace
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/smoke/e2e-namespace.sh ${CMAKE_CURRENT_SOURCE_DIR}/data/e2e/root
          $<TARGET_FILE:zelk-app-manager> ${CMAKE_BINARY_DIR}/e2e_namespace.png
          --expect-output "loadSrvAppInfosFromFile\\(.*\\) 3$")
set_tests_properties(e2e_namespace PROPERTIES TIMEOUT 120 LABELS "xvfb;threads")
if(NOT AM_IN_CI)
  set_tests_properties(e2e_namespace PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The program's --help, --version and its end without a display.
am_add_test(tst_commandline SOURCES tst_commandline.cpp)
target_compile_definitions(tst_commandline PRIVATE AM_PROGRAM="$<TARGET_FILE:zelk-app-manager>")
add_dependencies(tst_commandline zelk-app-manager)
