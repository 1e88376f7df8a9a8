# SPDX-License-Identifier: MIT
# Run by cpack on the staged files, before it packs them. CPack makes the
# staging folders through the umask of whoever builds, so a strict umask
# (077) would ship folders that only root can open, and two builds of the
# same commit would differ. Every folder gets the usual 755.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_DIRECTORY "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
