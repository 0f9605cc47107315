# The command line of the program itself: --help prints the usage and ends; an argument the program
# does not know is refused, named, before any window or run:
#   cmake -DPROGRAM=<N7_Fetchling> -DSAMPLE=<sandbox folder> -DWORK=<scratch folder> -P CommandLineChildTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/ChildRun.cmake")
# No screen and no platform named: a window, had one been opened, would draw off screen.
child_run_unattended_environment()
child_run_configure_demo("${WORK}/registry" "${SAMPLE}" "${WORK}/out")

execute_process(COMMAND "${PROGRAM}" --help RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "--help ended with ${code}:\n${out}\n${err}")
endif()
foreach(expected "/AUTOSTART" "--configure-demo <" "--version" "--help" "N7_REGISTRY_DIR" "SIGTERM" "SIGHUP" "  2 ")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the usage does not name \"${expected}\":\n${out}")
    endif()
endforeach()

# Each case: the arguments, separated by "|", and the one the refusal names.
# Words and paths that merely hold "/as" are refused too (the long s is no ASCII s).
foreach(case "-x|-x" "--hlep|--hlep" "/AUTOSTART|extra|extra" "-x|/AUTOSTART|-x" "help|help" "--version|-v|-v"
        "/tmp/assets|/tmp/assets" "--log=/var/log/ASSETS|--log=/var/log/ASSETS" "x/AS|x/AS" "/aſ|/aſ")
    string(REPLACE "|" ";" arguments "${case}")
    list(POP_BACK arguments named)
    execute_process(COMMAND "${PROGRAM}" ${arguments} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 1 OR NOT out STREQUAL "")
        message(FATAL_ERROR "'${arguments}' ended with ${code}, not 1, or printed on standard output:\n${out}\n${err}")
    endif()
    string(FIND "${err}" "Неизвестный аргумент: ${named}\n" at)
    string(FIND "${err}" "Использование: N7_Fetchling" usage)
    if(at EQUAL -1 OR usage EQUAL -1)
        message(FATAL_ERROR "'${arguments}' was not refused by name with the usage:\n${err}")
    endif()
    if(EXISTS "${WORK}/out")
        message(FATAL_ERROR "'${arguments}' started a run")
    endif()
endforeach()

# The window without a screen: refused with the way to run unattended, not aborted by the toolkit.
execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "окну программы нужен экран" screen)
string(FIND "${err}" "N7_Fetchling /AUTOSTART" unattended)
if(NOT code EQUAL 1 OR NOT out STREQUAL "" OR screen EQUAL -1 OR unattended EQUAL -1 OR EXISTS "${WORK}/out")
    message(FATAL_ERROR "the window without a screen ended with ${code}:\n${out}\n${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
