# Unity builds: each library compiles its files a few at a time as one file,
# so the headers and templates they share are compiled once per batch instead
# of once per file. The test command uses it for the Release and sanitizer
# passes only: the Debug pass compiles every file alone and so still catches a
# file that leans on an include or a name from its neighbour.
#
# ZDK_UNITY=ON turns it on; zdk_unity_apply() is called once, after every
# target exists. Test programs are one file each and gain nothing.
option(ZDK_UNITY "Compile each library's files in batches (unity build)" OFF)
set(ZDK_UNITY_BATCH 6 CACHE STRING "Files per unity batch")

# Files that stay alone: they give a file-local name a meaning another file of
# the same library gives differently, or set a macro before a header that a
# neighbour may have included first.
set(zdk_unity_alone
    platform/IniFile.cpp
    platform/SmtpMailer.cpp
    app/uEnvironments.cpp
    core/dTessaroITSM_Directory.cpp
    core/dTessaroITSM_Equipment.cpp
    store/dTessaroITSM_Environments.cpp
    sapdeck/uSapDeck_Calls.cpp
)

function(zdk_unity_apply)
    if(NOT ZDK_UNITY)
        return()
    endif()
    zdk_pch_all_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(sources ${t} SOURCES)
        get_target_property(srcdir ${t} SOURCE_DIR)
        set(cpp 0)
        foreach(s IN LISTS sources)
            if(NOT s MATCHES "\\.cpp$")
                continue()
            endif()
            math(EXPR cpp "${cpp} + 1")
            if(NOT IS_ABSOLUTE "${s}")
                set(s ${srcdir}/${s})
            endif()
            file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${s})
            if(rel IN_LIST zdk_unity_alone)
                set_source_files_properties(${s} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
        if(cpp GREATER 1)
            set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZDK_UNITY_BATCH})
        endif()
    endforeach()
endfunction()
