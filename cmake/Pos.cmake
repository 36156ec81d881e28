# Shared build helpers.

# pos_library(NAME SOURCES... [DEPS libs...]): one library per subsystem folder.
function(pos_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# pos_test(NAME SOURCES... [LIBS libs...] [LABELS ...]): one QtTest program, run offscreen by ctest.
function(pos_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} pos_testsupport Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;POS_SOURCE_DIR=${CMAKE_SOURCE_DIR};POS_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# pos_add_area_folders(): adds every sub-folder of the current folder that has
# a CMakeLists.txt (one folder per area: bench/<area>, tests/fuzz/<area>).
function(pos_add_area_folders)
  file(GLOB areas LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(area ${areas})
    if(IS_DIRECTORY ${area} AND EXISTS ${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()
