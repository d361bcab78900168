# Run by `cmake --install` after the files are in place: the kelvane command in bin/ and
# the desktop entry. KELVANE_PROGRAM_DIR, KELVANE_DATADIR and KELVANE_DESKTOP_TEMPLATE
# come from dist/CMakeLists.txt.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

file(MAKE_DIRECTORY "${root}/bin")
message(STATUS "Installing: ${root}/bin/kelvane")
file(CREATE_LINK "../${KELVANE_PROGRAM_DIR}/kelvane" "${root}/bin/kelvane" SYMBOLIC)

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
