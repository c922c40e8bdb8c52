# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on each package's staged /usr tree,
# before the .debs are made: what Debian asks of a package's documentation and
# manual that a plain install does not do. Each package gets the licence in a
# machine-readable copyright file and the changelog, compressed, in its own
# documentation folder; the manual page is compressed; the programs lose the
# compiler's notes, as Debian's own strip does.
file(READ ${CPACK_CORVASEL_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*(Permission is hereby granted)" "\\1" permission "${licence}")
string(STRIP "${permission}" permission)
string(REGEX REPLACE "\n\n" "\n.\n" permission "${permission}")
string(REGEX REPLACE "\n" "\n " permission "${permission}")

function(compress file)
    execute_process(COMMAND gzip -9 --no-name --force ${file} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot compress ${file}")
    endif()
endfunction()

# stage: the package's /usr; package: its name.
function(add_debian_documentation stage package)
    set(doc ${stage}/share/doc/${package})
    file(WRITE ${doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Corvasel

Files: *
Copyright: 2026 the Corvasel authors
License: Expat
 ${permission}
")
    file(REMOVE ${doc}/LICENSE)
    configure_file(${CPACK_CORVASEL_SOURCE_DIR}/data/package/changelog ${doc}/changelog COPYONLY)
    compress(${doc}/changelog)
endfunction()

function(strip_notes program)
    if(EXISTS ${program})
        execute_process(COMMAND ${CPACK_CORVASEL_OBJCOPY} --remove-section=.comment --remove-section=.note ${program}
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "cannot strip ${program}")
        endif()
    endif()
endfunction()

set(cli ${CPACK_TEMPORARY_DIRECTORY}/cli/usr)
add_debian_documentation(${cli} corvasel)
compress(${cli}/share/man/man1/corvasel.1)
strip_notes(${cli}/bin/corvasel)

set(window ${CPACK_TEMPORARY_DIRECTORY}/window/usr)
if(IS_DIRECTORY ${window})
    add_debian_documentation(${window} corvasel-window)
    # The desktop entry runs corvasel, which this package depends on.
    file(WRITE ${window}/share/lintian/overrides/corvasel-window
         "corvasel-window: desktop-command-not-in-package corvasel [usr/share/applications/${CPACK_CORVASEL_APP_ID}.desktop]\n")
    strip_notes(${window}/libexec/corvasel/corvasel-window)
endif()
