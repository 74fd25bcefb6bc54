# What keeps a cold build on a small machine and a warm build in a fresh checkout short: a faster
# linker where one is installed, one precompiled header of the Qt headers nearly every file reads,
# and compile lines that do not name the checkout's folder (so the compiler cache hits from another
# folder). Included once from the top-level CMakeLists.txt, after the Qt packages are found.

include(CheckLinkerFlag)

# The linker: about 200 test programs each link the area libraries, and with line tables the GNU
# linker spends seconds on each. mold or lld when the compiler can use them, otherwise the default.
# A -fuse-ld= already given in the linker flags is left alone.
set(KVX_LINKER "auto" CACHE STRING "Linker for executables and shared libraries: auto, mold, lld or default")
set_property(CACHE KVX_LINKER PROPERTY STRINGS auto mold lld default)
if(NOT "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}" MATCHES "-fuse-ld=")
    set(_kvx_linker_candidates "")
    if(KVX_LINKER STREQUAL "auto")
        set(_kvx_linker_candidates mold lld)
    elseif(NOT KVX_LINKER STREQUAL "default")
        set(_kvx_linker_candidates ${KVX_LINKER})
    endif()
    foreach(_linker IN LISTS _kvx_linker_candidates)
        check_linker_flag(CXX "-fuse-ld=${_linker}" KVX_HAVE_LINKER_${_linker})
        if(KVX_HAVE_LINKER_${_linker})
            add_link_options("-fuse-ld=${_linker}")
            message(STATUS "Linking with ${_linker}")
            break()
        endif()
    endforeach()
endif()

# Qt's test module puts the target's source and build folders on every test's compile line (only
# QFINDTESTDATA reads them), which makes every test file miss the compiler cache when the same tree
# is built in another folder. A test that looks its data up that way names its folders itself.
get_target_property(_kvx_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
if(_kvx_test_definitions)
    list(FILTER _kvx_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_kvx_test_definitions}")
endif()

# One precompiled header, built once and reused by every area library and test: Qt Core, the QML
# engine and the geographic coordinate make up most of what each file parses. The test library is
# left out on purpose: its QTEST_MAIN depends on which Qt modules the test links.
option(KVX_PRECOMPILED_HEADERS "Reuse one precompiled header of the common Qt headers" ON)
if(KVX_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # The compiler refuses the header in a file that lacks a macro defined when the header was built,
    # so it is built with the definitions every area has (Qt Core's) and only the include folders of
    # the QML and positioning modules, not their QT_<MODULE>_LIB definitions.
    add_library(kvx_pch STATIC "${CMAKE_CURRENT_LIST_DIR}/kvx_pch.cpp")
    target_link_libraries(kvx_pch PRIVATE Qt6::Core)
    foreach(_module IN ITEMS Qml QmlIntegration Network Positioning)
        target_include_directories(kvx_pch SYSTEM PRIVATE
            "$<TARGET_PROPERTY:Qt6::${_module},INTERFACE_INCLUDE_DIRECTORIES>")
    endforeach()
    target_compile_options(kvx_pch PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
    target_precompile_headers(kvx_pch PRIVATE
        <QtCore/QByteArray>
        <QtCore/QCoreApplication>
        <QtCore/QDateTime>
        <QtCore/QDir>
        <QtCore/QElapsedTimer>
        <QtCore/QFile>
        <QtCore/QFileInfo>
        <QtCore/QHash>
        <QtCore/QJsonArray>
        <QtCore/QJsonDocument>
        <QtCore/QJsonObject>
        <QtCore/QList>
        <QtCore/QLoggingCategory>
        <QtCore/QMap>
        <QtCore/QMetaType>
        <QtCore/QObject>
        <QtCore/QPointer>
        <QtCore/QRegularExpression>
        <QtCore/QSet>
        <QtCore/QSettings>
        <QtCore/QString>
        <QtCore/QStringList>
        <QtCore/QTimer>
        <QtCore/QUrl>
        <QtCore/QVariant>
        <QtPositioning/QGeoCoordinate>
        <QtQml/QQmlEngine>)
    # With a precompiled header the compiler cache needs the header's own file in the preprocessed
    # output and must not refuse a file for the header's macros or time stamps.
    target_compile_options(kvx_pch PRIVATE -fpch-preprocess)
    # Every folder's header differs byte for byte (the compiler's memory dump), so the files that
    # use it hit the cache from another folder only when the header itself came from the cache.
    if(CMAKE_CXX_COMPILER_LAUNCHER)
        set_target_properties(kvx_pch PROPERTIES CXX_COMPILER_LAUNCHER
            "sh;${CMAKE_CURRENT_LIST_DIR}/kvx_pch_launcher.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
    endif()
endif()

# kvx_use_precompiled_header(<target>): the shared precompiled header for one C++ target.
# Files that include GLib's headers (GIO, GStreamer) keep them before every Qt header, since GLib
# uses the word "signals" that Qt defines as a keyword: they are compiled without the header.
function(kvx_use_precompiled_header target)
    if(NOT TARGET kvx_pch)
        return()
    endif()
    # A target that reaches no Qt module (the plain C++ readers) has no Qt headers to find.
    get_target_property(_libs ${target} LINK_LIBRARIES)
    if(NOT _libs MATCHES "Qt6::|kvx_")
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM kvx_pch)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
    get_target_property(_sources ${target} SOURCES)
    foreach(_source IN LISTS _sources)
        if(NOT _source MATCHES "\\.(cpp|cc|cxx)$" OR _source MATCHES "^\\$<")
            continue()
        endif()
        if(IS_ABSOLUTE "${_source}")
            set(_path "${_source}")
        else()
            set(_path "${CMAKE_CURRENT_SOURCE_DIR}/${_source}")
        endif()
        if(EXISTS "${_path}")
            file(STRINGS "${_path}" _glib_includes REGEX "^#include <(gio|glib|gst)/")
            if(_glib_includes)
                set_source_files_properties("${_source}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
endfunction()
