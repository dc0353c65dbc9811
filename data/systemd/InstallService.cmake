# Runs at install time (from the install rule in CMakeLists.txt) with the prefix of that
# install: writes the unit with the installed paths and installs it with the options file.

# A folder as given, or under the install prefix when relative.
function(celdara_installed_dir dir result)
    if(IS_ABSOLUTE "${dir}")
        set(${result} "${dir}" PARENT_SCOPE)
    else()
        set(${result} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

celdara_installed_dir("${CELDARA_BIN_DIR}" bin_dir)
celdara_installed_dir("${CELDARA_UNIT_DIR}" unit_dir)
# As GNUInstallDirs has it: the configuration of a /usr install lives in /etc.
if(NOT IS_ABSOLUTE "${CELDARA_SYSCONF_DIR}" AND CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(sysconf_dir "/${CELDARA_SYSCONF_DIR}")
else()
    celdara_installed_dir("${CELDARA_SYSCONF_DIR}" sysconf_dir)
endif()

set(CELDARA_MONITOR_BINARY "${bin_dir}/celdara-monitor")
set(CELDARA_MONITOR_ENV "${sysconf_dir}/default/celdara-monitor")
# One written unit per destination, so that installs to two places never share the file.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(unit_work "${CELDARA_SERVICE_WORK}/${destination}/celdara-monitor@.service")
configure_file("${CELDARA_SERVICE_SOURCE}/celdara-monitor@.service.in" "${unit_work}" @ONLY)
file(INSTALL "${unit_work}" DESTINATION "${unit_dir}"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The options file is the administrator's once installed: an edited one is kept. It may hold
# the broker's password, and systemd reads it as root, so root alone may read it.
if(EXISTS "$ENV{DESTDIR}${CELDARA_MONITOR_ENV}")
    message(STATUS "Keeping: $ENV{DESTDIR}${CELDARA_MONITOR_ENV}")
else()
    file(INSTALL "${CELDARA_SERVICE_SOURCE}/celdara-monitor.default"
         DESTINATION "${sysconf_dir}/default" RENAME celdara-monitor
         PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
