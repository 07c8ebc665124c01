cmake_minimum_required(VERSION 3.22)
# Builds each layer probe (a source in a lower library's place that includes a header of a higher
# one) and passes only when every one fails for want of that header, and the control (a header of
# the probe's own layer) builds. Run by CTest: cmake -DBUILD_DIR=... -DPROBES=... -P probe.cmake
foreach(probe IN LISTS PROBES)
    string(REPLACE "|" ";" parts "${probe}")
    list(GET parts 0 target)
    list(GET parts 1 header)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
    if(header STREQUAL "")
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${target}, the control, does not build:\n${out}")
        endif()
        message(STATUS "${target}: builds")
    elseif(result EQUAL 0 OR NOT out MATCHES "${header}: No such file or directory")
        message(FATAL_ERROR "${target} reaches up to ${header}:\n${out}")
    else()
        message(STATUS "${target}: ${header} is out of reach")
    endif()
endforeach()
