# The functions every module, test suite and benchmark is made with, so that
# warnings, the precompiled header and include paths stay the same everywhere.

set(TAVIX_PCH ${CMAKE_SOURCE_DIR}/cmake/tavix_pch.h)

function(tavix_reuse_pch target)
  if(TAVIX_USE_PCH)
    target_precompile_headers(${target} REUSE_FROM tavix_pch)
  endif()
endfunction()

function(tavix_apply_common target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  # maybe-uninitialized: gcc 12 reports std::optional<QString> members at -O2
  # where nothing is uninitialised; as an error it would only block CI.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
                                           -Wno-maybe-uninitialized)
  if(TAVIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A small shared target owns the precompiled header; every module reuses it, so
# Qt and the standard library are parsed once per build, not once per module.
if(NOT TARGET tavix_pch)
  add_library(tavix_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/tavix_pch.cpp)
  target_link_libraries(tavix_pch PUBLIC Qt6::Core Qt6::Gui nlohmann_json::nlohmann_json)
  tavix_apply_common(tavix_pch)
  if(TAVIX_USE_PCH)
    target_precompile_headers(tavix_pch PRIVATE ${TAVIX_PCH})
  endif()
endif()

# tavix_add_module(<name> [SOURCES files...] [DEPENDS targets...])
# Creates tavix_<name> with alias Tavix::<name> from src/<name>. Without SOURCES
# every .cpp/.h below the module folder is taken, except the view/ folder, which
# is the module's widget code (see tavix_add_view). DEPENDS are linked publicly
# and must only point down the module order.
function(tavix_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(FILTER ARG_SOURCES EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/view/")
  endif()
  add_library(tavix_${name} STATIC ${ARG_SOURCES})
  add_library(Tavix::${name} ALIAS tavix_${name})
  target_include_directories(tavix_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(tavix_${name} PUBLIC ${ARG_DEPENDS})
  tavix_apply_common(tavix_${name})
  tavix_reuse_pch(tavix_${name})
endfunction()

# tavix_add_view(<name> [DEPENDS targets...])
# The widget code of a module whose model stays free of widgets: every .cpp/.h
# below src/<name>/view becomes tavix_<name>_view (alias Tavix::<name>_view),
# linked to Tavix::<name> and Qt Widgets.
function(tavix_add_view name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/view/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/view/*.h ${CMAKE_CURRENT_SOURCE_DIR}/view/*.qrc)
  add_library(tavix_${name}_view STATIC ${sources})
  add_library(Tavix::${name}_view ALIAS tavix_${name}_view)
  target_link_libraries(tavix_${name}_view PUBLIC Tavix::${name} Qt6::Widgets ${ARG_DEPENDS})
  tavix_apply_common(tavix_${name}_view)
  tavix_reuse_pch(tavix_${name}_view)
endfunction()

# tavix_add_test_suite(<module> [WIDGETS] [SOURCES files...] [DEPENDS targets...])
# One test program, <module>_tests, from tests/<module> (all .cpp below it unless
# SOURCES is given), run under QT_QPA_PLATFORM=offscreen. WIDGETS gives the tests
# a QApplication instead of a QGuiApplication.
function(tavix_add_test_suite module)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  set(target ${module}_tests)
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE Tavix::test_main_widgets)
  else()
    target_link_libraries(${target} PRIVATE Tavix::test_main_gui)
  endif()
  target_link_libraries(${target} PRIVATE Tavix::test_support ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE TAVIX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                               TAVIX_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  tavix_apply_common(${target})
  tavix_reuse_pch(${target})
  gtest_discover_tests(${target}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAVIX_REDUCED_MOTION=1" LABELS ${module}
    DISCOVERY_TIMEOUT 60)
endfunction()
