# The macOS bundle's copies of the libraries the program opens at run time, worked out from a
# folder of stand-in libraries laid out as Homebrew lays them out (each versioned name a link to
# the file): every FFmpeg library and libheif is copied under its versioned name and handed to
# macdeployqt.
#   cmake -DSOURCE=<source folder> -DWORK=<work folder> -P RuntimeDylibsTest.cmake
include("${SOURCE}/packaging/RuntimeDylibs.cmake")

file(REMOVE_RECURSE "${WORK}")
set(ffmpeg "${WORK}/ffmpeg/lib")
set(heif "${WORK}/libheif/lib")
file(MAKE_DIRECTORY "${ffmpeg}" "${heif}")

function(stand_in folder name version)
    string(REGEX MATCH "^[0-9]+" major "${version}")
    file(WRITE "${folder}/${name}.${version}.dylib" "${name}")
    file(CREATE_LINK "${name}.${version}.dylib" "${folder}/${name}.${major}.dylib" SYMBOLIC)
endfunction()

set(FFMPEG_libavutil_VERSION 58.29.100)
set(FFMPEG_libswscale_VERSION 7.5.100)
set(FFMPEG_libavcodec_VERSION 60.31.102)
set(FFMPEG_libavformat_VERSION 60.16.100)
set(FFMPEG_libavfilter_VERSION 9.12.100)
set(HEIF_VERSION 1.17.6)
foreach(module avutil swscale avcodec avformat avfilter)
    stand_in("${ffmpeg}" lib${module} "${FFMPEG_lib${module}_VERSION}")
endforeach()
stand_in("${heif}" libheif "${HEIF_VERSION}")

vellacor_runtime_dylibs(files arguments "${ffmpeg}" "${heif}")

set(expected_files
    "${ffmpeg}/libavutil.58.29.100.dylib|libavutil.58.dylib"
    "${ffmpeg}/libswscale.7.5.100.dylib|libswscale.7.dylib"
    "${ffmpeg}/libavcodec.60.31.102.dylib|libavcodec.60.dylib"
    "${ffmpeg}/libavformat.60.16.100.dylib|libavformat.60.dylib"
    "${ffmpeg}/libavfilter.9.12.100.dylib|libavfilter.9.dylib"
    "${heif}/libheif.1.17.6.dylib|libheif.1.dylib")
if(NOT files STREQUAL expected_files)
    message(FATAL_ERROR "bundled files:\n  ${files}\nexpected:\n  ${expected_files}")
endif()

set(frameworks "\${CMAKE_INSTALL_PREFIX}/Vellacor.app/Contents/Frameworks")
set(expected_arguments)
foreach(name libavutil.58 libswscale.7 libavcodec.60 libavformat.60 libavfilter.9 libheif.1)
    list(APPEND expected_arguments "-executable=${frameworks}/${name}.dylib")
endforeach()
if(NOT arguments STREQUAL expected_arguments)
    message(FATAL_ERROR "macdeployqt arguments:\n  ${arguments}\nexpected:\n  ${expected_arguments}")
endif()
message(STATUS "every library opened at run time goes into the bundle")
