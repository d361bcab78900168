# Run by `cmake --install` after the files are in place: the kelvane and morva-sim
# commands in bin/ and the desktop entry. KELVANE_PROGRAM_DIR, KELVANE_DATADIR and
# KELVANE_DESKTOP_TEMPLATE come from dist/CMakeLists.txt. What this script makes joins
# install_manifest.txt, so that an uninstall by the manifest removes it too.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

file(MAKE_DIRECTORY "${root}/bin")
foreach(command kelvane morva-sim)
  message(STATUS "Installing: ${root}/bin/${command}")
  file(REMOVE "${root}/bin/${command}")
  file(CREATE_LINK "../${KELVANE_PROGRAM_DIR}/${command}" "${root}/bin/${command}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${root}/bin/${command}")
endforeach()

# Exec takes a path with characters the desktop entry reserves only quoted, with '"',
# '`', '$' and '\' escaped inside.
set(KELVANE_TRY_EXEC "${CMAKE_INSTALL_PREFIX}/bin/kelvane")
set(KELVANE_EXEC "${KELVANE_TRY_EXEC}")
if(NOT KELVANE_EXEC MATCHES "^[A-Za-z0-9/._+-]+$")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" KELVANE_EXEC "${KELVANE_EXEC}")
  set(KELVANE_EXEC "\"${KELVANE_EXEC}\"")
endif()

set(entry "${root}/${KELVANE_DATADIR}/applications/kelvane.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${KELVANE_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
