"""The Python package vellumex, built by the project's CMake build.

    /usr/bin/python3 -m pip install --no-build-isolation .

setuptools asks CMake to build the extension module with the engine, the runtime and the plug-ins
(under build-python/) and installs them together in the package folder, where the engine finds
its plug-ins beside itself.
"""

import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake_lists:
        return re.search(r"project\(\w+ VERSION ([0-9.]+)", cmake_lists.read()).group(1)


class CMakeExtension(Extension):
    """An extension that CMake builds; setuptools compiles nothing itself."""

    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = os.path.abspath(self.build_temp)
        # The install prefix is the folder that holds the package folder.
        prefix = os.path.dirname(os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name))))
        configure = [
            "cmake", "-S", ROOT, "-B", build_dir,
            "-DCMAKE_BUILD_TYPE=Release",
            "-DVELLUMEX_UI=OFF", "-DVELLUMEX_TESTS=OFF", "-DVELLUMEX_BENCH=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ccache"):
            configure += ["-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
        jobs = os.environ.get("VELLUMEX_JOBS", "2")
        subprocess.check_call(configure)
        subprocess.check_call(["cmake", "--build", build_dir, "-j", jobs, "--target", "_vellumex"])
        subprocess.check_call(
            ["cmake", "--install", build_dir, "--component", "vellumex_python", "--prefix", prefix])


setup(
    name="vellumex",
    version=project_version(),
    description="Text and document properties of DWG and DXF drawings",
    python_requires=">=3.9",
    packages=["vellumex"],
    package_dir={"": "python"},
    ext_modules=[CMakeExtension("vellumex._vellumex")],
    cmdclass={"build_ext": CMakeBuild},
    extras_require={"dask": ["dask[bag,dataframe]", "distributed"]},
    options={"build": {"build_base": "build-python"}, "egg_info": {"egg_base": "build-python"}},
    zip_safe=False,
)
