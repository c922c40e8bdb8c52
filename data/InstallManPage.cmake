# Run by cmake --install: fills the manual page's paths in for the prefix
# being installed to, then installs it. Given MAN_SOURCE, MAN_FOLDER_BUILT
# (where to fill it in), PROJECT_VERSION and the install folders (relative
# to the prefix, or absolute).
function(under_prefix variable folder)
    if(IS_ABSOLUTE "${folder}")
        set(${variable} "${folder}" PARENT_SCOPE)
    else()
        set(${variable} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
    endif()
endfunction()

under_prefix(window_folder "${WINDOW_FOLDER}")
under_prefix(data_folder "${DATA_FOLDER}")
under_prefix(man_folder "${MAN_FOLDER}")
under_prefix(doc_folder "${DOC_FOLDER}")
set(CORVASEL_MAN_WINDOW_PROGRAM "${window_folder}/corvasel-window")
set(CORVASEL_MAN_DESKTOP_ENTRY "${data_folder}/applications/${APP_ID}.desktop")
set(CORVASEL_MAN_SYSTEMD_EXAMPLE "${doc_folder}/examples/systemd")
# A name of its own for each install: CPack and cmake --install may run at once.
string(RANDOM LENGTH 16 tag)
set(built "${MAN_FOLDER_BUILT}/corvasel-${tag}.1")
configure_file("${MAN_SOURCE}" "${built}" @ONLY)
file(INSTALL "${built}" DESTINATION "${man_folder}/man1" RENAME corvasel.1)
file(REMOVE "${built}")
