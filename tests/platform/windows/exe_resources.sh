#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What Explorer, the taskbar and the file's properties read from bkt.exe, read
# back from the built file: the radar icon at the sizes Windows asks for (the
# 32-pixel one the same pixels as the tray's drawing code gives), the version
# information, and the manifest; the installer a 64-bit program with its own
# version information.
#   exe_resources.sh BKT.exe SETUP.exe ICON_PNG_DIR VERSION
# No pipefail: a grep that has its answer may end before what feeds it.
set -u
exe=$1 setup=$2 pngs=$3 version=$4
for tool in wrestool icotool x86_64-w64-mingw32-objdump python3; do
  command -v "$tool" >/dev/null || { echo "exe_resources: skipped: no $tool"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "exe_resources: FAILED: $*"
  failed=1
}
# A resource's UTF-16 text as UTF-8, its NULs as line ends.
strings16() { python3 -c 'import sys; print(sys.stdin.buffer.read().decode("utf-16-le", "replace").replace("\0", "\n"))'; }

# --- the icon
wrestool -x -t 14 "$exe" -o "$work/bkt.ico" 2>/dev/null || fail "no icon group in $exe"
sizes=$(icotool -l "$work/bkt.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
for size in 16 24 32 48 256; do
  [[ " $sizes" == *" $size "* ]] || fail "no ${size}px icon (has: $sizes)"
done
mkdir -p "$work/icons"
icotool -x -w 32 -o "$work/icons" "$work/bkt.ico" 2>/dev/null
python3 - "$work/icons"/*32x32*.png "$pngs/bkt-32.png" <<'PY' || fail "the 32px icon is not the tray's picture"
import sys, zlib, struct
def pixels(path):
    data = open(path, "rb").read()
    chunks, pos = {}, 8
    idat = b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR": chunks["ihdr"] = body
        if kind == b"IDAT": idat += body
        pos += 12 + n
    w, h, depth, colour = struct.unpack(">IIBB", chunks["ihdr"][:10])
    raw = zlib.decompress(idat)
    bpp = {6: 4, 2: 3}[colour]
    stride = w * bpp
    out, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out.append(bytes(line))
        prev = line
    # RGBA, transparent pixels all alike
    px = []
    for line in out:
        for x in range(w):
            p = tuple(line[x * bpp:(x + 1) * bpp]) + ((255,) if bpp == 3 else ())
            px.append((0, 0, 0, 0) if p[3] == 0 else p)
    return w, h, px
sys.exit(0 if pixels(sys.argv[1]) == pixels(sys.argv[2]) else 1)
PY

# --- the version information
wrestool -x --raw -t 16 "$exe" 2>/dev/null | strings16 >"$work/version.txt"
grep -q . "$work/version.txt" || fail "no version information in $exe"
for key in ProductVersion FileVersion; do
  grep -A2 "$key\$" "$work/version.txt" | grep -qx "$version" || fail "$key is not $version"
done
grep -A2 "ProductName$" "$work/version.txt" | grep -qx Bokarti || fail "ProductName is not Bokarti"
grep -A2 "FileDescription$" "$work/version.txt" | grep -qx Bokarti || fail "FileDescription is not Bokarti"
grep -A2 "LegalCopyright$" "$work/version.txt" | grep -q 'GNU GPL 3' || fail "no GPL notice"

# --- the manifest
wrestool -x --raw -t 24 "$exe" >"$work/manifest.xml" 2>/dev/null || fail "no manifest in $exe"
for want in 'PerMonitorV2' '<dpiAware[^>]*>true/pm<' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
  'level="asInvoker"' 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"'; do
  grep -q "$want" "$work/manifest.xml" || fail "the manifest lacks $want"
done

# --- the installer
x86_64-w64-mingw32-objdump -f "$setup" 2>/dev/null | grep -q 'file format pei-x86-64' ||
  fail "the installer is not a 64-bit program"
wrestool -x --raw -t 16 "$setup" 2>/dev/null | strings16 | grep -qx "$version" ||
  fail "the installer carries no version $version"
[ "$failed" = 0 ] && echo "exe_resources: icon ($sizes), version $version and manifest read back"
exit "$failed"
