am_add_test(tst_records SOURCES tst_records.cpp)
am_add_test(tst_bridge SOURCES tst_bridge.cpp)
am_add_test(tst_catalogue SOURCES tst_catalogue.cpp)
am_add_test(tst_logsignature SOURCES tst_logsignature.cpp)
am_add_test(tst_mainwindow GUI SOURCES tst_mainwindow.cpp)
am_add_test(tst_widget GUI SOURCES tst_widget.cpp)

# The real program in a real X server: its window appears, its counter says how many applications
# this machine's package database gave (in the locale's language), and closing it ends the process with 0.
add_test(NAME smoke_xvfb
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/smoke/xsession.py
          --screenshot ${CMAKE_BINARY_DIR}/smoke_xvfb.png --wait 0.5
          --expect-text "^[^:：]+(：共[0-9]+个|: [0-9]+ in total)$" -- $<TARGET_FILE:zelk-app-manager>)
set_tests_properties(smoke_xvfb PROPERTIES TIMEOUT 120 LABELS "xvfb;threads")

# The real program over a fixture tree bound on the system's own folders: what its window shows, read
# through the accessibility tree as a screen reader reads it. The fixture offers three applications; the
# editor's row shows the Chinese name of its desktop entry, the others their package names.
add_test(NAME e2e_namespace
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/smoke/e2e-namespace.sh ${CMAKE_CURRENT_SOURCE_DIR}/data/e2e/root
          $<TARGET_FILE:zelk-app-manager> ${CMAKE_BINARY_DIR}/e2e_namespace.png --wait 0.5
          --expect-text "^全部应用：共3个$"
          --expect-row 演示编辑器 --expect-row zelk-demo-tool --expect-row zelk-demo-viewer)
set_tests_properties(e2e_namespace PROPERTIES TIMEOUT 120 LABELS "xvfb;threads")
if(NOT AM_IN_CI)
  set_tests_properties(e2e_namespace PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The program's --help, --version and its end without a display.
am_add_test(tst_commandline SOURCES tst_commandline.cpp)
target_compile_definitions(tst_commandline PRIVATE AM_PROGRAM="$<TARGET_FILE:zelk-app-manager>")
add_dependencies(tst_commandline zelk-app-manager)
