# orvane_module(<target>
#     [QT]                      link Qt Widgets and precompile the common Qt headers
#     [DEPS <targets...>]       public link dependencies
#     [TEST_DEPS <targets...>]  extra dependencies of the test executable
#     [EXCLUDE <regex>])        source paths to leave out (sub-modules with their own target)
#
# Sources are every .cpp below the module folder except tests/; the tests are every .cpp in
# tests/, built into one executable <target>Tests and registered with CTest.
function(orvane_module target)
  cmake_parse_arguments(M "QT" "EXCLUDE" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  if(M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${M_EXCLUDE}")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_DEPS})
  if(M_QT)
    target_link_libraries(${target} PUBLIC Qt6::Widgets Qt6::Gui Qt6::Core)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/QtPch.h)
  endif()

  if(ORVANE_BUILD_TESTS)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(${target}Tests ${test_sources})
      target_link_libraries(${target}Tests PRIVATE ${target} ${M_TEST_DEPS} GTest::gmock)
      # Test code runs briefly and is compiled often: light optimisation builds it much faster.
      target_compile_options(${target}Tests PRIVATE ${ORVANE_TEST_OPTIMIZATION})
      if(M_QT)
        target_link_libraries(${target}Tests PRIVATE OrvaneQtTestMain Qt6::Test)
        set_target_properties(${target}Tests PROPERTIES AUTOMOC ON)
        target_precompile_headers(${target}Tests PRIVATE ${PROJECT_SOURCE_DIR}/cmake/QtTestPch.h)
      else()
        target_link_libraries(${target}Tests PRIVATE GTest::gtest_main)
        target_precompile_headers(${target}Tests PRIVATE ${PROJECT_SOURCE_DIR}/cmake/TestPch.h)
      endif()
      # Review renders (tests named *Review*) write pictures for people to look at and assert
      # nothing a machine can judge: scripts/renders.sh runs them, CTest does not.
      gtest_discover_tests(${target}Tests
        TEST_FILTER "-*Review*"
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()
