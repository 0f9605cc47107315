# What `cmake --install` puts below the prefix, and the Debian package that CPack makes of it
# (scripts/package.sh): the program, its menu entry and icon, the metainfo that software centres
# read, the systemd user units of the nightly unattended run, the sample service and the docs.
include(GNUInstallDirs)

set(FETCHLING_PACKAGE n7-fetchling)
# The desktop ID: the menu entry, the icon and the metainfo all carry it.
set(FETCHLING_APP_ID io.github.n7fetchling.Fetchling)
set(packaging "${PROJECT_SOURCE_DIR}/packaging")
# The program names its menu entry, so that a Wayland desktop shows the entry's name and icon for
# its windows.
target_compile_definitions(N7_Fetchling PRIVATE FETCHLING_APP_ID="${FETCHLING_APP_ID}")

install(TARGETS N7_Fetchling RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${packaging}/${FETCHLING_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${packaging}/${FETCHLING_APP_ID}.svg" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES "${packaging}/${FETCHLING_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# systemd looks for user units below the prefix's lib, never below a multiarch libdir.
install(FILES "${packaging}/${FETCHLING_PACKAGE}.service" "${packaging}/${FETCHLING_PACKAGE}.timer"
        DESTINATION lib/systemd/user)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/samples/sandbox/" DESTINATION ${CMAKE_INSTALL_DATADIR}/${FETCHLING_PACKAGE}/sandbox)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${packaging}/copyright"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${FETCHLING_PACKAGE})
# The reference pages keep their folder beside the README, so that its links to docs/ hold there too.
set(FETCHLING_DOC_PAGES unattended-runs.md commands.md benchmarks.md ci.md)
list(TRANSFORM FETCHLING_DOC_PAGES PREPEND "${PROJECT_SOURCE_DIR}/docs/")
install(FILES ${FETCHLING_DOC_PAGES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${FETCHLING_PACKAGE}/docs)

# The changelog names the package's version and its maintainer: the package takes both from it,
# so that a new version cannot be packed without its entry.
file(STRINGS "${packaging}/changelog" changelog_top LIMIT_COUNT 1)
file(STRINGS "${packaging}/changelog" changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^${FETCHLING_PACKAGE} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog has no entry for version ${PROJECT_VERSION} on top")
endif()
string(REGEX REPLACE "^ -- ([^<]+<[^>]+>).*" "\\1" FETCHLING_MAINTAINER "${changelog_trailer}")

# Debian keeps the changelog and the manual page compressed to the full, and without the time
# stamp that gzip would write, so that the same sources give the same package.
find_program(FETCHLING_GZIP gzip REQUIRED)
set(compressed "${PROJECT_BINARY_DIR}/packaging")
add_custom_command(OUTPUT "${compressed}/changelog.gz" "${compressed}/N7_Fetchling.1.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${compressed}"
    COMMAND ${FETCHLING_GZIP} -9nc "${packaging}/changelog" > "${compressed}/changelog.gz"
    COMMAND ${FETCHLING_GZIP} -9nc "${packaging}/N7_Fetchling.1" > "${compressed}/N7_Fetchling.1.gz"
    DEPENDS "${packaging}/changelog" "${packaging}/N7_Fetchling.1"
    VERBATIM)
add_custom_target(fetchling_packed_docs ALL DEPENDS "${compressed}/changelog.gz" "${compressed}/N7_Fetchling.1.gz")
install(FILES "${compressed}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${FETCHLING_PACKAGE})
install(FILES "${compressed}/N7_Fetchling.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A stripped install leaves the compiler's notes in the program as well, as Debian's own strip step
# does.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/N7_Fetchling\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")

set(CPACK_PACKAGE_NAME ${FETCHLING_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Quorvel Labs")
set(CPACK_PACKAGE_CONTACT "${FETCHLING_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unloads documents from the Diadoc EDI service into a folder tree")
# CPack puts the summary above this text and indents every line of it.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "N7_Fetchling (Larimo-9: Fetchling) unloads electronic documents from the Diadoc"
    "EDI service into a folder tree, writes a metadata file and shortcuts beside"
    "each document and reports every run as HTML, Excel and CSV protocols. It runs"
    "with a window or unattended; a systemd user timer can run it once a day.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The shared libraries that the program links name the packages it depends on. Qt's platform
# plugins and its Russian texts of the standard boxes are loaded at run time, so no link names
# them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, qt6-translations-l10n")
include(CPack)
