# Included first by the scripts that run the program in child processes: WORK starts empty, with a
# temporary folder of its own, and these steps of a run are written once. The scripts take
# -DPROGRAM (the program to run) and -DWORK, and end with file(REMOVE_RECURSE "${WORK}").
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# The temporary folder is the script's own, below WORK, so that what the program leaves there (the
# toolkit's runtime folder when none is set, a workbook that the unload folder did not take) goes
# with the test.
set(ENV{TMPDIR} "${WORK}/tmp")
file(MAKE_DIRECTORY "$ENV{TMPDIR}")

# As a scheduler starts the program: no screen and no platform named (an unattended run draws off
# screen by itself), and a home of its own, since an unattended run declines an unload folder below
# the home and a checkout may well lie there.
function(child_run_unattended_environment)
    set(ENV{HOME} "${WORK}/users/me")
    file(MAKE_DIRECTORY "$ENV{HOME}")
    unset(ENV{DISPLAY})
    unset(ENV{WAYLAND_DISPLAY})
    unset(ENV{QT_QPA_PLATFORM})
endfunction()

# Points the program at the settings store in the folder registry, and seeds the store with
# --configure-demo for the sandbox and the unload folder.
function(child_run_configure_demo registry sandbox out)
    set(ENV{N7_REGISTRY_DIR} "${registry}")
    execute_process(COMMAND "${PROGRAM}" --configure-demo "${sandbox}" "${out}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "--configure-demo of ${sandbox} failed with ${code}:\n${stdout}\n${stderr}")
    endif()
endfunction()

# Adds a value to the program's options in the settings store that --configure-demo wrote, as the
# settings window would store it.
function(child_run_store_option registry name data)
    set(store "${registry}/user.json")
    file(READ "${store}" json)
    string(JSON keys LENGTH "${json}" keys)
    math(EXPR last "${keys} - 1")
    foreach(i RANGE ${last})
        string(JSON path GET "${json}" keys ${i} path)
        if(path MATCHES "\\\\N7_Fetchling\\\\Options$")
            string(JSON values LENGTH "${json}" keys ${i} values)
            string(JSON json SET "${json}" keys ${i} values ${values}
                   "{\"data\": ${data}, \"name\": \"${name}\", \"type\": \"DWORD\"}")
        endif()
    endforeach()
    file(WRITE "${store}" "${json}")
endfunction()

# A run to its end: one protocol of each kind in the unload folder (its output tells a failure).
function(child_run_expect_protocols out output)
    foreach(extension htm xlsx csv)
        file(GLOB protocol "${out}/Протокол выгрузки документов из Диадок от *.${extension}")
        list(LENGTH protocol count)
        if(NOT count EQUAL 1)
            message(FATAL_ERROR "expected one .${extension} protocol in ${out}, found ${count}:\n${output}")
        endif()
    endforeach()
endfunction()
