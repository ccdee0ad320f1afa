# The libraries the program opens at run time instead of linking (src/media/FfmpegLibrary.h,
# src/export/HeifLibrary.h): macdeployqt does not see them, so they are copied into the bundle's
# Contents/Frameworks, where the program looks first, and handed to macdeployqt, which copies
# what they need in turn and points their references into the bundle.
#
# vellacor_runtime_dylibs(<files> <arguments> <FFmpeg folder> <libheif folder>) sets <files> to
# one "<file>|<name in the bundle>" per library (the file the versioned name points at, installed
# under that name) and <arguments> to macdeployqt's -executable= arguments for them. The versions
# come from pkg_check_modules: FFMPEG_lib<module>_VERSION and HEIF_VERSION. A library missing
# from its folder stops the configuration.
function(vellacor_runtime_dylibs files_out arguments_out ffmpeg_folder heif_folder)
    set(entries)
    foreach(module avutil swscale avcodec avformat avfilter)
        list(APPEND entries "${ffmpeg_folder}|lib${module}|${FFMPEG_lib${module}_VERSION}")
    endforeach()
    list(APPEND entries "${heif_folder}|libheif|${HEIF_VERSION}")
    set(files)
    set(arguments)
    foreach(entry ${entries})
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 folder)
        list(GET parts 1 name)
        list(GET parts 2 version)
        string(REGEX MATCH "^[0-9]+" major "${version}")
        set(bundled "${name}.${major}.dylib")
        if(NOT major OR NOT EXISTS "${folder}/${bundled}")
            message(FATAL_ERROR "${bundled} is not in ${folder}")
        endif()
        get_filename_component(resolved "${folder}/${bundled}" REALPATH)
        list(APPEND files "${resolved}|${bundled}")
        list(APPEND arguments
             "-executable=\${CMAKE_INSTALL_PREFIX}/Vellacor.app/Contents/Frameworks/${bundled}")
    endforeach()
    set(${files_out} ${files} PARENT_SCOPE)
    set(${arguments_out} ${arguments} PARENT_SCOPE)
endfunction()
