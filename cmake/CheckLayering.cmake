# Fails when a lower layer includes a higher one:
#   platform -> core utilities -> SQLite engine -> data module -> windows.
# Run as: cmake -DROOT=<source dir> -P CheckLayering.cmake
file(GLOB platform_src ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp)
file(GLOB core_src ${ROOT}/core/*.h ${ROOT}/core/*.cpp)
list(FILTER core_src EXCLUDE REGEX "/dTessaroITSM[^/]*$")
file(GLOB engine_src ${ROOT}/store/TDb*.h ${ROOT}/store/TDb*.cpp)

set(faults)
function(check_layer files forbidden what)
    foreach(f IN LISTS files)
        file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
        foreach(l IN LISTS lines)
            if(l MATCHES "${forbidden}")
                file(RELATIVE_PATH rel ${ROOT} ${f})
                set(faults "${faults}\n  ${rel}: ${l} (${what})")
            endif()
        endforeach()
    endforeach()
    set(faults "${faults}" PARENT_SCOPE)
endfunction()

set(data_module "[\"<](core|store)/dTessaroITSM")
set(widgets "<Qt(Widgets|Gui)|<Q(Widget|Dialog|MainWindow|Application)>|[\"<](app|maintenance|loading|tickets|collector|mwtool|sapdeck)/")
check_layer("${platform_src}" "[\"<](core|store|sapcontrol)/|${data_module}|${widgets}" "platform includes a higher layer")
check_layer("${core_src}" "[\"<]store/|${data_module}|${widgets}" "core utility includes the engine or the data module")
check_layer("${engine_src}" "${data_module}|${widgets}" "engine includes the data module")

if(faults)
    message(FATAL_ERROR "Layering broken:${faults}")
endif()
message(STATUS "Layering: platform, core utilities and engine include no higher layer")
