#pragma once

#include <array>
#include <string>
#include <vector>

// Volume percentages for the volume steps 0 to 20 (index = step).
using VolumeScale = std::vector<int>;

constexpr int kVolumeSteps = 21;
constexpr int kVolumePercents = 101;  // the daemon's volumes 0 to 100

// The volume step for each percentage 0 to 100.
using VolumeStepTable = std::array<int, kVolumePercents>;

// Appends the 21 percentages to an empty table: steps of 5 with the
// software mixer ("on"), else a table that is finer at the quiet end.
void initVolumeScale(VolumeScale& table, const std::string& softwareVolume);

// The step a volume of `percent` shows as: the first step whose percentage
// reaches it; past the table's last entry its last step (0 for no table).
int volumeStepFor(const VolumeScale& table, int percent);
// volumeStepFor for every percentage.
VolumeStepTable volumeStepTable(const VolumeScale& table);
