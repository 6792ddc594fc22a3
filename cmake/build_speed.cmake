# How the build is kept quick: a faster linker where there is one, and the toolkit's and libraries'
# headers compiled once per build rather than once per source file.

# lld links the large debug builds several times faster than the default linker; scripts/setup
# installs it, and a machine without it links with the compiler's default.
option(ORVANE_FAST_LINKER "Link with lld when the compiler can use it" ON)
if(ORVANE_FAST_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" ORVANE_LINKER_LLD)
    if(ORVANE_LINKER_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# Precompiled headers: the Qt, QCoro, Boost.JSON and standard headers that most sources include.
# One header is made per kind of target and shared by every target of that kind whose flags are
# the same (libraries are position-independent, executables position-independent executables).
# Sources still include what they use: the list below only decides what is compiled ahead.
option(ORVANE_PCH "Precompile the toolkit's and libraries' headers" ON)

set(ORVANE_PCH_HEADERS
    <algorithm> <exception> <functional> <memory> <optional> <stdexcept> <utility> <variant>
    <vector>
    <QByteArray> <QColor> <QCoreApplication> <QDebug> <QDir> <QEvent> <QFile> <QHBoxLayout>
    <QKeyEvent> <QLabel> <QList> <QMouseEvent> <QNetworkAccessManager> <QNetworkReply> <QObject>
    <QPainter> <QPainterPath> <QPointer> <QString> <QStringList> <QTimer> <QUrl> <QVBoxLayout>
    <QVariant> <QVariantAnimation> <QWidget>
    <qcoro/qcorotask.h> <boost/json/object.hpp> <boost/json/value.hpp>)
set(ORVANE_TEST_PCH_HEADERS ${ORVANE_PCH_HEADERS} <QSignalSpy> <QTest>)

# orvane_precompile(target LIBRARY|TEST): `target` gets the precompiled headers of its kind; the
# first target of a kind makes them, the others reuse them.
function(orvane_precompile target kind)
    if(NOT ORVANE_PCH)
        return()
    endif()
    get_property(owner GLOBAL PROPERTY ORVANE_PCH_OWNER_${kind})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    elseif(kind STREQUAL "TEST")
        target_precompile_headers(${target} PRIVATE ${ORVANE_TEST_PCH_HEADERS})
        set_property(GLOBAL PROPERTY ORVANE_PCH_OWNER_${kind} ${target})
    else()
        target_precompile_headers(${target} PRIVATE ${ORVANE_PCH_HEADERS})
        set_property(GLOBAL PROPERTY ORVANE_PCH_OWNER_${kind} ${target})
    endif()
endfunction()

# Unity builds: a library's sources compiled a batch at a time as one file, which pays the
# precompiled header's load, the toolkit's templates and the debug information of what they share
# once per batch instead of once per file. Only where a clean build was measured to be faster
# (docs/architecture.md, Builds). Names with internal linkage (anonymous namespaces, file-scope
# constants) must then differ between the files of one library, or the batch does not compile.
# -DORVANE_UNITY=OFF compiles every file on its own, which also shows a forgotten include that a
# batch hides.
option(ORVANE_UNITY "Compile the libraries that gain from it as unity builds" ON)
set(ORVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")

function(orvane_unity target)
    if(ORVANE_UNITY)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH_SIZE})
        # g++ warns when a coroutine frame holds a type from an anonymous namespace declared in a
        # file other than the one compiled, to catch headers that break the one-definition rule. In
        # a batch every source is such a file, and Qt's own logging macros declare one (qCDebug in
        # a coroutine), so the warning says nothing there.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

# moc as AUTOMOC runs it gets every include path of its target and reads, through its own
# preprocessor, every header that a file includes, the toolkit's too: about 1.5 s per file, and a
# new run whenever any of those headers changes. What it generates comes from the file's own
# declarations, so a wrapper drops the include paths (0.02 s per file). Compared file by file when
# this came in, the output was the same for 132 of 134 files; the other two lost only what the
# toolkit does anyway (an include that QTextDocument asks for its own moc run, and a fallback that
# registers QDBusObjectPath, which Qt 6 takes from the argument's type). A class for moc must not
# depend on a macro from another header: no QT_VERSION checks around its declarations, no macro of
# ours that expands to Q_OBJECT or to signals. -DORVANE_LEAN_MOC=OFF gives moc its paths back.
option(ORVANE_LEAN_MOC "Run moc without the include paths it does not need" ON)

# orvane_lean_moc(): every AUTOMOC target of the project gets the wrapper. Called once, after every
# target exists.
function(orvane_lean_moc)
    if(NOT ORVANE_LEAN_MOC)
        return()
    endif()
    set(wrapper ${PROJECT_BINARY_DIR}/lean_moc.sh)
    file(GENERATE OUTPUT ${wrapper} INPUT ${PROJECT_SOURCE_DIR}/cmake/lean_moc.sh.in
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                          WORLD_EXECUTE)
    set(directories ${PROJECT_SOURCE_DIR})
    while(directories)
        list(POP_FRONT directories directory)
        get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(automoc ${target} AUTOMOC)
            if(automoc)
                set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
            endif()
        endforeach()
        get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
        list(APPEND directories ${subdirectories})
    endwhile()
endfunction()
