# vorna_test(NAME <name> SOURCES <files...> LIBS <targets...> LABEL <label> [CLOUD])
# Builds one QtTest executable and registers it with CTest. Tests marked CLOUD need the
# local Firebase stack that scripts/test.sh starts and announces through the environment.
function(vorna_test)
  cmake_parse_arguments(T "CLOUD" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "QT_QPA_PLATFORM=offscreen;TZ=UTC")
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABEL}" ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_CLOUD)
    # The emulators are started once per run by scripts/test.sh, which exports their addresses.
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK cloud_heavy_${T_NAME})
  endif()
endfunction()
