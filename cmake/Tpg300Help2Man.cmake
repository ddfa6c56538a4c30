# SPDX-License-Identifier: GPL-3.0-or-later
# Run by tpg300_man_page (cmake -P): the page of PROGRAM from its --help,
# through help2man. Variables: PROGRAM NAME OUTPUT SECTION SUMMARY VERSION
# INCLUDE LANGUAGE.
# The French help under C; the English one under an English locale.
set(help_locale C.UTF-8)
if(LANGUAGE STREQUAL en)
    set(help_locale en_US.UTF-8)
endif()
set(environment env -u DISPLAY -u WAYLAND_DISPLAY -u LANGUAGE LC_ALL=${help_locale} QT_QPA_PLATFORM=offscreen)
execute_process(COMMAND ${environment} ${PROGRAM} --help
                RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_QUIET TIMEOUT 20)

if(NOT status EQUAL 0 OR NOT help MATCHES "--help")
    message(WARNING "${NAME} --help did not answer (${status}): its manual page is a short stand-in")
    string(TIMESTAMP date "%Y-%m-%d")
    string(TOUPPER ${NAME} title)
    if(LANGUAGE STREQUAL fr)
        set(heading NOM)
        set(options "Les options : \\fB${NAME} \\-\\-help\\fR.")
    else()
        set(heading NAME)
        set(options "\\fB${NAME} \\-\\-help\\fR lists the options.")
    endif()
    file(WRITE ${OUTPUT} ".TH ${title} ${SECTION} ${date} \"${NAME} ${VERSION}\"\n"
        ".SH ${heading}\n${NAME} \\- ${SUMMARY}\n"
        ".SH SYNOPSIS\n.B ${NAME}\n[\\fIOPTION\\fR...]\n"
        ".SH DESCRIPTION\n${SUMMARY}.\n.PP\n${options}\n")
    return()
endif()

# The NAME line goes in through the include file: help2man would take a
# non-ASCII --name for Latin-1.
set(extra "[NAME]\n${NAME} \\- ${SUMMARY}\n")
if(INCLUDE)
    file(READ ${INCLUDE} more)
    string(APPEND extra "${more}")
endif()
file(WRITE ${OUTPUT}.include "${extra}")

# help2man finds the synopsis and the options under the English headings
# only: a French help goes to it through a stand-in program that prints it
# with "Usage:" and "Options:", and the page gets the French words back below.
set(subject ${PROGRAM})
if(LANGUAGE STREQUAL fr)
    string(REGEX REPLACE "^Utilisation : " "Usage: " english "${help}")
    string(REGEX REPLACE "\nOptions :\n" "\nOptions:\n" english "${english}")
    string(REGEX REPLACE "\nArguments :\n" "\nArguments:\n" english "${english}")
    set(standin ${OUTPUT}.bin)
    file(MAKE_DIRECTORY ${standin})
    file(WRITE ${standin}/help "${english}")
    file(WRITE ${standin}/${NAME} "#!/bin/sh\nexec cat '${standin}/help'\n")
    file(CHMOD ${standin}/${NAME} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(subject ${standin}/${NAME})
endif()
# The manual's name, in the header, is set below: help2man would take a
# non-ASCII one for Latin-1 too.
set(options --no-info --locale=${help_locale} --section=${SECTION} "--version-string=${VERSION}"
            --manual=TPG300-MANUAL --include=${OUTPUT}.include --output=${OUTPUT}.h2m)
execute_process(COMMAND ${environment} help2man ${options} ${subject}
                RESULT_VARIABLE status ERROR_VARIABLE errors TIMEOUT 60)
if(standin)
    file(REMOVE_RECURSE ${standin})
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man ${NAME}: ${errors}")
endif()
file(READ ${OUTPUT}.h2m page)
file(REMOVE ${OUTPUT}.h2m ${OUTPUT}.include)

if(LANGUAGE STREQUAL fr)
    if(SECTION STREQUAL 8)
        set(manual "Commandes d'administration système")
    else()
        set(manual "Commandes utilisateur")
    endif()
    foreach(pair "NAME|NOM" "\"SEE ALSO\"|\"VOIR AUSSI\"" "AUTHOR|AUTEUR" "\"REPORTING BUGS\"|\"SIGNALER DES BOGUES\""
                 "COPYRIGHT|\"DROIT D'AUTEUR\"" "ENVIRONMENT|ENVIRONNEMENT" "FILES|FICHIERS" "EXAMPLES|EXEMPLES")
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 english)
        list(GET pair 1 french)
        string(REPLACE "\n.SH ${english}\n" "\n.SH ${french}\n" page "${page}")
    endforeach()
    string(REPLACE "\n.SS \"Arguments:\"\n" "\n.SS \"Arguments :\"\n" page "${page}")
    # No hyphenation: groff would cut French words by English rules.
    string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.nh\n" page "${page}")
    # The date: numbers rather than an English month.
    string(TIMESTAMP date "%Y-%m-%d")
    string(REGEX REPLACE "\n\\.TH ([^ ]+) \"${SECTION}\" \"[^\"]*\"" "\n.TH \\1 \"${SECTION}\" \"${date}\"" page "${page}")
else()
    if(SECTION STREQUAL 8)
        set(manual "System Administration Commands")
    else()
        set(manual "User Commands")
    endif()
endif()
string(REPLACE "\"TPG300-MANUAL\"" "\"${manual}\"" page "${page}")
file(WRITE ${OUTPUT} "${page}")
