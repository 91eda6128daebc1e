# cmake -DMANDOC=... -DIN=chainconv.1 -DOUT=chainconv.txt -P plain-manual.cmake
# The manual rendered as plain text, for a Windows archive: no overstrikes, DOS line ends.
execute_process(COMMAND "${MANDOC}" -Tascii "${IN}" OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mandoc could not render ${IN}")
endif()
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
