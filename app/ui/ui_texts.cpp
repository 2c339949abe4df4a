/*
 * Turns the run logic's numbered texts into the QStrings the windows show, builds message boxes
 * from two text numbers, and serves the about dialog's texts from a table in this file in English,
 * Japanese or Chinese.
 */
#include "app/ui/ui_texts.h"

#include "app/run/texts.h"

namespace vx::ui {

// The run logic's text is UTF-8.
QString LoadUiText(int number) { return QString::fromUtf8(vx::app::LoadText(number)); }

int ShowMessage(QWidget* owner, int text_number, int caption_number, platform::MessageStyle style) {
  const QString text = LoadUiText(text_number);
  // A caption number of 0 picks the run logic's kTextWrong text.
  const QString caption = LoadUiText(caption_number == 0 ? vx::app::kTextWrong : caption_number);
  return platform::message_box(owner, text, caption, style);
}

namespace {
// One text in the three languages of the about dialog, found by its text number.
struct AboutRow {
  int number;
  const char* english;
  const char* japanese;
  const char* chinese;
};
// The about dialog's texts; the string tables of the run logic do not carry them.
constexpr AboutRow kAboutRows[] = {
    {293, "Vellumex", "Vellumex", "Vellumex"},
    {294, "Turns AutoCAD drawings into plain-text files: DWG R13, R14, 2000, 2004, 2007, 2010, 2013 and 2018, "
          "ASCII and binary DXF.",
     "AutoCAD 図面をテキストファイルに変換します：DWG R13、R14、2000、2004、2007、2010、2013、2018、ASCII とバイナリの DXF。",
     "将 AutoCAD 图纸转换为纯文本文件：DWG R13、R14、2000、2004、2007、2010、2013、2018，以及 ASCII 与二进制 DXF。"},
    {295, "Add drawings, choose the output folder and the charset, then press Start.",
     "図面を追加し、出力先と文字コードを選んで「実行」を押してください。",
     "添加图纸，选择输出位置和字符集，然后点击“开始转换”。"},
    {296, "Document properties of a listed drawing: right-click it and choose File information.",
     "一覧の図面を右クリックして「ファイル情報」を選ぶと文書プロパティを表示します。",
     "右键单击列表中的图纸并选择“文件信息”即可查看文档属性。"},
    {297, "The text of every drawing is written in the chosen charset, one file per drawing.",
     "各図面のテキストは選んだ文字コードで図面ごとに一つのファイルに書き出されます。",
     "每张图纸的文字按所选字符集写入各自的文本文件。"},
    {298, "Version 0.1", "バージョン 0.1", "版本 0.1"},
    {299, "The Vellumex developers", "Vellumex 開発チーム", "Vellumex 开发团队"},
};
}  // namespace

QString AboutText(int number) {
  // Linear search over the seven rows; a number not in the table gives an empty string.
  for (const AboutRow& row : kAboutRows) {
    if (row.number != number) continue;
    switch (vx::app::TextLanguage()) {
      case vx::app::kLangJapanese:
        return QString::fromUtf8(row.japanese);
      case vx::app::kLangChinese:
        return QString::fromUtf8(row.chinese);
      // Any language other than Japanese and Chinese gets the English text.
      default:
        return QString::fromUtf8(row.english);
    }
  }
  return {};
}

}  // namespace vx::ui
