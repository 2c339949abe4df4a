// vellumex-cli --json as a process on drawings made by the test: a drawing's line goes to standard
// output while it is read when the drawing is next in order, and every line is one whole JSON
// object with the right status, whatever the order the jobs finish in, for a drawing read whole,
// one cut in the middle of its texts, one without text and a small one between large ones.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

using vx::test::Quote;
using vx::test::ReadFile;
using vx::test::WriteFile;

namespace fs = std::filesystem;

// A 2000-format ASCII DXF drawing with a creation date and `texts` texts (each "Label N"); `end`
// false leaves it cut after the texts, without its end marker.
std::string Drawing(int texts, bool end = true) {
  std::string out =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\nANSI_1252\n"
      "  9\n$TDCREATE\n 40\n2459000.5\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < texts; ++i) {
    out += "  0\nTEXT\n  5\n" + std::to_string(100 + i) + "\n  8\n0\n 10\n" + std::to_string(i % 100) + ".25\n 20\n" +
           std::to_string(-(i / 100)) + ".5\n 30\n0.0\n 40\n2.5\n  1\nLabel " + std::to_string(i) + " \xE9\n";
  }
  if (end) out += "  0\nENDSEC\n  0\nEOF\n";
  return out;
}

class CliJsonStream : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vx_json_stream_XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string run(const std::vector<std::string>& args, int& status) {
    std::string command = "cd " + Quote(dir_.string()) + " && LC_ALL=C " + Quote(VX_CLI_PROGRAM);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " >" + Quote((dir_ / ".stdout").string()) + " 2>/dev/null </dev/null";
    const int raw = std::system(command.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return ReadFile(dir_ / ".stdout");
  }

  // One summary line per JSON line: path, status, code, partial, item count, whether the orders
  // run 0..n-1, whether the items' texts are the text's lines, whether there are properties.
  // Lines that are not JSON objects say so; with a schema, lines that break it too.
  std::string summary(const std::string& jsonl) {
    WriteFile(dir_ / "lines.jsonl", jsonl);
    const std::string script =
        "import json, sys\n"
        "schema = None\n"
        "try:\n"
        "  import jsonschema\n"
        "  schema = jsonschema.Draft202012Validator(json.load(open(sys.argv[2])))\n"
        "except ImportError:\n"
        "  pass\n"
        "for line in open(sys.argv[1], encoding='utf-8'):\n"
        "  try:\n"
        "    r = json.loads(line)\n"
        "  except ValueError:\n"
        "    print('not json'); continue\n"
        "  if schema is not None and any(True for _ in schema.iter_errors(r)): print('schema broken')\n"
        "  items = r['items']\n"
        "  ordered = [i['order'] for i in items] == list(range(len(items)))\n"
        "  lines = [i['text'] for i in items] == r['text'].splitlines()\n"
        "  print(r['path'], r['status'], r['code'], r.get('partial', False), len(items), ordered, lines,\n"
        "        r['properties'] is not None and r['properties']['created'] is not None)\n";
    WriteFile(dir_ / "summary.py", script);
    const std::string command = "/usr/bin/python3 " + Quote((dir_ / "summary.py").string()) + " " +
                                Quote((dir_ / "lines.jsonl").string()) + " " + Quote(VX_SCHEMA) + " >" +
                                Quote((dir_ / "summary.txt").string());
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadFile(dir_ / "summary.txt");
  }

  fs::path dir_;
};

TEST_F(CliJsonStream, EveryLineIsOneWholeRecordInInputOrder) {
  constexpr int kLarge = 12000;  // a line of above a MB: it passes standard output in many pieces
  WriteFile(dir_ / "large.dxf", Drawing(kLarge));
  WriteFile(dir_ / "small.dxf", Drawing(1));
  std::string cut = Drawing(kLarge, false);
  cut.resize(cut.size() / 2);  // in the middle of a text entity
  WriteFile(dir_ / "cut.dxf", cut);
  WriteFile(dir_ / "empty.dxf", Drawing(0));
  WriteFile(dir_ / "large2.dxf", Drawing(kLarge + 1));
  const std::vector<std::string> inputs = {"large.dxf", "small.dxf", "cut.dxf", "empty.dxf", "large2.dxf"};

  std::vector<std::string> one = {"--json", "-j", "1"}, two = {"--json", "-j", "2"};
  one.insert(one.end(), inputs.begin(), inputs.end());
  two.insert(two.end(), inputs.begin(), inputs.end());
  int status_one = -1, status_two = -1;
  const std::string by_one = run(one, status_one);
  const std::string by_two = run(two, status_two);
  EXPECT_EQ(status_one, 1);  // the cut drawing failed
  EXPECT_EQ(status_two, 1);
  EXPECT_EQ(by_one, by_two);  // the order of the lines is the inputs', however the jobs ran

  const std::string lines = summary(by_two);
  EXPECT_EQ(lines.find("not json"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("schema broken"), std::string::npos) << lines;
  std::vector<std::string> rows;
  for (size_t at = 0; at < lines.size();) {
    const size_t end = lines.find('\n', at);
    rows.push_back(lines.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(rows.size(), 5u) << lines;
  EXPECT_EQ(rows[0], "large.dxf ok 0 False 12000 True True True");
  EXPECT_EQ(rows[1], "small.dxf ok 0 False 1 True True True");
  // The texts read before the damage, marked partial; no properties for a damaged drawing.
  EXPECT_EQ(rows[2].rfind("cut.dxf damaged 3002 True ", 0), 0u) << rows[2];
  EXPECT_NE(rows[2].find(" True True False"), std::string::npos) << rows[2];
  EXPECT_EQ(rows[3], "empty.dxf no_text 3003 False 0 True True True");
  EXPECT_EQ(rows[4], "large2.dxf ok 0 False 12001 True True True");
}

// The text of the line is what --stdout writes for the drawing, byte for byte once unescaped.
TEST_F(CliJsonStream, TheTextOfTheLineIsThePlainText) {
  WriteFile(dir_ / "large.dxf", Drawing(30000));
  int status = -1;
  WriteFile(dir_ / "line.jsonl", run({"--json", "large.dxf"}, status));
  EXPECT_EQ(status, 0);
  const std::string plain = run({"--stdout", "large.dxf"}, status);
  EXPECT_EQ(status, 0);
  WriteFile(dir_ / "plain.txt", plain);
  const std::string command = "/usr/bin/python3 -c 'import json, sys\n"
                              "r = json.loads(open(sys.argv[1], encoding=\"utf-8\").read())\n"
                              "sys.exit(0 if r[\"text\"].encode() == open(sys.argv[2], \"rb\").read() else 1)' " +
                              Quote((dir_ / "line.jsonl").string()) + " " + Quote((dir_ / "plain.txt").string());
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
