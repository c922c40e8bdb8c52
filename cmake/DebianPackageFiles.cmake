# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged /usr tree, before the
# .deb is made: what Debian asks of a package's documentation and manual
# that a plain install does not do. The licence goes into the machine-
# readable copyright file; the changelog and the manual page are compressed;
# the programs lose the compiler's notes, as Debian's own strip does.
set(stage ${CPACK_TEMPORARY_DIRECTORY}/usr)
set(doc ${stage}/share/doc/corvasel)

file(READ ${CPACK_CORVASEL_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*(Permission is hereby granted)" "\\1" permission "${licence}")
string(STRIP "${permission}" permission)
string(REGEX REPLACE "\n\n" "\n.\n" permission "${permission}")
string(REGEX REPLACE "\n" "\n " permission "${permission}")
file(WRITE ${doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Corvasel

Files: *
Copyright: 2026 the Corvasel authors
License: Expat
 ${permission}
")
file(REMOVE ${doc}/LICENSE)

function(compress file)
    execute_process(COMMAND gzip -9 --no-name --force ${file} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot compress ${file}")
    endif()
endfunction()
configure_file(${CPACK_CORVASEL_SOURCE_DIR}/data/package/changelog ${doc}/changelog COPYONLY)
compress(${doc}/changelog)
compress(${stage}/share/man/man1/corvasel.1)

foreach(program ${stage}/bin/corvasel ${stage}/libexec/corvasel/corvasel-window)
    if(EXISTS ${program})
        execute_process(COMMAND ${CPACK_CORVASEL_OBJCOPY} --remove-section=.comment --remove-section=.note ${program}
                        RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "cannot strip ${program}")
        endif()
    endif()
endforeach()
