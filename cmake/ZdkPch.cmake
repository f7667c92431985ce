# Precompiled headers: the Qt and standard headers nearly every file includes,
# compiled once per build tree in a few flavours (Qt Core, Widgets, and each with
# QtTest) and reused by every target of the same flavour. Parsing those headers
# is most of the compile time of a typical file here.
#
# zdk_pch_apply() is called once, after every target exists: it gives each of
# our targets the flavour matching what it links. A target the compiler finds
# unfit for a flavour (-Winvalid-pch says so) compiles without it, correctly.
# GCC only (the fuzzing build with clang goes without).
# ZDK_PCH=OFF builds without any: the way to check that every file includes
# what it uses.
option(ZDK_PCH "Precompile the common Qt and standard headers" ON)

set(zdk_pch_core_headers
    <algorithm> <functional> <map> <memory> <optional> <string> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QList>
    <QMap> <QObject> <QRegularExpression> <QScopeGuard> <QSet> <QString> <QStringList> <QTemporaryDir>
    <QUrl> <QVariant> <QVector>)
set(zdk_pch_gui_headers
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit>
    <QListWidget> <QMenu> <QMessageBox> <QPushButton> <QStyle> <QVBoxLayout> <QWidget>)
set(zdk_pch_test_headers <QtTest>)

# Is pTarget linked, directly or through our libraries, to pLib?
function(zdk_pch_links pTarget pLib pOut)
    set(seen)
    set(queue ${pTarget})
    set(found FALSE)
    while(queue)
        list(POP_FRONT queue t)
        if(t IN_LIST seen OR NOT TARGET ${t})
            continue()
        endif()
        list(APPEND seen ${t})
        if(t STREQUAL pLib)
            set(found TRUE)
            break()
        endif()
        get_target_property(type ${t} TYPE)
        get_target_property(imported ${t} IMPORTED)
        set(libs)
        if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${t} LINK_LIBRARIES)
            if(direct)
                list(APPEND libs ${direct})
            endif()
        endif()
        get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
        if(iface)
            list(APPEND libs ${iface})
        endif()
        foreach(l IN LISTS libs)
            if(TARGET ${l})
                get_target_property(aliased ${l} ALIASED_TARGET)
                if(aliased)
                    set(l ${aliased})
                endif()
                list(APPEND queue ${l})
            endif()
        endforeach()
    endwhile()
    set(${pOut} ${found} PARENT_SCOPE)
endfunction()

function(zdk_pch_all_targets pDir pOut)
    get_property(targets DIRECTORY ${pDir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${pDir} PROPERTY SUBDIRECTORIES)
    foreach(d IN LISTS subdirs)
        zdk_pch_all_targets(${d} sub)
        list(APPEND targets ${sub})
    endforeach()
    set(${pOut} ${targets} PARENT_SCOPE)
endfunction()

# The moc file list AUTOMOC compiles for each target is empty when none of its
# headers declares a Qt object (the tests' own classes are moc'd into their
# .cpp): loading the headers for it would cost more than the file itself.
function(zdk_pch_skip_empty_mocs pTarget pSources)
    get_target_property(automoc ${pTarget} AUTOMOC)
    if(NOT automoc)
        return()
    endif()
    get_target_property(srcdir ${pTarget} SOURCE_DIR)
    foreach(src IN LISTS pSources)
        if(NOT IS_ABSOLUTE "${src}")
            set(src ${srcdir}/${src})
        endif()
        string(REGEX REPLACE "\\.(cpp|h)$" ".h" header "${src}")
        if(header MATCHES "\\.h$" AND EXISTS "${header}")
            file(STRINGS "${header}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
            if(hits)
                return()
            endif()
        endif()
    endforeach()
    get_target_property(bindir ${pTarget} BINARY_DIR)
    set_source_files_properties(${bindir}/${pTarget}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${pTarget}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

function(zdk_pch_apply)
    # GCC compiles a file without a header it finds unfit; clang stops with an
    # error on any macro that differs, which the users' own definitions do.
    if(NOT ZDK_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    # QtTest defines its test-data folders per directory, which would make each
    # test folder need its own precompiled QtTest. The suite does not look test
    # data up through them (ZDK_TEST_DATA names it), so one value serves all.
    set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB
        "QT_TESTCASE_BUILDDIR=\"${PROJECT_BINARY_DIR}\"" "QT_TESTCASE_SOURCEDIR=\"${PROJECT_SOURCE_DIR}\"")

    # The donors: one empty file each, with the link line of their flavour so
    # their flags (definitions, position-independent code) match the users'.
    # QtTest's header also looks at the Network module's definition: the tests
    # of the windows have it (the web window), the others not.
    set(src ${PROJECT_BINARY_DIR}/zdk_pch_donor.cpp)
    file(WRITE ${src}.in "// The precompiled headers' own file: nothing in it.\n")
    configure_file(${src}.in ${src} COPYONLY)

    zdk_pch_all_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(sources ${t} SOURCES)
        if(NOT sources MATCHES "\\.cpp")
            continue()
        endif()
        zdk_pch_links(${t} Qt6::Core core)
        if(NOT core)
            continue()
        endif()
        zdk_pch_links(${t} Qt6::Widgets gui)
        zdk_pch_links(${t} Qt6::Test test)
        set(flavour core)
        set(headers ${zdk_pch_core_headers})
        set(libs zdk_common Qt6::Core)
        if(gui)
            set(flavour gui)
            list(APPEND headers ${zdk_pch_gui_headers})
            list(APPEND libs Qt6::Widgets)
        endif()
        if(test)
            string(APPEND flavour _test)
            list(APPEND headers ${zdk_pch_test_headers})
            list(APPEND libs Qt6::Test)
            zdk_pch_links(${t} Qt6::Network net)
            if(net)
                string(APPEND flavour _net)
                list(APPEND libs Qt6::Network)
            endif()
        endif()
        if(NOT TARGET zdk_pch_${flavour})
            add_library(zdk_pch_${flavour} STATIC ${src})
            set_target_properties(zdk_pch_${flavour} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
            target_link_libraries(zdk_pch_${flavour} PRIVATE ${libs})
            target_precompile_headers(zdk_pch_${flavour} PRIVATE ${headers})
        endif()
        target_precompile_headers(${t} REUSE_FROM zdk_pch_${flavour})
        zdk_pch_skip_empty_mocs(${t} "${sources}")
    endforeach()
endfunction()
