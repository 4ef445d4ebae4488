# Run by `cmake --install`: the launcher that starts the installed executable. Given
# VELK_BINDIR and VELK_DATADIR (relative to the prefix) and VELK_DESKTOP_TEMPLATE.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# Exec names the executable by its absolute path as one quoted argument: inside the quotes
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
