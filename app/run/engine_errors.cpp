#include "app/run/engine_errors.h"

#include <algorithm>
#include <iterator>

#include "app/run/texts.h"

namespace vx::app {

namespace {
struct CodeText {
  int code;
  int text;
};
// Engine error code → text number. Codes not listed show nothing.
constexpr CodeText kCodeTexts[] = {
    {11, 305},  // SystemError
    {12, 225},  // Not enough memory!
    {13, 306},  // UserAbort
    {21, 307},  // FileNotFound
    {22, 223},  // File can't be open!
    {23, 308},  // FileCantCreate
    {24, 221},  // File can't be written!
    {25, 220},  // File can't be read!
    {26, 309},  // FileCantDelete
    {27, 310},  // FilePathTooLong
    {1001, 311},  // DllLoadFailed
    {1002, 312},  // DllFuncCantFound
    {1003, 313},  // CantInitialize
    {2001, 315},  // CantDetectFile
    {2002, 316},  // NotSuppoted
    {2003, 317},  // TimeOut
    {2004, 318},  // LanguageNotSupported
    {2005, 315},  // not a regular file: CantDetectFile
    {3000, 227},  // Other error!
    {3001, 218},  // Encrypted
    {3002, 144},  // Invalid AutoCAD file!
    {3003, 319},  // NoTextStringFound
    {3004, 320},  // StoppedByOle
    {3005, 321},  // FileLengthOver
    {3006, 322},  // MaxLoopCounts
    {3007, 323},  // CompressDateUncompress
    {4000, 324},  // OleCantDetectFile
    {4001, 325},  // OleNotSuppoted
    {4002, 326},  // OleProtectedBypassWord
    {4003, 327},  // OleInvalidFile
    {4004, 328},  // OleNoTextStringFound
    {4005, 329},  // OleOutOfLimit
    {4006, 330},  // InsertFileOutOfLimit
    {4007, 331},  // InsertFileNotSuppoted
    {4008, 332},  // InsertFileNoTextStringFound
    {5000, 333},  // ProtectedByPassWordPDF
    {5001, 239},  // Word files password mistake
    {5002, 334},  // PWDfileNotSuppoted
    {5003, 161},  // Encrypted(owner)
    {6000, 335},  // CompressedFileCantDetect
    {6001, 336},  // CompressedFileNotSuppoted
    {6002, 337},  // CompressedFileNoTextStringFound
    {6003, 338},  // CompressedFileInvalidfile
    {6004, 339},  // CompressedFileByPassWord
    {6005, 340},  // CompressedFileOutOfLimit
    {6006, 341},  // StoppedByCompressedFile
};
}  // namespace

int EngineErrorText(int code) {
  auto it = std::find_if(std::begin(kCodeTexts), std::end(kCodeTexts),
                         [code](const CodeText& row) { return row.code == code; });
  return it == std::end(kCodeTexts) ? 0 : it->text;
}

bool ReportEngineError(int code, const MessageFn& show) {
  int text = EngineErrorText(code);
  if (text == 0) return false;
  if (show) show(text, kTextWrong, MessageStyle::ok_unowned);
  return true;
}

bool ReportEngineError(int code, RunHost& host) {
  return ReportEngineError(code, [&host](int text, int caption, MessageStyle style) {
    return host.message(text, caption, style);
  });
}

}  // namespace vx::app
