# SPDX-License-Identifier: GPL-3.0-or-later
# Every text of the program has its Chinese translation, and every text with a count its
# English singular and plural: lupdate, run over the sources into a copy of each catalogue,
# finds nothing new and nothing left without its translation.
find_program(AM_LUPDATE lupdate)
if(AM_LUPDATE)
  add_test(NAME translations_complete
           COMMAND ${CMAKE_COMMAND} -DLUPDATE=${AM_LUPDATE} -DSOURCES=${CMAKE_SOURCE_DIR}/src
                   -DCATALOGUE=${CMAKE_SOURCE_DIR}/translations/zelk-app-manager_zh_CN.ts
                   -DPLURALS=${CMAKE_SOURCE_DIR}/translations/zelk-app-manager_en.ts
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/translations-check
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/support/translationscheck.cmake)
endif()
