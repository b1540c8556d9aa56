# cmake -DLIST=FILE -DSYMBOL=NAME -DOUT=FILE.cpp -P EmbedCharacterList.cmake
# writes FILE.cpp, which defines `const char NAME[]`: the lines of FILE that do not begin
# with #, each ended by a line feed (a list of data/charsets, built into the program).
file(STRINGS "${LIST}" lines ENCODING UTF-8)
set(body "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^#")
    string(APPEND body "${line}\n")
  endif()
endforeach()
if(body MATCHES "\\)list\"")
  message(FATAL_ERROR "${LIST} holds the end of the raw string that carries it")
endif()
file(WRITE "${OUT}.new"
  "// Made by cmake/EmbedCharacterList.cmake from ${LIST}; do not edit.\n"
  "#include \"analysis/CharacterLists.h\"\n\n"
  "namespace mbgen {\nextern const char ${SYMBOL}[] = R\"list(${body})list\";\n}\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
