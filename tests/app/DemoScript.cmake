# Included by the tests of scripts/demo.sh: the script runs as a newcomer starts it, with a home of
# its own (see ChildRun.cmake), and with stand-ins first on its PATH for the tools that install and
# build, each of which leaves a mark in WORK and fails: the tests give the script the program of
# this build, and a script that reached for a package or a build would show.
include("${CMAKE_CURRENT_LIST_DIR}/ChildRun.cmake")
child_run_unattended_environment()
set(DEMO_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/../../scripts/demo.sh")

set(stand_ins "${WORK}/stand-ins")
foreach(tool cmake ninja apt-get sudo dpkg-query locale-gen)
    file(WRITE "${stand_ins}/${tool}" "#!/bin/sh\ntouch \"${WORK}/reached-${tool}\"\nexit 1\n")
    file(CHMOD "${stand_ins}/${tool}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
set(ENV{PATH} "${stand_ins}:$ENV{PATH}")
unset(ENV{DEMO_DIR})
unset(ENV{DEMO_PROGRAM})
set(ENV{BUILD_DIR} "${WORK}/build")

# Runs scripts/demo.sh with the environment given as NAME=value arguments; its exit code, standard
# output and standard error go into <prefix>_code, <prefix>_out and <prefix>_err.
function(demo_run prefix)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} bash "${DEMO_SCRIPT}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(${prefix}_code "${code}" PARENT_SCOPE)
    set(${prefix}_out "${out}" PARENT_SCOPE)
    set(${prefix}_err "${err}" PARENT_SCOPE)
endfunction()

# Fails when a stand-in was reached.
function(demo_expect_nothing_reached what)
    file(GLOB reached "${WORK}/reached-*")
    if(reached)
        message(FATAL_ERROR "${what} reached for ${reached}")
    endif()
endfunction()
