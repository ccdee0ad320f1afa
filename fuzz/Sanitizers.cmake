# Sanitizer and fuzzing builds. Included by the root CMakeLists.txt before the modules, so the
# flags reach every library.
#
#   VELLACOR_SANITIZE=ON  the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
#                         (gcc or clang), for local runs of the tests and the program.
#   VELLACOR_FUZZ=ON      clang only: implies VELLACOR_SANITIZE, instruments every library for
#                         libFuzzer (-fsanitize=fuzzer-no-link) and builds the fuzz targets
#                         (fuzz/CMakeLists.txt links -fsanitize=fuzzer into those alone).
option(VELLACOR_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VELLACOR_FUZZ "Build the libFuzzer targets (clang)" OFF)

include(CheckCXXSourceCompiles)

if(VELLACOR_FUZZ)
    set(VELLACOR_SANITIZE ON CACHE BOOL "" FORCE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VELLACOR_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address,undefined")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer,address,undefined")
    check_cxx_source_compiles([[
        #include <cstddef>
        #include <cstdint>
        extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }
    ]] VELLACOR_HAVE_LIBFUZZER)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(NOT VELLACOR_HAVE_LIBFUZZER)
        message(FATAL_ERROR "This compiler cannot link -fsanitize=fuzzer (install libclang-rt-dev)")
    endif()
endif()

if(VELLACOR_SANITIZE)
    set(VELLACOR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=address,undefined")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=address,undefined")
    check_cxx_source_compiles("int main() { return 0; }" VELLACOR_HAVE_SANITIZERS)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(NOT VELLACOR_HAVE_SANITIZERS)
        message(FATAL_ERROR "This compiler cannot build with -fsanitize=address,undefined")
    endif()
    add_compile_options(${VELLACOR_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
    if(VELLACOR_FUZZ)
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
endif()
