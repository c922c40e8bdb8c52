# bash completion for corvasel: the command word and the options (also
# before the word), folders for FOLDER, and the depth box's texts for --depth.
# The options are the table's in cli/ConvertOptions.cpp; the test
# cli.Shells/CompletionOptionsTest.AreTheTablesOptions/Bash compares them.

# Whether word is an option whose value is the next word: -d, --pattern, or
# a bundle of short options that ends in one, such as -rd.
_corvasel_takes_value()
{
    [[ $1 == --depth || $1 == --pattern || $1 == --title || $1 == --exclude || $1 == --json || $1 == --base-url || $1 == --listing || $1 =~ ^-[rqh]*[dp]$ ]]
}

_corvasel()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local word i operands=0 converting= ended= before=
    local options='-d --depth -r --relative -p --pattern --system --read-only --protected --hidden --dangling -q --quiet --strict
        --search --details --title --exclude --omit-output --json --split --base-url --listing -h --help'

    COMPREPLY=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        # convert's options may also stand before the word
        if [[ -z $converting && -z $ended && $word == convert ]] && ((operands == 0)); then
            converting=1
        elif [[ -n $ended || $word != -?* ]]; then
            operands=$((operands + 1))
        elif [[ $word == -- ]]; then
            ended=1
        elif _corvasel_takes_value "$word"; then
            i=$((i + 1))
        fi
    done
    if [[ -z $converting ]] && ((COMP_CWORD > 1 && operands == 0)) && [[ -z $ended ]]; then
        case ${COMP_WORDS[1]} in
        -h | --help | --version | --) ;;
        *) before=1 converting=1 ;;
        esac
    fi

    if [[ -z $converting ]]; then
        if ((COMP_CWORD == 1)) && [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '-h --help --version' -- "$cur")
            return
        fi
        if ((COMP_CWORD == 1)); then
            mapfile -t COMPREPLY < <(compgen -W convert -- "$cur")
        fi
        # One FOLDER opens the window.
        if ((operands == 0)); then
            compopt -o filenames 2>/dev/null
            mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -d -- "$cur")
        fi
        return
    fi

    if [[ -z $ended ]] && _corvasel_takes_value "$prev"; then
        if [[ $prev == --depth || $prev == -*d ]]; then
            mapfile -t COMPREPLY < <(compgen -W '不限 1 2 3 4 5 6 7 8 9 10' -- "$cur")
        elif [[ $prev == --json || $prev == --listing ]]; then
            # a file, or "-" for standard output (input)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -W - -- "$cur"; compgen -f -- "$cur")
        fi
        return
    fi
    if [[ -z $ended && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    if [[ -n $before ]]; then
        mapfile -t COMPREPLY < <(compgen -W convert -- "$cur")
        return
    fi
    compopt -o filenames 2>/dev/null
    if ((operands == 0)); then
        # FOLDER
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    else
        # a further FOLDER, or NAME, which may have a folder part
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
} &&
    complete -F _corvasel corvasel
