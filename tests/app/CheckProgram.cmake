# Runs mbgen-gui on a copy of SOURCE the way `./dev screenshot` does: the window opens the source
# given on its command line, converts it and saves its picture. The table it writes must be the
# one the command line writes.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${SOURCE} ${WORK}/table.txt)
execute_process(COMMAND ${GUI} --screenshot ${WORK}/window.png ${WORK}/table.txt
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mbgen-gui ended with ${result}: ${errors}")
endif()
file(SIZE ${WORK}/window.png picture)
if(picture EQUAL 0)
  message(FATAL_ERROR "the picture is empty")
endif()
execute_process(COMMAND ${CLI} compile -q ${WORK}/table.txt -o ${WORK}/cli.mb RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mbgen compile ended with ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/table.mb ${WORK}/cli.mb
                RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "the window wrote another table than the command line")
endif()
