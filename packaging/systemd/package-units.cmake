# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack between the staging install and the package: puts the units
# configured for the package's prefix over those of the build's prefix.
foreach(unit IN LISTS CPACK_TPG300_PACKAGE_UNITS)
    set(staged ${CPACK_TEMPORARY_DIRECTORY}${CPACK_TPG300_UNIT_DIR})
    if(NOT EXISTS ${staged})
        message(FATAL_ERROR "no unit folder ${CPACK_TPG300_UNIT_DIR} in the staged package")
    endif()
    # Always copied: both copies are often made in the same second, and
    # file(COPY) skips a file whose time stamp matches.
    get_filename_component(file ${unit} NAME)
    file(COPY_FILE ${unit} ${staged}/${file})
endforeach()
