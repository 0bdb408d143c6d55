#pragma once

#include <string>
#include <vector>

// Volume percentages for the volume steps 0 to 20 (index = step).
using VolumeScale = std::vector<int>;

constexpr int kVolumeSteps = 21;

// Appends the 21 percentages to an empty table: steps of 5 with the
// software mixer ("on"), else a table that is finer at the quiet end.
void initVolumeScale(VolumeScale& table, const std::string& softwareVolume);
