#pragma once
// The object types of the R13-to-2018 object layers that carry text or decide where it belongs.
// Types from 500 on are classes, numbered per drawing by its classes section.
#include <cstdint>

namespace vx::dwg {

enum ObjectType : uint32_t {
  kTypeText = 1,
  kTypeAttrib = 2,
  kTypeAttdef = 3,
  kTypeBlock = 4,
  kTypeEndblk = 5,
  kTypeInsert = 7,
  kTypeDimOrdinate = 20,
  kTypeDimLinear = 21,
  kTypeDimAligned = 22,
  kTypeDimAng3Pt = 23,
  kTypeDimAng2Ln = 24,
  kTypeDimRadius = 25,
  kTypeDimDiameter = 26,
  kTypeDictionary = 42,
  kTypeMText = 44,
  kTypeLeader = 45,
  kTypeTolerance = 46,
  kTypeBlockHeader = 49,
  kTypeLayer = 51,
  kTypeDimStyle = 69,
  kTypeOle2Frame = 74,
  kTypeXrecord = 79,  // also a class ("AcDbXrecord") in drawings whose writers number it so
  kTypeLayout = 82,  // also a class ("AcDbLayout") in drawings whose writers number it so
};

// The seven dimension types (ordinate to diameter), which share one layout up to their points.
constexpr bool is_dimension_type(uint32_t type) { return type >= kTypeDimOrdinate && type <= kTypeDimDiameter; }

}  // namespace vx::dwg
