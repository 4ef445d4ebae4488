# Run by `cmake --install`: the link to the executable in bin/ and the launcher that
# starts it. Given VELK_BINDIR, VELK_APPDIR and VELK_DATADIR (relative to the prefix) and
# VELK_DESKTOP_TEMPLATE.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

file(RELATIVE_PATH target "${CMAKE_INSTALL_PREFIX}/${VELK_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${VELK_APPDIR}/velk")
file(MAKE_DIRECTORY "${root}/${VELK_BINDIR}")
message(STATUS "Installing: ${root}/${VELK_BINDIR}/velk")
file(CREATE_LINK "${target}" "${root}/${VELK_BINDIR}/velk" SYMBOLIC)

# Exec names the link by its absolute path as one quoted argument: inside the quotes
# \ " ` $ take a backslash, then the string rule doubles every backslash.
set(exec "${CMAKE_INSTALL_PREFIX}/${VELK_BINDIR}/velk")
string(REPLACE "\\" "\\\\" exec "${exec}")
foreach(c "\"" "`" "$")
  string(REPLACE "${c}" "\\${c}" exec "${exec}")
endforeach()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(VELK_EXEC "\"${exec}\"")
file(READ "${VELK_DESKTOP_TEMPLATE}" desktop)
string(CONFIGURE "${desktop}" desktop @ONLY)
set(launcher "${root}/${VELK_DATADIR}/applications/velk.desktop")
message(STATUS "Installing: ${launcher}")
file(WRITE "${launcher}" "${desktop}")
