# Installs the build into PREFIX and checks that the programs, the desktop entry and the icon
# are where a desktop looks for them.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(program bin/mbgen bin/mbgen-gui)
  if(NOT EXISTS ${PREFIX}/${program} OR IS_DIRECTORY ${PREFIX}/${program})
    message(FATAL_ERROR "${program} is not installed")
  endif()
endforeach()
set(entry ${PREFIX}/share/applications/mbgen-gui.desktop)
set(icon ${PREFIX}/share/icons/hicolor/scalable/apps/mbgen-gui.svg)
set(types ${PREFIX}/share/mime/packages/mbgen.xml)
foreach(file ${entry} ${icon} ${types})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is not installed")
  endif()
endforeach()
file(STRINGS ${entry} lines)
# The window claims the type of sources alone, never one that other programs own.
foreach(wanted "Type=Application" "Exec=mbgen-gui %f" "Icon=mbgen-gui"
               "MimeType=text/x-mbgen-source;")
  list(FIND lines "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry has no line ${wanted}")
  endif()
endforeach()
list(FILTER lines INCLUDE REGEX "^Name(\\[zh_CN\\])?=")
list(LENGTH lines names)
if(NOT names EQUAL 2)
  message(FATAL_ERROR "the desktop entry needs an English and a Chinese name")
endif()

# The entry as Debian's validator reads it.
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} ${entry} RESULT_VARIABLE result OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate ${entry}:\n${out}${err}")
  endif()
else()
  message(STATUS "no desktop-file-validate (desktop-file-utils): the entry is not validated")
endif()

# The types as a desktop finds them: a source and a table by their first bytes, a table
# by its name too; a UTF-16LE text that is no source, and a source named .txt, stay
# another program's.
find_program(UPDATE update-mime-database)
find_program(XDG_MIME xdg-mime)
find_program(GIO gio)
if(NOT UPDATE OR NOT XDG_MIME OR NOT GIO)
  message(STATUS "no update-mime-database, xdg-mime or gio (shared-mime-info, xdg-utils, "
                 "libglib2.0-bin): the types are not checked")
  return()
endif()
execute_process(COMMAND ${UPDATE} ${PREFIX}/share/mime RESULT_VARIABLE result ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "update-mime-database: ${err}")
endif()
set(files ${PREFIX}/files)
file(MAKE_DIRECTORY ${files})
file(COPY_FILE ${SOURCE} ${files}/wubi)
file(COPY_FILE ${SOURCE} ${files}/wubi.txt)
execute_process(COMMAND ${CLI} compile -q ${SOURCE} -o ${files}/wubi.mb)
file(COPY_FILE ${files}/wubi.mb ${files}/table)
file(WRITE ${files}/letter.utf8 "Dear all,\n")
execute_process(COMMAND ${CLI} import -q ${files}/letter.utf8 -o ${files}/letter)
foreach(pair "wubi=text/x-mbgen-source" "wubi.mb=application/x-mbgen-table"
             "table=application/x-mbgen-table"
             "wubi.txt=text/plain" "letter=!text/x-mbgen-source")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 type)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CURRENT_DESKTOP=GNOME
                          XDG_DATA_HOME=${PREFIX}/share XDG_DATA_DIRS=/usr/share
                          ${XDG_MIME} query filetype ${files}/${name}
                  RESULT_VARIABLE result OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(type MATCHES "^!(.*)")
    set(wrong ${CMAKE_MATCH_1})
    if(found STREQUAL wrong OR found STREQUAL "")
      message(FATAL_ERROR "xdg-mime query filetype ${name}: '${found}'")
    endif()
  elseif(NOT found STREQUAL type)
    message(FATAL_ERROR "xdg-mime query filetype ${name}: '${found}', not ${type}")
  endif()
endforeach()
