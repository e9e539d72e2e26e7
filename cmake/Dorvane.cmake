# Helpers shared by every subsystem folder.
#
# An engine is a static library of plain C++: it gets no Qt include path, so an
# engine source that includes a Qt header fails to compile. The CI script also
# greps the engine folders for Qt includes.

include(GoogleTest)

# dorvane_engine(<name> SOURCES <files...> [DEPENDS <targets...>])
function(dorvane_engine name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# dorvane_engine_test(<name> SOURCES <files...> DEPENDS <targets...>)
# GoogleTest executable registered with CTest under the label "engine".
function(dorvane_engine_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_compile_definitions(${name} PRIVATE
    DORVANE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/testdata")
  gtest_discover_tests(${name} PROPERTIES LABELS engine DISCOVERY_TIMEOUT 60)
endfunction()

# dorvane_panel_test(<name> SOURCES <files...> DEPENDS <targets...>)
# Qt Test executable run offscreen, label "panel".
function(dorvane_panel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} Qt6::Test Qt6::Widgets)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS panel
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DORVANE_TEST=1")
endfunction()
