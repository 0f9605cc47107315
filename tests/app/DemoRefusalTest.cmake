# scripts/demo.sh refuses, before it installs, configures or builds anything, a DEMO_DIR that the
# program's unattended run would not unload into, with a line of its own, leaving nothing behind;
# and the program itself refuses each of those folders:
#   cmake -DPROGRAM=<N7_Fetchling> -DSAMPLE=<sandbox folder> -DWORK=<scratch folder> -P DemoRefusalTest.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/DemoScript.cmake")
set(home "$ENV{HOME}")
file(CREATE_LINK "${home}" "${WORK}/into-home" SYMBOLIC)

# The folder, and the start of the program's own refusal of the unload folder below it.
set(declined "Выгрузка в указанную папку")
set(system "В системные папки выгрузка запрещена.")
set(rows
    "${home}/fetchling-demo|${declined}"
    "${home}|${declined}"
    "${WORK}/into-home/fetchling-demo|${declined}"
    "${WORK}/users/someone-else/fetchling-demo|${system}"
    "/proc/n7-fetchling-demo|${system}")

foreach(row IN LISTS rows)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 folder)
    list(GET row 1 program_refusal)

    file(GLOB_RECURSE before LIST_DIRECTORIES true "${WORK}/*")
    demo_run(demo "DEMO_DIR=${folder}")
    if(NOT demo_code EQUAL 1)
        message(FATAL_ERROR "DEMO_DIR=${folder}: demo.sh exited with ${demo_code}, not 1:\n${demo_out}\n${demo_err}")
    endif()
    string(FIND "${demo_err}" "demo.sh: DEMO_DIR=${folder} cannot hold the demo" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "DEMO_DIR=${folder}: demo.sh did not say why:\n${demo_out}\n${demo_err}")
    endif()
    demo_expect_nothing_reached("DEMO_DIR=${folder}")
    file(GLOB_RECURSE after LIST_DIRECTORIES true "${WORK}/*")
    if(NOT after STREQUAL before)
        message(FATAL_ERROR "DEMO_DIR=${folder}: demo.sh left something behind:\n${after}")
    endif()

    # The program agrees: its unattended run refuses the unload folder the demo would give it.
    child_run_configure_demo("${WORK}/registry" "${SAMPLE}" "${folder}/out")
    execute_process(COMMAND "${PROGRAM}" /AUTOSTART RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(FIND "${err}" "${program_refusal}" at)
    if(NOT code EQUAL 1 OR at EQUAL -1)
        message(FATAL_ERROR "${folder}/out: the program did not refuse it (${code}):\n${out}\n${err}")
    endif()
    if(EXISTS "${folder}/out")
        message(FATAL_ERROR "${folder}/out: the program made the folder it refused")
    endif()
    file(REMOVE_RECURSE "${WORK}/registry")
endforeach()
file(REMOVE_RECURSE "${WORK}")
