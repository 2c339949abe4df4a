#!/usr/bin/env bash
# The installed tree and the Debian package, as a program that uses the library sees them:
#   1. cmake --install into an empty prefix;
#   2. a C and a C++ program built with `pkg-config --cflags --libs vellumex` and with
#      find_package(Vellumex), each run on a drawing;
#   3. cpack -G DEB: the packages vellumex-cli (no Qt), libvellumex-dev, vellumex-gui,
#      vellumex-server and python3-vellumex, their files and dependencies, stripped with their debug symbols apart,
#      each unpacked with dpkg-deb -x (with the packages it depends on) and its program run.
# Usage: check_installed_tree.sh BUILD_DIR SOURCE_DIR DRAWING   (exit 77: a tool is missing)
set -euo pipefail
build=$1 here=$2 drawing=$3
[[ -f $drawing ]] || { echo "no drawing at $drawing"; exit 77; }
for tool in pkg-config cpack dpkg-deb readelf cc c++; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/vellumex-cli include/vellumex/vellumex.hpp include/vellumex/common/ovkcore.h \
         lib/pkgconfig/vellumex.pc lib/cmake/Vellumex/VellumexConfig.cmake share/man/man1/vellumex-cli.1 \
         share/bash-completion/completions/vellumex-cli; do
  [[ -e $prefix/$f ]] || { echo "missing in the installed tree: $f"; exit 1; }
done
soname=$(objdump -p "$prefix"/lib/vellumex/libOvkcore.so | awk '/SONAME/ {print $2}')
[[ $soname == libOvkcore.so.[0-9]* ]] || { echo "engine without a versioned SONAME: $soname"; exit 1; }

echo "== pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
cc -o "$work/c_pc" "$here/use_engine.c" $(pkg-config --cflags --libs vellumex)
c++ -std=c++17 -o "$work/cpp_pc" "$here/use_engine.cpp" $(pkg-config --cflags --libs vellumex)
"$work/c_pc" "$drawing"
"$work/cpp_pc" "$drawing" > "$work/out" && head -3 "$work/out"

echo "== find_package"
mkdir "$work/project"
cp "$here/use_engine.c" "$here/use_engine.cpp" "$work/project/"
cp "$here/CMakeLists.txt.in" "$work/project/CMakeLists.txt"
cmake -S "$work/project" -B "$work/project/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/project/build" >/dev/null
"$work/project/build/use_engine_c" "$drawing"
"$work/project/build/use_engine_cpp" "$drawing" > "$work/out" && head -3 "$work/out"

echo "== Debian packages"
(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
ls "$work/deb"
deb_of() { ls "$work"/deb/"$1"_*.deb 2>/dev/null; }
# contains DEB FILE...: each file is in the package.
contains() {
  local deb=$1
  shift
  dpkg-deb -c "$deb" > "$work/files"
  for f in "$@"; do
    grep -q " $f" "$work/files" || { echo "missing in $(basename "$deb"): $f"; exit 1; }
  done
}
# unpacked NAME...: the packages unpacked together into a fresh root, as dpkg would install them.
unpacked() {
  local root=$work/root-$1
  rm -rf "$root"
  for name in "$@"; do dpkg-deb -x "$(deb_of "$name")" "$root"; done
  echo "$root"
}
# stripped_with_symbols NAME: every ELF file of the package has no symbol table and no debug
# information left, and the debug information is in NAME-dbgsym.
stripped_with_symbols() {
  local root elf
  root=$(unpacked "$1")
  [[ -n $(ls "$work"/deb/"$1"-dbgsym_*.ddeb 2>/dev/null) ]] || { echo "no debug symbol package for $1"; exit 1; }
  while IFS= read -r elf; do
    if readelf -S "$elf" | grep -qE '\.(symtab|debug_info) '; then echo "not stripped: $elf"; exit 1; fi
  done < <(find "$root" -type f \( -name '*.so*' -o -path '*/bin/*' \))
}

cli=$(deb_of vellumex-cli) dev=$(deb_of libvellumex-dev)
[[ -n $cli && -n $dev ]] || { echo "vellumex-cli or libvellumex-dev was not made"; exit 1; }
contains "$cli" ./usr/bin/vellumex-cli ./usr/lib/vellumex/libOvkcore.so. ./usr/lib/vellumex/libOvkDwg15.so \
  ./usr/share/man/man1/vellumex-cli.1 ./usr/share/vellumex/recoll/rclvellumex ./usr/share/vellumex/recoll/mimeconf
contains "$dev" ./usr/include/vellumex/vellumex.hpp ./usr/include/vellumex/document_properties.hpp \
  ./usr/lib/pkgconfig/vellumex.pc ./usr/lib/cmake/Vellumex/VellumexConfig.cmake ./usr/lib/vellumex/libOvkcore.so
for deb in "$work"/deb/*.deb; do dpkg-deb -f "$deb" Package Depends | paste -sd ' '; done
if dpkg-deb -f "$cli" Depends | grep -qi qt; then echo "vellumex-cli depends on Qt"; exit 1; fi
dpkg-deb -f "$dev" Depends | grep -q "vellumex-cli (= " || { echo "libvellumex-dev does not depend on vellumex-cli"; exit 1; }

stripped_with_symbols vellumex-cli
root=$(unpacked vellumex-cli)
"$root/usr/bin/vellumex-cli" --stdout "$drawing" > "$work/out" && head -3 "$work/out"
"$root/usr/bin/vellumex-cli" --json "$drawing" > "$work/out" && grep -q '"status": "ok"' "$work/out"
# The indexers' filter names itself by its installed path and finds the console program beside it.
grep -q 'exec "/usr/share/vellumex/recoll/rclvellumex"' "$root/usr/share/vellumex/recoll/mimeconf"
"$root/usr/share/vellumex/recoll/rclvellumex" "$drawing" | grep -q '<meta name="drawingstatus" content="ok">'

root=$(unpacked vellumex-cli libvellumex-dev)
cc -o "$work/c_deb" "$here/use_engine.c" $(PKG_CONFIG_PATH=$root/usr/lib/pkgconfig pkg-config --cflags --libs vellumex)
"$work/c_deb" "$drawing"

if gui=$(deb_of vellumex-gui); [[ -n $gui ]]; then
  contains "$gui" ./usr/bin/vellumex ./usr/share/vellumex/skin/
  dpkg-deb -f "$gui" Depends | grep -q "vellumex-cli (= " || { echo "vellumex-gui does not depend on vellumex-cli"; exit 1; }
  stripped_with_symbols vellumex-gui
  root=$(unpacked vellumex-cli vellumex-gui)
  if ldd "$root/usr/bin/vellumex" | grep -q "not found"; then ldd "$root/usr/bin/vellumex"; exit 1; fi
  # The window program starts and keeps running until it is ended (status 124 from timeout).
  mkdir -p "$work/home"
  status=0
  HOME=$work/home XDG_RUNTIME_DIR=$work/home XDG_CONFIG_HOME=$work/home QT_QPA_PLATFORM=offscreen \
    VELLUMEX_AUTO_ANSWER=1 timeout 5 "$root/usr/bin/vellumex" > "$work/gui.log" 2>&1 || status=$?
  [[ $status -eq 124 ]] || { echo "the window program ended with $status"; cat "$work/gui.log"; exit 1; }
fi

if python=$(deb_of python3-vellumex); [[ -n $python ]]; then
  contains "$python" ./usr/lib/python3/dist-packages/vellumex/__init__.py ./usr/lib/python3/dist-packages/vellumex/_vellumex
  stripped_with_symbols python3-vellumex
  root=$(unpacked vellumex-cli python3-vellumex)
  (cd / && PYTHONPATH=$root/usr/lib/python3/dist-packages /usr/bin/python3 -c '
import sys, vellumex
assert vellumex.__file__.startswith(sys.argv[1]), vellumex.__file__
result = vellumex.extract(sys.argv[2])
assert result.status == "ok" and result.text, result.status
print("python3-vellumex:", result.version, len(result.items), "items")' "$root" "$drawing")
fi
if server=$(deb_of vellumex-server); [[ -n $server ]]; then
  contains "$server" ./usr/bin/vellumex-server ./usr/lib/systemd/system/vellumex-server.service
  dpkg-deb -f "$server" Depends | grep -q "vellumex-cli (= " || { echo "vellumex-server does not depend on vellumex-cli"; exit 1; }
  stripped_with_symbols vellumex-server
  root=$(unpacked vellumex-cli vellumex-server)
  grep -q '^ExecStart=/usr/bin/vellumex-server ' "$root/usr/lib/systemd/system/vellumex-server.service"
  "$root/usr/bin/vellumex-server" --version
fi
echo "installed tree and packages: fine"
