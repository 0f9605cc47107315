# Configures the fixture once for each case and checks that the layer check stops exactly the
# configurations whose sources break a rule, naming the file and the header.
# -DFIXTURE=<fixture folder> -DMODULES=<the project's cmake folder> -DWORK=<scratch folder>
set(cases
    "Fine|"
    "IncludesAbove|IncludesAbove.cpp \\(floor core\\) includes \"run/Run.h\" \\(floor run\\)"
    "IncludesWidgets|fixture_core is a logic target but .*IncludesWidgets.cpp includes <QWidget>"
    "IncludesWidgetsByModule|fixture_core is a logic target but .*IncludesWidgetsByModule.cpp includes <QtWidgets/QPushButton>"
)
file(REMOVE_RECURSE "${WORK}")
foreach(entry IN LISTS cases)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} case)
    math(EXPR start "${bar} + 1")
    string(SUBSTRING "${entry}" ${start} -1 expected)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -S "${FIXTURE}" -B "${WORK}/${case}" -DCASE=${case} "-DFETCHLING_MODULES=${MODULES}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "\n *" " " output "${output}")
    if(expected STREQUAL "")
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${case}: the configuration stopped, yet nothing breaks a rule:\n${output}")
        endif()
    elseif(result EQUAL 0)
        message(FATAL_ERROR "${case}: the configuration went through, yet a source breaks a rule")
    elseif(NOT output MATCHES "${expected}")
        message(FATAL_ERROR "${case}: the configuration stopped, but not for the broken rule:\n${output}")
    endif()
endforeach()
