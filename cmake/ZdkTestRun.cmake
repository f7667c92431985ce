# Runs one test executable in a freshly emptied private home.
# Usage: cmake -DHOME=dir -P ZdkTestRun.cmake -- exe
set(exe "${CMAKE_ARGV4}")
file(REMOVE_RECURSE "${HOME}")
foreach(d config data state cache runtime Documents)
    file(MAKE_DIRECTORY "${HOME}/${d}")
endforeach()
file(CHMOD "${HOME}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND "${exe}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${exe} failed: ${rc}")
endif()
