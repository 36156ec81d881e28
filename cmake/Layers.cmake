# Keeps the libraries layered: platform <- readers <- transaction <- app <- the
# libraries above them. The direct link interface of each is written at
# generate time (layers.txt in the build folder) and the test tst_layers fails
# when a library reaches, directly or through others, one of a later layer.
set(pos_layers
  "pos_inbox pos_platform pos_bluetooth"
  "pos_readers pos_audio"
  "pos_transaction"
  "pos_app"
  "pos_terminals")
set(_lines "")
set(_rank 0)
foreach(layer IN LISTS pos_layers)
  separate_arguments(_libs UNIX_COMMAND "${layer}")
  foreach(lib IN LISTS _libs)
    string(APPEND _lines "${lib} ${_rank} $<JOIN:$<TARGET_PROPERTY:${lib},INTERFACE_LINK_LIBRARIES>, >\n")
  endforeach()
  math(EXPR _rank "${_rank} + 1")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${_lines}")
add_test(NAME tst_layers
  COMMAND ${CMAKE_COMMAND} -DLAYERS=${CMAKE_BINARY_DIR}/layers.txt -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
