# fish completion for corvasel: the command word and the options, folders
# for FOLDER, and the depth box's texts for --depth.

function __corvasel_at_first_word
    test (count (commandline -opc)) -eq 1
end

function __corvasel_converting
    set -l words (commandline -opc)
    test (count $words) -ge 2; and test "$words[2]" = convert
end

complete -c corvasel -f
complete -c corvasel -n __corvasel_at_first_word -a convert -d 'write a page and its glyph files'
complete -c corvasel -n __corvasel_at_first_word -a '(__fish_complete_directories (commandline -ct) folder)'
complete -c corvasel -n __corvasel_at_first_word -s h -l help -d 'print the help and exit'
complete -c corvasel -n __corvasel_at_first_word -l version -d 'print the version and exit'

complete -c corvasel -n __corvasel_converting -s d -l depth -x -a '不限 1 2 3 4 5 6 7 8 9 10' -d 'depth limit'
complete -c corvasel -n __corvasel_converting -s r -l relative -d 'links relative to FOLDER'
complete -c corvasel -n __corvasel_converting -s p -l pattern -x -d 'file-name pattern'
complete -c corvasel -n __corvasel_converting -l system -d 'also list system files'
complete -c corvasel -n __corvasel_converting -l read-only -d 'also list read-only files'
complete -c corvasel -n __corvasel_converting -l protected -d 'also list files you may not read'
complete -c corvasel -n __corvasel_converting -l hidden -d 'also list hidden files'
complete -c corvasel -n __corvasel_converting -s q -l quiet -d 'print nothing on success'
complete -c corvasel -n __corvasel_converting -l search -d 'a search field above the tree'
complete -c corvasel -n __corvasel_converting -l details -d 'sizes, dates and folder totals'
complete -c corvasel -n __corvasel_converting -l title -x -d 'the page title and root caption'
complete -c corvasel -n __corvasel_converting -l exclude -x -d 'leave out names that match'
complete -c corvasel -n __corvasel_converting -l omit-output -d 'leave out the files this run writes'
complete -c corvasel -n __corvasel_converting -l json -r -F -d 'also write the listing as JSON'
complete -c corvasel -n __corvasel_converting -s h -l help -d 'print the help and exit'
complete -c corvasel -n __corvasel_converting -a '(__fish_complete_directories (commandline -ct) folder)'
