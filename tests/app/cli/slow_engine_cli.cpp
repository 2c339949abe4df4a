// The console program on an engine that takes its time: for the tests that interrupt or kill a run
// in the middle of a drawing. Files starting with "DRAWING" are drawings. Each conversion puts a
// temporary file into TMPDIR, as the plug-ins do, and hands over half of its text before it looks at
// the drawing: a drawing holding "SLOW" then waits VX_SLOW_SECONDS (default 60) before it writes
// the rest, one holding "BAD" ends as damaged.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/cli/cli_main.h"
#include "app/run/engine_api.h"

namespace {

std::string Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SlowEngine : public vx::app::EngineApi {
 public:
  int detectFormat(const char* source, FormatInfo* info) override {
    if (Read(source).rfind("DRAWING", 0) != 0) return 2001;
    std::snprintf(info->name, sizeof info->name, "%s", "AutoCAD 2000 DXF");
    return 0;
  }
  int getText(const char*, const char*, const ExtractOptions*, ErrCallback) override { return 3000; }
  int getTextStream(const char* source, OvkOutStream* stream, const ExtractOptions*, ErrCallback) override {
    const std::string drawing = Read(source);
    const char* tmp = std::getenv("TMPDIR");
    std::string temp = std::string(tmp != nullptr ? tmp : "/tmp") + "/ovk-XXXXXX";
    const int temp_fd = ::mkstemp(temp.data());
    if (temp_fd >= 0) ::close(temp_fd);
    const std::string first = std::string("first half of ") + source + "\n";
    if (stream->write(stream->context, first.data(), first.size()) != 0) return 24;
    int code = 0;
    if (drawing.find("SLOW") != std::string::npos) {
      const char* s = std::getenv("VX_SLOW_SECONDS");
      const int ms = (s != nullptr ? std::atoi(s) : 60) * 1000;
      for (int waited = 0; waited < ms; waited += 20) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (drawing.find("BAD") != std::string::npos) code = 3002;
    const std::string second = std::string("second half of ") + source + "\n";
    if (code == 0 && stream->write(stream->context, second.data(), second.size()) != 0) code = 24;
    if (temp_fd >= 0) std::remove(temp.c_str());
    return code;
  }
  int getProperty(const char*, const ExtractOptions*, PropertyRecord*) override { return 3000; }
};

}  // namespace

int main(int argc, char** argv) {
  SlowEngine engine;
  return vx::cli::CliMain(argc, argv, engine);
}
