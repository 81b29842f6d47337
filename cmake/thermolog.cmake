# thermolog_editions(<target-prefix>): the two edition objects, linked into each program or test
# that runs the shared code; the code asks Edition() and the object linked in answers.
add_library(thermolog_edition_pl OBJECT ${CMAKE_SOURCE_DIR}/app/edition_pl.cpp)
add_library(thermolog_edition_en OBJECT ${CMAKE_SOURCE_DIR}/app/edition_en.cpp)
foreach(e pl en)
  target_include_directories(thermolog_edition_${e} PRIVATE ${CMAKE_SOURCE_DIR}/src)
endforeach()

# thermolog_test(NAME <name> SOURCES ... LIBS ... [EDITIONS | EDITION pl|en] [LABEL <label>] [TIMEOUT <s>])
# Registers a GoogleTest program with CTest on the offscreen platform. With EDITIONS it is built
# twice, once per edition (<name>_pl, <name>_en), so shared code is tested in both; otherwise it
# is built with the one edition named (English when none is).
function(thermolog_test)
  cmake_parse_arguments(T "EDITIONS" "NAME;LABEL;TIMEOUT;EDITION" "SOURCES;LIBS" ${ARGN})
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
  foreach(e ${variants})
    if(T_EDITIONS)
      set(exe ${T_NAME}_${e})
    else()
      set(exe ${T_NAME})
    endif()
    add_executable(${exe} ${T_SOURCES} $<TARGET_OBJECTS:thermolog_edition_${e}>)
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${exe} TEST_PREFIX "${exe}."
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
include(GoogleTest)
