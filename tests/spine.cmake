am_add_test(tst_records SOURCES tst_records.cpp)
am_add_test(tst_bridge SOURCES tst_bridge.cpp)
am_add_test(tst_catalogue SOURCES tst_catalogue.cpp)
am_add_test(tst_logsignature SOURCES tst_logsignature.cpp)
am_add_test(tst_mainwindow GUI SOURCES tst_mainwindow.cpp)
am_add_test(tst_widget GUI SOURCES tst_widget.cpp)
# The program's catalogue is looked for in translations/ of the working folder too.
set_tests_properties(tst_mainwindow PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/src)

# The real program in a real X server: its window appears and closing it ends the process with 0.
add_test(NAME smoke_xvfb
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/smoke/xsession.py
          --screenshot ${CMAKE_BINARY_DIR}/smoke_xvfb.png -- $<TARGET_FILE:zelk-app-manager>)
set_tests_properties(smoke_xvfb PROPERTIES TIMEOUT 120 LABELS xvfb)

# The real program over a fixture tree bound on the system's own folders.
add_test(NAME e2e_namespace
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/smoke/e2e-namespace.sh ${CMAKE_CURRENT_SOURCE_DIR}/data/e2e/root
          $<TARGET_FILE:zelk-app-manager> ${CMAKE_BINARY_DIR}/e2e_namespace.png
          --expect-output "loadSrvAppInfosFromFile\\(.*\\) 3$")
set_tests_properties(e2e_namespace PROPERTIES TIMEOUT 120 LABELS xvfb SKIP_RETURN_CODE 77)
