#!/usr/bin/env bash
# The installed tree and the Debian package, as a program that uses the library sees them:
#   1. cmake --install into an empty prefix;
#   2. a C and a C++ program built with `pkg-config --cflags --libs vellumex` and with
#      find_package(Vellumex), each run on a drawing;
#   3. cpack -G DEB: the package's file list, and the console program run from the unpacked tree.
# Usage: check_installed_tree.sh BUILD_DIR SOURCE_DIR DRAWING   (exit 77: a tool is missing)
set -euo pipefail
build=$1 here=$2 drawing=$3
[[ -f $drawing ]] || { echo "no drawing at $drawing"; exit 77; }
for tool in pkg-config cpack dpkg-deb cc c++; do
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

echo "== Debian package"
(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/*.deb)
dpkg-deb -c "$deb" > "$work/files"
for f in ./usr/bin/vellumex-cli ./usr/lib/vellumex/libOvkcore.so. ./usr/lib/vellumex/libOvkDwg15.so \
         ./usr/include/vellumex/vellumex.hpp ./usr/share/man/man1/vellumex-cli.1; do
  grep -q " $f" "$work/files" || { echo "missing in the package: $f"; exit 1; }
done
dpkg-deb -f "$deb" Package Version Depends
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/vellumex-cli" --stdout "$drawing" > "$work/out" && head -3 "$work/out"
"$work/root/usr/bin/vellumex-cli" --json "$drawing" > "$work/out" && grep -q '"status": "ok"' "$work/out"
echo "installed tree and package: fine"
