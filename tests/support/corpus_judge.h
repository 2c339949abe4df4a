#pragma once
// One judge for every test over the shared corpus: it finds the drawings, reads their expected
// texts (../shared/expected/<drawing>.json, string lists by tier), compares what a reader wrote by
// letters and digits, counts each expected text as often as it is listed, fails on formatting codes
// left in the output, and checks the share found per tier against the test's thresholds. A test
// that compares no drawing fails; without the corpus it skips.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vx::test::corpus {

// The shared folder (the corpus and the expected lists) and whether the corpus is there.
std::filesystem::path shared_dir();
bool present();

// Paths relative to the corpus of every drawing whose file opens with `magic` (e.g. "AC1018" for
// DWG, with `extension` ".dwg"), sorted.
std::vector<std::string> drawings_opening_with(std::string_view magic, std::string_view extension);

// The drawing's bytes, or empty.
std::string read_drawing(const std::string& relative);

// Letters and digits only (ASCII and the letters of other scripts), "%%" codes dropped first.
std::u32string normalise(std::string_view utf8);

// Formatting codes and escapes a clean text never shows ("\P", "\U+00B0", "\M+1", "%%c", "{\",
// U+FFFD), as found in UTF-8 output.
std::vector<std::string> formatting_codes_in(std::string_view utf8);

// The tiers of the expected lists.
inline constexpr const char* kTiers[] = {"core", "blocks", "dims", "beyond"};

// The lists of one expected-text file, by tier; empty when the drawing has none.
std::map<std::string, std::vector<std::string>> expected_for(const std::string& relative);

// Least share of each tier's expected texts the output must hold (over all compared drawings).
struct Thresholds {
  double core = 1.0;
  double blocks = 1.0;
  double dims = 1.0;
  double beyond = 1.0;
  double of(std::string_view tier) const;
};

class Judge {
 public:
  explicit Judge(Thresholds thresholds = {}) : thresholds_(thresholds) {}
  // Compares one drawing's UTF-8 output with its expected lists (a drawing without lists is only
  // checked for formatting codes). Returns false when the drawing has no lists.
  bool compare(const std::string& relative, std::string_view output);
  // Fails the running test when no drawing was compared, a tier falls below its threshold, or an
  // output held formatting codes.
  void finish() const;
  size_t compared() const { return compared_; }
  // Found and total of one tier so far.
  std::pair<size_t, size_t> tier(std::string_view name) const;

 private:
  Thresholds thresholds_;
  size_t compared_ = 0;
  std::map<std::string, std::pair<size_t, size_t>, std::less<>> tiers_;
  std::vector<std::string> junk_;
  std::vector<std::pair<std::string, std::string>> misses_;  // tier, drawing
};

}  // namespace vx::test::corpus
