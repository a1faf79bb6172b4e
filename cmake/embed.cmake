# Embeds files in the program as byte arrays.
#
# tovrik_embed(OUTPUT <file.cpp> NAME <symbol> FILES <file>... [DEPENDS <target-or-file>...])
# writes at build time a source defining resources::embedded::<symbol>[] and
# <symbol>_count (declared in resources/embedded.h), one ByteBlock per file in
# order. FILES may hold generator expressions such as $<TARGET_FILE:x>.
#
# Run as a script (cmake -DOUT=... -DNAME=... -DFILES=a|b -P embed.cmake) it
# does the writing.

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" files "${FILES}")
  set(arrays "")
  set(blocks "")
  set(index 0)
  foreach(file IN LISTS files)
    file(SIZE "${file}" size)
    if(size EQUAL 0)
      set(bytes "0")
    else()
      file(READ "${file}" hex HEX)
      string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    endif()
    string(APPEND arrays "// ${file}\nalignas(4) const uint8_t kData${index}[] = {\n${bytes}\n};\n")
    string(APPEND blocks "    {kData${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(text "// Written by cmake/embed.cmake at build time.\n#include \"resources/embedded.h\"\n\nnamespace {\n${arrays}}  // namespace\n\nnamespace resources::embedded {\nconst ByteBlock ${NAME}[] = {\n${blocks}};\nconst size_t ${NAME}_count = ${index};\n}  // namespace resources::embedded\n")
  # Rewrite only on change so dependants are not rebuilt for nothing.
  if(EXISTS "${OUT}")
    file(READ "${OUT}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${OUT}" "${text}")
  return()
endif()

set(TOVRIK_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(tovrik_embed)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT;NAME" "FILES;DEPENDS")
  list(JOIN arg_FILES "|" joined)
  add_custom_command(
    OUTPUT ${arg_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DOUT=${arg_OUTPUT} -DNAME=${arg_NAME} "-DFILES=${joined}"
            -P ${TOVRIK_EMBED_SCRIPT}
    DEPENDS ${arg_FILES} ${arg_DEPENDS} ${TOVRIK_EMBED_SCRIPT}
    COMMENT "Embedding ${arg_NAME}"
    VERBATIM)
endfunction()
