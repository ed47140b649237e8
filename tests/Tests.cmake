# Test registration by convention, so adding a test never means editing
# this file:
#   tests/sim/test_*.py           simulator self-tests (label "sim")
#   tests/cpp/support/*.cpp       shared C++ fixtures (simulator client)
#   tests/cpp/<suite>/*.cpp       one GoogleTest executable per suite (label "cpp")
#   java/test/**/*Test.java       one CTest per JUnit class (label "java")
#   bench/*.cpp                   one Google Benchmark program each (built, not run)
#   fuzz/*.cpp                    libFuzzer targets, built with clang by scripts/fuzz.sh

# --- simulator self-tests ---------------------------------------------------
file(GLOB SIM_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/sim/test_*.py)
foreach(t ${SIM_TESTS})
  get_filename_component(mod ${t} NAME_WE)
  add_test(NAME sim.${mod} COMMAND ${Python3_EXECUTABLE} -m unittest -v ${mod}
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/sim)
  set_tests_properties(sim.${mod} PROPERTIES LABELS sim)
endforeach()

# --- C++ tests ----------------------------------------------------------------
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/cpp/support/*.cpp)
add_library(test_support STATIC ${CMAKE_BINARY_DIR}/vostrel_empty.cpp ${TEST_SUPPORT_SOURCES})
target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/cpp)
target_compile_definitions(test_support PUBLIC VOSTREL_SIMULATOR="${SIMULATOR}")
# The Java classes of the proxies' package, on the class path of the tests that start a Java VM.
target_compile_definitions(test_support PUBLIC VOSTREL_JAVA_CLASSES="$<TARGET_PROPERTY:vostrel_java,JAR_FILE>")
add_dependencies(test_support vostrel_java)
find_package(Poco REQUIRED COMPONENTS JSON)
target_link_libraries(test_support PUBLIC vostrel_static Poco::JSON GTest::gtest GTest::gmock ${CMAKE_DL_LIBS})

file(GLOB CPP_SUITES LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/cpp/*)
foreach(dir ${CPP_SUITES})
  get_filename_component(suite ${dir} NAME)
  if(NOT IS_DIRECTORY ${dir} OR suite STREQUAL "support")
    continue()
  endif()
  file(GLOB suite_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT suite_sources)
    continue()
  endif()
  add_executable(test_${suite} ${suite_sources})
  target_link_libraries(test_${suite} PRIVATE test_support GTest::gtest_main)
  gtest_discover_tests(test_${suite}
    TEST_PREFIX "${suite}."
    PROPERTIES LABELS cpp
    DISCOVERY_TIMEOUT 60)
endforeach()

# --- Java tests ---------------------------------------------------------------
set(JUNIT_CONSOLE /usr/share/java/junit-platform-console-standalone.jar)
# Under AddressSanitizer the JVM loads the instrumented library: the sanitizer
# runtime must be loaded first (LD_PRELOAD of the compiler's own libasan), and
# the JVM keeps its own signal handling (it uses SIGSEGV for null checks and
# safepoints). Leak checking is off: the JVM never frees what it maps.
set(JAVA_TEST_ENVIRONMENT "")
if(VOSTREL_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  # The C++ runtime too: the java launcher does not link it, and the
  # sanitizer's exception interceptor must find it when it starts.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
                  OUTPUT_VARIABLE CXX_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(JAVA_TEST_ENVIRONMENT
      "LD_PRELOAD=${ASAN_RUNTIME}:${CXX_RUNTIME}"
      "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1:use_sigaltstack=0:detect_leaks=0:detect_stack_use_after_return=0:abort_on_error=1"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
file(GLOB_RECURSE JAVA_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/java/test/*.java)
if(JAVA_TEST_SOURCES)
  add_jar(vostrel_java_tests SOURCES ${JAVA_TEST_SOURCES}
          INCLUDE_JARS vostrel_java vostrel_testbed ${JUNIT_CONSOLE}
          OUTPUT_NAME vostrel-tests)
  add_dependencies(vostrel_java_tests vostrel)
  # Test-only JNI hooks into the library (java/testhooks), beside libvostrel.so.
  file(GLOB TESTHOOK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/java/testhooks/*.cpp)
  add_library(vostrel_testhooks SHARED ${TESTHOOK_SOURCES})
  target_include_directories(vostrel_testhooks PRIVATE ${JNI_INCLUDE_DIRS})
  target_link_libraries(vostrel_testhooks PRIVATE vostrel)
  add_dependencies(vostrel_java_tests vostrel_testhooks)
  foreach(src ${JAVA_TEST_SOURCES})
    if(NOT src MATCHES "Test\\.java$")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/java/test ${src})
    string(REGEX REPLACE "\\.java$" "" cls ${rel})
    string(REPLACE "/" "." cls ${cls})
    get_filename_component(simple ${src} NAME_WE)
    set(workdir ${CMAKE_BINARY_DIR}/jtest/${simple})
    file(MAKE_DIRECTORY ${workdir}/log)
    add_test(NAME java.${simple}
      COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni
              -Djava.library.path=$<TARGET_FILE_DIR:vostrel>
              -Dvostrel.simulator=${SIMULATOR}
              -jar ${JUNIT_CONSOLE} --disable-banner --fail-if-no-tests
              --details=tree
              --class-path $<TARGET_PROPERTY:vostrel_java,JAR_FILE>:$<TARGET_PROPERTY:vostrel_testbed,JAR_FILE>:$<TARGET_PROPERTY:vostrel_java_tests,JAR_FILE>
              --select-class ${cls}
      WORKING_DIRECTORY ${workdir})
    # -Xcheck:jni reports misuse as warnings on the console: a JNI call with an exception
    # pending, local references beyond the guaranteed capacity. Either fails the test.
    set_tests_properties(java.${simple} PROPERTIES LABELS java ENVIRONMENT "${JAVA_TEST_ENVIRONMENT}"
      FAIL_REGULAR_EXPRESSION "WARNING in native method|JNI local refs: [0-9]+, exceeds capacity")
  endforeach()
endif()

# --- benchmarks -----------------------------------------------------------------
find_package(benchmark QUIET)
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
if(benchmark_FOUND)
  foreach(src ${BENCH_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(bench_${name} ${src})
    target_link_libraries(bench_${name} PRIVATE test_support benchmark::benchmark)
  endforeach()
endif()
