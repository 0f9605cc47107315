# Runs the program unattended against a settings store of its own, seeded by --configure-demo:
#   cmake -DPROGRAM=<N7_Fetchling> -DSAMPLE=<sandbox folder> -DWORK=<scratch folder> -P AutostartTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/ChildRun.cmake")
child_run_unattended_environment()

# Without settings the sign-in cannot happen: the program says why and fails.
set(ENV{N7_REGISTRY_DIR} "${WORK}/empty-registry")
execute_process(COMMAND "${PROGRAM}" /AUTOSTART RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 1)
    message(FATAL_ERROR "an unattended run without settings ended with ${code}, not 1:\n${out}\n${err}")
endif()
if(NOT err MATCHES "Требуется авторизация")
    message(FATAL_ERROR "the failure was not reported:\n${err}")
endif()
set(ENV{QT_QPA_PLATFORM} offscreen)
# Nor a runtime folder, as under cron.
unset(ENV{XDG_RUNTIME_DIR})

child_run_configure_demo("${WORK}/registry" "${SAMPLE}" "${WORK}/out")
execute_process(COMMAND "${PROGRAM}" /AUTOSTART RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "the unattended run failed with ${code}:\n${out}\n${err}")
endif()
# The run prints its own lines only: not the off-screen drawing's warning that it keeps no sizes,
# nor the toolkit's news that it took a runtime folder of its own.
foreach(warning "propagateSizeHints" "XDG_RUNTIME_DIR")
    string(FIND "${out}${err}" "${warning}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the toolkit's warning was printed:\n${out}\n${err}")
    endif()
endforeach()
child_run_expect_protocols("${WORK}/out" "${out}")
if(NOT out MATCHES "выгружено: [1-9][0-9]*" OR NOT out MATCHES "VmHWM")
    message(FATAL_ERROR "the summary is missing:\n${out}")
endif()
if(NOT EXISTS "${WORK}/out/Ромашка")
    message(FATAL_ERROR "no documents were unloaded:\n${out}")
endif()

# A sandbox whose inbound list request of one box always fails: the run goes to its end, says what
# it gave up and exits 3. The pause after a failure is cut to 10 ms in the stored settings.
file(COPY "${SAMPLE}/" DESTINATION "${WORK}/failing")
file(READ "${WORK}/failing/sandbox.json" sandbox)
string(JSON sandbox SET "${sandbox}" faults "[{\"operation\": \"GetDocumentsAsync\", \"organization\": \"box-vasilek\", \"class\": \"Inbound\", \"text\": \"##100[Ошибка сервера Диадок]code:500, HTTP error: Internal Server Error\"}]")
file(WRITE "${WORK}/failing/sandbox.json" "${sandbox}")
child_run_configure_demo("${WORK}/failing-registry" "${WORK}/failing" "${WORK}/failing-out")
child_run_store_option("${WORK}/failing-registry" TimeOut 1)
execute_process(COMMAND "${PROGRAM}" /AUTOSTART RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 3)
    message(FATAL_ERROR "a run that gave lists up ended with ${code}, not 3:\n${out}\n${err}")
endif()
if(NOT out MATCHES "Выгрузка документов завершена с ошибками[.]" OR NOT out MATCHES "Не получено списков [(]все попытки неудачны[)]: [1-9]")
    message(FATAL_ERROR "the end does not say what was given up:\n${out}")
endif()
file(REMOVE_RECURSE "${WORK}")
