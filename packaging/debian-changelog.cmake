# SPDX-License-Identifier: GPL-3.0-or-later
# Run at build time (cmake -P): the change log in Debian's format from
# CHANGELOG.md, one entry per released version, its sections and items kept.
# Variables: SOURCE (CHANGELOG.md), OUTPUT, PACKAGE, MAINTAINER.
file(STRINGS ${SOURCE} lines ENCODING UTF-8)
set(out "")
set(entry "")
set(version "")
set(item "")

# Appends the item in ${item} to the entry, "  * " then lines of at most
# 80 columns, as Debian's tools want them.
macro(close_item)
    if(NOT item STREQUAL "")
        string(REGEX REPLACE " +" ";" words "${item}")
        set(row "  *")
        foreach(word IN LISTS words)
            string(LENGTH "${row} ${word}" width)
            if(width GREATER 80 AND NOT row STREQUAL "   ")
                string(APPEND entry "${row}\n")
                set(row "   ")
            endif()
            string(APPEND row " ${word}")
        endforeach()
        string(APPEND entry "${row}\n")
    endif()
    set(item "")
endmacro()

# Closes the entry of ${version} released on ${date}.
macro(close_entry)
    close_item()
    if(version)
        execute_process(COMMAND date -u -R -d "${date} 00:00:00" OUTPUT_VARIABLE when
                        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        string(APPEND out "${PACKAGE} (${version}) unstable; urgency=medium\n\n${entry}\n"
                          " -- ${MAINTAINER}  ${when}\n\n")
    endif()
    set(entry "")
    set(version "")
endmacro()

foreach(line IN LISTS lines)
    if(line MATCHES "^## \\[([0-9][^]]*)\\] - ([0-9-]+)")
        close_entry()
        set(version ${CMAKE_MATCH_1})
        set(date ${CMAKE_MATCH_2})
    elseif(line MATCHES "^## ")
        close_entry() # Unreleased: not in the package's history
    elseif(NOT version)
    elseif(line MATCHES "^### (.*)")
        set(heading "${CMAKE_MATCH_1}")
        close_item()
        string(APPEND entry "  ${heading}:\n")
    elseif(line MATCHES "^- (.*)")
        set(text "${CMAKE_MATCH_1}")
        close_item()
        set(item "${text}")
    elseif(line MATCHES "^  +(.*)")
        string(APPEND item " ${CMAKE_MATCH_1}")
    endif()
endforeach()
close_entry()
if(out STREQUAL "")
    message(FATAL_ERROR "no released version in ${SOURCE}")
endif()
string(REGEX REPLACE "\n\n$" "\n" out "${out}")
file(WRITE ${OUTPUT} "${out}")
