#pragma once
// The version bits a plug-in's GetProperty accepts (the same bits as the property reader's).
#include <cstdint>

namespace vx::dwg {

constexpr uint32_t kPropertyVersionsAC1015 = 1u << 0;
constexpr uint32_t kPropertyVersionsAC1018 = 1u << 1;
constexpr uint32_t kPropertyVersionsAC1021 = 1u << 2;
constexpr uint32_t kPropertyVersionsAC1024 = 1u << 3;
constexpr uint32_t kPropertyVersionsAC1027 = 1u << 4;
constexpr uint32_t kPropertyVersionsAC1032 = 1u << 5;

}  // namespace vx::dwg
