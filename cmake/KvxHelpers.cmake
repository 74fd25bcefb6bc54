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
# One QtTest executable and one CTest per file, offscreen, with the shared test data location.
function(kvx_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE KVX_TESTDATA_DIR="${KVX_TESTDATA_DIR}")
    kvx_set_warnings(${name})
    kvx_use_precompiled_header(${name})
    add_test(NAME ${name} COMMAND ${name})
    # The slowest tests take about a minute and a half on two busy cores; 300 s leaves room for a
    # slower machine, and a hung test still ends well inside CI's budget.
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=")
endfunction()
