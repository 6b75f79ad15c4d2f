# Runs the program once as a user would, from the project's top directory, with CASE.in from
# FIXTURES on standard input, and compares its standard output, standard error and exit status with
# CASE.out, CASE.err (none: empty) and STATUS exactly. EMULATOR, words joined by '|', runs a program
# built for another system; CRLF set means that lines end in CR LF there, on both streams.
#
#   cmake -DPROGRAM=... -DFIXTURES=... -DCASE=... -DSTATUS=... [-DEMULATOR=...] [-DCRLF=1] -P futtatas.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(
  COMMAND ${emulator} ${PROGRAM}
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/..
  INPUT_FILE ${FIXTURES}/${CASE}.in
  OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/${CASE}.ki.kapott
  ERROR_FILE ${CMAKE_CURRENT_BINARY_DIR}/${CASE}.hiba.kapott
  RESULT_VARIABLE allapot)
# Compared as hexadecimal: CMake drops the CR of every CR LF that a process writes to a variable or
# that a file read as text holds.
file(READ ${CMAKE_CURRENT_BINARY_DIR}/${CASE}.ki.kapott ki HEX)
file(READ ${CMAKE_CURRENT_BINARY_DIR}/${CASE}.hiba.kapott hiba HEX)

file(READ ${FIXTURES}/${CASE}.out vartKi)
set(vartHiba "")
if(EXISTS ${FIXTURES}/${CASE}.err)
  file(READ ${FIXTURES}/${CASE}.err vartHiba)
endif()
if(CRLF)
  string(REPLACE "\n" "\r\n" vartKi "${vartKi}")
  string(REPLACE "\n" "\r\n" vartHiba "${vartHiba}")
endif()

set(elteres "")
foreach(mi ki hiba)
  if(mi STREQUAL "ki")
    set(vart "${vartKi}")
  else()
    set(vart "${vartHiba}")
  endif()
  string(HEX "${vart}" vartHex)
  if(NOT "${${mi}}" STREQUAL "${vartHex}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${CASE}.${mi}.vart "${vart}")
    string(APPEND elteres "\n${mi}: see ${CASE}.${mi}.kapott against ${CASE}.${mi}.vart")
  endif()
endforeach()
if(NOT allapot STREQUAL STATUS)
  string(APPEND elteres "\nexit status: ${allapot}, expected ${STATUS}")
endif()
if(elteres)
  message(FATAL_ERROR "${CASE} differs:${elteres}")
endif()
