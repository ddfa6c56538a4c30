# SPDX-License-Identifier: GPL-3.0-or-later
# tpg300_man_page(PROGRAM SECTION <n> SUMMARY <text> [PAGE <file>] [INCLUDE <file>] [LANGUAGE fr|en])
#
# A manual page for PROGRAM (a target of this project, or a script given by
# its path), built with the project and installed, gzipped as Debian wants it,
# into share/man/man<n>/.
#   PAGE      a page written by hand (troff); @PROJECT_VERSION@ and
#             @TPG300_MAN_DATE@ are filled in; the program is not run.
#   otherwise the page is made at build time by help2man from `PROGRAM --help`
#             (run without a display, on the offscreen platform). If the
#             program does not answer --help (fails, or runs on for 20 s), a
#             short page naming it and SUMMARY stands in and the build warns.
#   SUMMARY   the one line of the NAME section ("prog \- SUMMARY").
#   INCLUDE   help2man's --include: extra sections ([SEE ALSO], [FILES]...).
#   LANGUAGE  fr: a --help with French headings ("Utilisation :", "Options :"),
#             and a page with French headings and manual name.
#             en: the English page beside the French one, made from the
#             program's English --help (an English locale) and installed
#             into share/man/en/man<n>/, which man reads under an en locale.
set(TPG300_MAN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/Tpg300Help2Man.cmake)

function(tpg300_man_page program)
    cmake_parse_arguments(M "" "SECTION;SUMMARY;PAGE;INCLUDE;LANGUAGE" "" ${ARGN})
    if(NOT M_SECTION OR NOT M_SUMMARY)
        message(FATAL_ERROR "tpg300_man_page(${program}): SECTION and SUMMARY are required")
    endif()
    get_filename_component(name ${program} NAME)
    set(subdir)
    set(suffix)
    if(M_LANGUAGE STREQUAL en)
        set(subdir en/)
        set(suffix -en)
    endif()
    set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${subdir}${name}.${M_SECTION})
    set(gz ${page}.gz)
    if(M_PAGE)
        string(TIMESTAMP TPG300_MAN_DATE "%Y-%m-%d")
        configure_file(${M_PAGE} ${page} @ONLY)
        add_custom_command(OUTPUT ${gz}
            COMMAND gzip -9nf -k ${page}
            DEPENDS ${page}
            COMMENT "Manual page ${name}(${M_SECTION})" VERBATIM)
    else()
        find_program(TPG300_HELP2MAN help2man)
        if(NOT TPG300_HELP2MAN)
            message(FATAL_ERROR "help2man is missing (Debian package help2man; scripts/setup.sh installs it)")
        endif()
        if(TARGET ${program})
            set(exe $<TARGET_FILE:${program}>)
            set(depends ${program})
        else()
            get_filename_component(exe ${program} ABSOLUTE)
            set(depends ${exe})
        endif()
        if(M_INCLUDE)
            get_filename_component(M_INCLUDE ${M_INCLUDE} ABSOLUTE)
            list(APPEND depends ${M_INCLUDE})
        endif()
        add_custom_command(OUTPUT ${gz}
            COMMAND ${CMAKE_COMMAND} -DPROGRAM=${exe} -DNAME=${name} -DOUTPUT=${page}
                    -DSECTION=${M_SECTION} "-DSUMMARY=${M_SUMMARY}" -DVERSION=${PROJECT_VERSION}
                    -DINCLUDE=${M_INCLUDE} -DLANGUAGE=${M_LANGUAGE} -P ${TPG300_MAN_SCRIPT}
            COMMAND gzip -9nf -k ${page}
            DEPENDS ${depends} ${TPG300_MAN_SCRIPT}
            COMMENT "Manual page ${name}(${M_SECTION}) from ${name} --help" VERBATIM)
    endif()
    add_custom_target(man-${name}${suffix} ALL DEPENDS ${gz})
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/${subdir}man${M_SECTION})
endfunction()
