/*
 * Converts between volume steps and percentages. The lookup takes the first entry that reaches the
 * percentage, so it relies on the table being in ascending order.
 */
#include "core/VolumeScale.h"

void initVolumeScale(VolumeScale& table, const std::string& softwareVolume)
{
    // Only the exact text "on" selects the even steps; an empty setting gets the hardware table.
    if (softwareVolume == "on") {
        for (int step = 0; step < kVolumeSteps; ++step)
            table.push_back(step * 5);
        return;
    }
    static const int hardwareTable[kVolumeSteps] = {0,  4,  8,  12, 16, 20, 25, 30, 35, 40, 45,
                                                    50, 55, 60, 65, 70, 76, 82, 88, 94, 100};
    table.insert(table.end(), hardwareTable, hardwareTable + kVolumeSteps);
}

int volumeStepFor(const VolumeScale& table, int percent)
{
    // Rounds up between entries: with the hardware table, 22 passes 20 and stops at 25, step 6.
    for (int step = 0; step < static_cast<int>(table.size()); ++step) {
        if (table[step] >= percent)
            return step;
    }
    return table.empty() ? 0 : static_cast<int>(table.size()) - 1;
}

VolumeStepTable volumeStepTable(const VolumeScale& table)
{
    VolumeStepTable steps {};
    for (int percent = 0; percent < kVolumePercents; ++percent)
        steps[percent] = volumeStepFor(table, percent);
    return steps;
}
