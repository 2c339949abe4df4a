#pragma once
// Which files the list accepts, and the folder scan that fills it.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/run/engine_api.h"
#include "app/run/file_list.h"

namespace vx::app {

// True when the engine reports one of the sixteen drawing format names (exact comparison).
bool IsAcceptedFormatName(std::string_view name);

// True when the engine detects the file, it is not protected and its format is one of the accepted
// names.
bool IsAcceptedDrawing(const std::string& path, EngineApi& engine);

// Why a file is not a drawing the list accepts: 0 when it is one, else the text number of the reason
// (empty file, damaged drawing, protected drawing, unsupported drawing version, not a drawing, cannot
// be read).
int RefusalReason(const std::string& path, EngineApi& engine);

// A file the scan did not list (or a folder without drawings) and why: a RefusalReason, or
// kTextReasonNoDrawings for the folder itself.
using EntryRefused = std::function<void(const std::string& path, int reason)>;

struct ScanOptions {
  bool recursive = false;  // also enter subfolders (console option); the window never does
  bool sorted = false;     // take the entries in name order instead of the order the system returns
  bool natural = false;    // with `sorted`: the natural order of NaturalCompare instead of bytes
  // Told of the files named like drawings (".dwg", ".dxf") that are not listed, and of a folder that
  // holds no drawing at all; other files of a folder are not drawings and pass unmentioned.
  EntryRefused on_refused = nullptr;
};

// Called with the index of each entry the scan appends.
using EntryAdded = std::function<void(std::size_t index)>;

// Lists the accepted drawings directly in `folder` (and, with `recursive`, in its subfolders) that
// are not listed yet. Subfolders, "." and ".." are never listed. Returns false when the folder cannot
// be enumerated (nothing is added then).
bool ScanFolder(const std::string& folder, FileList& list, EngineApi& engine, const ScanOptions& options = {},
                const EntryAdded& on_added = {});

// Splits a file path into its folder (ending with '/') and its name; a path without '/' gets the
// folder "./".
void SplitPath(const std::string& path, std::string& folder, std::string& name);

}  // namespace vx::app
