// The export's picture work done with libvips, as a yardstick: the photo cover-cropped to the
// canvas, background.png at most 1200 pixels wide, and one PNG per region, cover-cropped from its
// own picture or cut from the canvas, an ellipse masked out of a circular one.
//
// vips_peer <out dir> <photo> <canvas w> <canvas h> <region>...
// region: x,y,w,h,circle[,picture]   (canvas pixels; circle 0 or 1)

#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>

// The picture with an alpha band that is opaque inside the ellipse filling it.
static VipsImage *masked(VipsImage *in)
{
    VipsImage *xy = NULL, *x = NULL, *y = NULL, *dx = NULL, *dy = NULL, *sum = NULL;
    VipsImage *inside = NULL, *rgb = NULL, *out = NULL;
    const double rx = in->Xsize / 2.0, ry = in->Ysize / 2.0;
    const double scaleX = 1 / rx, offsetX = -1, scaleY = 1 / ry, offsetY = -1;
    vips_xyz(&xy, in->Xsize, in->Ysize, NULL);
    vips_extract_band(xy, &x, 0, NULL);
    vips_extract_band(xy, &y, 1, NULL);
    double sx = scaleX, ox = offsetX + 0.5 / rx, sy = scaleY, oy = offsetY + 0.5 / ry;
    vips_linear(x, &dx, &sx, &ox, 1, NULL);
    vips_linear(y, &dy, &sy, &oy, 1, NULL);
    VipsImage *dx2 = NULL, *dy2 = NULL;
    vips_multiply(dx, dx, &dx2, NULL);
    vips_multiply(dy, dy, &dy2, NULL);
    vips_add(dx2, dy2, &sum, NULL);
    vips_relational_const1(sum, &inside, VIPS_OPERATION_RELATIONAL_LESSEQ, 1.0, NULL);
    if (in->Bands > 3) {
        vips_extract_band(in, &rgb, 0, "n", 3, NULL);
    } else {
        rgb = in;
        g_object_ref(rgb);
    }
    vips_bandjoin2(rgb, inside, &out, NULL);
    VipsImage *all[] = {xy, x, y, dx, dy, dx2, dy2, sum, inside, rgb};
    for (size_t i = 0; i < sizeof all / sizeof all[0]; ++i) {
        if (all[i]) {
            g_object_unref(all[i]);
        }
    }
    return out;
}

static int save(VipsImage *picture, int circle, const char *dir, int index)
{
    char path[4096];
    snprintf(path, sizeof path, "%s/region%d.png", dir, index);
    VipsImage *out = circle ? masked(picture) : picture;
    const int failed = out ? vips_pngsave(out, path, "compression", 6, NULL) : -1;
    if (circle && out) {
        g_object_unref(out);
    }
    return failed;
}

int main(int argc, char **argv)
{
    if (VIPS_INIT(argv[0]) || argc < 5) {
        fprintf(stderr, "usage: vips_peer <out dir> <photo> <canvas w> <canvas h> <region>...\n");
        return 2;
    }
    const char *dir = argv[1];
    const int canvasW = atoi(argv[3]);
    const int canvasH = atoi(argv[4]);
    VipsImage *canvas = NULL;
    if (vips_thumbnail(argv[2], &canvas, canvasW, "height", canvasH, "crop",
                       VIPS_INTERESTING_CENTRE, "size", VIPS_SIZE_BOTH, NULL)) {
        fprintf(stderr, "%s\n", vips_error_buffer());
        return 1;
    }
    // The canvas is used many times: render it once.
    VipsImage *memory = vips_image_copy_memory(canvas);
    g_object_unref(canvas);
    canvas = memory;
    VipsImage *background = NULL;
    char path[4096];
    snprintf(path, sizeof path, "%s/background.png", dir);
    if (vips_resize(canvas, &background, 1200.0 / canvasW, NULL) ||
        vips_pngsave(background, path, "compression", 6, NULL)) {
        fprintf(stderr, "%s\n", vips_error_buffer());
        return 1;
    }
    g_object_unref(background);
    for (int i = 5; i < argc; ++i) {
        int x = 0, y = 0, w = 0, h = 0, circle = 0, used = 0;
        if (sscanf(argv[i], "%d,%d,%d,%d,%d%n", &x, &y, &w, &h, &circle, &used) < 5) {
            fprintf(stderr, "bad region %s\n", argv[i]);
            return 2;
        }
        VipsImage *picture = NULL;
        int failed = 0;
        if (argv[i][used] == ',') {
            failed = vips_thumbnail(argv[i] + used + 1, &picture, w, "height", h, "crop",
                                    VIPS_INTERESTING_CENTRE, "size", VIPS_SIZE_BOTH, NULL);
        } else {
            failed = vips_crop(canvas, &picture, x, y, w, h, NULL);
        }
        if (failed || save(picture, circle, dir, i - 4)) {
            fprintf(stderr, "%s\n", vips_error_buffer());
            return 1;
        }
        g_object_unref(picture);
    }
    g_object_unref(canvas);
    vips_shutdown();
    return 0;
}
