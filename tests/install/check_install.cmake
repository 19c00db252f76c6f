# Installs BUILD_DIR into a fresh PREFIX and checks what lands there: exactly the expected files,
# the programs executable, the icons square PNGs with an alpha channel at their theme size, and
# the desktop entry, AppStream file and manual pages naming each other and the version VERSION.
# WITH_EXPORT is 1 when the build has taliwor-export.
cmake_minimum_required(VERSION 3.25)

set(failures "")
function(fail message)
    set(failures "${failures}  ${message}\n" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${log}")
endif()

set(id org.example.Taliwor)
set(sizes 16 24 32 48 64 128 256)
set(programs taliwor)
if(WITH_EXPORT)
    list(APPEND programs taliwor-export)
endif()

set(expected
    share/applications/${id}.desktop
    share/metainfo/${id}.metainfo.xml
    share/doc/taliwor/copyright)
foreach(program IN LISTS programs)
    list(APPEND expected bin/${program} share/man/man1/${program}.1.gz)
endforeach()
foreach(size IN LISTS sizes)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()
list(SORT expected)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
if(NOT installed STREQUAL expected)
    string(REPLACE ";" "\n    " have "${installed}")
    string(REPLACE ";" "\n    " want "${expected}")
    fail("the installed files differ\n  installed:\n    ${have}\n  expected:\n    ${want}")
endif()

foreach(program IN LISTS programs)
    # find_program takes only files that may be run.
    find_program(found NAMES ${program} PATHS "${PREFIX}/bin" NO_DEFAULT_PATH NO_CACHE)
    if(NOT found STREQUAL "${PREFIX}/bin/${program}")
        fail("bin/${program} is not an executable file")
    endif()
    unset(found)
    set(page "")
    execute_process(COMMAND gzip -dc "${PREFIX}/share/man/man1/${program}.1.gz"
        OUTPUT_VARIABLE page ERROR_QUIET)
    string(TOUPPER "${program}" title)
    string(REPLACE "-" "\\\\-" title "${title}")
    if(NOT page MATCHES "^\\.TH ${title} 1 [^\n]* \"Taliwor ${VERSION}\"")
        fail("share/man/man1/${program}.1.gz is not the gzipped page ${program}(1) of version ${VERSION}")
    endif()
endforeach()

# A PNG starts with its 8-byte signature and the IHDR chunk: width and height as 32-bit big-endian
# numbers at offsets 16 and 20, the bit depth at 24 and the colour type at 25 (6: RGBA).
foreach(size IN LISTS sizes)
    set(png "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${id}.png")
    if(NOT EXISTS "${png}")
        continue()
    endif()
    file(READ "${png}" header LIMIT 26 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    string(SUBSTRING "${header}" 48 4 depth_and_type)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT signature STREQUAL "89504e470d0a1a0a")
        fail("the ${size}x${size} icon is not a PNG")
    elseif(NOT (width EQUAL size AND height EQUAL size))
        fail("the ${size}x${size} icon is ${width} x ${height}")
    elseif(NOT depth_and_type STREQUAL "0806")
        fail("the ${size}x${size} icon is not 8-bit RGBA (bit depth and colour type ${depth_and_type})")
    endif()
endforeach()

# Read whole, with a line end in front, so that "\nKey=" finds a key at the start of any line.
set(entry "")
if(EXISTS "${PREFIX}/share/applications/${id}.desktop")
    file(READ "${PREFIX}/share/applications/${id}.desktop" entry)
endif()
set(entry "\n${entry}")
foreach(line "Exec=taliwor" "Icon=${id}" "Categories=Graphics;2DGraphics;Development;")
    string(FIND "${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
        fail("the desktop entry lacks the line ${line}")
    endif()
endforeach()
foreach(key Name Comment)
    if(NOT entry MATCHES "\n${key}=[^\n]" OR NOT entry MATCHES "\n${key}\\[pl\\]=[^\n]")
        fail("the desktop entry lacks an English or a Polish ${key}")
    endif()
endforeach()

set(xml "")
if(EXISTS "${PREFIX}/share/metainfo/${id}.metainfo.xml")
    file(READ "${PREFIX}/share/metainfo/${id}.metainfo.xml" xml)
endif()
foreach(element "<id>${id}</id>"
        "<launchable type=\"desktop-id\">${id}.desktop</launchable>"
        "<release version=\"${VERSION}\"")
    string(FIND "${xml}" "${element}" at)
    if(at EQUAL -1)
        fail("the AppStream file lacks ${element}")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "install into ${PREFIX}:\n${failures}")
endif()
message(STATUS "installed into ${PREFIX}: ${installed}")
