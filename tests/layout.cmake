# SPDX-License-Identifier: GPL-3.0-or-later
# The arrows between the folders of src/: a source of a folder, compiled with exactly the
# include paths and flags of that folder's library, includes one header. An allowed include
# must compile; a forbidden one must fail on that very header not being found (and not on
# anything else), so neither half passes by accident. Rows: "<folder> <header> allowed|forbidden".
set(AM_LAYOUT_PROBES
  "catalogue records/appinfo.h allowed"
  "catalogue io/regularfile.h allowed"
  "catalogue apt/controlrecordparser.h allowed"
  "catalogue gui/mainwindow.h forbidden"
  "catalogue builder/packagebuilder.h forbidden"
  "catalogue worker/appmanagerjob.h forbidden"
  "records io/systempaths.h forbidden"
  "history io/regularfile.h allowed"
  "history catalogue/appcatalogue.h forbidden"
  "history records/apttask.h allowed"
  "gui/dialogs history/packagehistory.h allowed"
  "text records/appinfo.h forbidden"
  "dpkg apt/aptrun.h forbidden"
  "builder dpkg/dpkginfofiles.h allowed"
  "builder worker/appmanagerjob.h forbidden"
  "worker builder/packagebuilder.h allowed"
  "worker gui/mainwindow.h forbidden"
  "gui/widgets display/displaytext.h allowed"
  "gui/widgets worker/appmanagermodel.h forbidden"
  "gui/dialogs gui/mainwindow.h forbidden"
  "gui/dialogs dpkg/debfileinfo.h allowed"
  "gui gui/dialogs/aptplandialog.h allowed")

foreach(row ${AM_LAYOUT_PROBES})
  string(REPLACE " " ";" fields "${row}")
  list(GET fields 0 folder)
  list(GET fields 1 header)
  list(GET fields 2 expectation)
  string(REPLACE "/" "_" library "am_${folder}")
  string(REGEX REPLACE "[/.]" "_" header_id "${header}")
  set(probe layout_${library}_${header_id})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/layout/${probe}.cpp)
  file(WRITE ${source}.in "#include \"${header}\"\n")
  configure_file(${source}.in ${source} COPYONLY)
  add_library(${probe} OBJECT EXCLUDE_FROM_ALL ${source})
  set_target_properties(${probe} PROPERTIES AUTOMOC OFF AUTORCC OFF
    INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>"
    COMPILE_DEFINITIONS "$<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>"
    COMPILE_OPTIONS "$<TARGET_PROPERTY:${library},COMPILE_OPTIONS>")
  add_test(NAME ${probe} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${probe})
  # One build tool at a time in the build folder.
  set_tests_properties(${probe} PROPERTIES LABELS layout RESOURCE_LOCK am_build_folder)
  if(expectation STREQUAL "forbidden")
    string(REPLACE "." "\\." header_pattern "${header}")
    # GCC: "gui/x.h: No such file or directory"; clang: "'gui/x.h' file not found".
    set_tests_properties(${probe} PROPERTIES
      PASS_REGULAR_EXPRESSION "${header_pattern}'?:? (No such file or directory|file not found)")
  endif()
endforeach()
