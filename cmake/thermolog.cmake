# thermolog_editions(<target-prefix>): the two edition objects, linked into each program or test
# that runs the shared code; the code asks Edition() and the object linked in answers.
add_library(thermolog_edition_pl OBJECT ${CMAKE_SOURCE_DIR}/app/edition_pl.cpp)
add_library(thermolog_edition_en OBJECT ${CMAKE_SOURCE_DIR}/app/edition_en.cpp)
foreach(e pl en)
  target_include_directories(thermolog_edition_${e} PRIVATE ${CMAKE_SOURCE_DIR}/src)
endforeach()

# thermolog_test(NAME <name> SOURCES ... LIBS ... [EDITIONS [SEPARATE] | EDITION pl|en] [LABEL <label>]
#                [TIMEOUT <s>] [SERIAL] [THREADED | THREADED_EDITION pl|en] [PRECOMPILE <header>...])
# Registers a GoogleTest program with CTest on the offscreen platform. With EDITIONS it is built
# twice, once per edition (<name>_pl, <name>_en), so shared code is tested in both; its sources are
# compiled once and linked with each edition object (SEPARATE compiles them per edition, for sources
# that differ by edition). Otherwise it is built with the one edition named (English when none is).
# SERIAL: its tests run alone (they measure the machine or load it). THREADED: its tests run under
# ThreadSanitizer too: the threaded_tests target builds them, and thermolog_threaded_filter() writes
# <build>/threaded-tests.regex, the ctest -R pattern of their tests; THREADED_EDITION only those of
# the one edition named.
# PRECOMPILE: headers precompiled for its sources (without a unity build only: there the target's
# sources are one file already, and the header would be compiled once more for nothing).
add_custom_target(threaded_tests)
function(thermolog_test)
  cmake_parse_arguments(T "EDITIONS;SEPARATE;SERIAL;THREADED" "NAME;LABEL;TIMEOUT;EDITION;THREADED_EDITION" "SOURCES;LIBS;PRECOMPILE"
                        ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(T_EDITIONS)
    set(variants pl en)
  elseif(T_EDITION)
    set(variants ${T_EDITION})
  else()
    set(variants en)
  endif()
  set(shared "")
  if(T_EDITIONS AND NOT T_SEPARATE)
    # The test sources do not depend on the edition: compiled once for both programs.
    set(shared ${T_NAME}_objects)
    add_library(${shared} OBJECT ${T_SOURCES})
    target_include_directories(${shared} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${shared} PRIVATE ${T_LIBS} GTest::gtest)
    if(T_PRECOMPILE AND NOT CMAKE_UNITY_BUILD)
      target_precompile_headers(${shared} PRIVATE ${T_PRECOMPILE})
    endif()
  endif()
  foreach(e ${variants})
    if(T_EDITIONS)
      set(exe ${T_NAME}_${e})
    else()
      set(exe ${T_NAME})
    endif()
    if(shared)
      add_executable(${exe} $<TARGET_OBJECTS:${shared}> $<TARGET_OBJECTS:thermolog_edition_${e}>)
    else()
      add_executable(${exe} ${T_SOURCES} $<TARGET_OBJECTS:thermolog_edition_${e}>)
      if(T_PRECOMPILE AND NOT CMAKE_UNITY_BUILD)
        target_precompile_headers(${exe} PRIVATE ${T_PRECOMPILE})
      endif()
    endif()
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    if(T_THREADED OR T_THREADED_EDITION STREQUAL e)
      add_dependencies(threaded_tests ${exe})
      set_property(GLOBAL APPEND PROPERTY THERMOLOG_THREADED_TESTS ${exe})
    endif()
    set(properties LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(T_SERIAL)
      list(APPEND properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${exe} TEST_PREFIX "${exe}."
      PROPERTIES ${properties}
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
include(GoogleTest)

# After every test is declared: the pattern that picks the threaded tests (see THREADED above).
function(thermolog_threaded_filter)
  get_property(exes GLOBAL PROPERTY THERMOLOG_THREADED_TESTS)
  list(JOIN exes "|" alternatives)
  file(WRITE ${CMAKE_BINARY_DIR}/threaded-tests.regex "^(${alternatives})\\.")
endfunction()
