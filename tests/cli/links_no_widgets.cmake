# Fails when the companion tool loads Qt Widgets or Qt Print Support, directly or through
# another library: it runs on servers and in scripts, where neither belongs.
# Usage: cmake -DLDD=/usr/bin/ldd -DPROGRAM=path/to/velunda-cli -P links_no_widgets.cmake
execute_process(COMMAND ${LDD} ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ldd could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "[^\n\t ]*Qt6(Widgets|PrintSupport)[^\n\t ]*" forbidden "${libraries}")
if(forbidden)
  list(REMOVE_DUPLICATES forbidden)
  message(FATAL_ERROR "${PROGRAM} loads ${forbidden}")
endif()
string(REGEX MATCHALL "libQt6[A-Za-z]+" qt "${libraries}")
list(REMOVE_DUPLICATES qt)
message(STATUS "${PROGRAM} loads ${qt}")
