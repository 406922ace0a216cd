# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DLUPDATE=… -DSOURCES=… -DCATALOGUE=… -DWORK=… -P translationscheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${CATALOGUE} DESTINATION ${WORK})
get_filename_component(name ${CATALOGUE} NAME)
execute_process(COMMAND ${LUPDATE} -silent -locations none ${SOURCES} -ts ${WORK}/${name}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed: ${errors}")
endif()
file(READ ${WORK}/${name} catalogue)
# lupdate marks a new text "unfinished" and one the sources no longer have "vanished"
string(REGEX MATCHALL "<source>[^<]*</source>[^<]*<translation type=\"(unfinished|vanished|obsolete)\"" open
       "${catalogue}")
if(open)
  string(REPLACE ";" "\n" open "${open}")
  message(FATAL_ERROR "Texts without their translation, or translations of texts that are gone:\n${open}")
endif()
