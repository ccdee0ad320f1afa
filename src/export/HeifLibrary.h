#pragma once

#include <QStringList>

#include <libheif/heif.h>

#include <memory>

// The libheif functions the HEIC / HEIF decoder calls. libheif is not linked into the program:
// it pulls in its HEVC and AV1 codecs (libde265, libx265, libdav1d, libaom), whose loading and
// static initialisers would cost every start several milliseconds although only HEIC and HEIF
// photos need them. It is opened the first time such a photo is read, and stays open until the
// process ends.
#define VELLACOR_HEIF_FUNCTIONS(X)                                                                 \
    X(heif_brand_to_fourcc)                                                                        \
    X(heif_check_filetype)                                                                         \
    X(heif_context_alloc)                                                                          \
    X(heif_context_free)                                                                           \
    X(heif_context_get_primary_image_handle)                                                       \
    X(heif_context_read_from_memory_without_copy)                                                  \
    X(heif_context_set_maximum_image_size_limit)                                                   \
    X(heif_decode_image)                                                                           \
    X(heif_decoding_options_alloc)                                                                 \
    X(heif_decoding_options_free)                                                                  \
    X(heif_free_list_of_compatible_brands)                                                         \
    X(heif_get_file_mime_type)                                                                     \
    X(heif_image_get_height)                                                                       \
    X(heif_image_get_plane_readonly)                                                               \
    X(heif_image_get_width)                                                                        \
    X(heif_image_handle_get_color_profile_type)                                                    \
    X(heif_image_handle_get_height)                                                                \
    X(heif_image_handle_get_ispe_height)                                                           \
    X(heif_image_handle_get_ispe_width)                                                            \
    X(heif_image_handle_get_nclx_color_profile)                                                    \
    X(heif_image_handle_get_raw_color_profile)                                                     \
    X(heif_image_handle_get_raw_color_profile_size)                                                \
    X(heif_image_handle_get_width)                                                                 \
    X(heif_image_handle_release)                                                                   \
    X(heif_image_is_premultiplied_alpha)                                                           \
    X(heif_image_release)                                                                          \
    X(heif_init)                                                                                   \
    X(heif_list_compatible_brands)                                                                 \
    X(heif_nclx_color_profile_free)                                                                \
    X(heif_read_main_brand)

// One pointer per function, named as the function.
struct HeifLibrary
{
#define VELLACOR_HEIF_POINTER(name) decltype(&::name) name = nullptr;
    VELLACOR_HEIF_FUNCTIONS(VELLACOR_HEIF_POINTER)
#undef VELLACOR_HEIF_POINTER

    // The functions, the library opened and initialised (its built-in codecs registered) on the
    // first call, thread-safe; null when the library or a function is missing, and then for the
    // rest of the process. The library is looked for in folders(), in order.
    static const HeifLibrary *load();
    // Where load() looks: the folder of the program's own libraries (a macOS bundle keeps them in
    // Contents/Frameworks), the folder the build found libheif in, then an empty entry that
    // stands for the system's own search.
    static QStringList folders();
    // libheif of the major version the headers were written for, from the first folder that
    // holds it with every function; null when none does. Not initialised.
    static std::unique_ptr<HeifLibrary> openFrom(const QStringList &folders);
};
