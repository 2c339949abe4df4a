/*
 * Checks the program's message texts, the joining of row states with their reasons, engine error
 * messages and the names of output files, all without a window. SetTextLanguage picks the language
 * that LoadText, FormatText and StateText then read, so tests that change it set English back
 * before they end. A text is looked up by number: LoadText either copies it into a caller's buffer
 * and returns 1 or 0, or returns it as a std::string. ReportEngineError turns an engine code into
 * a text number and passes it to a callback that stands in for a message box.
 */
#include "app/run/texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "app/run/engine_errors.h"
#include "app/run/output_name.h"

namespace vx::app {
namespace {

TEST(LoadText, TextsOfEachLanguage) {
  struct Case {
    int lang;
    int number;
    const char* text;
  };
  for (const Case& c : {Case{kLangEnglish, 243, "Start"}, Case{kLangJapanese, 243, "実行"},
                        Case{kLangChinese, 243, "开始转换"}, Case{kLangJapanese, 190, "エラー"},
                        Case{kLangEnglish, 245, "Add the drawings to convert first."},
                        Case{kLangJapanese, 244, "出力フォルダを先に選んでください。"},
                        Case{kLangChinese, 245, "请先添加要转换的图纸。"},
                        Case{1031, 164, "Waiting conversion"}}) {
    SetTextLanguage(c.lang);
    char buffer[260] = {};
    // LoadText returns 1 when the number has a text in the current language; 260 bytes hold each
    // of these texts whole.
    EXPECT_EQ(LoadText(buffer, sizeof buffer, c.number), 1);
    EXPECT_STREQ(buffer, c.text) << c.lang << " " << c.number;
  }
  SetTextLanguage(kLangEnglish);
  // The warning about output beside the drawings says what happens, and no more.
  EXPECT_EQ(LoadText(236).find("Date"), std::string::npos);
  EXPECT_EQ(LoadText(236).find("overwrite"), std::string::npos);
}

TEST(LoadText, PlaceholdersAndStateTexts) {
  SetTextLanguage(kLangEnglish);
  // Placeholders %1, %2 are filled in order from the list, so {"3", "12"} turns the English text
  // into "3 of 12".
  EXPECT_EQ(FormatText(kTextProgress, {"3", "12"}), "3 of 12");
  EXPECT_EQ(FormatText(kTextProgress, {"3"}), "3 of %2") << "a missing argument leaves its placeholder";
  // A state and its reason are joined without doubled punctuation.
  EXPECT_EQ(StateText(kTextFailed, 144), "Failed: Invalid AutoCAD file");
  // The English state text alone is "Failed!"; with a reason, its "!" gives way to ": ", so
  // kTextOtherError makes "Failed: Other error".
  EXPECT_EQ(StateText(kTextFailed, kTextOtherError), "Failed: Other error");
  EXPECT_EQ(StateText(kTextSkipped, kTextNotOverwritten), "Skipped: an output of that name exists");
  EXPECT_EQ(StateText(kTextSuccess, 144), "Success!") << "a reason only for failed and skipped rows";
  SetTextLanguage(kLangJapanese);
  EXPECT_EQ(FormatText(kTextProgress, {"3", "12"}), "3 / 12 件");
  EXPECT_EQ(StateText(kTextFailed, 144), "変換失敗：無効なAutoCADファイル");
  SetTextLanguage(kLangChinese);
  EXPECT_EQ(StateText(kTextFailed, kTextNotEnoughMemory), "转换失败：内存不足");
  EXPECT_EQ(StateText(kTextNoText, 0), "无文字");
  // The overwrite question names the text file and the drawing in every language.
  for (int lang : {kLangEnglish, kLangJapanese, kLangChinese}) {
    SetTextLanguage(lang);
    // Two arguments are given; finding no '%' afterwards shows that no translation leaves a
    // placeholder unfilled.
    const std::string q = FormatText(kTextOverwriteQuestion, {"plan.txt", "plan.dwg"});
    EXPECT_NE(q.find("plan.txt"), std::string::npos) << lang;
    EXPECT_NE(q.find("plan.dwg"), std::string::npos) << lang;
    EXPECT_EQ(q.find('%'), std::string::npos) << lang;
  }
  SetTextLanguage(kLangEnglish);
}

TEST(LoadText, EveryNewTextExistsInAllThreeLanguages) {
  std::vector<int> numbers;
  // Each loop counts from a block's first constant to its last, so the check relies on the numbers
  // in each block being consecutive.
  for (int number = kTextNoText; number <= kTextCountNotReached; ++number) numbers.push_back(number);
  for (int number = kTextFinishedWithProblems; number <= kTextDrawingIs; ++number) numbers.push_back(number);
  for (int number : numbers) {
    for (int lang : {kLangEnglish, kLangJapanese, kLangChinese}) {
      const char* text = TextOf(number, lang);
      ASSERT_NE(text, nullptr) << number << " " << lang;
      EXPECT_GT(std::strlen(text), 0u) << number << " " << lang;
    }
  }
}

TEST(LoadText, MissingNumberGivesAnEmptyBuffer) {
  char buffer[260];
  // The buffer is filled with 'x' and has no terminating zero, so the check below passes only if
  // LoadText writes that zero itself, even for a number with no text.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(LoadText(buffer, sizeof buffer, 100), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(LoadText(342), "");
}

TEST(LoadText, ShortBufferNeverCutsACharacter) {
  SetTextLanguage(kLangJapanese);
  char buffer[8];
  // The text takes 12 bytes, and 8 bytes leave room for 7 plus the zero. Two 3-byte characters fit
  // in 6 bytes but a third would need 9, so the copy stops after the second and still counts as
  // found.
  EXPECT_EQ(LoadText(buffer, sizeof buffer, 164), 1);  // "変換待ち": 3 bytes each
  EXPECT_STREQ(buffer, "変換");
  SetTextLanguage(kLangEnglish);
}

TEST(LoadText, ThreadsTakeTheUiLanguageWhenTheyStart) {
  // SetUiLanguage holds one choice for the whole process; each new thread takes it as its text
  // language only once it calls ApplyUiLanguage.
  SetUiLanguage(kUiChinese);
  std::string seen;
  std::thread([&] {
    ApplyUiLanguage();
    seen = LoadText(kTextFailed);
  }).join();
  SetUiLanguage(kUiNone);
  EXPECT_EQ(seen, "转换失败");
  std::thread([&] {
    ApplyUiLanguage();  // no choice: the process default (English)
    seen = LoadText(kTextFailed);
  }).join();
  EXPECT_EQ(seen, "Failed!");
  EXPECT_EQ(TextLanguageForLocale("ja_JP.UTF-8"), kLangJapanese);
  EXPECT_EQ(TextLanguageForLocale("zh_CN.UTF-8"), kLangChinese);
  EXPECT_EQ(TextLanguageForLocale("de_DE.UTF-8"), kLangEnglish);
  EXPECT_EQ(TextLanguageForLocale(nullptr), kLangEnglish);
}

TEST(ReportEngineError, CodesWithAndWithoutAText) {
  SetTextLanguage(kLangEnglish);
  struct Case {
    int code;
    const char* text;  // nullptr: no box
  };
  // Codes with no text (0, 17, 14 and -1 here) must not call the callback at all, which leaves
  // shown at 0. Every other code shows its text under the kTextWrong caption.
  for (const Case& c : {Case{0, nullptr}, Case{17, nullptr}, Case{14, nullptr}, Case{-1, nullptr},
                        Case{3005, "FileLengthOver"}, Case{4000, "OleCantDetectFile"}, Case{3000, "Other error!"},
                        Case{22, "File can't be open!"}, Case{23, "FileCantCreate"}, Case{3002, "Invalid AutoCAD file!"},
                        Case{5003, "Encrypted(owner)"}, Case{6006, "StoppedByCompressedFile"}}) {
    SCOPED_TRACE(c.code);
    int shown = 0, caption = 0;
    MessageStyle style = MessageStyle::ok;
    bool reported = ReportEngineError(c.code, [&](int text, int cap, MessageStyle s) {
      shown = text;
      caption = cap;
      style = s;
      return MessageAnswer::ok;
    });
    EXPECT_EQ(reported, c.text != nullptr);
    if (c.text == nullptr) {
      EXPECT_EQ(shown, 0);
      continue;
    }
    EXPECT_EQ(LoadText(shown), c.text);
    EXPECT_EQ(caption, kTextWrong);
    EXPECT_EQ(style, MessageStyle::ok_unowned);
  }
}

TEST(ReportEngineError, JapaneseTextAndCaption) {
  SetTextLanguage(kLangJapanese);
  int text = EngineErrorText(12);
  EXPECT_EQ(LoadText(text), "メモリ不足");
  EXPECT_EQ(LoadText(kTextWrong), "エラー");
  SetTextLanguage(kLangEnglish);
}

TEST(ReportEngineError, EveryMessageExistsInAllThreeLanguages) {
  // EngineErrorText gives 0 for a code that has no message, so scanning -2 to 6999 finds every
  // code that has one without listing them.
  for (int code = -2; code < 7000; ++code) {
    int text = EngineErrorText(code);
    if (text == 0) continue;
    for (int lang : {kLangEnglish, kLangJapanese, kLangChinese}) {
      const char* t = TextOf(text, lang);
      ASSERT_NE(t, nullptr) << code;
      EXPECT_GT(std::strlen(t), 0u) << code;
    }
  }
}

TEST(OutputName, BaseNameAndTimeStamp) {
  // std::tm counts years from 1900 and months from 0, so these fields mean 3 March 2021 at
  // 09:05:07, which the name writes as _20210303_090507.
  std::tm t{};
  t.tm_year = 121;
  t.tm_mon = 2;
  t.tm_mday = 3;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(OutputName("plan.dwg", true, t), "plan_20210303_090507.txt");
  EXPECT_EQ(OutputName("plan.dwg", false, t), "plan.txt");
  // Only the last extension is replaced: "a.b.dwg" keeps "a.b", and an extension other than .dwg,
  // such as ".dwgx", is dropped as well.
  EXPECT_EQ(OutputName("a.b.dwg", false, t), "a.b.txt");
  EXPECT_EQ(OutputName("x.dwgx", false, t), "x.txt") << "the check and the written file use one name";
  EXPECT_EQ(OutputName("DRAWING", false, t), "DRAWING.txt");
  // A name that is nothing but an extension is kept whole and gets ".txt" added.
  EXPECT_EQ(OutputName(".dxf", false, t), ".dxf.txt");
  EXPECT_EQ(WithSlash("/a"), "/a/");
  EXPECT_EQ(WithSlash("/"), "/");
}

}  // namespace
}  // namespace vx::app
