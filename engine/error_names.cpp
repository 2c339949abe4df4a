// The fixed English name of every code that the engine and the plug-ins return.
#include "common/ovkcore.h"

namespace {

// Pairs one return code with the text that OvkErrorName gives for it.
struct CodeName {
  int code;
  const char* name;
};

// Each code appears once, so the order of the rows does not change a lookup. The names are kept
// verbatim, spaces and punctuation included, because callers get exactly this text.
constexpr CodeName kNames[] = {
    {0, "Success"},
    {-1, "UnsupportedVersion"},
    {11, "SystemError"},
    {12, "Not enough memory!"},
    {13, "UserAbort"},
    {21, "FileNotFound"},
    {22, "File can't be open!"},
    {23, "FileCantCreate"},
    {24, "File can't be written!"},
    {25, "File can't be read!"},
    {26, "FileCantDelete"},
    {27, "FilePathTooLong"},
    {1001, "DllLoadFailed"},
    {1002, "DllFuncCantFound"},
    {1003, "CantInitialize"},
    {2001, "CantDetectFile"},
    {2002, "NotSuppoted"},
    {2003, "TimeOut"},
    {2004, "LanguageNotSupported"},
    {2005, "NotAFile"},
    {2006, "MemoryLimit"},
    {3000, "Other error!"},
    {3001, "Encrypted"},
    {3002, "Invalid AutoCAD file!"},
    {3003, "NoTextStringFound"},
    {3004, "StoppedByOle"},
    {3005, "FileLengthOver"},
    {3006, "MaxLoopCounts"},
    {3007, "CompressDateUncompress"},
    {4000, "OleCantDetectFile"},
    {4001, "OleNotSuppoted"},
    {4002, "OleProtectedBypassWord"},
    {4003, "OleInvalidFile"},
    {4004, "OleNoTextStringFound"},
    {4005, "OleOutOfLimit"},
    {4006, "InsertFileOutOfLimit"},
    {4007, "InsertFileNotSuppoted"},
    {4008, "InsertFileNoTextStringFound"},
    {5000, "ProtectedByPassWordPDF"},
    {5001, "Word files password mistake"},
    {5002, "PWDfileNotSuppoted"},
    {5003, "Encrypted(owner)"},
    {6000, "CompressedFileCantDetect"},
    {6001, "CompressedFileNotSuppoted"},
    {6002, "CompressedFileNoTextStringFound"},
    {6003, "CompressedFileInvalidfile"},
    {6004, "CompressedFileByPassWord"},
    {6005, "CompressedFileOutOfLimit"},
    {6006, "StoppedByCompressedFile"},
};

}  // namespace

// Scans the table from the start and returns the first name whose code matches, so 3002 gives
// "Invalid AutoCAD file!". The result points at a string literal, so it lives for the whole
// program and must not be freed.
const char* OvkErrorName(int code) {
  for (const CodeName& entry : kNames)
    if (entry.code == code) return entry.name;
  // Any code not in the table, such as 7, lands here.
  return "Unknown error";
}
