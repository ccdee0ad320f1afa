#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop sees there: the entry
# validates, a .skinproj file is a Vellacor project (a kind of JSON) and a .skinpack file a
# Vellacor skin pack (a kind of zip archive), both opening with Vellacor, and every icon is a
# picture of its size.
#   InstallTree.sh <build folder> <work folder>
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ -x $prefix/bin/vellacor ]] || fail "the program is not installed"
[[ -x $prefix/bin/vellacor-editor ]] || fail "the editor is not installed beside the program"
# The program itself runs the self-test and hands the rest to the editor: it starts without the
# editor's libraries.
if readelf -d "$prefix/bin/vellacor" | grep -E 'NEEDED.*lib(Qt6Widgets|Qt6Network|zip|plist)'; then
    fail "the program links a library only the editor uses"
fi
# libheif and FFmpeg are opened when a picture or video needs them (found in ../lib or by the
# system's own search, as from the build), never linked: starting the program does not load them.
if readelf -d "$prefix/bin/vellacor" "$prefix/bin/vellacor-editor" |
    grep -E 'NEEDED.*lib(heif|av[a-z]+|swscale)'; then
    fail "a library opened at run time is linked"
fi
desktop-file-validate --no-hints "$share/applications/vellacor.desktop" || fail "desktop entry"
grep -qx 'Exec=vellacor --open %f' "$share/applications/vellacor.desktop" || fail "Exec line"

# Only the temporary tree and the system's own types: nothing of the user's desktop.
export XDG_DATA_DIRS="$share:/usr/share"
export XDG_DATA_HOME="$work/data-home"
export XDG_CONFIG_HOME="$work/config-home"
export XDG_CONFIG_DIRS="$work/config-dirs"
export XDG_CURRENT_DESKTOP=X-Generic
unset DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS"

update-mime-database "$share/mime"
update-desktop-database "$share/applications"

echo '{"skinName": "x"}' >"$work/design.skinproj"
type=$(xdg-mime query filetype "$work/design.skinproj")
[[ $type == application/x-vellacor-skinproj ]] || fail "file type is '$type'"
grep -q 'sub-class-of type="application/json"' "$share/mime/application/x-vellacor-skinproj.xml" ||
    fail "the type is no kind of JSON"
handler=$(xdg-mime query default application/x-vellacor-skinproj)
[[ $handler == vellacor.desktop ]] || fail "default application is '$handler'"

# An empty zip archive: the end record alone.
printf 'PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$work/design.skinpack"
type=$(xdg-mime query filetype "$work/design.skinpack")
[[ $type == application/x-vellacor-skinpack ]] || fail "pack file type is '$type'"
grep -q 'sub-class-of type="application/zip"' "$share/mime/application/x-vellacor-skinpack.xml" ||
    fail "the pack type is no kind of zip archive"
grep -q '^MimeType=.*application/x-vellacor-skinpack;' "$share/applications/vellacor.desktop" ||
    fail "the desktop entry does not list the pack type"
handler=$(xdg-mime query default application/x-vellacor-skinpack)
[[ $handler == vellacor.desktop ]] || fail "default application for packs is '$handler'"

for size in 16 32 48 64 128 256; do
    icon="$share/icons/hicolor/${size}x${size}/apps/vellacor.png"
    [[ $(identify -format '%m %wx%h' "$icon") == "PNG ${size}x${size}" ]] || fail "icon $size"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/vellacor.svg" || fail "scalable icon"
echo "installed tree is complete"
