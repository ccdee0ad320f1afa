#!/bin/sh
# Writes the seed inputs of every fuzz target into corpus/<target>/ (a few tiny files each).
# Needs python3 and ImageMagick's convert (with HEIC support for the HEIF seeds). Rerunning it
# rewrites the seeds; inputs kept from past crashes live in corpus/<target>/crash-* and stay.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/corpus"
mkdir -p fuzz_bin_io fuzz_regions_txt fuzz_bg_slots_txt fuzz_skin_dir fuzz_project_file \
    fuzz_info_plist fuzz_command_line fuzz_names fuzz_image_jpeg fuzz_image_png fuzz_image_heif

python3 - <<'PY'
import json, plistlib, struct

def put(path, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(path, "wb") as f:
        f.write(data)

def template(w, h, fmt, bpl, rest=b""):
    return struct.pack("<4I", w, h, fmt, bpl) + rest

put("fuzz_bin_io/bgra", template(4, 2, 4, 16, bytes([3, 2]) + bytes(range(24))))
put("fuzz_bin_io/bgr_padded", template(3, 3, 13, 12, bytes([2, 5]) + bytes(range(0, 250, 7))))
put("fuzz_bin_io/premultiplied", template(2, 2, 18, 8, bytes([1, 1, 255, 128, 0, 128])))
put("fuzz_bin_io/short_stride", template(4, 1, 5, 8, bytes([2, 2])))
put("fuzz_bin_io/unknown_format", template(2, 2, 7, 8))
put("fuzz_bin_io/too_wide", template(20000, 1, 4, 80000))
put("fuzz_bin_io/truncated", template(1, 1, 4, 4)[:12])

regions = ("# 分区皮肤：名称 x y w h [不透明度]    (x/y/w/h 为窗口宽高的比例 0~1)\n"
           "# 图片放同目录：<名称>.png\n"
           "topbar     0.000 0.000 1.000 0.080 1.00\n"
           "library    0.000 0.640 1.000 0.360 0.85\n"
           "zone1\t0.1 0.2 0.3 0.4\n"
           "  bad 1 2 x 4\n"
           "deck_left 0 0 .5 .5 nan extra\n"
           "+1e3 -0 1e-3 5E2 0x10\n")
put("fuzz_regions_txt/export", regions)
put("fuzz_regions_txt/crlf", "a 0 0 1 1\r\nb 0 0 1 1 0.5\r\n")
put("fuzz_regions_txt/not_utf8", b"k\xff 0 0 1 1\n")
put("fuzz_regions_txt/nul_in_key", b"ke\x00y 0 0 1 1\nx 0\x00 0 1 1\n")

slots = ("# 歌单底图：名称 y0 y1 不透明度\n"
         "library 0.640 1.000 0.90\n"
         "upper 0 0.42 1\n"
         "lower 0.42 0.64 x\n"
         "tabbed\t0\t1\t1\n")
put("fuzz_bg_slots_txt/export", slots)
put("fuzz_bg_slots_txt/short", "upper 0 0.5\n")

sep = "\n=====\n"
put("fuzz_skin_dir/full", regions + sep + slots + sep + "0.75\n" + sep + "#FFAA00\n" + sep + "#112233\n")
put("fuzz_skin_dir/regions_only", "deckA 0 0 1 1\nzone 0 0 .5 .5\n")
put("fuzz_skin_dir/bad_values", "a/b:c 0 0 1 1\n" + sep + sep + "inf\n" + sep + sep + "red\n")

project = {
    "skinName": "我的皮肤",
    "photoPath": "/tmp/photo.jpg",
    "backgroundOpacity": 0.8,
    "regions": [
        {"name": "topbar", "x": 0, "y": 0, "w": 1, "h": 0.08, "opacity": 1,
         "isCircle": False, "locked": True, "imagePath": "/tmp/a.png",
         "imageScale": 1.5, "imageOffsetX": -0.2, "imageOffsetY": 0.1},
        {"name": "zone 1", "x": 0.1, "y": 0.2, "w": 0.3, "h": 0.4, "opacity": 0.5},
    ],
    "fontColor": "#FFFFFF",
    "exportDir": "/tmp/out",
    "icons": [{"template": "play", "source": "/tmp/play.png"}],
    "photoScale": 1.2, "photoOffsetX": 0.1, "photoOffsetY": -0.1,
    "libraryImageScale": 1, "libraryImageOffsetX": 0, "libraryImageOffsetY": 0,
    "slotImages": {"upper": "/tmp/u.png"},
    "slotOpacity": {"upper": 1, "lower": 0.5, "library": 0.9},
    "slotMid": 0.42, "slotLibrary": 0.64,
}
put("fuzz_project_file/full", json.dumps(project, ensure_ascii=False, indent=1))
put("fuzz_project_file/minimal",
    '{"skinName":"","photoPath":"","backgroundOpacity":1,"regions":[],"icons":null}')
put("fuzz_project_file/wrong_type", '{"skinName":1,"photoPath":"","backgroundOpacity":1,"regions":[]}')
put("fuzz_project_file/huge_number",
    '{"skinName":"a","photoPath":"","backgroundOpacity":1e999,"regions":[]}')
put("fuzz_project_file/escapes",
    '{"skinName":"\\ud800\\u0000","photoPath":"","backgroundOpacity":-0,"regions":['
    '{"name":"#k","x":1,"y":2,"w":3,"h":4,"opacity":5}]}')

info = {"CFBundleShortVersionString": "5.0.2", "CFBundleIdentifier": "com.example.dj"}
put("fuzz_info_plist/xml", plistlib.dumps(info))
put("fuzz_info_plist/binary", plistlib.dumps(info, fmt=plistlib.FMT_BINARY))
put("fuzz_info_plist/array", plistlib.dumps([1, "2.0"], fmt=plistlib.FMT_BINARY))
put("fuzz_info_plist/odd_version", plistlib.dumps({"CFBundleShortVersionString": "..-12.x"}))

put("fuzz_command_line/region_tf", "zone1=1.5, 0.2 ,-0.3")
put("fuzz_command_line/options",
    b"--photo\x00/tmp/p.jpg\x00--scale\x00nan\x00--offx\x00inf\x00--offy\x00-1e400\x00"
    b"--regions\x00-5\x00--region-image\x00k=/a=b\x00--region-tf\x00k=1,2,3\x00"
    b"--slot\x00slot20\x00--preview-demo\x00--selftest\x00x")
put("fuzz_command_line/numbers", "+.5e-3")
put("fuzz_command_line/huge_integer", "99999999999999999999")

put("fuzz_names/plain", "My Skin")
put("fuzz_names/separators", " a/b:c\\d\te\x01f  #g__h ")
put("fuzz_names/dots", "..")
put("fuzz_names/long_cjk", "分区" * 40)
put("fuzz_names/hash", "#")
put("fuzz_names/blank_at_cut", "a" * 57 + "\u3000" + "bcd")
put("fuzz_names/lone_surrogate", "k\ud800".encode("utf-16-le", "surrogatepass"))
PY

convert -size 3x2 gradient:red-blue -strip fuzz_image_jpeg/baseline.jpg
convert -size 5x3 gradient:green-yellow -strip -interlace JPEG fuzz_image_jpeg/progressive.jpg
convert -size 2x2 gradient:red-blue -strip -colorspace CMYK fuzz_image_jpeg/cmyk.jpg
convert -size 2x2 gradient:white-black -strip -colorspace Gray fuzz_image_jpeg/gray.jpg

convert -size 3x2 gradient:red-blue -strip PNG24:fuzz_image_png/rgb.png
convert -size 3x2 gradient:red-none -strip PNG32:fuzz_image_png/rgba.png
convert -size 3x2 gradient:red-blue -strip PNG8:fuzz_image_png/palette.png
convert -size 4x4 gradient:red-blue -strip -interlace PNG PNG24:fuzz_image_png/interlaced.png
convert -size 2x2 gradient:white-black -strip -colorspace Gray fuzz_image_png/gray.png

# The same pictures turned by an EXIF orientation tag (6: a quarter turn clockwise).
python3 - <<'PY'
import struct, zlib

exif = b"II*\x00" + struct.pack("<IH", 8, 1) + struct.pack("<HHIHH", 0x0112, 3, 1, 6, 0) + b"\0\0\0\0"
jpeg = open("fuzz_image_jpeg/baseline.jpg", "rb").read()
app1 = b"Exif\0\0" + exif
open("fuzz_image_jpeg/rotated.jpg", "wb").write(
    jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + jpeg[2:])

png = open("fuzz_image_png/rgb.png", "rb").read()
end_of_ihdr = 8 + 8 + 13 + 4
chunk = struct.pack(">I", len(exif)) + b"eXIf" + exif + struct.pack(">I", zlib.crc32(b"eXIf" + exif))
open("fuzz_image_png/rotated.png", "wb").write(png[:end_of_ihdr] + chunk + png[end_of_ihdr:])
PY

if convert -list format 2>/dev/null | grep -q '^ *HEIC'; then
    convert -size 8x8 gradient:red-blue -quality 40 fuzz_image_heif/small.heic
    convert -size 8x8 gradient:red-none -quality 40 fuzz_image_heif/alpha.heic
fi
if convert -list format 2>/dev/null | grep -q '^ *AVIF'; then
    convert -size 8x8 gradient:red-blue -quality 40 fuzz_image_heif/small.avif
fi
