// Preloaded into a test process to stand for a machine without the libraries the program opens at
// run time (FFmpeg's, libheif): every attempt to open one fails as if the file were missing.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

void *dlopen(const char *file, int mode)
{
    static void *(*real)(const char *, int) = NULL;
    if (!real) {
        real = (void *(*)(const char *, int))dlsym(RTLD_NEXT, "dlopen");
    }
    if (file) {
        static const char *const refused[] = {"libavutil",   "libswscale",  "libavcodec",
                                              "libavformat", "libavfilter", "libheif"};
        for (size_t i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
            if (strstr(file, refused[i])) {
                return NULL;
            }
        }
    }
    return real ? real(file, mode) : NULL;
}
