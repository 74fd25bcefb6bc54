# kvx_add_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per area; its folder is the public include directory.
function(kvx_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    kvx_set_warnings(${target})
    kvx_use_precompiled_header(${target})
endfunction()

function(kvx_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# kvx_add_test(<name> SOURCES ... [LIBS ...])
# One QtTest executable and one CTest per file, offscreen, with the shared test data location and a
# fresh home folder of its own at every run (test/support/KvxTestHome.cpp), under the build tree.
set(KVX_TEST_HOME_ENVIRONMENT "KVX_TEST_HOME_ROOT=${CMAKE_BINARY_DIR}/test-homes")
function(kvx_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    # A shared fixture header with its own QObject classes is compiled once, in its fixture library
    # (kvx_add_test_fixture), instead of once per test that lists it.
    set(_sources "")
    set(_fixtures "")
    get_property(_fixture_headers GLOBAL PROPERTY KVX_TEST_FIXTURE_HEADERS)
    foreach(_source IN LISTS ARG_SOURCES)
        get_filename_component(_path "${_source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(FIND _fixture_headers "${_path}" _index)
        if(_index GREATER_EQUAL 0)
            get_property(_fixture GLOBAL PROPERTY "KVX_TEST_FIXTURE_${_path}")
            list(APPEND _fixtures ${_fixture})
        else()
            list(APPEND _sources "${_source}")
        endif()
    endforeach()
    add_executable(${name} ${_sources})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS} ${_fixtures} kvx_test_home)
    target_compile_definitions(${name} PRIVATE KVX_TESTDATA_DIR="${KVX_TESTDATA_DIR}")
    kvx_set_warnings(${name})
    kvx_use_precompiled_header(${name})
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "$<TARGET_FILE_DIR:${name}>")
    # A test reaches no tile or elevation server but its own on 127.0.0.1: without a word from the
    # test, the network counts as disconnected (a host without a reachability backend would otherwise
    # try the real servers).
    # The slowest tests take about a minute and a half on two busy cores; 300 s leaves room for a
    # slower machine, and a hung test still ends well inside CI's budget.
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=;KVX_NETWORK_REACHABILITY=disconnected;${KVX_TEST_HOME_ENVIRONMENT};KVX_TEST_NAME=${name}")
endfunction()

# kvx_test_path(<target> <macro> <path>)
# Defines <macro> as <path> relative to the folder <target>'s program is written to, for
# kvxTestPath() (test/support/KvxTestPath.h) to resolve when it runs: an absolute path would put the
# checkout's folder into the compile line and keep another clone from reusing the cached objects.
function(kvx_test_path target macro path)
    get_target_property(_dir ${target} BINARY_DIR)
    file(RELATIVE_PATH _relative "${_dir}" "${path}")
    if(_relative STREQUAL "")
        set(_relative ".")
    endif()
    target_compile_definitions(${target} PRIVATE ${macro}="${_relative}")
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/test/support")
endfunction()

# kvx_add_test_fixture(<target> HEADER <header> [LIBS ...])
# A test fixture header whose QObject classes are compiled once into <target>; a test that lists
# the header in kvx_add_test's SOURCES links <target> instead of compiling the header's meta-object
# code itself (the vehicle fixture's took ten seconds in each of over a hundred tests).
function(kvx_add_test_fixture target)
    cmake_parse_arguments(ARG "" "HEADER" "LIBS" ${ARGN})
    get_filename_component(_header "${ARG_HEADER}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(_name "${_header}" NAME)
    # The header's meta-object code is all the library holds; the empty file gives it a language.
    set(_stub "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
    file(CONFIGURE OUTPUT "${_stub}" CONTENT "// Meta-object code of ${_name}\n")
    add_library(${target} STATIC "${_header}" "${_stub}")
    get_filename_component(_dir "${_header}" DIRECTORY)
    target_include_directories(${target} PUBLIC "${_dir}")
    target_link_libraries(${target} PUBLIC Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${target} PRIVATE KVX_TESTDATA_DIR="${KVX_TESTDATA_DIR}")
    kvx_set_warnings(${target})
    set_property(GLOBAL APPEND PROPERTY KVX_TEST_FIXTURE_HEADERS "${_header}")
    set_property(GLOBAL PROPERTY "KVX_TEST_FIXTURE_${_header}" ${target})
endfunction()
