# The headers precompiled for the test executables that do not link the interface.
set(VORNA_TEST_PCH_HEADERS
  <functional> <memory> <optional> <string> <vector>
  <QByteArray> <QDateTime> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QMap> <QObject>
  <QString> <QStringList> <QTest> <QUrl> <QVariant>)

# vorna_test(NAME <name> SOURCES <files...> LIBS <targets...> LABEL <label> [CLOUD])
# Registers one QtTest class with CTest. The tests of a folder share one executable,
# tests_<folder>, which runs the class named on its command line (see tests/testmain.h), and
# compile in unity batches like the libraries: names in a test source's anonymous namespace and
# its Q_DECLARE_METATYPE lines must be unique within the folder. The
# first .cpp of SOURCES holds the class and ends with VORNA_TEST_MAIN(Class) or one of its
# variants. A custom target <name> builds that executable, so `--target <name>` still works.
# Tests marked CLOUD need the local Firebase stack that scripts/test.sh starts and announces
# through the environment; they also carry the label "cloud" (`ctest -LE cloud` runs the rest).
function(vorna_test)
  cmake_parse_arguments(T "CLOUD" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(suite tests_${folder})
  set(fresh OFF)
  if(NOT TARGET ${suite})
    set(fresh ON)
    add_executable(${suite} ${PROJECT_SOURCE_DIR}/tests/testmain.cpp ${PROJECT_SOURCE_DIR}/tests/testmain.h)
    target_link_libraries(${suite} PRIVATE Qt6::Test)
    target_include_directories(${suite} PRIVATE ${PROJECT_SOURCE_DIR})
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/testmain.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    # g++ takes a test source in a unity batch for a header, and warns when a test's lambda
    # captures one of that source's own helpers; in a source of its own the same code is fine.
    target_compile_options(${suite} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_sources(${suite} PRIVATE ${T_SOURCES})
  target_link_libraries(${suite} PRIVATE ${T_LIBS})

  # Suites that link the interface share its precompiled Qt headers; the others are looked at
  # once the folder has registered all its tests.
  if(fresh)
    set(uses_widgets OFF)
    foreach(lib IN LISTS T_LIBS)
      if(lib MATCHES "^vorna_(ui_|host$|booking$)")
        set(uses_widgets ON)
      endif()
    endforeach()
    if(uses_widgets)
      target_precompile_headers(${suite} REUSE_FROM vorna_ui_elements)
    else()
      # The suite's name is bound now; a deferred call reads its arguments when it runs.
      cmake_language(EVAL CODE "cmake_language(DEFER CALL _vorna_suite_headers ${suite})")
    endif()
  endif()

  set(main_source "")
  foreach(src IN LISTS T_SOURCES)
    if(src MATCHES "\\.cpp$" AND NOT main_source)
      set(main_source ${src})
    endif()
  endforeach()
  if(NOT main_source)
    message(FATAL_ERROR "vorna_test(${T_NAME}): no .cpp source")
  endif()
  # The class the source registers (tests/testmain.h) is what the executable is asked to run; a
  # renamed class needs the build configured again (the executable then lists the classes it has).
  file(STRINGS ${main_source} registration REGEX "^VORNA_TEST_(GUILESS_|APPLESS_)?MAIN\\(")
  if(NOT registration MATCHES "MAIN\\(([A-Za-z_][A-Za-z0-9_]*)\\)")
    message(FATAL_ERROR "vorna_test(${T_NAME}): ${main_source} does not end with VORNA_TEST_MAIN(Class)")
  endif()
  set(test_class ${CMAKE_MATCH_1})

  add_custom_target(${T_NAME})
  add_dependencies(${T_NAME} ${suite})

  add_test(NAME ${T_NAME} COMMAND ${suite} ${test_class})
  set(labels ${T_LABEL})
  if(T_CLOUD)
    list(APPEND labels cloud)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC" TIMEOUT 1200)
endfunction()

# A suite of many test files precompiles the Qt Core and QtTest headers they all include; for a
# few files, precompiling costs more than it saves.
function(_vorna_suite_headers suite)
  get_target_property(sources ${suite} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count GREATER_EQUAL 8)
    target_precompile_headers(${suite} PRIVATE ${VORNA_TEST_PCH_HEADERS})
  endif()
endfunction()

# vorna_test_executable(<test name> <out variable>): the executable that holds a test, for
# dependencies and definitions that concern it.
function(vorna_test_executable name out)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(${out} tests_${folder} PARENT_SCOPE)
endfunction()
