# The longest tests start first: seconds each took under the sanitizers. On a
# fresh tree CTest has no times of its own yet, and a long test started last
# runs alone at the end of the pass.
set(zdk_test_seconds
    test_tickets_auto=40 test_service_road=21 test_mwtool_init=20 test_collector_run=19 test_app_web=19
    test_demo_monitoring=19 test_demo_inventory=17 test_gui_keys=17 test_demo_emv=16 test_app_query=16
    test_checks_store=15 test_xls_import_large=14 test_sapdeck_calls=14 test_app_windows=13 test_demo_exports=12
    test_loadapi_demo=12)

# zdk_add_test(NAME name SOURCES ... LIBS ... [WEBENGINE] [GUI])
# Each test runs offscreen with private home and XDG folders, so no test
# ever touches the user's real settings. A GUI test shows its windows on a
# real X display instead (tools/with-display.sh: the session's display, or a
# private Xvfb with a window manager) and carries the label "gui".
function(zdk_add_test)
    cmake_parse_arguments(T "WEBENGINE;GUI" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE zdk_common Qt6::Test zdk_keep_workbooks ${T_LIBS})
    set_property(GLOBAL APPEND PROPERTY ZDK_TESTS ${T_NAME})
    target_compile_definitions(${T_NAME} PRIVATE
        ZDK_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        ZDK_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set(home ${CMAKE_CURRENT_BINARY_DIR}/testhome/${T_NAME})
    set(extra_env)
    if(T_WEBENGINE)
        # The embedded browser refuses to start as root without this.
        list(APPEND extra_env QTWEBENGINE_DISABLE_SANDBOX=1)
        # Under the sanitizers the browser engine's own code leaks and frees with mismatched
        # sizes (findings in the library, not in the suite): both checks are off for these
        # tests only; the suite's code they run is covered with them on by the other tests.
        list(APPEND extra_env "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:strict_string_checks=1")
    endif()
    set(launcher)
    set(platform offscreen)
    if(T_GUI)
        set(launcher ${PROJECT_SOURCE_DIR}/tools/with-display.sh)
        set(platform xcb)
        # The X keyboard library reads its own strings past their ends when the platform
        # starts (a finding in the library): strict string checks are off for these tests.
        list(APPEND extra_env "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=0")
    endif()
    add_test(NAME ${T_NAME}
        COMMAND ${launcher} ${CMAKE_COMMAND} -E env
            --unset=SESSION_MANAGER
            HOME=${home}
            XDG_CONFIG_HOME=${home}/config
            XDG_DATA_HOME=${home}/data
            XDG_STATE_HOME=${home}/state
            XDG_CACHE_HOME=${home}/cache
            XDG_RUNTIME_DIR=${home}/runtime
            XDG_DOCUMENTS_DIR=${home}/Documents
            QT_QPA_PLATFORM=${platform}
            ZDK_KEEP_WORKBOOKS=${PROJECT_BINARY_DIR}/tests/exported-workbooks
            ${extra_env}
            ${CMAKE_COMMAND} -DHOME=${home} -P ${PROJECT_SOURCE_DIR}/cmake/ZdkTestRun.cmake
            $<TARGET_FILE:${T_NAME}>)
    if(T_TIMEOUT)
        set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
    else()
        set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300)
    endif()
    if(T_GUI)
        set_tests_properties(${T_NAME} PROPERTIES LABELS gui)
    endif()
    list(FILTER zdk_test_seconds INCLUDE REGEX "^${T_NAME}=")
    if(zdk_test_seconds)
        string(REPLACE "${T_NAME}=" "" seconds "${zdk_test_seconds}")
        set_tests_properties(${T_NAME} PROPERTIES COST ${seconds})
    endif()
endfunction()
