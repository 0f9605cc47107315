# Installs the build into a staging folder as the package lays it out below /usr, and runs the
# staged program over the staged sample service the way the nightly user service starts it:
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -P StagedInstallTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/ChildRun.cmake")
set(stage "${WORK}/stage")
set(ENV{DESTDIR} "${stage}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix /usr
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
unset(ENV{DESTDIR})
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the install into ${stage} failed with ${code}:\n${out}\n${err}")
endif()

set(id io.github.n7fetchling.Fetchling)
foreach(path
        usr/bin/N7_Fetchling
        usr/share/applications/${id}.desktop
        usr/share/icons/hicolor/scalable/apps/${id}.svg
        usr/share/metainfo/${id}.metainfo.xml
        usr/lib/systemd/user/n7-fetchling.service
        usr/lib/systemd/user/n7-fetchling.timer
        usr/share/n7-fetchling/sandbox/sandbox.json
        usr/share/doc/n7-fetchling/README.md
        usr/share/doc/n7-fetchling/docs/unattended-runs.md
        usr/share/doc/n7-fetchling/copyright)
    if(NOT EXISTS "${stage}/${path}")
        message(FATAL_ERROR "the install lacks /${path}")
    endif()
endforeach()
# Nothing but the program itself goes to bin: the build's tools and tests stay in the build.
file(GLOB binaries RELATIVE "${stage}/usr/bin" "${stage}/usr/bin/*")
if(NOT binaries STREQUAL "N7_Fetchling")
    message(FATAL_ERROR "/usr/bin holds ${binaries}")
endif()

# The installed program, which the steps below run, finds every library it links without the build tree.
set(PROGRAM "${stage}/usr/bin/N7_Fetchling")
execute_process(COMMAND ldd "${PROGRAM}" RESULT_VARIABLE code OUTPUT_VARIABLE libraries ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "ldd failed with ${code}:\n${err}")
endif()
string(FIND "${libraries}" "${BUILD}" in_build)
if(libraries MATCHES "not found" OR NOT in_build EQUAL -1)
    message(FATAL_ERROR "the installed program does not stand on its own:\n${libraries}")
endif()

child_run_unattended_environment()
child_run_configure_demo("${WORK}/registry" "${stage}/usr/share/n7-fetchling/sandbox" "${WORK}/out")

# The command line and environment of the user service, with its /usr moved into the stage.
file(STRINGS "${stage}/usr/lib/systemd/user/n7-fetchling.service" lines)
set(command "")
foreach(line IN LISTS lines)
    if(line MATCHES "^Environment=([^=]+)=(.*)$")
        set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^ExecStart=/usr/(.*)$")
        separate_arguments(command UNIX_COMMAND "${stage}/usr/${CMAKE_MATCH_1}")
    endif()
endforeach()
list(GET command 0 started)
if(NOT started STREQUAL PROGRAM)
    message(FATAL_ERROR "the user service starts ${started}, not the installed program")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the service's run over the installed sample failed with ${code}:\n${out}\n${err}")
endif()
child_run_expect_protocols("${WORK}/out" "${out}")
if(NOT out MATCHES "выгружено: [1-9][0-9]*" OR NOT EXISTS "${WORK}/out/Ромашка")
    message(FATAL_ERROR "no documents were unloaded:\n${out}")
endif()
file(REMOVE_RECURSE "${WORK}")
