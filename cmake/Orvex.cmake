# House functions: one library per module folder, one GoogleTest executable per folder.
#
# Sources are globbed (CONFIGURE_DEPENDS) so that adding a module file needs no edit here:
# every <folder>/*.cpp goes into the folder library, every <folder>/tests/*.cpp into its tests.

set(ORVEX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
set(ORVEX_CXX_FLAGS -ffp-contract=off -finput-charset=UTF-8 -fno-fast-math)

# Sanitizer builds, for a build folder of their own (best with CMAKE_BUILD_TYPE=Debug):
#   -DORVEX_SANITIZE=address   AddressSanitizer with LeakSanitizer and UndefinedBehaviorSanitizer;
#                              any undefined behaviour stops the program
#   -DORVEX_SANITIZE=thread    ThreadSanitizer
# Every target of the tree is instrumented, the test executables included. OFF leaves the
# build as it is.
set(ORVEX_SANITIZE OFF CACHE STRING "Sanitizer build: OFF, address (with undefined) or thread")
set_property(CACHE ORVEX_SANITIZE PROPERTY STRINGS OFF address thread)
if(ORVEX_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ORVEX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(ORVEX_SANITIZE)
  message(FATAL_ERROR "ORVEX_SANITIZE must be OFF, address or thread, not '${ORVEX_SANITIZE}'")
endif()

include(OrvexLayers)

# A folder links only folders below it (cmake/OrvexLayers.cmake), so the graph of the folder
# libraries has no cycle. SELF: the caller is the folder's test executable, which may also
# link the folder's own library.
function(_orvex_check_links NAME SELF)
  list(FIND ORVEX_LAYERS ${NAME} _own)
  if(_own EQUAL -1)
    message(FATAL_ERROR "Folder '${NAME}' is not in ORVEX_LAYERS (cmake/OrvexLayers.cmake)")
  endif()
  if(SELF)
    math(EXPR _own "${_own} + 1")
  endif()
  foreach(_lib ${ARGN})
    if(_lib MATCHES "^orx_(.+)$")
      list(FIND ORVEX_LAYERS ${CMAKE_MATCH_1} _other)
      if(_other EQUAL -1 OR NOT _other LESS _own)
        message(FATAL_ERROR "Folder '${NAME}' may not link ${_lib}: only folders below it in ORVEX_LAYERS")
      endif()
    endif()
  endforeach()
endfunction()

function(orvex_folder NAME)
  cmake_parse_arguments(ARG "" "" "LINKS;SOURCES" ${ARGN})
  _orvex_check_links(${NAME} FALSE ${ARG_LINKS})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _srcs AND NOT ARG_SOURCES)
    # A folder whose modules have not arrived yet.
    add_library(orx_${NAME} INTERFACE)
    target_include_directories(orx_${NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(orx_${NAME} INTERFACE ${ARG_LINKS})
    return()
  endif()
  file(GLOB _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(orx_${NAME} STATIC ${_srcs} ${_hdrs} ${ARG_SOURCES})
  target_include_directories(orx_${NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(orx_${NAME} PRIVATE ${ORVEX_WARNINGS} ${ORVEX_CXX_FLAGS})
  target_compile_definitions(orx_${NAME} PUBLIC QT_NO_KEYWORDS)
  target_link_libraries(orx_${NAME} PUBLIC ${ARG_LINKS})
endfunction()

# GUI: the executable gets a QApplication (widget tests); otherwise a plain test main.
# Tests run offscreen, with the log, settings, data and temporary folders of each
# test executable inside its own folder of the build tree.
function(orvex_tests NAME)
  cmake_parse_arguments(ARG "GUI" "" "LINKS" ${ARGN})
  if(NOT ORVEX_TESTS)
    return()
  endif()
  _orvex_check_links(${NAME} TRUE ${ARG_LINKS})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(NOT _srcs)
    return()
  endif()
  set(_exe tests_${NAME})
  add_executable(${_exe} ${_srcs})
  target_compile_options(${_exe} PRIVATE ${ORVEX_WARNINGS} ${ORVEX_CXX_FLAGS})
  target_link_libraries(${_exe} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
  if(ARG_GUI)
    target_link_libraries(${_exe} PRIVATE orx_testmain_gui)
  else()
    target_link_libraries(${_exe} PRIVATE orx_testmain)
  endif()
  set(_sandbox ${CMAKE_BINARY_DIR}/test-sandbox/${NAME})
  # One variable only: the discovery script cannot carry a list of them. The test mains
  # derive the log, settings, data and temporary folders from it (testsupport/test_env.cpp).
  gtest_discover_tests(${_exe}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ORX_TEST_SANDBOX=${_sandbox}")
endfunction()
