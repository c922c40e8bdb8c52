# fish completion for corvasel: the command word and the options (also
# before the word), folders for FOLDER, and the depth box's texts for --depth.
# The options are the table's in cli/ConvertOptions.cpp; the test
# cli.Shells/CompletionOptionsTest.AreTheTablesOptions/Fish compares them.

function __corvasel_at_first_word
    test (count (commandline -opc)) -eq 1
end

# Where the command line stands: "after" the word convert, "before" it while
# only convert's options (and their values) follow the program's name.
function __corvasel_state
    set -l words (commandline -opc)
    set -l i 2
    while test $i -le (count $words)
        set -l word $words[$i]
        if test "$word" = convert
            echo after
            return
        else if contains -- $word -h --help --version --
            echo other
            return
        else if string match -qr -- '^(--(depth|pattern|title|exclude|json|base-url|listing)|-[rqh]*[dp])$' $word
            set i (math $i + 2)
        else if string match -qr -- '^-.' $word
            set i (math $i + 1)
        else
            echo other
            return
        end
    end
    test (count $words) -ge 2; and echo before; or echo other
end

function __corvasel_converting
    test (__corvasel_state) = after
end

function __corvasel_before_word
    test (__corvasel_state) = before
end

function __corvasel_options
    contains -- (__corvasel_state) after before
end

complete -c corvasel -f
complete -c corvasel -n __corvasel_at_first_word -a convert -d 'write a page and its glyph files'
complete -c corvasel -n __corvasel_at_first_word -a '(__fish_complete_directories (commandline -ct) folder)'
complete -c corvasel -n __corvasel_at_first_word -s h -l help -d 'print the help and exit'
complete -c corvasel -n __corvasel_at_first_word -l version -d 'print the version and exit'
complete -c corvasel -n __corvasel_before_word -a convert -d 'write a page and its glyph files'

complete -c corvasel -n __corvasel_options -s d -l depth -x -a '不限 1 2 3 4 5 6 7 8 9 10' -d 'depth limit'
complete -c corvasel -n __corvasel_options -s r -l relative -d 'links relative to FOLDER'
complete -c corvasel -n __corvasel_options -s p -l pattern -x -d 'file-name pattern'
complete -c corvasel -n __corvasel_options -l system -d 'also list system files'
complete -c corvasel -n __corvasel_options -l read-only -d 'also list read-only files'
complete -c corvasel -n __corvasel_options -l protected -d 'also list files you may not read'
complete -c corvasel -n __corvasel_options -l hidden -d 'also list hidden files'
complete -c corvasel -n __corvasel_options -l dangling -d 'also list dangling symlinks'
complete -c corvasel -n __corvasel_options -s q -l quiet -d 'print nothing on success'
complete -c corvasel -n __corvasel_options -l strict -d 'put nothing in place and exit 3 when the run left out entries it reports'
complete -c corvasel -n __corvasel_options -l search -d 'a search field above the tree'
complete -c corvasel -n __corvasel_options -l details -d 'sizes, dates and folder totals'
complete -c corvasel -n __corvasel_options -l title -x -d 'the page title and root caption'
complete -c corvasel -n __corvasel_options -l exclude -x -d 'leave out names that match'
complete -c corvasel -n __corvasel_options -l omit-output -d 'leave out the files this run writes'
complete -c corvasel -n __corvasel_options -l json -r -F -a - -d 'also write the listing as JSON (- for standard output)'
complete -c corvasel -n __corvasel_options -l split -d 'load each folder from parts beside the page'
complete -c corvasel -n __corvasel_options -l base-url -x -d 'put file links under a web address'
complete -c corvasel -n __corvasel_options -l listing -r -F -a - -d 'read a listing made elsewhere (- for standard input)'
complete -c corvasel -n __corvasel_options -s h -l help -d 'print the help and exit'
complete -c corvasel -n __corvasel_converting -a '(__fish_complete_directories (commandline -ct) folder)'
