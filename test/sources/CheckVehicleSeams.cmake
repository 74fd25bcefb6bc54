# The areas below the multi-vehicle manager reach the ground station through the services they are
# given (GroundStationServices, their vehicle's interfaces), never through the process-wide
# managers' instance(); and no process-wide hook is installed anywhere. Run with
# -DKVX_SOURCE_DIR=<source tree>; fails listing every offending line.

cmake_minimum_required(VERSION 3.16)

set(areas parameters metadata events firmware FirmwarePlugin gimbal vehicle)
set(managers MAVLinkProtocol LinkManager MultiVehicleManager SettingsManager)
set(failures "")

foreach(area IN LISTS areas)
    file(GLOB_RECURSE files "${KVX_SOURCE_DIR}/src/${area}/*.cpp" "${KVX_SOURCE_DIR}/src/${area}/*.h")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "::instance\\(\\)")
        foreach(line IN LISTS lines)
            foreach(manager IN LISTS managers)
                # The manager's own definition of instance() is not a call.
                if(line MATCHES "(^|[^A-Za-z0-9_])${manager}::instance\\(\\)"
                        AND NOT line MATCHES "^${manager}\\* ${manager}::instance\\(\\)$")
                    list(APPEND failures "${file}: ${line}")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

file(GLOB_RECURSE sources "${KVX_SOURCE_DIR}/src/*.cpp" "${KVX_SOURCE_DIR}/src/*.h")
foreach(file IN LISTS sources)
    file(STRINGS "${file}" lines REGEX "Hooks::install")
    foreach(line IN LISTS lines)
        list(APPEND failures "${file}: ${line}")
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "Process-wide managers or hooks reached from below the vehicle manager:\n${text}")
endif()
message(STATUS "No process-wide manager or hook reached from below the vehicle manager")
