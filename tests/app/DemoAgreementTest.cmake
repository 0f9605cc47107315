# scripts/demo.sh repeats in bash the program's rule of the folders an unattended run does not
# unload into: both are asked about one table of folders, and they must agree on each, and on why
# (below the home: declined; anything else: refused). The demo puts its settings store in DEMO_DIR
# and the documents in DEMO_DIR/out, so the program is asked about both, in that order:
#   cmake -DPROGRAM=<N7_Fetchling> -DVERDICT=<unload_folder_verdict> -DWORK=<scratch folder> -P DemoAgreementTest.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/DemoScript.cmake")
set(home "$ENV{HOME}")
file(MAKE_DIRECTORY "${WORK}/users/someone-else")
file(CREATE_LINK "${home}" "${WORK}/into-home" SYMBOLIC)
file(CREATE_LINK "/etc" "${WORK}/into-etc" SYMBOLIC)
file(CREATE_LINK "/usr/n7-fetchling-nowhere" "${WORK}/leads-nowhere" SYMBOLIC)

# The program of the demo: a stand-in that only tells that the demo went on to run it.
set(program "${WORK}/stand-ins/program")
file(WRITE "${program}" "#!/bin/sh\necho \"program reached: $*\"\n")
file(CHMOD "${program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(folders
    # the home, below it, and a link into it
    "${home}" "${home}/demo" "${WORK}/into-home/demo"
    # the other homes beside it, and the folder that holds them all
    "${WORK}/users/someone-else/demo" "${WORK}/users"
    # the system's folders, below them, in another spelling, and through a link or "..", one that
    # leads nowhere yet included
    "/" "/usr/demo" "/USR/demo" "/opt/demo" "/etc" "/etc/demo" "/bin/demo" "/boot/demo" "/dev/shm/demo"
    "/home/demo" "/lib/demo" "/lib32/demo" "/lib64/demo" "/lost+found/demo" "/proc/demo" "/root/demo"
    "/run/demo" "/run/user/demo" "/sbin/demo" "/sys/demo" "/var" "/var/lib/demo" "/tmp/../etc/demo"
    "${WORK}/into-etc/demo" "${WORK}/leads-nowhere/demo"
    # the places for data inside them, themselves and below
    "/var/tmp" "/var/tmp/n7-fetchling-demo" "/run/media" "/run/media/someone/usb/demo"
    # the roots of the drives, and below them
    "/media" "/media/usb/demo" "/mnt" "/mnt/usb/demo" "/srv" "/srv/demo"
    # plain folders, and names that only begin like a system's folder
    "/tmp/n7-fetchling-demo" "${WORK}/demo" "/usrx/demo" "/tmp/usr/demo" "/varnish/demo")

set(kinds "")
foreach(folder IN LISTS folders)
    # The program's verdict: the first folder of the two that it does not take.
    execute_process(COMMAND "${VERDICT}" "${folder}" "${folder}/out" RESULT_VARIABLE code OUTPUT_VARIABLE verdicts)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${folder}: the program's check failed with ${code}:\n${verdicts}")
    endif()
    string(REGEX MATCHALL "[a-z]+" verdicts "${verdicts}")
    set(program_verdict taken)
    foreach(verdict IN LISTS verdicts)
        if(NOT verdict STREQUAL "taken")
            set(program_verdict "${verdict}")
            break()
        endif()
    endforeach()

    # The demo's verdict: refused with its reason, or on to the program.
    demo_run(demo "DEMO_DIR=${folder}" "DEMO_PROGRAM=${program}")
    demo_expect_nothing_reached("DEMO_DIR=${folder}")
    string(FIND "${demo_err}" "demo.sh: DEMO_DIR=${folder} cannot hold the demo: " refused_at)
    string(FIND "${demo_out}" "program reached: /AUTOSTART" reached_at)
    if(demo_code EQUAL 1 AND NOT refused_at EQUAL -1)
        string(FIND "${demo_err}" "below the home" below_home_at)
        if(below_home_at EQUAL -1)
            set(demo_verdict refused)
        else()
            set(demo_verdict declined)
        endif()
    elseif(demo_code EQUAL 0 AND NOT reached_at EQUAL -1)
        set(demo_verdict taken)
    else()
        message(FATAL_ERROR "DEMO_DIR=${folder}: demo.sh neither refused nor ran (${demo_code}):\n${demo_out}\n${demo_err}")
    endif()

    if(NOT demo_verdict STREQUAL program_verdict)
        message(FATAL_ERROR "DEMO_DIR=${folder}: the program's run would have it ${program_verdict}, "
                            "demo.sh has it ${demo_verdict}:\n${demo_out}\n${demo_err}")
    endif()
    list(APPEND kinds "${program_verdict}")
endforeach()

# The table reaches every kind, wherever the test runs.
foreach(kind refused declined taken)
    if(NOT kind IN_LIST kinds)
        message(FATAL_ERROR "no folder of the table was ${kind}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
