# Every area of src/ is one static library, pelko_<area>; pelko_core links them all.
# Tests of an area are one executable, pelko_<area>_tests, whose cases CTest runs one a process.

function(pelko_add_area name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(pelko_${name} STATIC ${A_SOURCES})
  target_include_directories(pelko_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(pelko_${name} PUBLIC ${A_PUBLIC_LINKS} PRIVATE ${A_PRIVATE_LINKS})
  set_property(GLOBAL APPEND PROPERTY PELKO_AREA_TARGETS pelko_${name})
  # Pelko.Core registers types of the areas; the type registrar reads their metatypes.
  qt_extract_metatypes(pelko_${name})
endfunction()

# pelko_add_tests(area SOURCES … [LINKS …] [APP core|gui|webengine|screen|webscreen])
# APP screen: screenshot tests of views (tests/support/ScreenshotHarness.h), also labelled "screen",
# each case run on an X server of its own; webscreen: the same with the web engine in the windows.
function(pelko_add_tests name)
  cmake_parse_arguments(A "SERIAL" "APP" "SOURCES;LINKS" ${ARGN})
  if(NOT A_APP)
    set(A_APP core)
  endif()
  set(target pelko_${name}_tests)
  add_executable(${target} ${A_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${target} PRIVATE pelko_testsupport_${A_APP} ${A_LINKS} GTest::gtest GTest::gmock)
  target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
  # Parameter values stay out of the CTest names: raw bytes of structs are no name.
  set(labels ${name})
  set(timeout 300)
  if(A_APP STREQUAL "screen" OR A_APP STREQUAL "webscreen")
    # A walk through a whole window draws and grabs it at every stop: on a busy machine that
    # alone can take minutes.
    set(timeout 600)
    list(APPEND labels screen)
    # Each case on an X server of its own: see tests/support/own-display.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/own-display)
  endif()
  # SERIAL: a long end-to-end road runs alone, since a loaded machine makes its clicks on
  # animating menus miss.
  set(serial)
  if(A_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${timeout} LABELS "${labels}" ${serial})
endfunction()
