# SPDX-License-Identifier: MIT
# Run by cpack once it has made each archive: makes it again from the same
# staged files with bsdtar (libarchive's, as cpack's is), every entry owned
# by root, user and group 0, and dated the release's time in UTC. cpack
# records whoever builds, and a zip's dates in the builder's time zone, so
# the same commit would give other bytes to another builder. The entries
# go through an mtree listing of their type, mode, owner and time only: a
# zip made from the files themselves keeps their access and change times,
# which differ from build to build.
find_program(BSDTAR bsdtar REQUIRED)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
     "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT entries)
execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${entries}
                WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE ";" "\n" listed "${entries}")
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}.entries" "${listed}\n")
execute_process(
  COMMAND ${BSDTAR} -c -f "${CPACK_TEMPORARY_DIRECTORY}.mtree" --format mtree
          --options "!all,type,mode,time,uid,gid,uname,gname"
          -n --uid 0 --gid 0 --uname root --gname root -T "${CPACK_TEMPORARY_DIRECTORY}.entries"
  WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
# The listing names each entry ./NAME; the archives name it NAME.
file(READ "${CPACK_TEMPORARY_DIRECTORY}.mtree" listing)
string(REGEX REPLACE "(^|\n)\\./" "\\1" listing "${listing}")
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}.mtree" "${listing}")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.zip$")
    set(format --format zip)
  else()
    set(format --format ustar -z --options gzip:compression-level=9,gzip:!timestamp)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
            ${BSDTAR} -c -f "${package}" ${format} "@${CPACK_TEMPORARY_DIRECTORY}.mtree"
    WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
