# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DLUPDATE=… -DSOURCES=… -DCATALOGUE=… [-DPLURALS=…] -DWORK=… -P translationscheck.cmake
# CATALOGUE holds every text; PLURALS, a catalogue of the sources' own language, only those
# with a count (lupdate -pluralonly), whose singular and plural forms it gives.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(check_catalogue catalogue)
  file(COPY ${catalogue} DESTINATION ${WORK})
  get_filename_component(name ${catalogue} NAME)
  execute_process(COMMAND ${LUPDATE} -silent -locations none ${ARGN} ${SOURCES} -ts ${WORK}/${name}
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed: ${errors}")
  endif()
  file(READ ${WORK}/${name} text)
  # lupdate marks a new text "unfinished" and one the sources no longer have "vanished"
  string(REGEX MATCHALL "<source>[^<]*</source>[^<]*<translation type=\"(unfinished|vanished|obsolete)\"" open
         "${text}")
  if(open)
    string(REPLACE ";" "\n" open "${open}")
    message(FATAL_ERROR "${name}: texts without their translation, or translations of texts that are gone:\n${open}")
  endif()
endfunction()

check_catalogue(${CATALOGUE})
if(PLURALS)
  check_catalogue(${PLURALS} -pluralonly)
endif()
