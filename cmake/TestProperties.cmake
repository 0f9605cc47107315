# The properties every test runs with, and the discovery of the tests inside a GoogleTest binary.

# The fonts' configuration of every test: the system's, with a cache folder of the build's own
# taking the place of the system's for writing. A program that fontconfig serves while memory runs
# out (the tests under address-space limits) may find no font and write that finding as the
# folder's cache; as root, into the system's cache, where every later program then finds no
# font. The system's caches are still read.
set(FETCHLING_TEST_FONTCONFIG "${PROJECT_BINARY_DIR}/fontconfig/fonts.conf")
file(WRITE "${FETCHLING_TEST_FONTCONFIG}" "<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">
<fontconfig>
  <cachedir>${PROJECT_BINARY_DIR}/fontconfig/cache</cachedir>
  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>
</fontconfig>
")

# The environment of every test: offscreen windows, and a settings store that no test finds by
# chance (a test that needs one makes its own), so that no run ever reads or writes the user's;
# and the fonts as above.
function(fetchling_test_environment out)
    set(${out}
        "QT_QPA_PLATFORM=offscreen;N7_REGISTRY_DIR=${CMAKE_CURRENT_BINARY_DIR}/no-registry-here;FONTCONFIG_FILE=${FETCHLING_TEST_FONTCONFIG}"
        PARENT_SCOPE)
endfunction()

# Gives the tests made by add_test the environment of every test, and any further properties.
function(fetchling_test_properties)
    cmake_parse_arguments(ARG "" "" "TESTS;PROPERTIES" ${ARGN})
    fetchling_test_environment(environment)
    set_tests_properties(${ARG_TESTS} PROPERTIES ENVIRONMENT "${environment}" ${ARG_PROPERTIES})
endfunction()

# Registers the tests of a GoogleTest binary, discovered when ctest runs, with the environment of
# every test. FILTER picks some of them (a gtest filter); LABELS and RESOURCE_LOCK apply to those.
#
# A test of a table is named by its row's index, as GoogleTest names it, not by the row's printed
# value: a row that holds pointers prints their addresses, which change at every start, and a
# test whose name changes between two listings cannot be asked for by name (ctest -R,
# --rerun-failed).
#
# The properties are set by a script of our own that ctest reads after the discovery, rather than
# through gtest_discover_tests' PROPERTIES: those pass through several rounds of list expansion,
# which split a value that is itself a list (the environment, two labels) into stray properties.
function(fetchling_discover_tests target)
    cmake_parse_arguments(ARG "" "FILTER;TIMEOUT;RESOURCE_LOCK" "LABELS" ${ARGN})
    string(MAKE_C_IDENTIFIER "fetchling_${target}_${ARG_FILTER}" list)
    set(filter "")
    if(ARG_FILTER)
        set(filter TEST_FILTER "${ARG_FILTER}")
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES
        ${filter}
        TEST_LIST ${list})

    fetchling_test_environment(environment)
    set(properties "ENVIRONMENT [==[${environment}]==] TIMEOUT ${ARG_TIMEOUT}")
    if(ARG_LABELS)
        string(APPEND properties " LABELS [==[${ARG_LABELS}]==]")
    endif()
    if(ARG_RESOURCE_LOCK)
        string(APPEND properties " RESOURCE_LOCK [==[${ARG_RESOURCE_LOCK}]==]")
    endif()
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${list}_properties.cmake")
    file(WRITE "${script}"
        "foreach(test IN LISTS ${list})\n"
        "    set_tests_properties(\"\${test}\" PROPERTIES ${properties})\n"
        "endforeach()\n")
    # After the script of the discovery, which defines the list.
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
