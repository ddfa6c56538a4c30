# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack between the staging install and the package: puts the units
# configured for the package's prefix over those of the build's prefix.
foreach(unit IN LISTS CPACK_TPG300_PACKAGE_UNITS)
    set(staged ${CPACK_TEMPORARY_DIRECTORY}${CPACK_TPG300_UNIT_DIR})
    if(NOT EXISTS ${staged})
        message(FATAL_ERROR "no unit folder ${CPACK_TPG300_UNIT_DIR} in the staged package")
    endif()
    file(COPY ${unit} DESTINATION ${staged})
endforeach()
