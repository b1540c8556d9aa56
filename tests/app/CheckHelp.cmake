# mbgen-gui --help and --version as a console without a display meets them: printed on
# standard output, exit 0, the usage line naming the program rather than its path; a
# full standard output is a write error.
set(console ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)
foreach(option --help -h --version)
  execute_process(COMMAND ${console} ${GUI} ${option}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "mbgen-gui ${option} without a display ended with ${result}: ${err}")
  endif()
  if(option STREQUAL "--version")
    if(NOT out STREQUAL "mbgen-gui ${VERSION}\n")
      message(FATAL_ERROR "mbgen-gui --version says: ${out}")
    endif()
  elseif(NOT out MATCHES "^Usage: mbgen-gui \\[options\\] \\[SOURCE\\]\n")
    message(FATAL_ERROR "mbgen-gui ${option} says:\n${out}")
  endif()
endforeach()
execute_process(COMMAND ${console} ${GUI} --help OUTPUT_FILE /dev/full
                RESULT_VARIABLE result ERROR_VARIABLE err)
if(NOT result EQUAL 3 OR NOT err STREQUAL "mbgen-gui: write error: No space left on device\n")
  message(FATAL_ERROR "mbgen-gui --help on a full device ended with ${result}: ${err}")
endif()
