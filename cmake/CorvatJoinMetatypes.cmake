# cmake -DOUTPUT=<file> -DINPUTS=<file;file...> -P CorvatJoinMetatypes.cmake
# Joins moc's collected type data (each input a JSON array of moc's records) into one
# array. OUTPUT is rewritten only when its contents change, so that what is made from it
# is not made again for nothing.
# Built as one string, never a CMake list: the records hold semicolons and brackets.
set(body "")
foreach(input ${INPUTS})
  file(READ ${input} text)
  string(STRIP "${text}" text)
  string(REGEX REPLACE "^\\[" "" text "${text}")
  string(REGEX REPLACE "\\]$" "" text "${text}")
  string(STRIP "${text}" text)
  if(NOT text STREQUAL "")
    if(NOT body STREQUAL "")
      string(APPEND body ",\n")
    endif()
    string(APPEND body "${text}")
  endif()
endforeach()
set(joined "[\n${body}\n]\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL joined)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${joined}")
